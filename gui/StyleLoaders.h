// The loaders of style files: "Styles" holds "Style" elements, each named,
// whose "Normal", "Active", "Pressed" and "Disabled" elements give the
// caption's look in that button state. PanelManager owns the styles.
#pragma once

#include "framework/ILoadable.h"

struct Style;

class StylesLoad : public ILoadable {
 public:
  static ILoadable* Create();
  void Load(IData* parent, IElementLoad* element) override;
};

// A name taken already is the loading error "can't add style:%s", and the
// style's states are not read.
class StyleLoad : public ILoadable {
 public:
  static ILoadable* Create();
  void Load(IData* parent, IElementLoad* element) override;
  // Through PanelManager::AddStyle; null when the name is taken.
  Style* AddStyle(const char* name);
  Style* GetStyle() const { return style_; }

 private:
  Style* style_ = nullptr;  // PanelManager's
};

// One state record; the class gives the index.
class NormalLoad : public ILoadable {
 public:
  static ILoadable* Create();
  void Load(IData* parent, IElementLoad* element) override;
  virtual int StateIndex() const { return 0; }
};

class ActiveLoad : public NormalLoad {
 public:
  static ILoadable* Create();
  int StateIndex() const override { return 1; }
};

class PressedLoad : public NormalLoad {
 public:
  static ILoadable* Create();
  int StateIndex() const override { return 2; }
};

class DisabledLoad : public NormalLoad {
 public:
  static ILoadable* Create();
  int StateIndex() const override { return 3; }
};
