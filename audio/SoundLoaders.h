// The loaders of sound files: "Sounds" starts the device, and each "Sound"
// inside it declares one sound. A "Sound" anywhere else names another data
// file, which is loaded at once.
#pragma once

#include "framework/ILoadable.h"

class SoundsLoad : public ILoadable {
 public:
  static ILoadable* Create();
  void Load(IData* parent, IElementLoad* element) override;
};

class SoundLoad : public ILoadable {
 public:
  static ILoadable* Create();
  void Load(IData* parent, IElementLoad* element) override;
};
