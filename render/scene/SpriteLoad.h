// The "Sprite" element: one image of a model, of a frame animation or of a
// morph. A texture it names is registered with the renderer in the load
// blocks of its "txt_block" mask.
#pragma once

#include "framework/ILoadable.h"
#include "render/scene/ModelDefinition.h"

class SpriteLoad : public ILoadable {
 public:
  ~SpriteLoad() override;
  static ILoadable* Create();
  void Load(IData* parent, IElementLoad* element) override;

  const ImageRecord& GetRecord() const { return record_; }
  // The record with its texture name; the loader keeps nothing.
  ImageRecord TakeRecord();

 private:
  ImageRecord record_;
};
