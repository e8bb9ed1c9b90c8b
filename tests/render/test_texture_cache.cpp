// Texture cache: the name hash, loading by extension, sharing and reference
// counts, names that share a hash, texture sizes, the JPEG's GIF alpha, the
// DDS files SaveTexture writes, image sizes, opaque bounds and the textures
// made from a colour picture.
#include <cmath>

#include "render/image/ImageDDS.h"
#include "tests/render/TextureFixture.h"

using namespace texturetest;

namespace {

// Pins exact hash values, because a texture can also be entered under a bare hash and must then be
// found by a name that hashes to it. A null name and an empty one both give 0, so the hash alone
// cannot tell them apart.
TEST(TextureHash, NamesHashAsTheCacheKeysThem) {
  const struct {
    const char* name;
    std::uint32_t hash;
  } cases[] = {{nullptr, 0}, {"", 0}, {"a", 0xFFF3E061u}, {"abc", 0x17B650ADu}};
  for (const auto& c : cases)
    EXPECT_EQ(Gfx::HashName(c.name), c.hash) << (c.name ? c.name : "(null)");
  // Bytes count as unsigned values.
  EXPECT_NE(Gfx::HashName("\xE9"), Gfx::HashName("\x69"));
}

// Follows one name through the reference count: the first load gives 1, the second returns the
// same id and gives 2, and the texture lives until the second release takes the count to 0. The
// entry then leaves the cache too, so the name can no longer be found.
TEST_F(TextureTest, TheSameNameSharesOneTextureUntilItsLastRelease) {
  const std::string name = Write("pic.tga", Tga(2, 2, Pattern(2, 2)));
  // Baseline for the creation counts below. Comparing with made + 1 and made + 2 keeps the test
  // independent of textures created before this point.
  const std::size_t made = recorder_->Count(d3dtest::Op::CreateTexture);
  const std::uint32_t a = gfx_->LoadTexture(name.c_str());
  ASSERT_NE(a, kNoTexture);
  EXPECT_EQ(Refs(a), 1);
  EXPECT_EQ(gfx_->LoadTexture(name.c_str()), a);
  EXPECT_EQ(Refs(a), 2);
  // The second load was answered from the cache: two loads, but one CreateTexture on the device.
  EXPECT_EQ(recorder_->Count(d3dtest::Op::CreateTexture), made + 1);

  gfx_->ReleaseTexture(a);
  EXPECT_TRUE(Alive(a));
  gfx_->ReleaseTexture(a);
  EXPECT_FALSE(Alive(a));
  EXPECT_EQ(gfx_->FindTexture(name.c_str()), kNoTexture);
  EXPECT_EQ(gfx_->GetCachedTextureCount(), 0u);

  // Loaded again, the file is decoded anew.
  const std::uint32_t b = gfx_->LoadTexture(name.c_str());
  ASSERT_NE(b, kNoTexture);
  EXPECT_EQ(recorder_->Count(d3dtest::Op::CreateTexture), made + 2);
  EXPECT_EQ(Refs(b), 1);
  gfx_->ReleaseTexture(b);
}

// A hit in FindTexture counts as a use and needs its own release: one load and one find make 2. A
// miss adds nothing, which is why the count is still 2 at the end.
TEST_F(TextureTest, FindTextureAddsAReferenceAndReleaseIgnoresNone) {
  const std::string name = Write("pic.tga", Tga(1, 1, Pattern(1, 1)));
  const std::uint32_t t = gfx_->LoadTexture(name.c_str());
  ASSERT_NE(t, kNoTexture);
  EXPECT_EQ(gfx_->FindTexture(name.c_str()), t);
  EXPECT_EQ(Refs(t), 2);
  EXPECT_EQ(gfx_->FindTexture((name + "x").c_str()), kNoTexture);
  // Both values are accepted as "no texture" and must leave the count of t alone.
  gfx_->ReleaseTexture(kNoTexture);
  gfx_->ReleaseTexture(0);
  EXPECT_EQ(Refs(t), 2);
}

TEST_F(TextureTest, EveryReaderGivesThePictureAtTheTextureTopLeft) {
  const Pixels p = Pattern(3, 2);
  // The bytes of each case are in the format that must be picked, not always the one the name ends
  // with: pic.tga.png holds TGA data and pic.dds.png DDS data, so going by the last extension
  // would choose the wrong reader.
  const struct {
    const char* file;
    Bytes bytes;
    // Difference that Near allows. It is 0 in each row, as these files keep their colours exactly,
    // unlike the JPEGs tested further down.
    int slack;
  } cases[] = {
      {"pic.tga", Tga(3, 2, p), 0},
      {"pic.dds", Dds(3, 2, p), 0},
      {"pic.png", Png(3, 2, p), 0},
      {"pic.psd", Psd(3, 2, p), 0},
      // The first extension of the list wins wherever it stands.
      {"pic.png.tga", Tga(3, 2, p), 0},
      {"pic.tga.png", Tga(3, 2, p), 0},
      {"pic.dds.png", Dds(3, 2, p), 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    // The path is a temporary string that lives until the end of this statement, long enough for
    // the call to use its characters.
    const std::uint32_t t = gfx_->LoadTexture(Write(c.file, c.bytes).c_str());
    ASSERT_NE(t, kNoTexture);
    const math::vector2 size = gfx_->GetTextureSize(t);
    EXPECT_EQ(size.x, 32.0f);
    EXPECT_EQ(size.y, 32.0f);
    const Pixels got = Read(t);
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x) {
        // The picture is 3 wide but the texture rows are 32 wide, so the two indexes differ: texel
        // (2, 1) is got[34] and must equal p[5]. Texel (3, 0) lies outside the picture and must be
        // 0, alpha included.
        const std::uint32_t want = x < 3 && y < 2 ? p[y * 3 + x] : 0u;
        EXPECT_TRUE(Near(got[y * 32 + x], want, c.slack)) << x << "," << y;
      }
    gfx_->ReleaseTexture(t);
  }
}

// Each side is rounded up by itself to a power of two of at least 32: 33 x 20 becomes 64 x 32, and
// 1024 x 1 becomes 1024 x 32, not a square. A side that already is such a power, like 32 or 1024,
// stays.
TEST_F(TextureTest, TextureSizesArePowersOfTwoFrom32Up) {
  const struct {
    int w, h;
    float tw, th;
  } cases[] = {{33, 20, 64, 32}, {1, 1, 32, 32}, {32, 33, 32, 64}, {1024, 1024, 1024, 1024},
               {1024, 1, 1024, 32}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    // The size is part of the file name, so each case has a cache name of its own.
    const std::string name = Write("s" + std::to_string(c.w) + "x" + std::to_string(c.h) + ".tga",
                                   Tga(c.w, c.h, Pattern(c.w, c.h)));
    const std::uint32_t t = gfx_->LoadTexture(name.c_str());
    ASSERT_NE(t, kNoTexture);
    const math::vector2 size = gfx_->GetTextureSize(t);
    EXPECT_EQ(size.x, c.tw);
    EXPECT_EQ(size.y, c.th);
    gfx_->ReleaseTexture(t);
  }
}

TEST_F(TextureTest, WhatCannotBeMadeATextureIsLoggedAsNotFound) {
  Bytes shortDds = Dds(4, 4, Pattern(4, 4));
  // One byte less than the 4 x 4 picture needs: the header is whole, but the pixel data is cut
  // short.
  shortDds.pop_back();
  // The rows fail for different reasons: no file, no known extension despite valid TGA data, a
  // side of 1025 where 1024 is the limit, cut or damaged data, and an extension in capitals, which
  // is not matched.
  const struct {
    const char* file;
    Bytes bytes;  // empty: no file
  } cases[] = {
      {"missing.tga", {}},
      {"noextension", Tga(2, 2, Pattern(2, 2))},
      {"wide.tga", Tga(1025, 1, Pattern(1025, 1))},
      {"tall.png", Png(1, 1025, Pattern(1, 1025))},
      {"big.dds", Dds(1025, 1, Pattern(1025, 1))},
      {"short.dds", shortDds},
      {"damaged.png", {0x89, 'P', 'N', 'G', 1, 2, 3}},
      {"upper.TGA", Tga(2, 2, Pattern(2, 2))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    // A row without bytes writes nothing and only builds the path, so the load meets a file that
    // does not exist.
    const std::string name = c.bytes.empty() ? Path(c.file) : Write(c.file, c.bytes);
    EXPECT_EQ(gfx_->LoadTexture(name.c_str()), kNoTexture);
    EXPECT_TRUE(Logged("Texture not found:" + name + "\n"));
  }
  // Null and empty names are turned away without a log line, unlike a name that fails to load; the
  // log must be the same after both calls.
  const std::string before = Log();
  EXPECT_EQ(gfx_->LoadTexture(nullptr), kNoTexture);
  EXPECT_EQ(gfx_->LoadTexture(""), kNoTexture);
  EXPECT_EQ(Log(), before);
  // None of the failed loads may leave an entry behind.
  EXPECT_EQ(gfx_->GetCachedTextureCount(), 0u);
}

TEST_F(TextureTest, NamesThatShareAHashKeepTheirOwnPictures) {
  const auto [first, second] = CollidingNames(".tga");
  // Checks the premise: with different hashes the rest of the test would pass without ever meeting
  // a collision.
  ASSERT_EQ(Gfx::HashName(first.c_str()), Gfx::HashName(second.c_str()));
  // The colliding names are full paths under dir_, while Write wants the name inside that
  // directory, so the directory and its separator are cut off.
  Write(first.substr(dir_.size() + 1), Tga(1, 1, {0xFF112233u}));
  Write(second.substr(dir_.size() + 1), Tga(1, 1, {0xFF445566u}));

  const std::uint32_t a = gfx_->LoadTexture(first.c_str());
  ASSERT_NE(a, kNoTexture);
  // The other name is a miss, not the first one's picture.
  EXPECT_EQ(gfx_->FindTexture(second.c_str()), kNoTexture);
  // This load must decode the second file and take over the entry for the shared hash. Texture a
  // stays alive through the reference its caller holds, though the entry no longer leads to it.
  const std::uint32_t b = gfx_->LoadTexture(second.c_str());
  ASSERT_NE(b, kNoTexture);
  EXPECT_NE(a, b);
  EXPECT_EQ(Read(a)[0], 0xFF112233u);
  EXPECT_EQ(Read(b)[0], 0xFF445566u);
  EXPECT_EQ(Refs(a), 1);
  EXPECT_EQ(Refs(b), 1);

  // The hash's entry is b's now: a's last release leaves it alone.
  gfx_->ReleaseTexture(a);
  EXPECT_FALSE(Alive(a));
  EXPECT_EQ(gfx_->FindTexture(second.c_str()), b);
  // Two releases, one for the load of b and one for the FindTexture hit just above.
  gfx_->ReleaseTexture(b);
  gfx_->ReleaseTexture(b);
  EXPECT_FALSE(Alive(b));
  EXPECT_EQ(gfx_->GetCachedTextureCount(), 0u);
}

TEST_F(TextureTest, RegisteredTexturesAreFoundByNameOrHash) {
  const std::uint32_t byName = gfx_->CreateTexture(32, 32, 0);
  const std::uint32_t byHash = gfx_->CreateTexture(32, 32, 0);
  ASSERT_NE(byName, kNoTexture);
  ASSERT_NE(byHash, kNoTexture);
  gfx_->RegisterTextureByName(byName, "made");
  gfx_->RegisterTexture(byHash, Gfx::HashName("hashed"));
  // Registering no texture must be ignored; an entry under hash 5 would show in the cache count at
  // the end.
  gfx_->RegisterTexture(kNoTexture, 5);
  EXPECT_EQ(gfx_->FindTexture("made"), byName);
  // Entered by its hash alone, it stands for every name of that hash.
  EXPECT_EQ(gfx_->FindTexture("hashed"), byHash);
  // One reference comes from CreateTexture and one from the FindTexture hit; registering adds
  // none.
  EXPECT_EQ(Refs(byName), 2);
  EXPECT_EQ(Refs(byHash), 2);
  // Entered again under another name, it leaves the old entry.
  gfx_->RegisterTextureByName(byName, "renamed");
  EXPECT_EQ(gfx_->FindTexture("made"), kNoTexture);
  EXPECT_EQ(gfx_->FindTexture("renamed"), byName);
  // byName holds three references: its creation and the hits on "made" and "renamed". The miss on
  // "made" after the renaming added none. byHash holds two.
  for (int i = 0; i < 3; ++i) gfx_->ReleaseTexture(byName);
  for (int i = 0; i < 2; ++i) gfx_->ReleaseTexture(byHash);
  EXPECT_EQ(gfx_->GetCachedTextureCount(), 0u);
}

TEST_F(TextureTest, AJpegTakesItsAlphaFromTheGifOfTheSameName) {
  // Flat 8 x 8 blocks come back from JPEG within a step.
  Pixels colour(16 * 8);
  // The colour changes at x = 8, on a block border, so no 8 x 8 block holds both colours.
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 16; ++x) colour[y * 16 + x] = x < 8 ? 0xFF3060A0u : 0xFFC08040u;
  const std::string jpeg = Write("pic.jpg", Jpeg(16, 8, colour));
  // The same picture without a GIF beside it, to show that alpha then is full.
  Write("alone.jpg", Jpeg(16, 8, colour));
  Gif gif;
  gif.screenWidth = 16;
  gif.screenHeight = 8;
  // Entries 0 and 1 give the alphas 0x40 and 0xC0 expected below. Index 2 is the transparent one;
  // the last entry is unused and fills the table to four, as GIF colour tables have a power of two
  // entries.
  gif.global = {0x400000u, 0xC00000u, 0x000000u, 0x000000u};
  gif.extensions = TransparentIndex(2);
  // In the upper four rows x / 8 gives index 0 on the left half and 1 on the right; the lower four
  // rows are transparent throughout.
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 16; ++x) gif.indexes.push_back(static_cast<std::uint8_t>(y < 4 ? x / 8 : 2));
  Write("pic.gif", gif.File());

  const std::uint32_t t = gfx_->LoadTexture(jpeg.c_str());
  ASSERT_NE(t, kNoTexture);
  const Pixels got = Read(t);
  EXPECT_TRUE(Near(got[0], 0x403060A0u, 2)) << std::hex << got[0];
  EXPECT_TRUE(Near(got[15], 0xC0C08040u, 2)) << std::hex << got[15];
  // The transparent index clears the pixel.
  EXPECT_EQ(got[5 * 32 + 3], 0u);

  const std::uint32_t alone = gfx_->LoadTexture(Path("alone.jpg").c_str());
  ASSERT_NE(alone, kNoTexture);
  const Pixels opaque = Read(alone);
  EXPECT_TRUE(Near(opaque[0], 0xFF3060A0u, 2)) << std::hex << opaque[0];
  EXPECT_EQ(opaque[7 * 32 + 15] >> 24, 0xFFu);
  gfx_->ReleaseTexture(t);
  gfx_->ReleaseTexture(alone);
}

TEST_F(TextureTest, CreateTextureFromPixelsZeroFillsAndCopiesRows) {
  // A width of 33 needs a texture 64 wide, so source and texture rows differ in length and a copy
  // in one block would put every row after the first in the wrong place.
  const Pixels p = Pattern(33, 20);
  std::vector<std::uint32_t> copy = p;
  const std::uint32_t t = gfx_->CreateTextureFromPixels(copy.data(), 33, 20, 32);
  ASSERT_NE(t, kNoTexture);
  const math::vector2 size = gfx_->GetTextureSize(t);
  EXPECT_EQ(size.x, 64.0f);
  EXPECT_EQ(size.y, 32.0f);
  const Pixels got = Read(t);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 64; ++x)
      ASSERT_EQ(got[y * 64 + x], x < 33 && y < 20 ? p[y * 33 + x] : 0u) << x << "," << y;
  gfx_->ReleaseTexture(t);

  // One side over 1024, a zero side and a negative side are refused. The buffer holds only 33 x 20
  // = 660 pixels, so the refusal has to come before 1025 of them are read.
  for (auto [w, h] : {std::pair{1025, 1}, std::pair{1, 1025}, std::pair{0, 4}, std::pair{4, -1}})
    EXPECT_EQ(gfx_->CreateTextureFromPixels(copy.data(), w, h, 32), kNoTexture) << w << "x" << h;
  EXPECT_EQ(gfx_->CreateTextureFromPixels(nullptr, 2, 2, 32), kNoTexture);
}

TEST_F(TextureTest, DeviceFailuresGiveNoTextureOrAnUnfilledOne) {
  std::vector<std::uint32_t> p = Pattern(2, 2);
  // The failure set here hits a single creation: the next CreateTextureFromPixels gets its texture
  // again.
  recorder_->Fail(d3dtest::Op::CreateTexture, D3DERR_OUTOFVIDEOMEMORY);
  EXPECT_EQ(gfx_->CreateTextureFromPixels(p.data(), 2, 2, 32), kNoTexture);
  recorder_->Fail(d3dtest::Op::LockRect, D3DERR_INVALIDCALL);
  // When only the lock fails, the caller still gets a texture, without the picture in it, and has
  // to release it as usual.
  const std::uint32_t t = gfx_->CreateTextureFromPixels(p.data(), 2, 2, 32);
  ASSERT_NE(t, kNoTexture);
  int pitch = 0;
  recorder_->Fail(d3dtest::Op::LockRect, D3DERR_INVALIDCALL);
  EXPECT_EQ(gfx_->LockTexture(t, pitch), nullptr);
  EXPECT_EQ(gfx_->LockTexture(kNoTexture, pitch), nullptr);
  gfx_->ReleaseTexture(t);
  EXPECT_EQ(gfx_->GetTextureSize(kNoTexture).x, -1.0f);
}

TEST_F(TextureTest, SaveTextureWritesADdsFileThatLoadsBack) {
  std::vector<std::uint32_t> p = Pattern(5, 3, 0x80);
  const std::uint32_t t = gfx_->CreateTextureFromPixels(p.data(), 5, 3, 32);
  ASSERT_NE(t, kNoTexture);
  const std::string file = Path("saved.dds");
  ASSERT_TRUE(gfx_->SaveTexture(t, file.c_str()));
  // The refused call names the file just saved; the file must survive it, as the lines below read
  // it back.
  EXPECT_FALSE(gfx_->SaveTexture(kNoTexture, file.c_str()));

  // The whole texture is saved, not just the 5 x 3 picture it was made from, so the file measures
  // 32 x 32.
  const math::vector2 size = gfx_->GetImageSize(file.c_str());
  EXPECT_EQ(size.x, 32.0f);
  EXPECT_EQ(size.y, 32.0f);
  const std::uint32_t back = gfx_->LoadTexture(file.c_str());
  ASSERT_NE(back, kNoTexture);
  // t was never entered under a name, so loading the file makes a second texture with its own
  // reference.
  EXPECT_NE(back, t);
  EXPECT_EQ(Read(back), Read(t));
  gfx_->ReleaseTexture(back);
  gfx_->ReleaseTexture(t);
}

TEST_F(TextureTest, ImageSizesComeFromTheFiles) {
  const Pixels p = Pattern(7, 5);
  Bytes shortHeader = Dds(7, 5, p);
  // A DDS file starts with 128 bytes of signature and header, so 100 bytes end inside the header
  // and no size can be given.
  shortHeader.resize(100);
  // Sizes are those of the pictures, with neither the rounding to powers of two nor the limit of
  // 1024 that loading applies: 7 x 5 stays 7 x 5, and 2000 x 3 is reported. Failure is -1 on both
  // axes.
  const struct {
    const char* file;
    Bytes bytes;  // empty: no file
    float w, h;
  } cases[] = {
      {"a.tga", Tga(7, 5, p), 7, 5},
      {"a.png", Png(7, 5, p), 7, 5},
      {"a.jpg", Jpeg(7, 5, p), 7, 5},
      {"a.psd", Psd(7, 5, p), 7, 5},
      {"a.dds", Dds(7, 5, p), 7, 5},
      {"b.tga", Tga(2000, 3, Pattern(2000, 3)), 2000, 3},
      {"missing.png", {}, -1, -1},
      {"a.bmp", Tga(7, 5, p), -1, -1},
      {"short.dds", shortHeader, -1, -1},
      // Too large to load, and without its pixels: the header still tells.
      {"large.dds", Dds(2048, 4, {}), 2048, 4},
      {"damaged.tga", {0, 0, 2}, -1, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string name = c.bytes.empty() ? Path(c.file) : Write(c.file, c.bytes);
    const math::vector2 size = gfx_->GetImageSize(name.c_str());
    EXPECT_EQ(size.x, c.w);
    EXPECT_EQ(size.y, c.h);
  }
  EXPECT_EQ(gfx_->GetImageSize(nullptr).x, -1.0f);
}

TEST_F(TextureTest, OpaqueBoundsCoverThePixelsWithAlpha) {
  const std::uint32_t o = 0x01000000u;  // the least alpha that counts
  // Right and bottom are exclusive. In "spread", 4 wide, the pixels at index 1 and 11 are (1, 0)
  // and (3, 2), which gives 1, 0, 4, 3. With no opaque pixel, left 4 lies beyond right 0, so the
  // result must be checked before it is used as a box.
  const struct {
    const char* what;
    int w, h;
    Pixels p;
    RECT r;
  } cases[] = {
      {"none", 3, 2, {0x00FFFFFFu, 0, 0, 0, 0, 0x00123456u}, {4, -1, 0, 0}},
      {"one", 3, 2, {0, 0, 0, 0, o, 0}, {1, 1, 2, 2}},
      {"spread", 4, 3, {0, o, 0, 0, 0, 0, 0, 0, 0, 0, 0, o}, {1, 0, 4, 3}},
      {"all", 2, 2, {o, o, o, o}, {0, 0, 2, 2}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const RECT r = gfx_->GetOpaqueBounds(c.p.data(), c.w, c.h);
    EXPECT_EQ(r.left, c.r.left);
    EXPECT_EQ(r.top, c.r.top);
    EXPECT_EQ(r.right, c.r.right);
    EXPECT_EQ(r.bottom, c.r.bottom);
  }
}

TEST_F(TextureTest, GreyAndShadedTexturesComeFromTheColourPicture) {
  Pixels colour(16 * 16, 0xFF808080u);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 16; ++x) colour[y * 16 + x] = 0xFFFF0000u;
  const std::string colourFile = Write("colour.jpg", Jpeg(16, 16, colour));

  // Grey: 0.30 of full red, times the factor.
  const char* grey = gfx_->MakeGreyTexture(colourFile.c_str(), 0.5f);
  ASSERT_NE(grey, nullptr);
  EXPECT_STREQ(grey, "tmptxt_0");
  const std::uint32_t g = gfx_->FindTexture(grey);
  ASSERT_NE(g, kNoTexture);
  const Pixels greyPixels = Read(g);
  // 0.30 x 255 x 0.5 = 38.25, which is 0x26. The lower half is grey 128, whose weighted sum stays
  // 128 and halves to 64, or 0x40.
  EXPECT_TRUE(Near(greyPixels[0], 0xFF262626u, 2)) << std::hex << greyPixels[0];
  EXPECT_TRUE(Near(greyPixels[12 * 32 + 3], 0xFF404040u, 2)) << std::hex << greyPixels[12 * 32 + 3];
  // A factor above 1 counts as 1.
  const std::uint32_t g2 = gfx_->FindTexture(gfx_->MakeGreyTexture(colourFile.c_str(), 7.0f));
  // 0.30 x 255 = 76.5, about 0x4C; a factor of 7 taken as it stands would have given white.
  EXPECT_TRUE(Near(Read(g2)[0], 0xFF4C4C4Cu, 2)) << std::hex << Read(g2)[0];

  // Shaded: the colour under the shade's opaque part, lit twice the shade's
  // brightness, with the shade's alpha.
  Pixels shade(16 * 16, 0);
  for (int y = 2; y < 10; ++y)
    for (int x = 4; x < 6; ++x) shade[y * 16 + x] = 0x80404040u;
  const std::string shadeFile = Write("shade.png", Png(16, 16, shade));
  RECT bounds{};
  const char* shaded = gfx_->MakeShadedTexture(colourFile.c_str(), shadeFile.c_str(), bounds);
  ASSERT_NE(shaded, nullptr);
  EXPECT_STREQ(shaded, "tmptxt_2");
  // The shade is opaque for x 4 to 5 and y 2 to 9; right and bottom are one past the last pixel.
  EXPECT_EQ(bounds.left, 4);
  EXPECT_EQ(bounds.top, 2);
  EXPECT_EQ(bounds.right, 6);
  EXPECT_EQ(bounds.bottom, 10);
  const std::uint32_t s = gfx_->FindTexture(shaded);
  ASSERT_NE(s, kNoTexture);
  const Pixels lit = Read(s);
  // f = 2 x 64 / 255: red 255 becomes 128, grey 128 becomes 64.
  EXPECT_TRUE(Near(lit[0], 0x80800000u, 2)) << std::hex << lit[0];
  // The texture holds only the opaque box, moved to its top left: texel (1, 7) is picture pixel
  // (5, 9), in the grey half, while texel (0, 0) is (4, 2), in the red half.
  EXPECT_TRUE(Near(lit[7 * 32 + 1], 0x80404040u, 2)) << std::hex << lit[7 * 32 + 1];

  // Pictures of other sizes, or missing files, give nothing.
  const std::string small = Write("small.png", Png(4, 4, Pixels(16, 0xFF000000u)));
  EXPECT_EQ(gfx_->MakeShadedTexture(colourFile.c_str(), small.c_str(), bounds), nullptr);
  EXPECT_EQ(gfx_->MakeShadedTexture(colourFile.c_str(), Path("none.png").c_str(), bounds), nullptr);
  EXPECT_EQ(gfx_->MakeShadedTexture(Path("none.jpg").c_str(), shadeFile.c_str(), bounds), nullptr);
  EXPECT_EQ(gfx_->MakeGreyTexture(Path("none.jpg").c_str(), 1.0f), nullptr);
  // The name says JPEG but the data is TGA, so the file is found and its decoding fails.
  const std::string notJpeg = Write("fake.jpg", Tga(2, 2, Pattern(2, 2)));
  EXPECT_EQ(gfx_->MakeGreyTexture(notJpeg.c_str(), 1.0f), nullptr);
  for (std::uint32_t t : {g, g2, s}) gfx_->ReleaseTexture(t);
}

}  // namespace
