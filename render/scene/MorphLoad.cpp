/*
 * Reads a morph's attributes, collects its Sprite child and hands both out as one record. The
 * loader joins its parent in Load, before its sprite is known, so TakeRecord must wait until the
 * children have been read.
 */
#include "render/scene/MorphLoad.h"

#include "framework/IElementLoad.h"
#include "framework/LoaderRegistry.h"
#include "render/scene/SpriteLoad.h"

namespace {
LoaderRegistration s_registration("Morph", &MorphLoad::Create);
}  // namespace

ILoadable* MorphLoad::Create() { return new MorphLoad(); }

void MorphLoad::Load(IData* parent, IElementLoad* element) {
  const char* text = nullptr;
  element->GetString("class", &text);
  // Remembers absent apart from empty: an absent attribute becomes null in the record, an empty
  // one a copy of "".
  hasClass_ = text != nullptr;
  className_ = text ? text : "";
  text = nullptr;
  element->GetString("data", &text);
  hasData_ = text != nullptr;
  data_ = text ? text : "";
  element->GetInt("x", &cellsX_);
  element->GetInt("y", &cellsY_);
  if (auto* p = dynamic_cast<ILoadable*>(parent)) p->AddChild(this);
}

void MorphLoad::AddChild(IData* child) {
  if (auto* sprite = dynamic_cast<SpriteLoad*>(child)) sprite_ = sprite;
}

MorphRecord MorphLoad::TakeRecord() {
  MorphRecord r;
  // Without a Sprite child the image keeps the defaults of a new record.
  if (sprite_) r.image = sprite_->TakeRecord();
  sprite_ = nullptr;
  r.cellsX = cellsX_;
  r.cellsY = cellsY_;
  r.className = hasClass_ ? CopyRecordString(className_.c_str()) : nullptr;
  r.data = hasData_ ? CopyRecordString(data_.c_str()) : nullptr;
  return r;
}
