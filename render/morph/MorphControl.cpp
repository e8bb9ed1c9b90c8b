#include "render/morph/MorphControl.h"

#include <cstring>

#include "framework/Log.h"
#include "render/morph/ClothMC.h"
#include "render/morph/TugMC.h"

MorphControl::MorphControl(void* data) : data_(data) {}

MorphControl::~MorphControl() { Unregister(); }

void MorphControl::Attach(SpriteMorph* sprite) {
  sprite_ = sprite;
  Register();
  Setup();
}

MorphControl* CreateMorphControl(const char* className, const char* dataName) {
  // The engine's classes by name. The functor registry takes them over with
  // its morph classes and morph data; the data registry is empty, so every
  // controller gets null.
  (void)dataName;
  struct MorphClass {
    const char* name;
    MorphCreator creator;
  };
  static const MorphClass kClasses[] = {{"cloth", &CreateClothMC}, {"tug", &CreateTugMC}};
  if (className)
    for (const MorphClass& c : kClasses)
      if (std::strcmp(c.name, className) == 0) return c.creator(nullptr);
  Out_log("Can't create morph_class:%s", className ? className : "(null)");
  return nullptr;
}
