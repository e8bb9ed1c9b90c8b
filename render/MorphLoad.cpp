/*
 * Turns a "Morph" element into a MorphRecord. Load reads the attributes and joins the parent,
 * AddChild notes the sprite that supplies the image, and TakeRecord, called after both, builds the
 * record.
 */
#include "render/MorphLoad.h"

#include <cstring>

#include "framework/IElementLoad.h"
#include "framework/LoaderRegistry.h"
#include "render/SpriteLoad.h"

namespace {
LoaderRegistration s_registration("Morph", &MorphLoad::Create);

// Allocated with new[], terminator included; whoever takes the record owns it.
char* CopyString(const std::string& text) {
  char* copy = new char[text.size() + 1];
  std::memcpy(copy, text.c_str(), text.size() + 1);
  return copy;
}
}  // namespace

ILoadable* MorphLoad::Create() { return new MorphLoad(); }

void MorphLoad::Load(IData* parent, IElementLoad* element) {
  const char* text = nullptr;
  element->GetString("class", &text);
  // Tells a missing attribute from an empty one: the record gets null for the first and "" for the
  // second.
  hasClass_ = text != nullptr;
  className_ = text ? text : "";
  // Reset so that a missing "data" cannot pick up the class text.
  text = nullptr;
  element->GetString("data", &text);
  hasData_ = text != nullptr;
  data_ = text ? text : "";
  element->GetInt("x", &cellsX_);
  element->GetInt("y", &cellsY_);
  if (auto* p = dynamic_cast<ILoadable*>(parent)) p->AddChild(this);
}

void MorphLoad::AddChild(IData* child) {
  // A later sprite replaces an earlier one; other children are ignored.
  if (auto* sprite = dynamic_cast<SpriteLoad*>(child)) sprite_ = sprite;
}

MorphRecord MorphLoad::TakeRecord() {
  MorphRecord r;
  if (sprite_) r.image = sprite_->TakeRecord();
  // The image is taken once; a second call would leave it at its default but copy the strings
  // again.
  sprite_ = nullptr;
  r.cellsX = cellsX_;
  r.cellsY = cellsY_;
  r.className = hasClass_ ? CopyString(className_) : nullptr;
  r.data = hasData_ ? CopyString(data_) : nullptr;
  return r;
}
