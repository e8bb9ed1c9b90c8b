// Named callbacks run by id. Data files name behaviour by text (a button's
// actions, a panel's open, close and animation callbacks, a morph's
// controller class); each registry turns those names into functions. An id
// is an index in registration order, -1 for none; entries are never removed,
// so an id stays valid for the life of the registry. The engine registers
// the seven built-in actions (ids 0 to 6) and the morph classes; the game
// registers its own callbacks after them.
#pragma once

#include <string>
#include <vector>

#include "framework/Signal.h"
#include "framework/Singleton.h"

class MorphControl;
class PaneObject;
class PanelControl;
class TransformNode;

class Functors : public Singleton<Functors> {
 public:
  using ActionFunc = void (*)(PanelControl* control);
  using PanelFunc = void (*)(PaneObject* pane);
  // Makes a new controller from one pointer of data, or null.
  using MorphCreator = MorphControl* (*)(void* data);

  // The built-in actions' ids.
  enum Action { ACTION_CLOSE, ACTION_ADDPANEL, ACTION_NEWPANEL, ACTION_PAUSE, ACTION_RESUME,
                ACTION_EXIT, ACTION_FULLSCREEN };

  Functors();
  // Frees the registries and disconnects the handlers.
  ~Functors() override;

  // Once, from the application's start-up: connects the handlers of signals
  // 2, 0, 1 and 7 and registers the built-ins.
  void Initialize();

  // A name registered already keeps its first function; the later one is
  // dropped with the log line "Functor action exist:%s" (and the like).
  void AddActionFunc(const char* name, ActionFunc func);
  // -1 and "Functor action:%s not found" for an unknown name; -1 without a
  // line for null.
  int GetActionFuncID(const char* name);
  // Null for -1 or an id past the end.
  const char* GetActionFuncName(int id) const;
  void AddPanelCreateFunc(const char* name, PanelFunc func);
  int GetPanelCreateFuncID(const char* name);
  void AddPanelDestroyFunc(const char* name, PanelFunc func);
  int GetPanelDestroyFuncID(const char* name);
  void AddPanelAnimCompleteFunc(const char* name, PanelFunc func);
  int GetPanelAnimCompleteFuncID(const char* name);
  // "Morph class exist:%s" and "Morph data exist:%s" for a name taken.
  void AddMorphClass(const char* name, MorphCreator creator);
  void AddMorphData(const char* name, void* data);
  // A new controller of the class, with the data registered under dataName
  // (null when there is none); null and "Can't create morph_class:%s" when
  // the class is not registered. The caller owns the result.
  MorphControl* CreateMorph(const char* className, const char* dataName);

  // The signal handlers: 2 runs a button's actions, 0 and 1 a panel's
  // create and destroy callbacks, 7 a pane's animation-complete callback.
  void OnControlAction(TransformNode* control);
  void OnPanelCreate(PaneObject* pane);
  void OnPanelDestroy(PaneObject* pane);
  void OnPanelAnimComplete(TransformNode* node);

  std::size_t GetActionCount() const { return actions_.size(); }
  std::size_t GetMorphClassCount() const { return morphClasses_.size(); }

 private:
  template <class F>
  struct Entry {
    std::string name;
    F func;
  };
  template <class F>
  using Registry = std::vector<Entry<F>>;

  template <class F>
  static void Add(Registry<F>& registry, const char* name, F func, const char* what);
  template <class F>
  static int Find(const Registry<F>& registry, const char* name, const char* what);
  static void RunPanelFunc(const Registry<PanelFunc>& registry, int id, PaneObject* pane);

  SignalConnection actionConnection_;
  SignalConnection createConnection_;
  SignalConnection destroyConnection_;
  SignalConnection animConnection_;
  Registry<ActionFunc> actions_;
  Registry<PanelFunc> createFuncs_;
  Registry<PanelFunc> destroyFuncs_;
  Registry<PanelFunc> animFuncs_;
  Registry<MorphCreator> morphClasses_;
  Registry<void*> morphData_;
};

// The built-in actions, each run with the control whose button ran it.
// "close": the control's pane plays its unnamed fade-out.
void ActionClose(PanelControl* control);
// "addpanel" and "newpanel": open the panel named by the parameter of the
// button's first action entry of that kind; a missing name opens nothing.
void ActionAddPanel(PanelControl* control);
void ActionNewPanel(PanelControl* control);
// "pause": signal 13 with true when the pause counter is 0, then the pause.
void ActionPause(PanelControl* control);
// "resume": signal 13 with false when the pause counter is 1, then resume.
void ActionResume(PanelControl* control);
// "exit": saves the state and destroys the renderer's window, which ends
// the program. Closing the window runs it too, with no control.
void ActionExit(PanelControl* control);
// "fullscreen": a check box switches the renderer to the mode it shows; any
// other control does nothing.
void ActionFullscreen(PanelControl* control);
