// The loaders of music files: each "Music" inside "Musics" defines one music,
// and the end of "Musics" starts the music thread. A "Music" anywhere else
// names another data file, which is loaded at once.
#pragma once

#include "framework/ILoadable.h"

class MusicsLoad : public ILoadable {
 public:
  static ILoadable* Create();
  void Load(IData* parent, IElementLoad* element) override;
  void End(IData* parent) override;
};

class MusicLoad : public ILoadable {
 public:
  static ILoadable* Create();
  void Load(IData* parent, IElementLoad* element) override;
};
