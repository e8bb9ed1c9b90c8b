// The loaders of the top-level configuration: the language and music fade
// time, the start-up logos, the data files to load, the loading panel with
// its texture queue, the animation files and the string table. Each reads
// its attributes when the walk reaches its element and nothing after.
#pragma once

#include "framework/ILoadable.h"

// "local" (two ASCII letters, else "EN"), "fader" (3 s when 0 or less),
// "online".
class InitialisationLoad : public ILoadable {
 public:
  static ILoadable* Create();
  ~InitialisationLoad() override;
  void Load(IData* parent, IElementLoad* element) override;
};

// Appends {"name", "time", "hold"} to the application's logo queue.
class LogoLoad : public ILoadable {
 public:
  static ILoadable* Create();
  ~LogoLoad() override;
  void Load(IData* parent, IElementLoad* element) override;
};

// Loads the data file "name"; a failure is the loading error
// "can't load data:%s", which ends the walk.
class DataLoad : public ILoadable {
 public:
  static ILoadable* Create();
  ~DataLoad() override;
  void Load(IData* parent, IElementLoad* element) override;
};

// Opens the panel "name" and starts loading the textures of the blocks in
// "val", moving the panel's progress bar when it has one.
class LoadingLoad : public ILoadable {
 public:
  static ILoadable* Create();
  ~LoadingLoad() override;
  void Load(IData* parent, IElementLoad* element) override;
};

// As DataLoad, with the loading error "Can't load file:%s".
class AnimationsLoad : public ILoadable {
 public:
  static ILoadable* Create();
  ~AnimationsLoad() override;
  void Load(IData* parent, IElementLoad* element) override;
};

// Loads the string file "name" into the panel manager's table.
class LocalisationLoad : public ILoadable {
 public:
  static ILoadable* Create();
  ~LocalisationLoad() override;
  void Load(IData* parent, IElementLoad* element) override;
};
