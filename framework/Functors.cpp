/*
 * Connects names in data files to functions and runs them when signals arrive. Registration
 * appends a name and a function to a list, lookup turns the name into its index, and descriptors
 * carry that index until a handler uses it to call the function. Controls hold a list of action
 * ids, while panels have one id each for creation, destruction and the end of an animation. Morph
 * controllers skip the ids and are made directly by name. The built-in actions at the end are
 * ordinary entries that Initialize registers first.
 */
#include "framework/Functors.h"

#include <cstring>

#include "framework/Application.h"
#include "framework/CallTrace.h"
#include "framework/Log.h"
#include "framework/SignalManager.h"
#include "gui/Descriptors.h"
#include "gui/PaneObject.h"
#include "gui/PanelControl.h"
#include "gui/PanelControlCheckBox.h"
#include "gui/PanelManager.h"
#include "render/device/Gfx.h"
#include "render/morph/ClothMC.h"
#include "render/morph/TugMC.h"

Functors::Functors() = default;

// The handlers are bound to this object and read its registries. Members are destroyed in reverse
// order of declaration, so the registries would go before the connections; disconnecting here
// keeps a signal from reaching a handler in between.
Functors::~Functors() {
  actionConnection_.Disconnect();
  createConnection_.Disconnect();
  destroyConnection_.Disconnect();
  animConnection_.Disconnect();
}

// The seven actions must be added in the order of the Action enum, before any other action.
// OpenPanelOfAction compares a button's ids with ACTION_ADDPANEL (1) and ACTION_NEWPANEL (2), so
// an entry slipped in ahead of them would make both look for the wrong id.
void Functors::Initialize() {
  CallTrace trace("Functors::Initialize");
  actionConnection_.Connect(GetSignal(SIGNAL_CONTROL_ACTION), &Functors::OnControlAction, this);
  createConnection_.Connect(GetSignal(SIGNAL_PANEL_OPENED), &Functors::OnPanelCreate, this);
  destroyConnection_.Connect(GetSignal(SIGNAL_PANEL_DESTROYED), &Functors::OnPanelDestroy, this);
  animConnection_.Connect(GetSignal(SIGNAL_ANIMATION_COMPLETE), &Functors::OnPanelAnimComplete,
                          this);
  // The order gives the ids that panel files and the game rely on.
  AddActionFunc("close", &ActionClose);
  AddActionFunc("addpanel", &ActionAddPanel);
  AddActionFunc("newpanel", &ActionNewPanel);
  AddActionFunc("pause", &ActionPause);
  AddActionFunc("resume", &ActionResume);
  AddActionFunc("exit", &ActionExit);
  AddActionFunc("fullscreen", &ActionFullscreen);
  AddMorphClass("cloth", &CreateClothMC);
  AddMorphClass("tug", &CreateTugMC);
}

// --- registration and lookup ---------------------------------------------------

template <class F>
void Functors::Add(Registry<F>& registry, const char* name, F func, const char* what) {
  // A null name is stored as the empty string, and a second null or empty name then counts as a
  // duplicate.
  const char* key = name ? name : "";
  for (const Entry<F>& e : registry) {
    if (e.name == key) {
      Out_log("%s exist:%s", what, key);
      return;
    }
  }
  // The new entry's id is the size before the push. A refused duplicate takes no id, so the
  // entries after it are numbered as if it had not been tried.
  registry.push_back(Entry<F>{key, func});
}

// A linear search whose first match is the sole one, because Add refuses duplicates. The result is
// the index that the handlers later check against the registry's size.
template <class F>
int Functors::Find(const Registry<F>& registry, const char* name, const char* what) {
  if (!name) return -1;
  for (std::size_t i = 0; i < registry.size(); ++i)
    if (registry[i].name == name) return static_cast<int>(i);
  Out_log("%s:%s not found", what, name);
  return -1;
}

void Functors::AddActionFunc(const char* name, ActionFunc func) {
  CallTrace trace("Functors::AddActionFunc");
  Add(actions_, name, func, "Functor action");
}

int Functors::GetActionFuncID(const char* name) {
  CallTrace trace("Functors::GetActionFuncID");
  return Find(actions_, name, "Functor action");
}

// The pointer leads into the registry's own string. A later AddActionFunc may move the entries, so
// copy the name if it has to outlast one.
const char* Functors::GetActionFuncName(int id) const {
  if (id < 0 || static_cast<std::size_t>(id) >= actions_.size()) return nullptr;
  return actions_[static_cast<std::size_t>(id)].name.c_str();
}

void Functors::AddPanelCreateFunc(const char* name, PanelFunc func) {
  CallTrace trace("Functors::AddPanelCreateFunc");
  Add(createFuncs_, name, func, "Functor panel_create");
}

int Functors::GetPanelCreateFuncID(const char* name) {
  CallTrace trace("Functors::GetPanelCreateFuncID");
  return Find(createFuncs_, name, "Functor panel_create");
}

void Functors::AddPanelDestroyFunc(const char* name, PanelFunc func) {
  CallTrace trace("Functors::AddPanelDestroyFunc");
  Add(destroyFuncs_, name, func, "Functor panel_destroy");
}

int Functors::GetPanelDestroyFuncID(const char* name) {
  CallTrace trace("Functors::GetPanelDestroyFuncID");
  return Find(destroyFuncs_, name, "Functor panel_destroy");
}

void Functors::AddPanelAnimCompleteFunc(const char* name, PanelFunc func) {
  CallTrace trace("Functors::AddPanelAnimCompleteFunc");
  Add(animFuncs_, name, func, "Functor panel_animcomplete");
}

int Functors::GetPanelAnimCompleteFuncID(const char* name) {
  CallTrace trace("Functors::GetPanelAnimCompleteFuncID");
  return Find(animFuncs_, name, "Functor panel_animcomplete");
}

void Functors::AddMorphClass(const char* name, MorphCreator creator) {
  Add(morphClasses_, name, creator, "Morph class");
}

void Functors::AddMorphData(const char* name, void* data) {
  Add(morphData_, name, data, "Morph data");
}

// A data name that is not registered is not logged: the creator simply gets null. The log line for
// the class also appears when its creator is null or returns null.
MorphControl* Functors::CreateMorph(const char* className, const char* dataName) {
  void* data = nullptr;
  if (dataName)
    for (const Entry<void*>& e : morphData_)
      if (e.name == dataName) {
        // The registries share one entry type, so for morph data the func field holds the data
        // pointer.
        data = e.func;
        break;
      }
  MorphControl* result = nullptr;
  if (className)
    for (const Entry<MorphCreator>& e : morphClasses_)
      if (e.name == className) {
        result = e.func ? e.func(data) : nullptr;
        break;
      }
  if (!result) Out_log("Can't create morph_class:%s", className ? className : "(null)");
  return result;
}

// --- signal handlers --------------------------------------------------------------

void Functors::OnControlAction(TransformNode* node) {
  CallTrace trace("Functors::OnControlAction");
  auto* control = dynamic_cast<PanelControl*>(node);
  if (!control) return;
  auto* d = dynamic_cast<BUTTON_DESCRIPTOR*>(control->GetDescriptor());
  // The first element of actions is the count and the ids follow it: {2, 0, 3} runs "close" and
  // then "pause".
  if (!d || !d->actions) return;
  // The count and the ids are read again for every entry: an action may
  // close the button's panel, but the descriptors outlive every pane.
  for (int i = 1; i <= d->actions[0]; ++i) {
    const int id = d->actions[i];
    // An id of -1, left by a name that was not found, is skipped and the remaining actions still
    // run.
    if (id >= 0 && static_cast<std::size_t>(id) < actions_.size() && actions_[id].func)
      actions_[static_cast<std::size_t>(id)].func(control);
  }
}

// Shared by the three panel handlers. A panel without a callback carries -1 and falls out at the
// range test; a null function is skipped as well.
void Functors::RunPanelFunc(const Registry<PanelFunc>& registry, int id, PaneObject* pane) {
  if (id < 0 || static_cast<std::size_t>(id) >= registry.size()) return;
  if (PanelFunc f = registry[static_cast<std::size_t>(id)].func) f(pane);
}

void Functors::OnPanelCreate(PaneObject* pane) {
  CallTrace trace("Functors::OnPanelCreate");
  if (!pane || !pane->GetDescriptor()) return;
  RunPanelFunc(createFuncs_, pane->GetDescriptor()->createFunc, pane);
}

void Functors::OnPanelDestroy(PaneObject* pane) {
  CallTrace trace("Functors::OnPanelDestroy");
  if (!pane || !pane->GetDescriptor()) return;
  RunPanelFunc(destroyFuncs_, pane->GetDescriptor()->destroyFunc, pane);
}

void Functors::OnPanelAnimComplete(TransformNode* node) {
  // The signal carries a plain node, so the cast drops nodes that are not panes.
  auto* pane = dynamic_cast<PaneObject*>(node);
  if (!pane || !pane->GetDescriptor()) return;
  RunPanelFunc(animFuncs_, pane->GetDescriptor()->animFunc, pane);
}

// --- the built-in actions ---------------------------------------------------------

void ActionClose(PanelControl* control) {
  if (!control) return;
  if (PaneObject* pane = control->GetPane()) pane->Close(nullptr);
}

namespace {

// The parameter of the button's first action entry with the id; null when
// there is none, or the entry has no parameter.
const char* FindActionParameter(PanelControl* control, int id, bool* found) {
  *found = false;
  auto* d = control ? dynamic_cast<BUTTON_DESCRIPTOR*>(control->GetDescriptor()) : nullptr;
  if (!d || !d->actions) return nullptr;
  // Here i counts from 0 to match params, while the ids start one further on. With actions {2, 0,
  // 1}, a search for id 1 matches at i = 1 and returns params[1].
  for (int i = 0; i < d->actions[0]; ++i) {
    if (d->actions[i + 1] != id) continue;
    *found = true;
    // The parameter list holds one entry per action, so position i is
    // inside it; a list that is missing gives no name.
    return d->params ? d->params[i] : nullptr;
  }
  return nullptr;
}

// The action function is given the control but not its position in the list, so the entry is
// searched for again by id. A control that is null, or has no such entry, is left untouched.
void OpenPanelOfAction(PanelControl* control, int id, bool replace) {
  bool found = false;
  const char* name = FindActionParameter(control, id, &found);
  if (!found) return;
  // Set once the entry is found, even if it has no panel name.
  control->SetTriggered(true);
  if (!name) return;
  if (replace)
    PanelManager::Instance()->NewPanel(name, nullptr);
  else
    PanelManager::Instance()->AddPanel(name, nullptr);
}

}  // namespace

void ActionAddPanel(PanelControl* control) {
  OpenPanelOfAction(control, Functors::ACTION_ADDPANEL, false);
}

void ActionNewPanel(PanelControl* control) {
  OpenPanelOfAction(control, Functors::ACTION_NEWPANEL, true);
}

void ActionPause(PanelControl*) {
  // Pauses can nest: with the counter already at 1 or more the request is not signalled again, but
  // SetGlobalPause still runs.
  if (GetGlobalPauseCounter() == 0)
    if (Signal* s = GetSignal(SIGNAL_PAUSE_REQUEST)) (*s)(true);
  SetGlobalPause(true);
}

void ActionResume(PanelControl*) {
  // At 2 another pause is still outstanding, so no signal goes out; at 1 this call ends the last
  // one.
  if (GetGlobalPauseCounter() == 1)
    if (Signal* s = GetSignal(SIGNAL_PAUSE_REQUEST)) (*s)(false);
  SetGlobalPause(false);
}

void ActionExit(PanelControl*) {
  // The save comes first because DestroyWindow sends WM_DESTROY before it returns, and the
  // window's handling of it may already shut things down.
  if (Application* app = GetApp()) app->SaveState();
  if (HWND window = Gfx::GetWindow()) DestroyWindow(window);
}

void ActionFullscreen(PanelControl* control) {
  auto* box = dynamic_cast<PanelControlCheckBox*>(control);
  if (!box) return;
  // The click has toggled the check already; the renderer sets it again
  // from the mode it ends in.
  const bool fullScreen = box->IsChecked();
  // Puts the box back to its state before the click. A box just checked gives fullScreen true and
  // is unchecked here until SetFullscreen has run.
  box->SetChecked(!fullScreen);
  Gfx::Instance()->SetFullscreen(fullScreen);
  if (Application* app = GetApp()) app->SyncWindowedFlag();
}
