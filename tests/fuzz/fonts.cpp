// Fuzz target: a font file, and a text laid out in the font. A declaring
// file adds the font "fuzz" from the input, which fills it (its texture from
// a folder of small pictures, its letters) or declares fonts of its own; then
// every font of the table lays out texts (the font's own codes, markup, line
// breaks, narrow bytes above 0x7F) with every formatter and alignment, which
// are drawn on the recording device with a caret.
#include <cstdint>
#include <string>

#include "render/scene/Model.h"
#include "render/text/SpriteText.h"
#include "render/text/TextEdit.h"
#include "render/text/gfxFont.h"
#include "tests/fuzz/FuzzFiles.h"
#include "tests/fuzz/FuzzRenderer.h"
#include "tests/render/ImageFiles.h"

namespace {

// Fonts beyond these lay out nothing: each takes every formatter.
constexpr int kMaxFontsShown = 8;
// Codes of the font's own letters put in one text.
constexpr std::size_t kMaxOwnCodes = 96;

void WriteFiles() {
  fuzzfiles::Write("glyphs.tga", imagefiles::Tga(64, 32, imagefiles::Pattern(64, 32, 0xC0)));
  fuzzfiles::Write("glyphs.png", imagefiles::Png(16, 16, imagefiles::Pattern(16, 16, 0x80)));
  fuzzfiles::Write("declare.xml", std::string("<Font name=\"fuzz\" file=\"input.xml\"/>"));
  fuzzfiles::Write("other.xml", std::string("<Font texture=\"glyphs.png\" first=\"30\" dy=\"-2\">"
                                            "<Letter x=\"0\" y=\"0\" w=\"4\" h=\"9\" a=\"-1\"/>"
                                            "<Letter x=\"4\" y=\"0\" w=\"6\" h=\"12\" c=\"2\"/>"
                                            "</Font>"));
}

std::u16string OwnCodes(const gfxFont& font) {
  std::u16string text;
  for (const auto& [code, letter] : font.letters) {
    if (text.size() >= kMaxOwnCodes) break;
    text += static_cast<char16_t>(code);
    if (text.size() % 9 == 0) text += u' ';
  }
  return text;
}

void LayOut(Gfx_DX8* gfx, int font) {
  static const char16_t* const kTexts[] = {
      u"Kestrune Puzzle: 40 levels\nof chips, and a very-long-word-that-wraps-nowhere",
      u"<c=FF00FF00>green</c> <s=2>big</s> <unclosed  tab\there|bar",
      u"\n\n  \x00C4\x00E9\x4E2D\xFFFF end ",
  };
  const std::string narrow = "bytes \x80\xFE\xFF above 0x7F\nand more";
  const std::u16string own = OwnCodes(*gfx->GetFont(font));
  Model* owner = Model::Create(nullptr);
  owner->SetLocalBounds(math::vector2(-3.0f, 2.0f), math::vector2(61.0f, 40.0f));
  SpriteText* text = owner->GetOrCreateText();
  auto* caret = new TextEdit(text);
  text->SetFont(static_cast<std::uint32_t>(font));
  // Each formatter with two of the texts in turn (every text meets several
  // formatters), drawn and given a caret.
  for (int type = -1; type <= 5; ++type) {
    text->SetFormatterType(type);
    text->SetAlign(static_cast<std::uint32_t>(type + 1) * 5u & 31u);
    for (int t : {type + 1, type + 4}) {
      const int which = t % 5;
      if (which < 3)
        text->SetText(kTexts[which], 0);
      else if (which == 3)
        text->SetText(own.c_str(), 0);
      else
        text->SetText(narrow.c_str(), 0);
      caret->SetCursor(t * 7 - 9);
      text->SetVisibleGlyphCount(static_cast<std::uint32_t>(t * 11));
      fuzzrenderer::Frame(gfx);
      caret->PlaceCaret();
    }
  }
  delete owner;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool written = [] {
    WriteFiles();
    return true;
  }();
  (void)written;
  if (!fuzzfiles::TakeXmlInput(data, size, 0)) return 0;
  fuzzrenderer::FuzzGfx* gfx = fuzzrenderer::Shared();

  fuzzfiles::App()->LoadDataFile("declare.xml", nullptr);
  for (int font = 0; font < gfx->GetFontCount() && font < kMaxFontsShown; ++font) {
    const gfxFont* f = gfx->GetFont(font);
    std::uint32_t count = 0;
    // Summed wide: a font file's advances may each be near the int range.
    volatile long long sum = static_cast<long long>(f->GetLineAdvance()) +
                             f->GetTextWidth("Width of\nthis", count) +
                             f->GetCharAdvance('\xE9', 1.5f);
    (void)sum;
    LayOut(gfx, font);
  }
  fuzzrenderer::EndInput();
  return 0;
}
