// The loaders of panel files: one per element, each building its piece of
// the descriptors and handing it to its parent loader or to PanelManager.
// A child element outside its parent element creates nothing. Callbacks,
// styles and animations are looked up while the file loads, so they must be
// registered (or loaded) before it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "framework/ILoadable.h"
#include "gui/Descriptors.h"

// "Panels": a container.
class PanelsLoad : public ILoadable {
 public:
  static ILoadable* Create();
  void Load(IData* parent, IElementLoad* element) override;
};

// "Panel" inside "Panels": a new descriptor, registered at once. Anywhere
// else only "name" is read: it becomes the application's pending panel.
class PanelLoad : public ILoadable {
 public:
  static ILoadable* Create();
  void Load(IData* parent, IElementLoad* element) override;
  // A PanelControlLoad child's descriptor becomes the head of the list.
  void AddChild(IData* child) override;
  // Appends to PanelManager's list under the name's copy, which the
  // descriptor keeps.
  static void Register(const char* name, PANEL_DESCRIPTOR* descriptor);
  // Null for a Panel outside Panels.
  PANEL_DESCRIPTOR* GetDescriptor() const { return descriptor_; }

 private:
  PANEL_DESCRIPTOR* descriptor_ = nullptr;  // PanelManager's
};

// "Transitions" inside "Panel": each list it fills replaces the panel's.
class TransitionsLoad : public ILoadable {
 public:
  static ILoadable* Create();
  void Load(IData* parent, IElementLoad* element) override;
  void End(IData* parent) override;
  void Append(bool fadeOut, TRANSITION_DESCRIPTOR&& record);

 private:
  PANEL_DESCRIPTOR* panel_ = nullptr;
  std::vector<TRANSITION_DESCRIPTOR> fadeIn_;
  std::vector<TRANSITION_DESCRIPTOR> fadeOut_;
};

// "FadeIn" and "FadeOut" inside "Transitions": one record each; the class
// chooses the list.
class FadeInLoad : public ILoadable {
 public:
  static ILoadable* Create();
  void Load(IData* parent, IElementLoad* element) override;
  virtual bool IsFadeOut() const { return false; }
};

class FadeOutLoad : public FadeInLoad {
 public:
  static ILoadable* Create();
  bool IsFadeOut() const override { return true; }
};

// "PanelControl" inside "Panel" or "PanelControl": a descriptor of the
// class "type" selects, at the head of its parent's list, so each list
// holds its controls in reverse document order. Its actions and keys
// become the descriptor's arrays when the element ends.
class PanelControlLoad : public ILoadable {
 public:
  static ILoadable* Create();
  void Load(IData* parent, IElementLoad* element) override;
  void End(IData* parent) override;
  // Takes PanelControlLoad, ActionLoad, ShortcutLoad and TextLoad children.
  void AddChild(IData* child) override;
  // Null when the element stands outside a panel.
  CONTROL_DESCRIPTOR* GetDescriptor() const { return descriptor_; }
  // A button or check box, which takes actions and keys.
  BUTTON_DESCRIPTOR* GetButton() const;

 private:
  CONTROL_DESCRIPTOR* descriptor_ = nullptr;  // its parent's
  std::vector<std::int32_t> actionIds_;
  std::vector<std::string> actionParams_;
  std::vector<bool> actionHasParam_;
  std::vector<std::uint8_t> keys_;
};

// "Action" inside a button: "name" (an action; an unknown one drops the
// entry) and "param".
class ActionLoad : public ILoadable {
 public:
  static ILoadable* Create();
  void Load(IData* parent, IElementLoad* element) override;
  std::int32_t GetId() const { return id_; }
  const std::string& GetParam() const { return param_; }
  bool HasParam() const { return hasParam_; }

 private:
  std::int32_t id_ = -1;
  std::string param_;
  bool hasParam_ = false;
};

// "Shortcut" inside a button: "val" is "ESC" (27), "ENTER" (13) or any
// other text, whose first character's code is the key.
class ShortcutLoad : public ILoadable {
 public:
  static ILoadable* Create();
  void Load(IData* parent, IElementLoad* element) override;
  std::uint8_t GetKey() const { return key_; }

 private:
  std::uint8_t key_ = 0;
};

// "Text" inside a control: the caption; a later one replaces it.
class TextLoad : public ILoadable {
 public:
  static ILoadable* Create();
  ~TextLoad() override;
  void Load(IData* parent, IElementLoad* element) override;
  // The parent takes the descriptor.
  TextDescriptor* Take();

 private:
  TextDescriptor* text_ = nullptr;
};
