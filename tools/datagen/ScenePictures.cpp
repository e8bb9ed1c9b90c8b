/*
 * Paints the menu and play backgrounds, the logo and the icon, and saves each as a PNG. Where
 * typefaces are needed they are opened first, and a failure returns false before anything is drawn
 * or written. The scenes are built from back to front, sky, distant chips, then panels or chips
 * and titles, because each step is laid over the earlier ones. Fixed seeds passed to Noise place
 * the lights, stars and distant chips, so a scene comes out alike on every run.
 */
#include "tools/datagen/ScenePictures.h"

#include <algorithm>
#include <cmath>

#include "tools/datagen/ChipPictures.h"
#include "tools/datagen/FontFace.h"
#include "tools/datagen/Palette.h"
#include "tools/datagen/PngFile.h"

namespace datagen {

using namespace palette;

namespace {

constexpr int kScreenW = 1024, kScreenH = 768;

// The night sky every screen shares: a gradient from deep blue to violet, a
// soft light behind the middle, out-of-focus lights and darker corners.
void DrawSky(Image& image, int seed, float glowX, float glowY, float glowRadius) {
  const float w = static_cast<float>(image.Width()), h = static_cast<float>(image.Height());
  image.Fill(RoundedBox(0, 0, w, h, 0),
             LinearStops(0, 0, 0, h, {{0.0f, kNightDeep}, {0.55f, kNight}, {1.0f, kViolet}}));
  // The light reaches alpha 0 at the circle's radius, so the circle shows no rim.
  image.Fill(Circle(glowX, glowY, glowRadius),
             Radial(glowX, glowY, glowRadius, WithAlpha(kDusk, 0.55f), WithAlpha(kDusk, 0.0f)));
  // Lights: each a disc blurred by its own depth.
  for (int i = 0; i < 46; ++i) {
    // The second argument of Noise acts as a channel: each property has its own number, and
    // changing how one is used leaves the others as they were.
    const float x = Noise(i, 1, seed) * w, y = Noise(i, 2, seed) * h;
    // Multiplying two values favours small discs: the radius runs from 6 to 52 but averages near
    // 17.5.
    const float r = 6 + 46 * Noise(i, 3, seed) * Noise(i, 4, seed);
    const float pick = Noise(i, 5, seed);
    const Colour c = pick < 0.4f ? kGlow : pick < 0.75f ? Rgb(0xB9A6FF) : Rgb(0x8FD3FF);
    // The spare room must exceed the blur's reach. For r = 20 the side is 88, which leaves 24
    // pixels around the disc, while sigma 3.4 reaches 11.
    Image light(static_cast<int>(r * 4 + 8), static_cast<int>(r * 4 + 8));
    const float lc = light.Width() / 2.0f;
    light.Fill(Circle(lc, lc, r), Solid(WithAlpha(c, 0.05f + 0.11f * Noise(i, 6, seed))));
    // A second disc, 1.5 pixels smaller, leaves the rim a little fainter than the middle.
    light.Fill(Grow(Circle(lc, lc, r), -1.5f), Solid(WithAlpha(c, 0.03f)));
    light.Blur(1.0f + r * 0.12f);
    image.Draw(light, static_cast<int>(x - lc), static_cast<int>(y - lc));
  }
  // Tiny stars in the upper half.
  for (int i = 0; i < 140; ++i) {
    const float x = Noise(i, 11, seed) * w, y = Noise(i, 12, seed) * h * 0.62f;
    // Squaring the noise keeps most stars near the smallest radius, 0.5.
    const float r = 0.5f + 1.1f * Noise(i, 13, seed) * Noise(i, 13, seed);
    image.Fill(Circle(x, y, r), Solid(WithAlpha(kWhite, 0.25f + 0.55f * Noise(i, 14, seed))));
  }
  // Dividing by the distance to a corner makes d equal 1 there. At 1024 x 768 the middle of the
  // left edge has d = 0.8, so t is about 0.56 and the shade's alpha about 0.17, against 0.55 in
  // the corners. It comes last so that it dims the lights as well.
  const float cx = w / 2, cy = h / 2, far = std::sqrt(cx * cx + cy * cy);
  image.Fill(RoundedBox(0, 0, w, h, 0), [=](float x, float y) {
    const float d = std::sqrt((x - cx) * (x - cx) + (y - cy) * (y - cy)) / far;
    const float t = std::clamp((d - 0.55f) / 0.45f, 0.0f, 1.0f);
    return WithAlpha(kShadow, 0.55f * t * t);
  });
}

// A chip at rest or turning, as one or two faces of the renderer.
void DrawChip(Image& image, ChipRenderer& chips, int value, int next, bool vertical, int frame,
              float scale, float cx, float cy, float opacity, float blur) {
  const bool sharp = blur <= 0;
  Image cube(static_cast<int>(std::lround(kChipFrame * scale)),
             static_cast<int>(std::lround(kChipFrame * scale)));
  cube.Draw(chips.Render(chips.Face(value), vertical, frame, scale, sharp), 0, 0);
  // Frame 10 shows one face. At other frames the next value's face is drawn ten frames away: 6
  // pairs with 16, and 14 with 4.
  if (frame != 10) {
    const int other = frame > 10 ? frame - 10 : frame + 10;
    cube.Draw(chips.Render(chips.Face(next), vertical, other, scale, sharp), 0, 0);
  }
  // A soft shadow below the cube, as if it floated over the scene.
  Image shadow(cube.Width(), cube.Height());
  const float c = cube.Width() / 2.0f, s = kChipFace * scale / 2;
  shadow.Fill(RoundedBox(c - s, c - s, c + s, c + s, 8 * scale), Solid(WithAlpha(kShadow, 0.5f)));
  shadow.Blur(4 * scale);
  // Blurring after both faces are joined treats the cube as one picture.
  if (blur > 0) cube.Blur(blur);
  const int x = static_cast<int>(cx - c), y = static_cast<int>(cy - c);
  // The offsets grow with the chip and are cut to whole pixels: scale 1.9 gives 5 across and 13
  // down.
  image.Draw(shadow, x + static_cast<int>(3 * scale), y + static_cast<int>(7 * scale), opacity * 0.8f);
  image.Draw(cube, x, y, opacity);
}

// Chips drifting far behind, out of focus.
void DrawDistantChips(Image& image, ChipRenderer& chips, int seed, int count) {
  for (int i = 0; i < count; ++i) {
    const float x = 60 + Noise(i, 21, seed) * (kScreenW - 120);
    const float y = 60 + Noise(i, 22, seed) * (kScreenH - 120);
    const float scale = 0.7f + 0.9f * Noise(i, 23, seed);
    // Noise can return exactly 1, which would give 10; the remainder brings it back to 0.
    const int value = static_cast<int>(Noise(i, 24, seed) * 10) % 10;
    const int frame = 4 + static_cast<int>(Noise(i, 25, seed) * 13);
    // Smaller chips look farther away because they are blurred more: scale 1.6 gets at least 1.6
    // and scale 0.7 about 2.95. The blur is never 0 here.
    DrawChip(image, chips, value, (value + 3) % 10, Noise(i, 26, seed) < 0.5f, frame, scale, x, y,
             0.16f + 0.1f * Noise(i, 27, seed), 1.6f + 1.5f * (1.6f - scale));
  }
}

// Text made bolder by a blur pushed back to a hard edge: the outline.
Image Grown(const Image& mask, float radius) {
  Image out = mask;
  // The blur carries some alpha past the letters, and tripling it makes everything from a third
  // upwards solid. The edge therefore moves outwards from where alpha was about a half, with a
  // short soft ramp left.
  out.Blur(radius * 0.6f);
  for (int y = 0; y < out.Height(); ++y)
    for (int x = 0; x < out.Width(); ++x) {
      Pixel& p = out.At(x, y);
      const float a = std::clamp(p.a * 3.0f, 0.0f, 1.0f);
      p = Pixel{a, a, a, a};
    }
  return out;
}

// A line of text centred at cx with a gradient face, a dark rim and a
// shadow below, drawn on a layer just large enough for it.
void DrawTitle(Image& image, const FontFace& font, const std::u32string& text, float cx,
               int baseline, int spacing, const Colour& top, const Colour& bottom,
               const Colour& rim, float rimWidth) {
  // Measures character by character, exactly as the pen advances below, so that the line is
  // centred. The gap after the last character is taken off: six letters with spacing 14 have five
  // gaps, 70 pixels.
  int width = 0;
  for (char32_t ch : text) width += font.Measure(std::u32string(1, ch)) + spacing;
  width -= spacing;
  // Room for the rim's blur and the shadow's blur together: rimWidth 5 gives 34 pixels, while the
  // two reach 9 and 24.
  const int margin = static_cast<int>(rimWidth * 6) + 4;
  Image mask(width + 2 * margin, font.Ascender() + font.Descender() + 2 * margin);
  const int left = static_cast<int>(cx - width / 2.0f) - margin;
  const int top0 = baseline - font.Ascender() - margin;
  int pen = margin;
  for (char32_t ch : text) {
    const std::u32string one(1, ch);
    font.DrawText(mask, one, pen, margin + font.Ascender(), Solid(kWhite));
    pen += font.Measure(one) + spacing;
  }
  // One widened mask serves both shadow and rim. They are drawn before the face, which then covers
  // all but the widened border.
  const Image rimMask = Grown(mask, rimWidth);
  Image shadow = rimMask;
  shadow.Blur(rimWidth * 1.6f);
  shadow.Tint(WithAlpha(kShadow, 0.75f));
  image.Draw(shadow, left, top0 + static_cast<int>(rimWidth * 1.4f));
  Image rimLayer = rimMask;
  rimLayer.Tint(rim);
  image.Draw(rimLayer, left, top0);
  // The gradient starts a quarter of the ascender down and ends at the baseline, so parts below
  // the baseline take the bottom colour.
  const float y0 = margin + font.Ascender() * 0.25f;
  Image paint(mask.Width(), mask.Height());
  paint.Fill(RoundedBox(0, 0, static_cast<float>(mask.Width()), static_cast<float>(mask.Height()), 0),
             Linear(0, y0, top, 0, static_cast<float>(margin + font.Ascender()), bottom));
  paint.MaskBy(mask);
  image.Draw(paint, left, top0);
}

}  // namespace

bool WriteMenuBackground(const std::string& path, const std::string& boldTypeface) {
  ChipRenderer chips;
  if (!chips.Open(boldTypeface)) return false;
  Image bg(kScreenW, kScreenH);
  DrawSky(bg, 11, 512, 150, 560);
  // The chips can share the sky's seed because they read other channels of Noise, 21 to 27.
  DrawDistantChips(bg, chips, 11, 9);
  return WritePng(path, bg);
}

bool WritePlayBackground(const std::string& path) {
  Image bg(kScreenW, kScreenH);
  DrawSky(bg, 23, 512, 400, 620);
  // The table the board stands on, and the banner for the level's text.
  const Shape table = RoundedBox(182, 128, 842, 668, 36);
  DropShadow(bg, table, 0, 8, 14, WithAlpha(kShadow, 0.5f));
  // The paint's alpha is 0.85 to 0.9, so a little of the sky and shadow shows through.
  bg.Fill(table, Radial(512, 398, 420, WithAlpha(Rgb(0x3B3478), 0.85f),
                        WithAlpha(Rgb(0x231F52), 0.9f)));
  // The positive offset lights the top edge; the negative one in the next call darkens the bottom.
  InnerShadow(bg, table, 0, 2, 2, WithAlpha(Rgb(0x9C8CE0), 0.5f));
  InnerShadow(bg, table, 0, -3, 6, WithAlpha(kShadow, 0.5f));
  const Shape banner = RoundedBox(112, 18, 912, 92, 22);
  DropShadow(bg, banner, 0, 4, 6, WithAlpha(kShadow, 0.5f));
  // The opaque banner drawn next covers all but a 2-pixel gold border.
  bg.Fill(Grow(banner, 2), Solid(WithAlpha(kGold, 0.8f)));
  bg.Fill(banner, Linear(0, 18, Rgb(0x2C2A66), 0, 92, Rgb(0x1C1A45)));
  InnerShadow(bg, banner, 0, 2, 1.5f, WithAlpha(Rgb(0xB2A4FF), 0.45f));
  return WritePng(path, bg);
}

bool WriteLogo(const std::string& path, const std::string& regularTypeface,
               const std::string& boldTypeface) {
  ChipRenderer chips;
  FontFace title, subtitle, tagline;
  if (!chips.Open(boldTypeface) || !title.Open(boldTypeface, 132, false) ||
      !subtitle.Open(boldTypeface, 50, false) || !tagline.Open(regularTypeface, 24, true))
    return false;
  Image logo(kScreenW, kScreenH);
  DrawSky(logo, 37, 512, 330, 600);
  DrawDistantChips(logo, chips, 37, 7);
  // Three chips over the name: two turning towards the one at rest.
  DrawChip(logo, chips, 4, 1, false, 6, 1.9f, 338, 232, 1.0f, 0);
  // At frame 10 the next value is not used, so the second 0 has no effect.
  DrawChip(logo, chips, 0, 0, false, 10, 2.5f, 512, 214, 1.0f, 0);
  DrawChip(logo, chips, 7, 2, true, 14, 1.9f, 686, 232, 1.0f, 0);
  DrawTitle(logo, title, U"Kestrune", 512, 470, 0, Rgb(0xFFF1C2), kGold, Rgb(0x5A2F08), 5);
  DrawTitle(logo, subtitle, U"PUZZLE", 512, 552, 14, kWhite, Rgb(0xCFC4FF), kNightDeep, 3);
  const std::u32string line = U"Turn the chips \u2022 Solve the board";
  const int width = tagline.Measure(line);
  tagline.DrawText(logo, line, 512 - width / 2, 628, Solid(WithAlpha(Rgb(0xE9E2FF), 0.85f)));
  return WritePng(path, logo);
}

bool WriteIcon(const std::string& path, const std::string& boldTypeface) {
  ChipRenderer chips;
  if (!chips.Open(boldTypeface)) return false;
  Image icon(64, 64);
  const float scale = 0.9f;
  // Builds the turning cube from two faces ten frames apart, 12 and 2, as DrawChip does, but
  // without a shadow.
  Image cube = chips.Render(chips.Face(0), false, 12, scale);
  cube.Draw(chips.Render(chips.Face(3), false, 2, scale), 0, 0);
  // A cube wider than the icon would give a negative offset, and Draw would clip the overhang.
  icon.Draw(cube, (64 - cube.Width()) / 2, (64 - cube.Height()) / 2);
  return WritePng(path, icon);
}

}  // namespace datagen
