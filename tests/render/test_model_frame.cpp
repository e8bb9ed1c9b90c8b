// Whole frames of models read from model files, drawn on GL and read back:
// every pixel is what the file's sprites say, image pixel for screen pixel
// (a sprite at (dx, dy) on a node at (x, y) starts at screen pixel
// (x + dx + 1, y + dy + 1), where its half-pixel corners put it).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "platform/D3D8Test.h"
#include "render/scene/Model.h"
#include "render/scene/SpriteAnim.h"
#include "tests/render/ModelFixture.h"

namespace {

using Picture = std::function<std::uint32_t(int, int)>;

// Opaque texels that tell every place apart.
std::uint32_t PicTexel(int x, int y) {
  return 0xFF000000u | static_cast<std::uint32_t>((x * 16 + 8) << 16) |
         static_cast<std::uint32_t>((y * 16 + 8) << 8) | static_cast<std::uint32_t>(255 - x * 8 - y);
}
// Four frames of 8 x 8 side by side, each with its own blue.
std::uint32_t FrameTexel(int x, int y) {
  return 0xFF000000u | static_cast<std::uint32_t>((x % 8) * 30 << 16) |
         static_cast<std::uint32_t>(y * 30 << 8) | static_cast<std::uint32_t>(40 + (x / 8) * 60);
}

// What is expected on screen: the picture's texels laid out by the file.
class Screen {
 public:
  Screen(int w, int h, std::uint32_t background) : w_(w), h_(h), pixels_(w * h, background) {}
  // The w x h image at (tx, ty) of the picture, drawn with its top-left
  // image pixel at screen pixel (x, y), mirrored as said.
  void Image(const Picture& p, int x, int y, int tx, int ty, int w, int h, bool fx = false,
             bool fy = false) {
    for (int j = 0; j < h; ++j)
      for (int i = 0; i < w; ++i) {
        const int sx = x + i, sy = y + j;
        if (sx < 0 || sy < 0 || sx >= w_ || sy >= h_) continue;
        pixels_[sy * w_ + sx] = p(tx + (fx ? w - 1 - i : i), ty + (fy ? h - 1 - j : j));
      }
  }
  std::uint32_t At(int x, int y) const { return pixels_[y * w_ + x]; }

 private:
  int w_, h_;
  std::vector<std::uint32_t> pixels_;
};

// A white sprite on a white model is drawn in 0xFFFEFEFE (the model's colour
// arithmetic), so the texel's colour channels arrive times 254/255; the GL's
// eight-bit product may be up to two steps below that.
bool Close(std::uint32_t got, std::uint32_t texel) {
  for (int shift = 0; shift < 32; shift += 8) {
    const double t = static_cast<double>((texel >> shift) & 0xFFu);
    const double want = shift == 24 ? t : t * 254.0 / 255.0;
    const double g = static_cast<double>((got >> shift) & 0xFFu);
    if (g > want + 1.0 || g < want - 2.0) return false;
  }
  return true;
}

class ModelFrame : public modeltest::ModelFixture {
 protected:
  void Start(int w, int h) {
    kW = w;
    kH = h;
    Open(w, h, false);
  }
  // Clear, walk, flush, and read the back buffer before it is presented.
  std::vector<std::uint32_t> Draw() {
    EXPECT_EQ(gfx->GetDevice()->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u,
                                      1.0f, 0),
              D3D_OK);
    gfx->GetDevice()->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    gfx->TraverseScene();
    gfx->Flush();
    return d3dtest::ReadBackBuffer(0, 0, kW, kH);
  }
  void Compare(const std::vector<std::uint32_t>& got, const Screen& want) {
    ASSERT_EQ(got.size(), static_cast<std::size_t>(kW * kH));
    int wrong = 0;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x)
        if (!Close(got[y * kW + x], want.At(x, y)) && ++wrong <= 10)
          ADD_FAILURE() << "pixel " << x << "," << y << ": " << std::hex << got[y * kW + x]
                        << " want " << want.At(x, y);
    EXPECT_EQ(wrong, 0);
  }
  int kW = 0, kH = 0;
};

TEST_F(ModelFrame, ImagesAndFrameAnimationsDrawWhatTheFileSays) {
  Start(128, 96);
  MakeTexture("pic.png", 16, 16, PicTexel);
  MakeTexture("frames.png", 32, 8, FrameTexel);
  ASSERT_TRUE(LoadXml(R"(<Models><Model id="scene">
      <Sprite texture="pic.png" tx="2" ty="3" w="8" h="6" dx="10" dy="20" sort="1"/>
      <Sprite texture="pic.png" tx="1" ty="2" w="5" h="4" dx="40" dy="20" flipx="true" flipy="true" sort="2"/>
      <Animation fps="10">
        <Sprite texture="frames.png" tx="0" w="8" h="8" dx="60" dy="40"/>
        <Sprite texture="frames.png" tx="8" w="8" h="8" dx="60" dy="40"/>
        <Sprite texture="frames.png" tx="16" w="8" h="8" dx="60" dy="40"/>
        <Sprite texture="frames.png" tx="24" w="8" h="8" dx="60" dy="40"/>
      </Animation>
      <Animation fps="10">
        <Sprite texture="frames.png" tx="0" w="8" h="8" dx="80" dy="10"/>
        <Sprite texture="frames.png" tx="24" w="6" h="8" dx="95" dy="12"/>
        <Frame index="0,1"/><Frame index="1,7"/>
      </Animation>
    </Model></Models>)"));
  Model* m = Model::Create(nullptr);
  ASSERT_TRUE(m->SetModelByName("scene"));
  ASSERT_FALSE(m->IsFadeable());
  ASSERT_EQ(m->GetSpriteCount(), 4);
  m->SetPosition(math::vector2(5.0f, 7.0f));
  auto* single = static_cast<SpriteAnim*>(m->GetSprite(2));
  auto* lists = static_cast<SpriteAnim*>(m->GetSprite(3));
  single->SetTime(0.25f);  // frame 2
  lists->SetTime(0.05f);   // frame 0: both images

  const Picture pic = PicTexel, frames = FrameTexel;
  Screen want(kW, kH, 0xFF000000u);
  want.Image(pic, 5 + 10 + 1, 7 + 20 + 1, 2, 3, 8, 6);
  want.Image(pic, 5 + 40 + 1, 7 + 20 + 1, 1, 2, 5, 4, true, true);
  want.Image(frames, 5 + 60 + 1, 7 + 40 + 1, 16, 0, 8, 8);
  want.Image(frames, 5 + 80 + 1, 7 + 10 + 1, 0, 0, 8, 8);
  want.Image(frames, 5 + 95 + 1, 7 + 12 + 1, 24, 0, 6, 8);
  Compare(Draw(), want);

  // The next frames: the animations move on, the model moves too.
  single->SetTime(0.35f);  // frame 3
  lists->SetTime(0.15f);   // frame 1: the second image alone (7 names none)
  m->SetPosition(math::vector2(-3.0f, 2.0f));
  Screen next(kW, kH, 0xFF000000u);
  next.Image(pic, -3 + 10 + 1, 2 + 20 + 1, 2, 3, 8, 6);
  next.Image(pic, -3 + 40 + 1, 2 + 20 + 1, 1, 2, 5, 4, true, true);
  next.Image(frames, -3 + 60 + 1, 2 + 40 + 1, 24, 0, 8, 8);
  next.Image(frames, -3 + 95 + 1, 2 + 12 + 1, 24, 0, 6, 8);
  Compare(Draw(), next);
}

TEST_F(ModelFrame, ATiledImageIsWholeAcrossItsTiles) {
  // Wide enough for the whole picture: geometry the GL must clip loses
  // texture precision.
  Start(1040, 16);
  // 1030 pixels: tile 0 holds 0-1023, tile 1 holds 1023-1029.
  const Picture wide = [](int x, int y) {
    return 0xFF000000u | static_cast<std::uint32_t>((x & 0xFF) << 16) |
           static_cast<std::uint32_t>((x >> 8) * 40 << 8) | static_cast<std::uint32_t>(y * 50 + 20);
  };
  gfx->pictures["wide.png"] = wide;
  ASSERT_TRUE(LoadXml(R"(<Models><Model id="wide"><Sprite texture="wide.png" w="1030" h="4" dy="5"/></Model></Models>)"));
  Model* m = Model::Create(nullptr);
  ASSERT_TRUE(m->SetModelByName("wide"));
  ASSERT_EQ(m->GetSpriteCount(), 2);
  m->SetPosition(math::vector2(3.0f, 0.0f));
  Screen want(kW, kH, 0xFF000000u);
  want.Image(wide, 3 + 1, 5 + 1, 0, 0, 1030, 4);
  Compare(Draw(), want);
}

// An uncompressed 32-bit TGA file of the picture, rows from the top.
std::string Tga(int w, int h, const Picture& p) {
  std::string b(18, '\0');
  b[2] = 2;
  b[12] = static_cast<char>(w & 0xFF);
  b[13] = static_cast<char>(w >> 8);
  b[14] = static_cast<char>(h & 0xFF);
  b[15] = static_cast<char>(h >> 8);
  b[16] = 32;
  b[17] = 0x28;  // eight alpha bits, top row first
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const std::uint32_t c = p(x, y);
      for (int k = 0; k < 4; ++k) b.push_back(static_cast<char>((c >> (8 * k)) & 0xFFu));
    }
  return b;
}

TEST_F(ModelFrame, AModelFileWithImageFilesDrawsWhatItsSpritesSay) {
  Start(1064, 96);
  gfx->realCache = true;
  // Pictures as large as their textures: the GL takes a trace of the
  // neighbouring texel at an image's far edges, and beyond a smaller
  // picture its texture holds zeros (or, past a tile, whatever was there).
  const Picture pic = [](int x, int y) {
    return 0xFF000000u | static_cast<std::uint32_t>((x * 8 + 4) << 16) |
           static_cast<std::uint32_t>((y * 8 + 4) << 8) | static_cast<std::uint32_t>(255 - x * 4 - y * 2);
  };
  const Picture frames = [](int x, int y) {
    return 0xFF000000u | static_cast<std::uint32_t>((x % 8) * 30 << 16) |
           static_cast<std::uint32_t>(y * 8 << 8) | static_cast<std::uint32_t>(40 + (x / 8) * 60);
  };
  // 1055 pixels: tile 0 holds 0-1023, tile 1 the 32 pixels from 1023.
  const Picture wide = [](int x, int y) {
    return 0xFF000000u | static_cast<std::uint32_t>((x & 0xFF) << 16) |
           static_cast<std::uint32_t>((x >> 8) * 40 << 8) | static_cast<std::uint32_t>(y * 7 + 20);
  };
  const std::string picFile = Write("pic.tga", Tga(32, 32, pic));
  const std::string framesFile = Write("frames.tga", Tga(32, 32, frames));
  const std::string wideFile = Write("wide.tga", Tga(1055, 32, wide));
  const std::string q = "\"";
  ASSERT_TRUE(LoadXml("<Models><Model id=\"scene\">"
                      "<Sprite texture=" + q + picFile + q + " tx=\"2\" ty=\"3\" w=\"8\" h=\"6\" dx=\"10\" dy=\"2\"/>"
                      "<Sprite texture=" + q + picFile + q + " tx=\"20\" ty=\"1\" w=\"9\" h=\"5\" dx=\"30\" dy=\"2\" flipx=\"true\"/>"
                      "<Sprite texture=" + q + wideFile + q + " w=\"1055\" h=\"32\" dy=\"50\" txt_block=\"2\"/>"
                      "<Animation fps=\"10\">"
                      "<Sprite texture=" + q + framesFile + q + " tx=\"0\" w=\"8\" h=\"8\" dx=\"60\" dy=\"20\"/>"
                      "<Sprite texture=" + q + framesFile + q + " tx=\"8\" w=\"8\" h=\"8\" dx=\"60\" dy=\"20\"/>"
                      "<Sprite texture=" + q + framesFile + q + " tx=\"16\" w=\"8\" h=\"8\" dx=\"60\" dy=\"20\"/>"
                      "</Animation></Model></Models>"));
  Model* m = Model::Create(nullptr);
  ASSERT_TRUE(m->SetModelByName("scene"));
  ASSERT_EQ(m->GetSpriteCount(), 5);  // two images, two tiles, the animation
  m->SetPosition(math::vector2(3.0f, 2.0f));
  static_cast<SpriteAnim*>(m->GetSprite(4))->SetTime(0.15f);  // frame 1

  Screen want(kW, kH, 0xFF000000u);
  want.Image(pic, 3 + 10 + 1, 2 + 2 + 1, 2, 3, 8, 6);
  want.Image(pic, 3 + 30 + 1, 2 + 2 + 1, 20, 1, 9, 5, true);
  want.Image(wide, 3 + 1, 2 + 50 + 1, 0, 0, 1055, 32);
  want.Image(frames, 3 + 60 + 1, 2 + 20 + 1, 8, 0, 8, 8);
  Compare(Draw(), want);
}

}  // namespace
