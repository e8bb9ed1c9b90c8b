// Fuzz target: any 16-bit text laid out by every text formatter, with its
// tags, line feeds and words, in fonts with gaps and negative spacing, in a
// model's box or without an owner; then placed, drawn and given a caret.
// The first bytes choose the formatter, the alignment, the font and the
// cursor; the rest is the text in UTF-16LE, and also as narrow text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "framework/Singleton.h"
#include "render/device/Gfx.h"
#include "render/device/Gfx_DX8.h"
#include "render/scene/Model.h"
#include "render/text/SpriteText.h"
#include "render/text/TextEdit.h"
#include "render/text/gfxFont.h"

namespace {

void MakeFonts() {
  static bool made = false;
  if (made) return;
  made = true;
  Gfx* gfx = new Gfx_DX8();  // no device: the table and layout work without one
  Singleton<Gfx>::Replace(gfx);
  gfxFont* wide = gfx->GetFont(gfx->AddFont("wide", nullptr));
  for (int c = 32; c < 127; ++c) {
    Letter& l = wide->letters[static_cast<std::uint16_t>(c)];
    l.w = 4 + c % 9;
    l.h = 6 + c % 13;
    l.a = c % 5 - 2;
    l.c = c % 3 - 1;
    l.right = l.bottom = 0.5f;
  }
  wide->lineHeight = 18;
  wide->dy = -3;
  gfxFont* sparse = gfx->GetFont(gfx->AddFont("sparse", nullptr));
  for (int c = 'a'; c <= 'z'; c += 3) {
    Letter& l = sparse->letters[static_cast<std::uint16_t>(c)];
    l.w = 30;
    l.h = 40;
    l.a = -12;
    l.c = 5;
  }
  sparse->lineHeight = 40;
  gfx->AddFont("empty", nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  MakeFonts();
  if (size < 4) return 0;
  const int type = data[0] % 7 - 1;  // -1 to 5: the odd ones fall back
  const std::uint32_t align = data[1] & 31u;
  const std::uint32_t font = data[2] % 4;  // 3 has no font
  const int cursor = static_cast<int>(data[3] % 40) - 4;
  std::u16string wide;
  for (std::size_t i = 4; i + 1 < size; i += 2)
    wide += static_cast<char16_t>(data[i] | (data[i + 1] << 8));
  const std::string narrow(reinterpret_cast<const char*>(data) + 4, size - 4);

  Model* owner = (data[1] & 0x80) ? nullptr : new Model("fuzz");
  if (owner) owner->SetLocalBounds(math::vector2(-7.0f, 3.0f), math::vector2(113.0f, 63.0f));
  {
    SpriteText text(owner, 0);
    text.SetFont(font);
    text.SetFormatterType(type);
    text.SetAlign(align);
    text.SetRotation(0.3f);
    text.SetScale(1.5f);
    text.SetPixelSnap(data[2] & 0x10);
    text.Move(math::vector2(2.5f, -1.0f));
    text.SetText(wide.c_str(), 0);
    auto* caret = new TextEdit(&text);
    caret->SetCursor(cursor);
    text.SetVisibleGlyphCount(static_cast<std::uint32_t>(cursor + 4));
    math::matrix3 world(true);
    text.SetTransform(world);
    text.Draw();
    caret->PlaceCaret();
    text.SetText(narrow.c_str(), 0);
    caret->SetCursor(cursor);
    text.Draw();
    text.SetText(static_cast<const char16_t*>(nullptr), 0);
  }
  delete owner;
  return 0;
}
