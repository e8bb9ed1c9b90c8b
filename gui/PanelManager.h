// Everything the GUI knows by name: the panel descriptors read from the
// panel files, the button styles, the string table, and the stack of the
// panels open now (index 0 the bottom). It opens panels over what is open
// (AddPanel) or in its place (NewPanel), makes modal panels block the
// others, switches music per panel and restores it, removes panes whose
// fade-out has ended and updates the open panes once a frame.
//
// Signal and action callbacks open and close panels while the stack is
// being walked, so every walk goes by index and reads the size again.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "framework/Rect.h"
#include "framework/Singleton.h"
#include "framework/StringTable.h"

class CustomData;
class PaneObject;
class PanelControl;
class PanelControlCheckBox;
class TransformNode;
struct CONTROL_DESCRIPTOR;
struct PANEL_DESCRIPTOR;
struct Style;

class PanelManager : public Singleton<PanelManager> {
 public:
  struct Entry {
    PaneObject* pane;
    std::uint8_t closing;
  };

  PanelManager();
  // Deletes the descriptors, then the styles. Open panes are the root
  // node's; they die with it.
  ~PanelManager() override;

  // A hook that takes one value; nothing uses it.
  virtual bool Hook(void* value);
  // Binds a new pane to its descriptor and creates its controls.
  virtual bool SetupPanel(PaneObject* pane, PANEL_DESCRIPTOR* descriptor);
  // The first descriptor of the name (exact); null for null or none.
  virtual PANEL_DESCRIPTOR* FindPanelDescriptor(const char* name);

  // Opens the panel over the open ones. An open pane of the name is
  // returned as it is; null when no descriptor has the name. A new pane
  // takes ownership of data; otherwise data is not attached.
  virtual PaneObject* AddPanel(const char* name, CustomData* data);
  // Opens the panel and closes every open pane towards it; null, with
  // nothing changed, when no descriptor has the name.
  virtual PaneObject* NewPanel(const char* name, CustomData* data);
  // The next Update removes the pane; a pane not in the stack is ignored.
  void DeletePanel(PaneObject* pane);
  // A pane being destroyed: its entry stays, closing and without a pane,
  // until the next Update removes it, and no pane keeps it as a blocker.
  void ForgetPane(PaneObject* pane);
  // Closes the pane towards the bottom-most open panel that is not modal.
  void ClosePanel(PaneObject* pane);
  // Once a frame: the open panes, then the removal of the closed ones.
  virtual void Update();
  // A full-screen image shown on top: fades in, holds, fades out.
  virtual void AddLogo(const char* image, float total, float hold);

  // Lookups over the stack, bottom first.
  TransformNode* FindControl(const char* name, bool exact);
  PaneObject* FindPanel(const char* name);
  // Closing panes too; all of them for a null prefix.
  std::vector<PaneObject*> GetPanels(const char* prefix);
  std::vector<PanelControl*> CollectControls(const char* prefix);
  // Every open pane's controls lose hover, press and capture.
  void RefreshPanels();

  // Registration by the panel loaders; the manager owns the descriptor.
  void AddPanelDescriptor(PANEL_DESCRIPTOR* descriptor);
  std::size_t GetDescriptorCount() const { return descriptors_.size(); }
  // Null for a null name or none.
  Style* FindStyle(const char* name);
  // A new style with no states, owned by the manager; null when the name
  // is taken.
  Style* AddStyle(const char* name);

  bool LoadLocalisation(const char* fileName) { return strings_.LoadLocalisation(fileName); }
  const char16_t* GetString(const char* key) const { return strings_.GetString(key); }
  StringTable* GetStrings() { return &strings_; }

  const std::vector<Entry>& GetStack() const { return stack_; }
  bool IsListChanged() const { return listChanged_ != 0; }
  void SetListChanged() { listChanged_ = 1; }

 private:
  // The name of the bottom-most pane whose descriptor is not modal; null
  // when there is none.
  const char* FindBaseName() const;
  void PlayPanelMusic(const char* music);

  std::vector<PANEL_DESCRIPTOR*> descriptors_;
  std::vector<Entry> stack_;
  std::uint8_t listChanged_ = 0;
  // The pane Update is releasing, whose entry Update erases itself.
  PaneObject* releasing_ = nullptr;
  StringTable strings_;
  std::map<std::string, Style*> styles_;
};

// The control that holds the mouse (a button under the pointer or pressed,
// a slider being dragged); null when free.
PanelControl* GetCapturedControl();
void SetCapturedControl(PanelControl* control);
// The music names AddPanel pushes, newest last.
std::deque<std::string>& GetMusicStack();
// The bounds that SetupPanel's controls extend, in screen coordinates.
math::rect& GetMergedControlBounds();

// Creates the control of the descriptor's kind under the parent, then its
// later siblings under the same parent and their children under them.
// False for a null descriptor or an unknown kind.
bool CreateControl(CONTROL_DESCRIPTOR* descriptor, TransformNode* parent, bool fadeable);

// The controls (check boxes) below the node, depth first in child order,
// whose names begin with the pattern (or, for a pattern "*text", with text).
std::vector<PanelControl*> CollectControlsByPrefix(TransformNode* node, const char* pattern);
std::vector<PanelControlCheckBox*> CollectCheckBoxesByPrefix(TransformNode* node,
                                                             const char* pattern);
