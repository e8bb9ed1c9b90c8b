// The "Animation" element. Inside a model it is a frame animation: its
// Sprite children are the images and its Frame children, when there are
// any, the images each frame shows. Anywhere else it names an animation
// (spline) file, which is loaded at once.
#pragma once

#include <vector>

#include "framework/ILoadable.h"
#include "render/scene/ModelDefinition.h"

class FrameLoad;
class SpriteLoad;

class AnimationLoad : public ILoadable {
 public:
  ~AnimationLoad() override;
  static ILoadable* Create();
  void Load(IData* parent, IElementLoad* element) override;
  void AddChild(IData* child) override;
  // Builds the frame animation and hands it to the model.
  void End(IData* parent) override;

  bool IsFrameAnimation() const { return frameAnimation_; }
  // The built record with everything it points to; the loader keeps
  // nothing.
  AnimRecord TakeRecord();

 private:
  bool frameAnimation_ = false;
  float fps_ = 0.0f;
  std::vector<SpriteLoad*> images_;
  std::vector<FrameLoad*> frames_;
  AnimRecord record_;
};
