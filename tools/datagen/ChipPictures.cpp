#include "tools/datagen/ChipPictures.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>
#include <string>
#include <vector>

#include "tools/datagen/Palette.h"
#include "tools/datagen/PngFile.h"

namespace datagen {

using namespace palette;

namespace {

constexpr float kPi = 3.14159265358979f;
// The face picture is drawn this many times larger than it is shown.
constexpr int kFaceScale = 4;
constexpr int kFaceTexture = kChipFace * kFaceScale;
constexpr float kHalf = kChipFace / 2.0f;
constexpr float kEdgeRadius = 8.0f;
// The eye stands this far from the cube's centre; the face plane at rest is
// the picture plane, so a face at rest is shown at its own size.
constexpr float kEye = 4.0f * kChipFace;
// Sub-samples a side per pixel: enough for smooth edges at the chips' size.
constexpr int kSamples = 4;
constexpr float kAmbient = 0.38f;
// How far, in pixels across the rounded edge, a face reaches past its share.
constexpr float kSeamOverlap = 0.8f;

struct Vec {
  float x, y, z;
};
Vec operator+(Vec a, Vec b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec operator-(Vec a, Vec b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec operator*(Vec a, float f) { return {a.x * f, a.y * f, a.z * f}; }
float Dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec Normalised(Vec a) { return a * (1.0f / std::sqrt(Dot(a, a))); }

// Towards the light: upper left, in front.
const Vec kLight = Normalised({-0.45f, -0.6f, 0.66f});

float BoxDistance(Vec p) {
  const float inner = kHalf - kEdgeRadius;
  const float qx = std::fabs(p.x) - inner, qy = std::fabs(p.y) - inner,
              qz = std::fabs(p.z) - inner;
  const float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f), oz = std::max(qz, 0.0f);
  return std::sqrt(ox * ox + oy * oy + oz * oz) + std::min(std::max(qx, std::max(qy, qz)), 0.0f) -
         kEdgeRadius;
}

// The cube turned by `angle` about the vertical axis (vertical false) or the
// horizontal axis: from the cube's own space to the eye's, and back.
struct Turn {
  bool vertical;
  float c, s;
  Vec ToWorld(Vec p) const {
    if (!vertical) return {p.x * c + p.z * s, p.y, -p.x * s + p.z * c};
    return {p.x, p.y * c + p.z * s, -p.y * s + p.z * c};
  }
  Vec ToLocal(Vec p) const {
    if (!vertical) return {p.x * c - p.z * s, p.y, p.x * s + p.z * c};
    return {p.x, p.y * c - p.z * s, p.y * s + p.z * c};
  }
};

// What one sub-sample of a frame sees: a point of the value's face (in face
// pixels from its centre) and how much light falls there.
struct Sample {
  bool face = false;
  float u = 0, v = 0;
  float light = 1, shine = 0;
};

float Shine(Vec normal, Vec view) {
  const Vec half = Normalised(kLight + view);
  return std::pow(std::max(0.0f, Dot(normal, half)), 28.0f);
}

// The sub-samples of one frame: pixel by pixel, rows from the top, and
// grid x grid inside each pixel.
std::vector<Sample> FrameGeometry(bool vertical, int frame, int box, float scale, int grid) {
  const float angle = static_cast<float>(frame - 10) * 9.0f * kPi / 180.0f;
  const Turn turn{vertical, std::cos(angle), std::sin(angle)};
  const float restShine = Shine({0, 0, 1}, {0, 0, 1});
  const float restLight = kAmbient + (1 - kAmbient) * kLight.z;
  std::vector<Sample> out(static_cast<std::size_t>(box * box * grid * grid));
  std::size_t n = 0;
  for (int py = 0; py < box; ++py) {
    for (int px = 0; px < box; ++px) {
      for (int sy = 0; sy < grid; ++sy) {
        for (int sx = 0; sx < grid; ++sx, ++n) {
          const float x = (static_cast<float>(px) + (sx + 0.5f) / grid - box / 2.0f) / scale;
          const float y = (static_cast<float>(py) + (sy + 0.5f) / grid - box / 2.0f) / scale;
          const Vec eye{0, 0, kEye};
          const Vec dir = Normalised({x, y, kHalf - kEye});
          float t = kEye - kHalf * 1.8f;
          bool hit = false;
          Vec local{};
          for (int step = 0; step < 96 && t < kEye + kChipFace; ++step) {
            local = turn.ToLocal(eye + dir * t);
            const float d = BoxDistance(local);
            if (d < 0.002f) {
              hit = true;
              break;
            }
            t += d;
          }
          // Only the value's face: the points nearer its plane than any other,
          // and a sliver past the line where it meets its neighbour, so that
          // two faces drawn over each other leave no seam between them.
          if (!hit || local.z < std::max(std::fabs(local.x), std::fabs(local.y)) - kSeamOverlap)
            continue;
          const float e = 0.01f;
          const Vec grad{BoxDistance(local + Vec{e, 0, 0}) - BoxDistance(local - Vec{e, 0, 0}),
                         BoxDistance(local + Vec{0, e, 0}) - BoxDistance(local - Vec{0, e, 0}),
                         BoxDistance(local + Vec{0, 0, e}) - BoxDistance(local - Vec{0, 0, e})};
          const Vec normal = Normalised(turn.ToWorld(Normalised(grad)));
          const float diffuse = std::max(0.0f, Dot(normal, kLight));
          Sample& s = out[n];
          s.face = true;
          s.u = std::clamp(local.x, -kHalf, kHalf);
          s.v = std::clamp(local.y, -kHalf, kHalf);
          s.light = (kAmbient + (1 - kAmbient) * diffuse) / restLight;
          s.shine = std::max(0.0f, Shine(normal, dir * -1.0f) - restShine) * 0.7f;
        }
      }
    }
  }
  return out;
}

Image RenderFrame(const std::vector<Sample>& geometry, int box, int grid, const Image& face) {
  Image frame(box, box);
  const std::size_t per = static_cast<std::size_t>(grid * grid);
  for (int py = 0; py < box; ++py) {
    for (int px = 0; px < box; ++px) {
      Pixel acc;
      const std::size_t base = (static_cast<std::size_t>(py) * box + px) * per;
      for (std::size_t k = 0; k < per; ++k) {
        const Sample& s = geometry[base + k];
        if (!s.face) continue;
        const float tu = (s.u / kChipFace + 0.5f) * kFaceTexture;
        const float tv = (s.v / kChipFace + 0.5f) * kFaceTexture;
        const Pixel c = face.Sample(std::clamp(tu, 0.5f, kFaceTexture - 0.5f),
                                    std::clamp(tv, 0.5f, kFaceTexture - 0.5f));
        acc.r += std::min(1.0f, c.r * s.light + s.shine * c.a);
        acc.g += std::min(1.0f, c.g * s.light + s.shine * c.a);
        acc.b += std::min(1.0f, c.b * s.light + s.shine * c.a);
        acc.a += c.a;
      }
      const float n = static_cast<float>(per);
      frame.At(px, py) = Pixel{acc.r / n, acc.g / n, acc.b / n, acc.a / n};
    }
  }
  return frame;
}

// A line of text centred on (cx, cy) by the ink of its first character.
void CentredText(Image& image, const FontFace& font, const std::u32string& text, float cx,
                 float cy, const Paint& paint) {
  Glyph g;
  font.Load(text[0], g);
  const int width = font.Measure(text);
  const int x = static_cast<int>(std::lround(cx - width / 2.0f));
  const int baseline = static_cast<int>(std::lround(cy + g.top - g.height / 2.0f));
  font.DrawText(image, text, x, baseline, paint);
}

// The face that carries a value, kFaceScale times its shown size.
Image FacePicture(int value, const FontFace& digits, const FontFace& small) {
  const float T = kFaceTexture, k = kFaceScale;
  Image face(kFaceTexture, kFaceTexture);
  const Colour base = ChipColour(value);
  const bool fixed = value > 9;
  face.Fill(RoundedBox(0, 0, T, T, 0),
            Linear(0, 0, Mix(base, kWhite, 0.16f), 0, T, Scale(base, 0.78f)));
  if (fixed) {
    // A block of stone: grain, and rivets in the corners.
    for (int y = 0; y < kFaceTexture; ++y)
      for (int x = 0; x < kFaceTexture; ++x) {
        const float n = Noise(x / 3, y / 3, 7) * 0.5f + Noise(x, y, 8) * 0.5f;
        Pixel& p = face.At(x, y);
        const float f = 0.9f + 0.2f * n;
        p.r = std::min(p.a, p.r * f);
        p.g = std::min(p.a, p.g * f);
        p.b = std::min(p.a, p.b * f);
      }
    for (int i = 0; i < 4; ++i) {
      const float cx = (i % 2 ? T - 9 * k : 9 * k), cy = (i / 2 ? T - 9 * k : 9 * k);
      face.Fill(Circle(cx, cy + k * 0.6f, 3.2f * k), Solid(WithAlpha(kShadow, 0.45f)));
      face.Fill(Circle(cx, cy, 3 * k), Radial(cx - k, cy - k, 3 * k, Rgb(0xD8DCE6), Rgb(0x8A91A3)));
    }
  }
  // The plate: a slightly raised square inside a groove.
  const Shape plate = RoundedBox(5.5f * k, 5.5f * k, T - 5.5f * k, T - 5.5f * k, 7 * k);
  face.Fill(Grow(plate, 1.2f * k), Solid(WithAlpha(Scale(base, 0.55f), 0.55f)));
  face.Fill(plate, Radial(T * 0.3f, T * 0.25f, T * 0.9f, Mix(base, kWhite, 0.30f),
                          Scale(base, 0.92f)));
  // Gloss over the upper half.
  face.Fill(Intersect(plate, Circle(T * 0.5f, -T * 0.55f, T * 1.0f)), Solid(WithAlpha(kWhite, 0.10f)));

  const std::u32string text = fixed ? U"100" : std::u32string(1, U'0' + value);
  const FontFace& font = fixed ? small : digits;
  Image shadow(kFaceTexture, kFaceTexture);
  CentredText(shadow, font, text, T / 2, T / 2 + 2.2f * k, Solid(kShadow));
  shadow.Blur(2.0f * k);
  shadow.Tint(WithAlpha(kShadow, 0.5f));
  face.Draw(shadow, 0, 0);
  CentredText(face, font, text, T / 2, T / 2,
              Linear(0, T * 0.25f, kWhite, 0, T * 0.75f, Mix(kWhite, base, 0.12f)));
  return face;
}

// One hint: the value a turn towards `orient` would show, as a small badge
// at the face's edge with a point towards that side.
Image HintPicture(int value, int orient, const FontFace& font) {
  Image badge(kHintBox, kHintBox);
  const float c = kHintBox / 2.0f;
  const float dx[4] = {1, 0, -1, 0}, dy[4] = {0, -1, 0, 1};
  const float ox = dx[orient], oy = dy[orient];
  // The point, then the disc over it.
  const float tip = 11.0f, side = 5.5f;
  const Shape point = Polygon({{c + ox * tip, c + oy * tip},
                               {c + ox * 4 - oy * side, c + oy * 4 + ox * side},
                               {c + ox * 4 + oy * side, c + oy * 4 - ox * side}});
  const Shape disc = Circle(c, c, 7.5f);
  const Shape whole = Union(point, disc);
  DropShadow(badge, whole, 0, 1, 1.0f, WithAlpha(kShadow, 0.6f));
  badge.Fill(Grow(whole, 1.2f), Solid(kWhite));
  const Colour base = ChipColour(value);
  badge.Fill(whole, Linear(0, c - 8, Mix(base, kWhite, 0.2f), 0, c + 8, Scale(base, 0.8f)));
  CentredText(badge, font, std::u32string(1, U'0' + value), c, c, Solid(kWhite));
  return badge;
}

// The board tile of one cell size, its shadow, and the passive tile.
struct TileSet {
  Image shadow, tile, passive;
};

TileSet TilePictures(int cell) {
  TileSet t{Image(kTileBox, kTileBox), Image(kTileBox, kTileBox), Image(kTileBox, kTileBox)};
  const float c = kTileBox / 2.0f, half = (cell - 4) / 2.0f;
  const Shape tile = RoundedBox(c - half, c - half, c + half, c + half, 8);
  DropShadow(t.shadow, tile, 0, 2.5f, 2.5f, WithAlpha(kShadow, 0.55f));

  t.tile.Fill(tile, Linear(0, c - half, kCream, 0, c + half, kCreamShade));
  // A light rim along the top, a darker one along the bottom.
  InnerShadow(t.tile, tile, 0, 1.5f, 1.0f, WithAlpha(kWhite, 0.9f));
  InnerShadow(t.tile, tile, 0, -1.5f, 1.2f, WithAlpha(kSandDark, 0.55f));
  // The well the chip stands in, and the chip's soft shadow in it.
  const float well = std::min(half - 3.0f, kChipFace / 2.0f + 3.0f);
  const Shape hollow = RoundedBox(c - well, c - well, c + well, c + well, 9);
  t.tile.Fill(hollow, Linear(0, c - well, kCreamShade, 0, c + well, kSand));
  InnerShadow(t.tile, hollow, 0, 2, 2, WithAlpha(kAmberEdge, 0.45f));
  DropShadow(t.tile, RoundedBox(c - kHalf + 2, c - kHalf + 2, c + kHalf - 2, c + kHalf - 2, 8),
             1.5f, 3.5f, 3.0f, WithAlpha(kShadow, 0.45f));

  // Passive: a flat slate tile with a fine hatch, no well.
  t.passive.Fill(tile, Linear(0, c - half, Rgb(0xB3BAD4), 0, c + half, Rgb(0x98A0BE)));
  Image hatch(kTileBox, kTileBox);
  for (int i = -kTileBox; i < kTileBox; i += 7)
    hatch.Fill(Capsule(static_cast<float>(i), static_cast<float>(kTileBox),
                       static_cast<float>(i + kTileBox), 0, 1.1f),
               Solid(WithAlpha(kSlateDark, 0.16f)));
  Image tileMask(kTileBox, kTileBox);
  tileMask.Cover(Grow(tile, -2));
  hatch.MaskBy(tileMask);
  t.passive.Draw(hatch, 0, 0);
  InnerShadow(t.passive, tile, 0, 1.5f, 1.0f, WithAlpha(kWhite, 0.6f));
  InnerShadow(t.passive, tile, 0, -1.5f, 1.5f, WithAlpha(kSlateDark, 0.5f));
  return t;
}

}  // namespace

ChipRenderer::ChipRenderer() = default;
ChipRenderer::~ChipRenderer() = default;

bool ChipRenderer::Open(const std::string& boldTypeface) {
  digits_ = std::make_unique<FontFace>();
  small_ = std::make_unique<FontFace>();
  // Digits about 30 pixels high on a 52-pixel face.
  return digits_->Open(boldTypeface, 41 * kFaceScale, false) &&
         small_->Open(boldTypeface, 20 * kFaceScale, false);
}

const Image& ChipRenderer::Face(int value) {
  auto it = faces_.find(value);
  if (it == faces_.end()) it = faces_.emplace(value, FacePicture(value, *digits_, *small_)).first;
  return it->second;
}

Image ChipRenderer::Render(const Image& face, bool vertical, int frame, float scale,
                           bool sharp) const {
  const int box = static_cast<int>(std::lround(kChipFrame * scale));
  const int grid = sharp ? kSamples : 2;
  return RenderFrame(FrameGeometry(vertical, frame, box, scale, grid), box, grid, face);
}

bool WriteChipPictures(const std::string& folder, const std::string& boldTypeface) {
  ChipRenderer chips;
  FontFace hintFont;
  if (!chips.Open(boldTypeface) || !hintFont.Open(boldTypeface, 11, true)) return false;

  std::vector<int> values;
  for (int v = 0; v <= 9; ++v) values.push_back(v);
  values.push_back(100);
  std::vector<Image> faces;
  for (int v : values) faces.push_back(chips.Face(v));

  // Each frame's geometry serves every value; the frames go to threads of
  // their own and each writes only its own boxes of the sheets.
  std::vector<Image> sheets(values.size(),
                            Image(kChipFramesPerRow * kChipFrame, 2 * kChipVerticalTop));
  const int frames = 2 * 21;
  std::atomic<int> next{0};
  auto work = [&] {
    for (int job = next++; job < frames; job = next++) {
      const int family = job / 21, frame = job % 21;
      const std::vector<Sample> geometry =
          FrameGeometry(family == 1, frame, kChipFrame, 1.0f, kSamples);
      const int x = (frame % kChipFramesPerRow) * kChipFrame;
      const int y = family * kChipVerticalTop + (frame / kChipFramesPerRow) * kChipFrame;
      for (std::size_t i = 0; i < values.size(); ++i)
        sheets[i].Draw(RenderFrame(geometry, kChipFrame, kSamples, faces[i]), x, y);
    }
  };
  std::vector<std::thread> threads;
  const unsigned count = std::max(1u, std::min(8u, std::thread::hardware_concurrency()));
  for (unsigned t = 0; t < count; ++t) threads.emplace_back(work);
  for (std::thread& t : threads) t.join();
  for (std::size_t i = 0; i < values.size(); ++i)
    if (!WritePng(folder + "/chip_" + std::to_string(values[i]) + ".png", sheets[i])) return false;

  Image hints(10 * kHintBox, 4 * kHintBox);
  for (int v = 0; v <= 9; ++v)
    for (int o = 0; o < 4; ++o) hints.Draw(HintPicture(v, o, hintFont), v * kHintBox, o * kHintBox);
  if (!WritePng(folder + "/hints.png", hints)) return false;

  // One row a cell size: shadow, tile, passive tile.
  Image tiles(3 * kTileBox, 4 * kTileBox);
  for (int i = 0; i < 4; ++i) {
    const TileSet t = TilePictures(kCellSizes[i]);
    tiles.Draw(t.shadow, 0, i * kTileBox);
    tiles.Draw(t.tile, kTileBox, i * kTileBox);
    tiles.Draw(t.passive, 2 * kTileBox, i * kTileBox);
  }
  return WritePng(folder + "/tiles.png", tiles);
}

}  // namespace datagen
