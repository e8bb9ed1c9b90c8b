/*
 * Ties a controller to its sprite, which must be set before Setup reads it.
 */
#include "render/morph/MorphControl.h"

MorphControl::MorphControl(void* data) : data_(data) {}

MorphControl::~MorphControl() { Unregister(); }

void MorphControl::Attach(SpriteMorph* sprite) {
  sprite_ = sprite;
  Register();
  Setup();
}
