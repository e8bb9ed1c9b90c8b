// PSD reader: the result codes, raw and PackBits data, every colour mode it
// converts, the resources it keeps, and files that are cut or lie.
#include "render/image/PsdImage.h"
#include "tests/render/ImageTestUtil.h"

using namespace imagetest;

namespace {

// The fields stand in file order, and the defaults describe a 1 x 1 grey picture of 8 bits with
// empty sections. A test sets only what it needs and then calls File. The sample data is empty by
// default, so raw pictures must be given some.
struct Psd {
  Bytes signature = {'8', 'B', 'P', 'S'};
  std::uint16_t version = 1;
  // Parentheses make this six zero bytes; braces would make a list of the two bytes 6 and 0.
  Bytes reserved = Bytes(6, 0);
  std::uint16_t channels = 1;
  std::uint32_t rows = 1;
  std::uint32_t columns = 1;
  std::uint16_t depth = 8;
  std::uint16_t mode = PsdImage::kGrey;
  Bytes colourData;
  Bytes resources;
  Bytes layers;
  bool hasImageData = true;
  std::uint16_t compression = 0;
  Bytes data;

  // The header takes 4 + 2 + 6 + 2 + 4 + 4 + 2 + 2 = 26 bytes, with rows before columns. Section
  // lengths are taken from the vectors and so are always true; a test that needs a false length
  // must patch the finished bytes.
  Bytes File() const {
    Bytes b = signature;
    AppendBE(b, version, 2);
    Append(b, reserved);
    AppendBE(b, channels, 2);
    AppendBE(b, rows, 4);
    AppendBE(b, columns, 4);
    AppendBE(b, depth, 2);
    AppendBE(b, mode, 2);
    AppendBE(b, colourData.size(), 4);
    Append(b, colourData);
    AppendBE(b, resources.size(), 4);
    Append(b, resources);
    AppendBE(b, layers.size(), 4);
    Append(b, layers);
    if (hasImageData) {
      AppendBE(b, compression, 2);
      Append(b, data);
    }
    return b;
  }
};

// The length byte and the name together are padded to an even size, so an even name gets a zero:
// "ab" takes 1 + 2 + 1 bytes, "abc" takes 1 + 3. Data of odd size is padded as well, but the size
// field states the unpadded size. The name must not exceed 255 characters, as its length is one
// byte.
Bytes Resource(std::uint16_t id, const std::string& name, const Bytes& data) {
  Bytes b = {'8', 'B', 'I', 'M'};
  AppendBE(b, id, 2);
  b.push_back(static_cast<std::uint8_t>(name.size()));
  b.insert(b.end(), name.begin(), name.end());
  if (name.size() % 2 == 0) b.push_back(0);
  AppendBE(b, data.size(), 4);
  Append(b, data);
  if (data.size() % 2) b.push_back(0);
  return b;
}

// Run-length image data: the table of row byte counts (not read by the
// reader, but written as a PSD writer would) and the packed rows.
Bytes RunLength(std::size_t channels, std::size_t rows, const Bytes& packed) {
  Bytes b;
  // Each row of each channel has an entry of two bytes, so the packed data starts channels * rows
  // * 2 bytes after the compression field.
  for (std::size_t i = 0; i < channels * rows; ++i) AppendBE(b, 0, 2);
  Append(b, packed);
  return b;
}

// Literal PackBits packets of one plane.
Bytes Pack(const Bytes& plane) {
  Bytes b;
  // The header of a literal packet is its length less one, so 128 bytes is the most it can hold:
  // 130 bytes become 0x7F with 128 bytes and 0x01 with 2. The plane is cut without regard to its
  // rows, so a packet may run from one row into the next.
  for (std::size_t at = 0; at < plane.size(); at += 128) {
    const std::size_t n = std::min<std::size_t>(128, plane.size() - at);
    b.push_back(static_cast<std::uint8_t>(n - 1));
    b.insert(b.end(), plane.begin() + static_cast<std::ptrdiff_t>(at),
             plane.begin() + static_cast<std::ptrdiff_t>(at + n));
  }
  return b;
}

struct Result {
  std::int32_t code = 1;
  bool hasPixels = false;
  std::uint32_t width = 0, height = 0, bits = 0;
  std::vector<std::uint32_t> pixels;
};

// Loads the file through PsdImage and again through LoadPSD, and compares the two, so every test
// that calls this checks both ways in. The pixels are copied into the result because the reader is
// local to this function.
Result Read(const Bytes& file) {
  Result r;
  FileHandle f = FileOpen(WriteTemp(file, ".psd").c_str(), "rb");
  EXPECT_NE(f, nullptr);
  PsdImage psd;
  r.code = psd.Load(f);
  // The file is closed before the getters are called, so Load must have finished all its reading
  // by then.
  FileClose(f);
  r.hasPixels = psd.GetPixels() != nullptr;
  if (r.hasPixels) {
    r.width = psd.GetWidth();
    r.height = psd.GetHeight();
    r.bits = psd.GetBitsPerPixel();
    r.pixels.assign(psd.GetPixels(), psd.GetPixels() + r.width * r.height);
  }
  // LoadPSD gives a picture exactly when the reader does.
  const Decoded d = Decode(LoadPSD, file, 0);
  // The code alone does not decide: Load can return kOk and still have no pixels, for example when
  // the file ends before the image data, and LoadPSD must then fail.
  EXPECT_EQ(d.ok, r.code == 0 && r.hasPixels);
  if (d.ok) {
    EXPECT_EQ(d.pixels, r.pixels);
    EXPECT_EQ(d.bits, r.bits);
  }
  return r;
}

// The samples are raw data, rows from the top, one byte each. For run-length data the caller
// passes the packed bytes and sets compression to 1 afterwards.
Psd Grey(std::uint32_t columns, std::uint32_t rows, Bytes samples) {
  Psd p;
  p.columns = columns;
  p.rows = rows;
  p.data = std::move(samples);
  return p;
}

}  // namespace

TEST(PsdReader, ResultCodes) {
  const Psd good = Grey(1, 1, {0x80});
  // Changes a field of a copy and builds the file anew, so the section lengths still fit their
  // contents. Use patched for a length that lies.
  auto with = [&](auto change) {
    Psd p = good;
    change(p);
    return p.File();
  };
  const Bytes whole = good.File();
  // Offsets in `whole`: colour-mode length 26, resources length 30, layer
  // length 34, compression 38.
  auto patched = [&](std::size_t at, std::uint32_t value) {
    // Overwrites four bytes of the finished file, high byte first: 256 at offset 26 writes 00 00
    // 01 00. The rest of the file stays as it was, so the length no longer matches what follows
    // it.
    Bytes b = whole;
    for (int i = 0; i < 4; ++i)
      b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
    return b;
  };
  const struct {
    const char* name;
    Bytes file;
    std::int32_t code;
    // Kept apart from the code because kOk also covers files that yield no picture: no image data,
    // raw data cut short, no channels or no columns.
    bool pixels;
  } cases[] = {
      {"good", whole, PsdImage::kOk, true},
      {"empty file", {}, PsdImage::kBadHeader, false},
      {"cut header", Bytes(whole.begin(), whole.begin() + 25), PsdImage::kBadHeader, false},
      {"signature", with([](Psd& p) {
         // Only the last byte differs from the right signature, so comparing the first three would
         // not be enough.
         p.signature = {'8', 'B', 'P', 'B'};
       }),
       PsdImage::kBadHeader, false},
      {"version 2 (large document)", with([](Psd& p) { p.version = 2; }), PsdImage::kBadHeader,
       false},
      {"reserved byte set", with([](Psd& p) { p.reserved[5] = 1; }), PsdImage::kBadHeader, false},
      {"colour data beyond the file", patched(26, 256), PsdImage::kNoMemoryForColourData, false},
      {"colour data of 4 GiB", patched(26, 0xFFFFFFFFu), PsdImage::kNoMemoryForColourData, false},
      {"resources beyond the file", patched(30, 1000), PsdImage::kBadResources, false},
      {"a resource running past the section", with([](Psd& p) {
         p.resources = Resource(1000, "", {1, 2, 3, 4});
         // The block is 16 bytes long. Keeping 8 cuts it after the padded name and before its size
         // field, and File then states a section length of 8, so reading on for the size leaves
         // the section.
         p.resources.resize(8);
       }),
       PsdImage::kBadResources, false},
      // Rounded up to even, the size is 4 GiB, far past the section's 12
      // bytes; it must not wrap to 0 and make the section add up.
      {"a resource of the largest size", with([](Psd& p) {
         // Written by hand, since Resource takes the size field from the data it is given and
         // could not state a size that large without holding it.
         p.resources = {'8', 'B', 'I', 'M', 0x03, 0xE8, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF};
       }),
       PsdImage::kBadResources, false},
      {"unknown signatures take four bytes each",
       with([](Psd& p) { p.resources = {'X', 'X', 'X', 'X', 'Y', 'Y', 'Y', 'Y'}; }), PsdImage::kOk,
       true},
      {"an unknown signature in a section of six",
       with([](Psd& p) { p.resources = {'X', 'X', 'X', 'X', 'Y', 'Y'}; }), PsdImage::kBadResources,
       false},
      {"layer section beyond the file", patched(34, 100), PsdImage::kBadLayerSection, false},
      {"end inside the layer length", Bytes(whole.begin(), whole.begin() + 36),
       PsdImage::kBadLayerSection, false},
      {"no image data", Bytes(whole.begin(), whole.begin() + 38), PsdImage::kOk, false},
      {"zip", with([](Psd& p) { p.compression = 2; }), PsdImage::kZipCompression, false},
      {"zip with prediction", with([](Psd& p) { p.compression = 3; }),
       PsdImage::kZipPredictionCompression, false},
      {"compression 4", with([](Psd& p) { p.compression = 4; }), PsdImage::kUnknownCompression,
       false},
      {"depth 1", with([](Psd& p) { p.depth = 1; }), PsdImage::kBitmapDepth, false},
      {"depth 32", with([](Psd& p) { p.depth = 32; }), PsdImage::kUnknownDepth, false},
      {"depth 4", with([](Psd& p) { p.depth = 4; }), PsdImage::kUnknownDepth, false},
      {"raw data cut short", Bytes(whole.begin(), whole.end() - 1), PsdImage::kOk, false},
      {"no channels", with([](Psd& p) { p.channels = 0; }), PsdImage::kOk, false},
      {"no columns", with([](Psd& p) { p.columns = 0; }), PsdImage::kOk, false},
      {"beyond the size limit", with([](Psd& p) { p.columns = 30000; }), PsdImage::kNoMemory,
       false},
      // Cut-off run-length data is decoded as far as it goes (below).
      {"run-length sizes beyond the file", with([](Psd& p) {
         p.compression = 1;
         p.columns = 1000;
         p.rows = 1000;
         // The table has one entry where 1000 rows call for 1000, so the file ends inside the row
         // table, and a picture is still expected.
         p.data = RunLength(1, 1, {0x81, 7});
       }),
       PsdImage::kOk, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Result r = Read(c.file);
    EXPECT_EQ(r.code, c.code);
    EXPECT_EQ(r.hasPixels, c.pixels);
  }
  PsdImage psd;
  EXPECT_EQ(psd.Load(nullptr), PsdImage::kNoFile);
}

// A header from 0x00 to 0x7F is followed by that many bytes plus one; a header h from 0x81 to 0xFF
// repeats the next byte 257 - h times; 0x80 is skipped. In 80 80 FF 09 00 04 the first two do
// nothing, FF gives two nines and 00 gives the single 4. Samples that no packet delivers keep the
// fill 0xFE.
TEST(PsdReader, PackBitsPackets) {
  const struct {
    const char* name;
    Bytes packed;
    Bytes expected;  // the first plane of a 1 x 3 grey picture
  } cases[] = {
      {"run FE 07", {0xFE, 0x07}, {7, 7, 7}},
      {"literal 02 01 02 03", {0x02, 1, 2, 3}, {1, 2, 3}},
      {"80 is nothing", {0x80, 0x80, 0xFF, 9, 0x00, 4}, {9, 9, 4}},
      {"a lone 80 leaves the fill", {0x80}, {0xFE, 0xFE, 0xFE}},
      {"a run past the plane writes up to its end", {0x81, 5}, {5, 5, 5}},
      {"a literal past the plane writes up to its end", {0x04, 1, 2, 3, 4, 5}, {1, 2, 3}},
      {"the end of the file ends the plane", {0x02, 6}, {6, 0xFE, 0xFE}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Psd p = Grey(3, 1, RunLength(1, 1, c.packed));
    // Grey leaves the storage raw, so without this the table and packets would be taken as
    // samples.
    p.compression = 1;
    const Result r = Read(p.File());
    ASSERT_EQ(r.code, PsdImage::kOk);
    ASSERT_TRUE(r.hasPixels);
    std::vector<std::uint32_t> expected;
    for (std::uint8_t v : c.expected) expected.push_back(PackArgb(255, v, v, v));
    EXPECT_EQ(r.pixels, expected);
  }
}

// A run-length picture cut off anywhere, in its row table or in its data,
// keeps 0xFE for every sample not delivered and is converted all the same.
TEST(PsdReader, CutOffRunLengthPicturesAreDecodedAsFarAsTheyGo) {
  // A grey sample of 0xFE with opaque alpha. In a picture with an alpha channel the fill reaches
  // alpha as well, which is why the "alpha cut" case expects 0xFE there.
  constexpr std::uint32_t kFill = 0xFFFEFEFEu;
  auto grey = [](std::uint8_t v) { return PackArgb(255, v, v, v); };
  Bytes noOps(100000, 0x80);
  // The literal 9 after the no-ops shows that the reader went through all of them; stopping early
  // would leave the fill in the pixel.
  Append(noOps, {0x00, 9});
  const struct {
    const char* name;
    std::uint16_t mode, channels;
    std::uint32_t columns, rows;
    // The planes follow one another, so a cut costs the later colours first: 01 0A 14 fills red
    // with 10 and 20, 00 1E gives green only its first sample, and blue gets none.
    Bytes data;  // after the compression field
    std::vector<std::uint32_t> expected;
  } cases[] = {
      {"the row table cut", PsdImage::kGrey, 1, 2, 2, {0, 0, 0},
       std::vector<std::uint32_t>(4, kFill)},
      {"nothing after the row table", PsdImage::kGrey, 1, 2, 2, RunLength(1, 2, {}),
       std::vector<std::uint32_t>(4, kFill)},
      {"a literal cut", PsdImage::kGrey, 1, 4, 1, RunLength(1, 1, {0x03, 1, 2}),
       {grey(1), grey(2), kFill, kFill}},
      {"a run without its value", PsdImage::kGrey, 1, 2, 1, RunLength(1, 1, {0x01, 5, 6, 0x81}),
       {grey(5), grey(6)}},
      {"a run cut after its header", PsdImage::kGrey, 1, 3, 1, RunLength(1, 1, {0x00, 5, 0x81}),
       {grey(5), kFill, kFill}},
      {"the second plane cut", PsdImage::kRgb, 3, 2, 1,
       RunLength(3, 1, {0x01, 10, 20, 0x00, 30}),
       {PackArgb(255, 10, 30, 0xFE), PackArgb(255, 20, 0xFE, 0xFE)}},
      {"alpha cut", PsdImage::kRgb, 4, 1, 1, RunLength(4, 1, {0x00, 1, 0x00, 2, 0x00, 3}),
       {PackArgb(0xFE, 1, 2, 3)}},
      // Only the first four channels are converted; a fifth need not be there.
      {"a fifth channel missing", PsdImage::kCmyk, 5, 1, 1,
       RunLength(5, 1, {0x00, 255, 0x00, 255, 0x00, 255, 0x00, 255}), {0xFFFDFDFDu}},
      // No-op packets run on past any block the reader reads at once.
      {"a long run of no-op packets", PsdImage::kGrey, 1, 1, 1, RunLength(1, 1, noOps),
       {grey(9)}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Psd p;
    p.mode = c.mode;
    p.channels = c.channels;
    p.columns = c.columns;
    p.rows = c.rows;
    p.compression = 1;
    p.data = c.data;
    const Result r = Read(p.File());
    ASSERT_EQ(r.code, PsdImage::kOk);
    ASSERT_TRUE(r.hasPixels);
    EXPECT_EQ(r.pixels, c.expected);
  }

  // A picture far larger than its file: what the file gives, then the fill.
  Psd p;
  p.compression = 1;
  p.columns = 1000;
  p.rows = 1000;
  // Here the row table is complete, 1000 entries in 2000 bytes, and one packet follows it for a
  // million samples.
  p.data = RunLength(1, 1000, {0x81, 7});
  const Result r = Read(p.File());
  ASSERT_EQ(r.code, PsdImage::kOk);
  std::vector<std::uint32_t> expected(1000u * 1000u, kFill);
  std::fill(expected.begin(), expected.begin() + 128, grey(7));  // 257 - 0x81
  EXPECT_EQ(r.pixels, expected);
}

namespace {

// Planes of one picture, each `pixels x bytes-a-sample` long.
Psd Picture(std::uint16_t mode, std::uint16_t depth, std::uint32_t columns,
            const std::vector<Bytes>& planes, std::uint16_t compression) {
  Psd p;
  p.mode = mode;
  p.depth = depth;
  p.columns = columns;
  p.rows = 1;
  // The channel count is the number of planes given, so pictures with missing planes have to be
  // built by hand from Psd.
  p.channels = static_cast<std::uint16_t>(planes.size());
  p.compression = compression;
  // Raw data is just the planes one after another, without a row table.
  if (compression == 0) {
    for (const Bytes& plane : planes) Append(p.data, plane);
  } else {
    Bytes packed;
    for (const Bytes& plane : planes) Append(packed, Pack(plane));
    // The table is made for a single row. A caller that raises rows afterwards must build the
    // run-length data again.
    p.data = RunLength(planes.size(), 1, packed);
  }
  return p;
}

}  // namespace

// CMYK samples are stored inverted, 255 meaning no ink. The 8-bit results fit samples divided by
// 256: 255 * 255 / 256 rounds to 254 without a black channel, and a second factor of 255 / 256 for
// black brings it to 253, hence 0xFE and 0xFD. At 16 bits the loss is too small to show and white
// comes out as 0xFF.
TEST(PsdReader, ColourModes) {
  using P = PsdImage;
  const Bytes ff(2, 0xFF);
  const struct {
    const char* name;
    std::uint16_t mode, depth;
    std::uint32_t columns;
    std::vector<Bytes> planes;
    // The storages are chosen case by case because their results can differ: RGB or Lab with an
    // alpha channel gives a picture from run-length data but none from raw data.
    bool raw, rle;  // which storages to try
    // False means no pixels at all. Modes that convert nothing, such as multichannel of 2, still
    // have pixels, and these stay 0.
    bool pixels;
    std::vector<std::uint32_t> expected;
  } cases[] = {
      {"grey 8", P::kGrey, 8, 1, {{0x80}}, true, true, true, {0xFF808080u}},
      {"grey 16", P::kGrey, 16, 1, {{0x12, 0x34}}, true, true, true, {0xFF121212u}},
      {"duotone 8",
       P::kDuotone,
       8,
       2,
       {{0x01, 0xF0}},
       true,
       true,
       true,
       {0xFF010101u, 0xFFF0F0F0u}},
      {"grey with a second channel",
       P::kGrey,
       8,
       2,
       {{0x10, 0x20}, {0xAA, 0xBB}},
       true,
       true,
       true,
       {0xFF101010u, 0xFF202020u}},
      {"rgb 8",
       P::kRgb,
       8,
       2,
       {{1, 4}, {2, 5}, {3, 6}},
       true,
       true,
       true,
       {0xFF010203u, 0xFF040506u}},
      {"rgb 16 (high bytes)",
       P::kRgb,
       16,
       1,
       {{0x11, 0x99}, {0x22, 0x99}, {0x33, 0x99}},
       true,
       true,
       true,
       {0xFF112233u}},
      {"rgb with alpha, run-length",
       P::kRgb,
       8,
       2,
       {{1, 4}, {2, 5}, {3, 6}, {0x40, 0x80}},
       false,
       true,
       true,
       {0x40010203u, 0x80040506u}},
      {"rgb with alpha, raw",
       P::kRgb,
       8,
       2,
       {{1, 4}, {2, 5}, {3, 6}, {0x40, 0x80}},
       true,
       false,
       false,
       {}},
      {"cmyk no ink",
       P::kCmyk,
       8,
       1,
       {{255}, {255}, {255}, {255}},
       true,
       true,
       true,
       {0xFFFDFDFDu}},
      {"cmyk full ink", P::kCmyk, 8, 1, {{0}, {0}, {0}, {0}}, true, true, true, {0xFF000000u}},
      {"cmyk cyan only",
       P::kCmyk,
       8,
       1,
       {{0}, {255}, {255}, {255}},
       true,
       true,
       true,
       {0xFF00FDFDu}},
      {"cmyk 16 no ink", P::kCmyk, 16, 1, {ff, ff, ff, ff}, true, true, true, {0xFFFFFFFFu}},
      {"cmyk with alpha",
       P::kCmyk,
       8,
       1,
       {{255}, {255}, {255}, {0}, {7}},
       true,
       true,
       true,
       {0xFF000000u}},
      {"cmyk without black",
       P::kCmyk,
       8,
       1,
       {{255}, {255}, {255}},
       false,
       true,
       true,
       {0xFFFEFEFEu}},
      {"multichannel of 3",
       P::kMultichannel,
       8,
       1,
       {{255}, {255}, {255}},
       false,
       true,
       true,
       {0xFFFEFEFEu}},
      {"multichannel of 4",
       P::kMultichannel,
       8,
       1,
       {{255}, {255}, {255}, {0}},
       false,
       true,
       true,
       {0xFF000000u}},
      {"multichannel of 2 writes nothing",
       P::kMultichannel,
       8,
       1,
       {{9}, {9}},
       false,
       true,
       true,
       {0}},
      {"multichannel raw is no picture",
       P::kMultichannel,
       8,
       1,
       {{9}, {9}, {9}},
       true,
       false,
       false,
       {}},
      {"lab red", P::kLab, 8, 1, {{136}, {208}, {195}}, true, true, true, {0xFFFF0000u}},
      {"lab black", P::kLab, 8, 1, {{0}, {128}, {128}}, true, true, true, {0xFF000000u}},
      // L = trunc(255 / 2.56) = 99.
      {"lab 8 lightest", P::kLab, 8, 1, {{255}, {128}, {128}}, true, true, true, {0xFFFDFDFDu}},
      {"lab 16 red",
       P::kLab,
       16,
       1,
       {{136, 0}, {208, 0}, {195, 0}},
       true,
       true,
       true,
       {0xFFFF0000u}},
      {"lab with alpha, run-length",
       P::kLab,
       8,
       1,
       {{136}, {208}, {195}, {1}},
       false,
       true,
       true,
       {0xFFFF0000u}},
      {"lab with alpha, raw", P::kLab, 8, 1, {{136}, {208}, {195}, {1}}, true, false, false, {}},
      {"bitmap mode writes nothing", 0, 8, 1, {{9}}, false, true, true, {0}},
  };
  for (const auto& c : cases) {
    for (std::uint16_t compression : {0, 1}) {
      if ((compression == 0 && !c.raw) || (compression == 1 && !c.rle)) continue;
      SCOPED_TRACE(std::string(c.name) + (compression ? " run-length" : " raw"));
      const Result r = Read(Picture(c.mode, c.depth, c.columns, c.planes, compression).File());
      // The code is kOk even where no picture is expected, so an extra channel in raw data is not
      // reported as an error.
      EXPECT_EQ(r.code, PsdImage::kOk);
      ASSERT_EQ(r.hasPixels, c.pixels);
      if (!c.pixels) continue;
      EXPECT_EQ(r.width, c.columns);
      EXPECT_EQ(r.height, 1u);
      // The reported depth counts 8 bits for each channel in the file, whatever the sample size:
      // 16-bit RGB reports 24 and CMYK with alpha 40, though each pixel is delivered as 32 bits.
      EXPECT_EQ(r.bits, c.planes.size() * 8);
      EXPECT_EQ(r.pixels, c.expected);
    }
  }
}

// The palette is stored by colour, 256 reds, then 256 greens, then 256 blues, so entry 5 is spread
// over bytes 5, 261 and 517. The samples 5 and 2 must give 0xFF112233 and 0xFF440000. Resource
// 1046 holds the number of colours in two bytes, high byte first.
TEST(PsdReader, IndexedPicturesNeedAPaletteAndAColourCount) {
  Bytes palette(768, 0);
  palette[5] = 0x11;        // red of entry 5
  palette[256 + 5] = 0x22;  // green
  palette[512 + 5] = 0x33;  // blue
  palette[2] = 0x44;
  const struct {
    const char* name;
    Bytes colourData;
    Bytes resources;
    std::vector<std::uint32_t> expected;
  } cases[] = {
      {"palette and count", palette, Resource(1046, "", {0, 6}), {0xFF112233u, 0xFF440000u}},
      {"named count block after another resource",
       palette,
       [] {
         // The first block tests the padding rules: its name needs no padding byte but its data
         // does. A reader that steps wrongly here would miss the count in the second block, whose
         // last two data bytes must be ignored.
         Bytes b = Resource(1005, "abc", {1, 2, 3});  // odd data, odd name
         Append(b, Resource(1046, "ab", {0, 6, 9, 9}));
         return b;
       }(),
       {0xFF112233u, 0xFF440000u}},
      {"no count", palette, {}, {0, 0}},
      {"a count of 0", palette, Resource(1046, "", {0, 0}), {0, 0}},
      {"a palette of another length", Bytes(767, 0x55), Resource(1046, "", {0, 6}), {0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Psd p = Picture(PsdImage::kIndexed, 8, 2, {{5, 2}}, 0);
    p.colourData = c.colourData;
    p.resources = c.resources;
    const Result r = Read(p.File());
    EXPECT_EQ(r.code, PsdImage::kOk);
    // Without a usable palette and count there is still a picture; its pixels are just left at 0.
    ASSERT_TRUE(r.hasPixels);
    EXPECT_EQ(r.pixels, c.expected);
  }
}

// LabToRgb does not confine its results to a byte: white gives 256 for red and green. CmykToRgb
// takes ink as a fraction from 0 to 1 with 1 as full ink, the reverse of the stored samples.
TEST(PsdReader, ConversionFormulas) {
  int r = 0, g = 0, b = 0;
  PsdImage::LabToRgb(100, 0, 0, &r, &g, &b);
  EXPECT_EQ(r, 256);
  EXPECT_EQ(g, 256);
  EXPECT_EQ(b, 255);
  PsdImage::LabToRgb(0, 0, 0, &r, &g, &b);
  EXPECT_EQ(r + g + b, 0);
  PsdImage::CmykToRgb(0, 0, 0, 0, &r, &g, &b);
  EXPECT_EQ(r, 255);
  PsdImage::CmykToRgb(1, 0.5, 0, 0, &r, &g, &b);
  EXPECT_EQ(r, 0);
  EXPECT_EQ(g, 128);  // 127.5 rounds up
  EXPECT_EQ(b, 255);
  PsdImage::CmykToRgb(0, 0, 0, 1, &r, &g, &b);
  EXPECT_EQ(r + g + b, 0);
  EXPECT_EQ(RoundToInt(2.5), 3);
  // Halves go up, towards positive infinity, so -2.5 gives -2. std::lround rounds halves away from
  // zero and would give -3.
  EXPECT_EQ(RoundToInt(-2.5), -2);
  EXPECT_EQ(RoundToInt(2.49), 2);
  EXPECT_EQ(PackArgb(1, 2, 3, 4), 0x01020304u);
  const std::uint8_t bytes[] = {0x12, 0x34, 0x56, 0x78};
  EXPECT_EQ(PsdImage::ReadBigEndian(bytes, 2), 0x1234u);
  EXPECT_EQ(PsdImage::ReadBigEndian(bytes, 4), 0x12345678u);
}

TEST(PsdReader, LargerPicturesInBothStoragesAgree) {
  // 40 x 30 RGB with alpha-less data, rows of distinct values.
  const std::uint32_t w = 40, h = 30;
  std::vector<Bytes> planes(3, Bytes(w * h));
  // Red changes with each pixel and wraps at 256, green is the row number and blue falls along the
  // row, so swapped planes or a shifted row would show.
  for (std::uint32_t i = 0; i < w * h; ++i) {
    planes[0][i] = static_cast<std::uint8_t>(i);
    planes[1][i] = static_cast<std::uint8_t>(i / w);
    planes[2][i] = static_cast<std::uint8_t>(255 - i % w);
  }
  for (std::uint16_t compression : {0, 1}) {
    Psd p = Picture(PsdImage::kRgb, 8, w, planes, compression);
    // Picture assumes one row. Raw data needs no more than the new row count, since the planes
    // already hold all 1200 samples each.
    p.rows = h;
    if (compression) {
      Bytes packed;
      for (const Bytes& plane : planes) Append(packed, Pack(plane));
      // The table made by Picture has 3 entries and this size needs 3 * 30 = 90, so without the
      // rebuild the packets would be looked for in the wrong place. Each plane goes into ten
      // packets, most of them spanning several rows of 40.
      p.data = RunLength(3, h, packed);
    }
    const Result r = Read(p.File());
    ASSERT_EQ(r.code, PsdImage::kOk);
    ASSERT_TRUE(r.hasPixels);
    for (std::uint32_t i = 0; i < w * h; ++i)
      ASSERT_EQ(r.pixels[i], PackArgb(255, planes[0][i], planes[1][i], planes[2][i])) << i;
  }
}

TEST(PsdReader, EveryCutAndEveryFlippedByteIsSurvived) {
  // Three columns of 16 bits make 6 bytes a plane. With a resource and a layer section that are
  // not empty, the cuts and flips also fall inside those sections.
  Psd p = Picture(PsdImage::kCmyk, 16, 3, {Bytes(6, 1), Bytes(6, 2), Bytes(6, 3), Bytes(6, 4)}, 1);
  p.resources = Resource(1046, "x", {0, 3});
  p.layers = {0, 0, 0, 0};
  const Bytes whole = p.File();
  for (std::size_t length = 0; length < whole.size(); ++length) {
    const Result r =
        Read(Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length)));
    // A cut run-length file may still give a picture, so failure is not demanded. The header must
    // have been read by then, so the picture has its three pixels.
    if (r.hasPixels) {
      ASSERT_EQ(r.pixels.size(), 3u);
    }
  }
  for (std::size_t at = 0; at < whole.size(); ++at) {
    Bytes bad = whole;
    bad[at] ^= 0xA5;
    const Result r = Read(bad);
    if (r.hasPixels) {
      // The flipped byte may lie in the row or column count, so the size is compared with what the
      // reader reports and not with 3. The cast keeps the product from wrapping at 32 bits.
      ASSERT_EQ(r.pixels.size(), static_cast<std::size_t>(r.width) * r.height);
    }
  }
}
