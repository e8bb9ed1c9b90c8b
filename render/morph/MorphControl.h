// What moves a morph sprite's vertices once a frame: an update object of the
// application, made by the functor registry from the class name in the
// sprite's model file and owned by the sprite. The engine's two are the
// cloth ("cloth") and the rope ("tug").
#pragma once

#include "framework/IUpdate.h"

class SpriteMorph;

class MorphControl : public IUpdate {
 public:
  // data is kept and handed to nobody; the engine's controllers ignore it.
  explicit MorphControl(void* data);
  // Leaves the application's update list.
  virtual ~MorphControl();
  MorphControl(const MorphControl&) = delete;
  MorphControl& operator=(const MorphControl&) = delete;

  // Takes the sprite (not owned), joins the application's update list, so
  // that Update runs from the next walk of the list on (this frame's, when
  // it has not begun yet), and sets up from the sprite's grid.
  void Attach(SpriteMorph* sprite);
  SpriteMorph* GetSprite() const { return sprite_; }
  void* GetData() const { return data_; }

  virtual void Setup() = 0;

 protected:
  SpriteMorph* sprite_ = nullptr;
  void* data_;
};
