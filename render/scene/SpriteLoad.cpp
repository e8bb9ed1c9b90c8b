/*
 * Reads the attributes of one image into an ImageRecord and adds the loader to its parent, if that
 * is an ILoadable. The record owns a copy of the texture name until TakeRecord hands it on.
 */
#include "render/scene/SpriteLoad.h"

#include "framework/IElementLoad.h"
#include "framework/LoaderRegistry.h"
#include "render/device/Gfx.h"

namespace {
LoaderRegistration s_registration("Sprite", &SpriteLoad::Create);
}  // namespace

SpriteLoad::~SpriteLoad() { delete[] record_.texture; }

ILoadable* SpriteLoad::Create() { return new SpriteLoad(); }

void SpriteLoad::Load(IData* parent, IElementLoad* element) {
  ImageRecord& r = record_;
  element->GetInt("sort", &r.sort);
  element->GetInt("dx", &r.dx);
  element->GetInt("dy", &r.dy);
  element->GetInt("w", &r.w);
  element->GetInt("h", &r.h);
  element->GetInt("tx", &r.tx);
  element->GetInt("ty", &r.ty);
  int block = 0;
  element->GetInt("txt_block", &block);
  const char* texture = nullptr;
  element->GetString("texture", &texture);
  r.colour = element->GetColor();
  r.blend = static_cast<std::uint32_t>(element->GetBlend());
  r.flags = element->GetFlags();
  element->GetBool("flipx", &r.flipx);
  element->GetBool("flipy", &r.flipy);
  if (texture) {
    Gfx::Instance()->AddTextureName(texture, static_cast<std::uint32_t>(block));
    // Frees the name of an earlier Load before it is replaced.
    delete[] r.texture;
    r.texture = CopyRecordString(texture);
  }
  if (auto* p = dynamic_cast<ILoadable*>(parent)) p->AddChild(this);
}

// The copy is shallow, so the pointer is cleared here to keep the destructor from freeing a name
// the caller now owns and must delete[].
ImageRecord SpriteLoad::TakeRecord() {
  ImageRecord taken = record_;
  record_.texture = nullptr;
  return taken;
}
