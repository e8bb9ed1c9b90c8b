// The panels' pictures: buttons, level buttons, widgets and dialog cards.
#include "tools/datagen/GuiPictures.h"

#include <algorithm>
#include <cmath>

#include "tools/datagen/Palette.h"
#include "tools/datagen/PngFile.h"

namespace datagen {

using namespace palette;

namespace {

enum class Look { kNormal, kActive, kPressed, kDisabled };
// The index into this array is the row or column of a look in the sheets, so reordering it moves
// the pictures.
constexpr Look kLooks[4] = {Look::kNormal, Look::kActive, Look::kPressed, Look::kDisabled};

// The face runs from top to bottom; edge colours the rim and the shade along the lower inside;
// glow is read for the active look only.
struct ButtonColours {
  Colour top, bottom, edge, glow;
};
const ButtonColours kGoldButton{kGold, Rgb(0xC06A0E), kAmberEdge, kGlow};
const ButtonColours kSlateButton{kSlateLight, kSlateDark, Rgb(0x232850), kGlow};
const ButtonColours kGreyButton{Rgb(0xB9B9C6), Rgb(0x7C7C90), Rgb(0x55556A), Rgb(0xFFFFFF)};

// How far the face of a pressed button sinks, in pixels.
constexpr float kPressDepth = 2.0f;

// The shape of a button's face in one look (a pressed face sits lower).
Shape ButtonFace(float cx, float cy, float w, float h, float radius, Look look) {
  // y grows downwards, so adding the depth lowers the face while its size stays the same.
  const float sink = look == Look::kPressed ? kPressDepth : 0.0f;
  return RoundedBox(cx - w / 2, cy - h / 2 + sink, cx + w / 2, cy + h / 2 + sink, radius);
}

// A raised button: shadow, a rim, a gradient face lit from above, a gloss
// on its upper half. With the pointer over it the face brightens and the
// rim and a halo round it glow gold; pressed, it sinks and darkens.
void DrawButton(Image& image, float cx, float cy, float w, float h, float radius,
                const ButtonColours& colours, Look look) {
  // A disabled button is grey whichever colours the caller passes, so gold and slate look alike in
  // that state.
  const ButtonColours& c = look == Look::kDisabled ? kGreyButton : colours;
  const Shape face = ButtonFace(cx, cy, w, h, radius, look);
  Colour top = c.top, bottom = c.bottom;
  // Shadows and halos go down first because the rim and face painted later must cover their inner
  // part.
  switch (look) {
    case Look::kNormal:
      DropShadow(image, face, 0, 3, 3, WithAlpha(kShadow, 0.5f));
      break;
    case Look::kActive:
      // A wide halo and a tight one add up to a glow that is strongest at the rim; the dark shadow
      // comes after them so that it still shows below the button.
      DropShadow(image, face, 0, 0, 7, WithAlpha(c.glow, 1.0f));
      DropShadow(image, face, 0, 0, 3, WithAlpha(c.glow, 0.9f));
      DropShadow(image, face, 0, 4, 3.5f, WithAlpha(kShadow, 0.4f));
      top = Mix(top, kWhite, 0.28f);
      // Uses the top colour already brightened by the line above, so the order of the two matters.
      bottom = Mix(bottom, top, 0.3f);
      break;
    case Look::kPressed:
      // A closer and tighter shadow than the normal look's (offset 1 instead of 3) makes the
      // button seem nearer to the ground.
      DropShadow(image, face, 0, 1, 1.2f, WithAlpha(kShadow, 0.55f));
      top = Scale(top, 0.86f);
      bottom = Scale(bottom, 0.84f);
      break;
    case Look::kDisabled:
      DropShadow(image, face, 0, 2, 2, WithAlpha(kShadow, 0.3f));
      break;
  }
  // The rim is a larger shape under the face; only the ring the face leaves uncovered remains
  // visible, 2 pixels wide when active and 1.3 otherwise.
  image.Fill(Grow(face, look == Look::kActive ? 2.0f : 1.3f),
             Solid(look == Look::kActive ? kGoldLight : c.edge));
  // The gradient is tied to the face's own edges and so sinks with it.
  image.Fill(face, Linear(0, face.y0, top, 0, face.y1, bottom));
  if (look == Look::kPressed) {
    // A dark shade falling from the upper edge makes the face look hollow; the gloss is left out
    // for the same reason.
    InnerShadow(image, face, 0, 3, 2.5f, WithAlpha(kShadow, 0.5f));
  } else {
    // The offsets' signs choose the side: +2 lays a light lip along the top, -2 a shade of the
    // edge colour along the bottom.
    InnerShadow(image, face, 0, 2, 1.2f, WithAlpha(kWhite, look == Look::kDisabled ? 0.3f : 0.65f));
    InnerShadow(image, face, 0, -2, 1.5f, WithAlpha(c.edge, 0.45f));
    // The gloss ends at 46 percent of the height, for a face 50 high 23 pixels down. Shrinking the
    // face by 2.5 keeps the gloss off the rim.
    const float gy = face.y0 + (face.y1 - face.y0) * 0.46f;
    const Shape upper = Intersect(Grow(face, -2.5f),
                                  RoundedBox(face.x0, face.y0, face.x1, gy, radius * 0.8f));
    image.Fill(upper, Linear(0, face.y0, WithAlpha(kWhite, 0.32f), 0, gy, WithAlpha(kWhite, 0.06f)));
  }
}

// A glyph drawn as shapes on a round button: left arrow, right arrow, cross.
Shape ButtonGlyph(int which, float cx, float cy) {
  if (which == 2)
    return Union(Capsule(cx - 9, cy - 9, cx + 9, cy + 9, 3.2f),
                 Capsule(cx - 9, cy + 9, cx + 9, cy - 9, 3.2f));
  // The sign mirrors one arrow. For the right one the shaft runs from cx - 9 to cx + 6 and the
  // head from cx + 1 to its tip at cx + 12, so they overlap and leave no gap.
  const float s = which == 0 ? -1.0f : 1.0f;
  return Union(Capsule(cx - s * 9, cy, cx + s * 6, cy, 3.2f),
               Polygon({{cx + s * 12, cy}, {cx + s * 1, cy - 11}, {cx + s * 1, cy + 11}}));
}

}  // namespace

// Each look is a row: big gold, big slate, small slate, small gold. The round buttons share one
// row below. The width is fixed, so two big and two small boxes must fit into 1024 pixels, and so
// must twelve round ones.
bool WriteButtons(const std::string& folder) {
  Image sheet(1024, kRoundTop + kRoundBox);
  for (int i = 0; i < 4; ++i) {
    const float big = static_cast<float>(i * kBigBoxH) + kBigBoxH / 2.0f;
    DrawButton(sheet, kBigBoxW / 2.0f, big, kBigButtonW, kBigButtonH, 16, kGoldButton, kLooks[i]);
    DrawButton(sheet, kBigBoxW * 1.5f, big, kBigButtonW, kBigButtonH, 16, kSlateButton, kLooks[i]);
    const float small = static_cast<float>(i * kSmallBoxH) + kSmallBoxH / 2.0f;
    DrawButton(sheet, 2 * kBigBoxW + kSmallBoxW / 2.0f, small, kSmallButtonW, kSmallButtonH, 14,
               kSlateButton, kLooks[i]);
    DrawButton(sheet, 2 * kBigBoxW + kSmallBoxW * 1.5f, small, kSmallButtonW, kSmallButtonH, 14,
               kGoldButton, kLooks[i]);
    for (int g = 0; g < 3; ++g) {
      // Four looks stand together for each glyph: the right arrow (g = 1) when pressed (i = 2) is
      // in column 6.
      const float cx = static_cast<float>((g * 4 + i) * kRoundBox) + kRoundBox / 2.0f;
      const float cy = kRoundTop + kRoundBox / 2.0f;
      DrawButton(sheet, cx, cy, kRoundButton, kRoundButton, kRoundButton / 2.0f, kSlateButton,
                 kLooks[i]);
      // DrawButton sinks the face by itself, so cy is passed to it unchanged; the glyph is drawn
      // apart and needs the same shift to stay centred.
      const float sink = kLooks[i] == Look::kPressed ? kPressDepth : 0.0f;
      const Shape glyph = ButtonGlyph(g, cx, cy + sink);
      DropShadow(sheet, glyph, 0, 1.5f, 1.2f, WithAlpha(kShadow, 0.6f));
      sheet.Fill(glyph, Solid(kLooks[i] == Look::kDisabled ? Rgb(0xDADAE2) : kWhite));
    }
  }
  return WritePng(folder + "/buttons.png", sheet);
}

namespace {

// A tick: two strokes from the lower left.
Shape Tick(float cx, float cy, float size, float stroke) {
  return Union(Capsule(cx - size * 0.45f, cy, cx - size * 0.12f, cy + size * 0.32f, stroke),
               Capsule(cx - size * 0.12f, cy + size * 0.32f, cx + size * 0.5f, cy - size * 0.38f,
                       stroke));
}

// Painted from the back: shadow, a white disc of radius 12.5, the mint disc of radius 11, then the
// tick, which leaves a white ring 1.5 pixels wide.
void DrawDoneBadge(Image& image, float cx, float cy) {
  const Shape disc = Circle(cx, cy, 11);
  DropShadow(image, disc, 0, 1.5f, 1.5f, WithAlpha(kShadow, 0.5f));
  image.Fill(Grow(disc, 1.5f), Solid(kWhite));
  image.Fill(disc, Linear(0, cy - 11, kMint, 0, cy + 11, kMintDark));
  image.Fill(Tick(cx, cy, 13, 1.9f), Solid(kWhite));
}

}  // namespace

// Columns are the kinds (open, done, selected, selected and done) and rows are the looks.
bool WriteLevelButtons(const std::string& folder) {
  Image sheet(4 * kLevelBox, 4 * kLevelBox);
  const ButtonColours open{kCream, kCreamShade, kSandDark, kGlow};
  const ButtonColours done{Rgb(0xCDEFD9), Rgb(0x9AD8B0), kMintDark, kGlow};
  const ButtonColours selected{kGoldLight, kGold, kAmberEdge, kWhite};
  for (int kind = 0; kind < 4; ++kind) {
    // Kinds 2 and 3 share the selected colours; only the badge tells them apart.
    const ButtonColours& c = kind == 0 ? open : kind == 1 ? done : selected;
    for (int i = 0; i < 4; ++i) {
      const float cx = kind * kLevelBox + kLevelBox / 2.0f, cy = i * kLevelBox + kLevelBox / 2.0f;
      if (kind >= 2 && kLooks[i] != Look::kDisabled) {
        // The selected level glows whatever the pointer does.
        const Shape ring = ButtonFace(cx, cy, kLevelTile, kLevelTile, 18, kLooks[i]);
        DropShadow(sheet, ring, 0, 0, 6, WithAlpha(kGlow, 0.95f));
      }
      DrawButton(sheet, cx, cy, kLevelTile, kLevelTile, 18, c, kLooks[i]);
      // Has to follow DrawButton, whose face fill would hide this inner light.
      if (kind >= 2 && kLooks[i] != Look::kDisabled) {
        const Shape face = ButtonFace(cx, cy, kLevelTile, kLevelTile, 18, kLooks[i]);
        InnerShadow(sheet, face, 0, 0, 2.5f, WithAlpha(kWhite, 0.9f));
      }
      if (kind == 1 || kind == 3) {
        const float sink = kLooks[i] == Look::kPressed ? kPressDepth : 0.0f;
        // The centre lies 8 pixels inside the tile's top right corner. With its ring the badge
        // reaches 12.5, so it stands out 4.5 pixels past both edges and the box needs that room.
        DrawDoneBadge(sheet, cx + kLevelTile / 2.0f - 8, cy - kLevelTile / 2.0f + 8 + sink);
      }
    }
  }
  return WritePng(folder + "/levels.png", sheet);
}

namespace {

// The progress fill: alpha 1 at the left rising to 253 at the right inside
// the bar's shape, 255 around it. The bar is drawn with an alpha test that
// passes texels of alpha up to 253 x the progress, so it fills from the left
// and the rim never shows; no texel inside the picture is 0, which would pass
// at any progress.
void DrawProgressFill(Image& sheet, int x0, int y0, int w, int h) {
  // Shape and gradient are in the bar's own coordinates from 0; x0 and y0 come in only when a
  // pixel is stored.
  const Shape bar = RoundedBox(1, 1, static_cast<float>(w - 1), static_cast<float>(h - 1),
                               (h - 2) / 2.0f);
  const Paint colour = LinearStops(0, 0, 0, static_cast<float>(h),
                                   {{0.0f, kGoldLight}, {0.45f, kGold}, {1.0f, kGoldDark}});
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const float px = static_cast<float>(x) + 0.5f, py = static_cast<float>(y) + 0.5f;
      // A negative value means inside. The test is hard, without soft edges, because alpha holds
      // the fill threshold here and not coverage.
      const int inside = bar(px, py) < 0 ? 1 : 0;
      // The bar's inside runs from column 1 to column w - 2.
      const int level = inside ? 1 + (252 * (x - 1)) / (w - 3) : 255;
      // For w = 428 column 1 gets level 1, column 213 gets 1 + 252 x 212 / 425 = 126, and column
      // 426 gets 253, so about half the bar passes at half progress.
      const Colour c = colour(px, py);
      const float a = static_cast<float>(level) / 255.0f;
      // Stored directly, not blended, since blending with what lies below would change the levels.
      // Pixels are premultiplied, hence the colour times a.
      sheet.At(x0 + x, y0 + y) = Pixel{c.r * a, c.g * a, c.b * a, a};
    }
  }
}

}  // namespace

// The top strip holds five boxes of kCheckBox, then the knob and the dimmer at fixed places. A
// larger kCheckBox must still end before the knob, whose rim starts near x = 287.
bool WriteWidgets(const std::string& folder) {
  Image sheet(512, 180);
  // Check box: the box in four looks, then the tick.
  for (int i = 0; i < 4; ++i) {
    const float cx = i * kCheckBox + kCheckBox / 2.0f, cy = kCheckBox / 2.0f;
    const Shape box = RoundedBox(cx - 18, cy - 18, cx + 18, cy + 18, 8);
    const Look look = kLooks[i];
    // The glow belongs under the shadow and the box, so it is drawn first and only its outer part
    // is seen.
    if (look == Look::kActive) DropShadow(sheet, box, 0, 0, 4.5f, WithAlpha(kGlow, 0.95f));
    DropShadow(sheet, box, 0, 2, 2, WithAlpha(kShadow, 0.45f));
    const Colour rim = look == Look::kDisabled ? Rgb(0x8C8C9C)
                       : look == Look::kActive ? kGold
                                               : kSandDark;
    sheet.Fill(Grow(box, 2.0f), Solid(rim));
    const Colour fill = look == Look::kDisabled  ? Rgb(0xD2D2DA)
                        : look == Look::kPressed ? kCreamShade
                                                 : kCream;
    sheet.Fill(box, Linear(0, cy - 18, fill, 0, cy + 18, Scale(fill, 0.94f)));
    InnerShadow(sheet, box, 0, look == Look::kPressed ? 3.0f : 2.0f, 2, WithAlpha(kAmberEdge, 0.45f));
  }
  {
    // The tick has a box of its own, the fifth, and is not repeated for each look.
    const float cx = 4 * kCheckBox + kCheckBox / 2.0f, cy = kCheckBox / 2.0f;
    const Shape tick = Tick(cx + 1, cy - 1, 30, 3.4f);
    DropShadow(sheet, tick, 0, 1.5f, 1.5f, WithAlpha(kShadow, 0.55f));
    // A white outline 1.6 pixels wide, left visible round the mint fill.
    sheet.Fill(Grow(tick, 1.6f), Solid(kWhite));
    sheet.Fill(tick, Linear(0, cy - 14, kMint, 0, cy + 14, kMintDark));
  }
  // Slider knob, screen dimmer.
  {
    const float cx = 304, cy = 24;
    const Shape knob = Circle(cx, cy, 16);
    DropShadow(sheet, knob, 0, 2.5f, 2.5f, WithAlpha(kShadow, 0.55f));
    sheet.Fill(Grow(knob, 1.3f), Solid(kAmberEdge));
    // The bright centre sits up and to the left of the knob's middle, which makes the disc look
    // domed.
    sheet.Fill(knob, Radial(cx - 5, cy - 6, 22, kGoldLight, kGoldDark));
    sheet.Fill(Circle(cx - 4, cy - 6, 6), Solid(WithAlpha(kWhite, 0.35f)));
    sheet.Fill(Circle(cx, cy, 5), Radial(cx, cy + 1, 5, Scale(kGoldDark, 0.9f), kGold));
    // One flat translucent colour with square corners, so a piece taken from its inside looks the
    // same at any size.
    sheet.Fill(RoundedBox(336, 0, 368, 32, 0), Solid(WithAlpha(kNightDeep, 0.62f)));
  }
  // Slider track: a groove with a light lip.
  {
    // The strip starts at y = 56. The groove is 12 high with radius 6, so its ends are half
    // circles.
    const Shape groove = RoundedBox(10, 56 + 10, 350, 56 + 22, 6);
    sheet.Fill(Grow(groove, 1.5f), Solid(WithAlpha(kWhite, 0.35f)));
    sheet.Fill(groove, Linear(0, 66, kSlateDark, 0, 78, kSlate));
    InnerShadow(sheet, groove, 0, 2, 2, WithAlpha(kShadow, 0.7f));
  }
  // Progress track and the gloss laid over the fill.
  {
    // The groove is 440 by 30 and the fill picture below 428 by 22: centred in it, the fill leaves
    // 6 pixels at each end and 4 above and below.
    const Shape groove = RoundedBox(10, 88 + 9, 450, 88 + 39, 15);
    DropShadow(sheet, groove, 0, 2, 2, WithAlpha(kShadow, 0.4f));
    sheet.Fill(Grow(groove, 2.0f), Solid(kSandDark));
    sheet.Fill(groove, Linear(0, 97, kNight, 0, 127, kSlateDark));
    InnerShadow(sheet, groove, 0, 3, 3, WithAlpha(kShadow, 0.8f));
    DrawProgressFill(sheet, 0, 136, 428, 22);
    // The same 426 by 20 outline with radius 10 as the bar in DrawProgressFill, one pixel inside
    // its strip as there, so the gloss matches the fill when both are laid at one place.
    const Shape glass = RoundedBox(1, 159, 427, 179, 10);
    // The intersection keeps the light to the upper 9 pixels and within the rounded ends.
    sheet.Fill(Intersect(glass, RoundedBox(1, 159, 427, 168, 6)),
               Linear(0, 159, WithAlpha(kWhite, 0.45f), 0, 168, WithAlpha(kWhite, 0.05f)));
    InnerShadow(sheet, glass, 0, -1.5f, 1.2f, WithAlpha(kShadow, 0.25f));
  }
  return WritePng(folder + "/widgets.png", sheet);
}

namespace {

// A cream card with a dusk-coloured band across its top for the title.
void DrawCard(Image& image, float w, float h) {
  // The card is centred, and the margin is all the room its shadow has: 20 pixels on every side
  // for both dialog sizes.
  const float x0 = (image.Width() - w) / 2, y0 = (image.Height() - h) / 2;
  const Shape card = RoundedBox(x0, y0, x0 + w, y0 + h, 26);
  DropShadow(image, card, 0, 10, 12, WithAlpha(kShadow, 0.6f));
  image.Fill(Grow(card, 2.0f), Solid(kSandDark));
  image.Fill(card, Linear(0, y0, kCream, 0, y0 + h, kCreamShade));
  Image grain(image.Width(), image.Height());
  for (int y = 0; y < image.Height(); ++y)
    for (int x = 0; x < image.Width(); ++x) {
      const float n = Noise(x, y, 3);
      // Black at an alpha of 0.035 times the noise, so the grain only darkens the cream slightly.
      grain.At(x, y) = Pixel{0, 0, 0, 0.035f * n};
    }
  // The card's coverage serves as a mask; without it the grain would also darken the transparent
  // margin and the shadow.
  Image inside(image.Width(), image.Height());
  inside.Cover(card);
  grain.MaskBy(inside);
  image.Draw(grain, 0, 0);
  // Cutting the band with the card keeps the rounded upper corners. It comes after the grain and
  // so stays smooth.
  const Shape band = Intersect(card, RoundedBox(x0, y0, x0 + w, y0 + 70, 0));
  image.Fill(band, Linear(0, y0, kDusk, 0, y0 + 70, kViolet));
  image.Fill(RoundedBox(x0, y0 + 70, x0 + w, y0 + 73, 0), Solid(kGold));
  image.Fill(RoundedBox(x0, y0 + 73, x0 + w, y0 + 75, 0), Solid(WithAlpha(kAmberEdge, 0.5f)));
  // Drawn last so that the light lip also lies on the band.
  InnerShadow(image, card, 0, 2, 1.5f, WithAlpha(kWhite, 0.6f));
}

}  // namespace

bool WriteDialogs(const std::string& folder) {
  Image small(540, 340), large(640, 480);
  DrawCard(small, 500, 300);
  DrawCard(large, 600, 440);
  // If the small card can't be written, the large one isn't tried.
  return WritePng(folder + "/dialog_small.png", small) &&
         WritePng(folder + "/dialog_large.png", large);
}


}  // namespace datagen
