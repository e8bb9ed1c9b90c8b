/*
 * Turns the "index" text into a list of numbers and then joins the parent as a child. The list is
 * complete before AddChild runs, and a parent that is not an ILoadable is left alone.
 */
#include "render/scene/FrameLoad.h"

#include <cstring>

#include "framework/IElementLoad.h"
#include "framework/LoaderRegistry.h"
#include "framework/StringUtil.h"

namespace {
LoaderRegistration s_registration("Frame", &FrameLoad::Create);
}

ILoadable* FrameLoad::Create() { return new FrameLoad(); }

std::vector<std::int32_t> FrameLoad::ReadIndexList(const char* text) {
  std::vector<std::int32_t> out;
  if (!text) return out;
  const char* p = text;
  for (;;) {
    const char* comma = std::strchr(p, ',');
    const std::size_t length = comma ? static_cast<std::size_t>(comma - p) : std::strlen(p);
    char piece[kMaxPiece + 1];
    // Cut to fit the buffer with its terminator; the search still goes on from the real comma, so
    // the next piece is read whole.
    const std::size_t n = length < kMaxPiece ? length : kMaxPiece;
    std::memcpy(piece, p, n);
    piece[n] = '\0';
    out.push_back(AtoiSigned(piece));
    if (!comma) break;
    p = comma + 1;
  }
  return out;
}

void FrameLoad::Load(IData* parent, IElementLoad* element) {
  const char* text = nullptr;
  element->GetString("index", &text);
  indexes_ = ReadIndexList(text);
  if (auto* p = dynamic_cast<ILoadable*>(parent)) p->AddChild(this);
}
