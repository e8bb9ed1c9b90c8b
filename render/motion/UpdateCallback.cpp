/*
 * Runs the stored callback; an object takes precedence over a plain function.
 */
#include "render/motion/UpdateCallback.h"

void UpdateCallback::Invoke(TransformNode* node) const {
  if (object_) {
    if (method_) method_(node);
  } else if (function_) {
    function_(node);
  }
}
