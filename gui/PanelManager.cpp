/*
 * Opens, stacks, updates and removes the GUI's panes, and looks up panes, controls and styles by
 * name. AddPanel and NewPanel find a descriptor, have SetupPanel and CreateControl turn it into a
 * pane with a tree of controls, and push the pane on the stack. Removal takes two steps:
 * DeletePanel only marks the entry, and Update releases marked panes after its update pass. The
 * captured control, the music names and the merged bounds are file-level variables shared through
 * accessor functions. listChanged_ cuts Update's pass short once a panel has been opened.
 */
#include "gui/PanelManager.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "audio/MusicManager.h"
#include "framework/CallTrace.h"
#include "framework/StringUtil.h"
#include "gui/Descriptors.h"
#include "gui/LogoObject.h"
#include "gui/PaneObject.h"
#include "gui/PanelControl.h"
#include "gui/PanelControlButton.h"
#include "gui/PanelControlCheckBox.h"
#include "gui/PanelControlEditBox.h"
#include "gui/PanelControlProgress.h"
#include "gui/PanelControlSliderHor.h"
#include "gui/Style.h"
#include "platform/Win32.h"
#include "render/scene/TransformNode.h"

namespace {

PanelControl* g_capturedControl = nullptr;
std::deque<std::string> g_musicStack;
// Holds the result of one SetupPanel call at a time: emptied before the controls are created,
// handed to the pane afterwards.
math::rect g_mergedBounds;

// Null equals nothing, not even another null, so a descriptor or pane without a name is never
// found.
bool SameText(const char* a, const char* b) { return a && b && std::strcmp(a, b) == 0; }

}  // namespace

PanelControl* GetCapturedControl() { return g_capturedControl; }
void SetCapturedControl(PanelControl* control) { g_capturedControl = control; }
std::deque<std::string>& GetMusicStack() { return g_musicStack; }
math::rect& GetMergedControlBounds() { return g_mergedBounds; }

PanelManager::PanelManager() { CallTrace trace("PanelManager::PanelManager"); }

PanelManager::~PanelManager() {
  CallTrace trace("PanelManager::~PanelManager");
  // Descriptors go first because button descriptors point at the styles.
  for (PANEL_DESCRIPTOR* d : descriptors_) delete d;
  descriptors_.clear();
  for (auto& [name, style] : styles_) delete style;
  styles_.clear();
}

bool PanelManager::Hook(void*) { return false; }

PANEL_DESCRIPTOR* PanelManager::FindPanelDescriptor(const char* name) {
  if (!name) return nullptr;
  for (PANEL_DESCRIPTOR* d : descriptors_)
    if (SameText(d->name, name)) return d;
  return nullptr;
}

void PanelManager::AddPanelDescriptor(PANEL_DESCRIPTOR* descriptor) {
  if (descriptor) descriptors_.push_back(descriptor);
}

// The text comes from the pane itself, so callers copy it before they close anything. An entry
// marked closing still counts; a pane without a descriptor is passed over.
const char* PanelManager::FindBaseName() const {
  for (const Entry& e : stack_)
    if (e.pane && e.pane->GetDescriptor() && !e.pane->GetDescriptor()->modal)
      return e.pane->GetName();
  return nullptr;
}

void PanelManager::PlayPanelMusic(const char* music) { PlayMusic(music); }

// --- opening ------------------------------------------------------------------------

PaneObject* PanelManager::AddPanel(const char* name, CustomData* data) {
  CallTrace trace("PanelManager::AddPanel");
  // An entry marked closing is passed over, so a panel can be opened anew while its old pane
  // awaits removal.
  for (const Entry& e : stack_)
    if (e.pane && !e.closing && e.pane->IsOpen() && SameText(e.pane->GetName(), name))
      return e.pane;
  PANEL_DESCRIPTOR* descriptor = FindPanelDescriptor(name);
  if (!descriptor) return nullptr;

  SetCapturedControl(nullptr);
  PaneObject* pane = CreatePane(nullptr);
  pane->SetName(name);
  pane->SetCustomData(data);
  pane->SetOverlay(true);
  SetupPanel(pane, descriptor);

  std::string previous;
  const bool hasPrevious = !stack_.empty() && stack_.back().pane;
  // Taken before the push, while back() is still the panel that was on top.
  if (hasPrevious) previous = stack_.back().pane->GetName();

  PaneObject* blocker = pane;
  if (descriptor->modal) {
    // While a panel whose name begins with "Exit" is open, a new modal
    // panel opens behind it, blocked like the others.
    for (const Entry& e : stack_)
      if (e.pane && e.pane->IsOpen() && StartsWith(e.pane->GetName(), "Exit")) blocker = e.pane;
    // With Menu and ExitAsk open and a modal Options added, ExitAsk becomes the blocker: Menu gets
    // it here, and ExitAsk itself gets none. Without such a panel, the new pane blocks all the
    // others.
    for (const Entry& e : stack_)
      if (e.pane && e.pane != blocker) e.pane->AddBlocker(blocker);
  }
  stack_.push_back(Entry{pane, 0});
  // The new pane was not yet in the stack during the loop above, so it gets its blocker here.
  if (blocker != pane) pane->AddBlocker(blocker);

  // Set before the callbacks run. If a pane's Update led to this call, the pass stops after that
  // pane.
  listChanged_ = 1;
  pane->EmitCreated();
  pane->Open(hasPrevious ? previous.c_str() : nullptr);

  if (descriptor->music) {
    const std::string current = MusicManager::Instance()->GetCurrentName();
    // Pushed even when the music stays the same, because Update pops one name for each modal pane
    // with music that it removes.
    g_musicStack.push_back(current);
    if (current != descriptor->music) PlayPanelMusic(descriptor->music);
  }
  RefreshPanels();
  return pane;
}

PaneObject* PanelManager::NewPanel(const char* name, CustomData* data) {
  CallTrace trace("PanelManager::NewPanel");
  PANEL_DESCRIPTOR* descriptor = FindPanelDescriptor(name);
  if (!descriptor) return nullptr;

  SetCapturedControl(nullptr);
  PaneObject* pane = CreatePane(nullptr);
  pane->SetCustomData(data);
  pane->SetName(name);
  SetupPanel(pane, descriptor);

  std::string previous;
  bool hasPrevious = false;
  // The previous panel is the base one, not the top one: with a modal Options over Menu, it is
  // Menu. If no base exists, the bottom entry serves. The name is copied because the panes are
  // closed before Open needs it.
  if (const char* base = FindBaseName()) {
    previous = base;
    hasPrevious = true;
  } else if (!stack_.empty() && stack_.front().pane) {
    previous = stack_.front().pane->GetName();
    hasPrevious = true;
  }
  // The name is copied: a closing pane's fade-out may end at once.
  const std::string successor = name;
  // Runs before the new pane is pushed, so that pane is not closed with the rest.
  for (std::size_t i = 0; i < stack_.size(); ++i)
    if (PaneObject* open = stack_[i].pane) open->Close(successor.c_str());

  stack_.push_back(Entry{pane, 0});
  pane->EmitCreated();
  pane->Open(hasPrevious ? previous.c_str() : nullptr);
  listChanged_ = 1;

  // Unlike AddPanel, this leaves the music stack as it is. A descriptor without music lets the
  // current music go on.
  if (descriptor->music &&
      std::strcmp(descriptor->music, MusicManager::Instance()->GetCurrentName()) != 0)
    PlayPanelMusic(descriptor->music);
  return pane;
}

// No descriptor is looked up and no pane is closed or blocked; the logo simply becomes the top
// entry.
void PanelManager::AddLogo(const char* image, float total, float hold) {
  listChanged_ = 1;
  LogoObject* logo = LogoObject::Create();
  logo->CreateSkipButton(image);
  logo->SetTimes(total, hold);
  stack_.push_back(Entry{logo, 0});
}

// --- closing ------------------------------------------------------------------------

void PanelManager::DeletePanel(PaneObject* pane) {
  CallTrace trace("PanelManager::DeletePanel");
  if (!pane) return;
  for (Entry& e : stack_) {
    if (e.pane != pane) continue;
    // A modal pane stops blocking at once, not only when Update removes it. Panes already closing
    // are skipped here; Update drops the blocker from them too.
    if (pane->GetDescriptor() && pane->GetDescriptor()->modal)
      for (Entry& other : stack_)
        if (other.pane && !other.closing) other.pane->RemoveBlocker(pane);
    // Only a mark: erasing here would shift the entries under a loop that is walking the stack by
    // index.
    e.closing = 1;
    return;
  }
}

void PanelManager::ForgetPane(PaneObject* pane) {
  // The pane that Update is releasing keeps its entry unchanged, because Update searches for that
  // pointer afterwards to erase the entry.
  if (!pane || pane == releasing_) return;
  for (Entry& e : stack_) {
    if (e.pane == pane) {
      // The entry stays so that indices hold for a walk in progress. With a null pane, loops over
      // the stack skip it and Update erases it without a Release.
      e.pane = nullptr;
      e.closing = 1;
    }
  }
  for (Entry& e : stack_)
    if (e.pane) e.pane->RemoveBlocker(pane);
  // Asks the control for its pane, so this must run while the control still exists.
  if (g_capturedControl && g_capturedControl->GetPane() == pane) g_capturedControl = nullptr;
}

void PanelManager::ClosePanel(PaneObject* pane) {
  CallTrace trace("PanelManager::ClosePanel");
  if (!pane) return;
  // Looked up with the pane still in the stack, so closing the base panel passes its own name. The
  // copy keeps the text valid while Close runs; without a base, Close gets null.
  const char* base = FindBaseName();
  const std::string successor = base ? base : "";
  pane->Close(base ? successor.c_str() : nullptr);
}

// --- the frame ----------------------------------------------------------------------

void PanelManager::Update() {
  CallTrace trace("PanelManager::Update");
  for (std::size_t i = 0; i < stack_.size(); ++i) {
    // If pane 1 of 0, 1 and 2 opens a panel, pane 2 gets no update this frame. If the flag was
    // already set between frames, no pane is updated, and the next frame is normal again.
    if (listChanged_) break;
    if (PaneObject* pane = stack_[i].pane) pane->Update();
    if (listChanged_) break;
  }
  listChanged_ = 0;

  // The index does not advance after an erase, because the next entry moves into the same place.
  for (std::size_t i = 0; i < stack_.size();) {
    if (!stack_[i].closing) {
      ++i;
      continue;
    }
    PaneObject* pane = stack_[i].pane;
    if (pane) {
      const PANEL_DESCRIPTOR* d = pane->GetDescriptor();
      // Undoes AddPanel's push. If modal A with music "a" opens over "menu" and modal B with music
      // "b" over A, the stack holds menu, a. Removing B brings back "a", then removing A brings
      // back "menu".
      if (d && d->modal && d->music && !g_musicStack.empty()) {
        const std::string top = g_musicStack.back();
        if (top != MusicManager::Instance()->GetCurrentName()) PlayPanelMusic(top.c_str());
        g_musicStack.pop_back();
      }
      // Every pane drops the blocker before the release, so none keeps a pointer to a destroyed
      // pane.
      for (Entry& e : stack_)
        if (e.pane) e.pane->RemoveBlocker(pane);
      // The destructor's destroy callback may open panels, which pushes
      // entries: the closing one is found again by its pane.
      releasing_ = pane;
      pane->Release();
      releasing_ = nullptr;
    }
    // Callbacks push at the end, so the entry cannot lie before i. For an entry without a pane,
    // the null pointer matches at i itself.
    for (std::size_t j = i; j < stack_.size(); ++j) {
      if (stack_[j].pane == pane && stack_[j].closing) {
        stack_.erase(stack_.begin() + static_cast<std::ptrdiff_t>(j));
        break;
      }
    }
  }
}

// --- binding a pane -----------------------------------------------------------------

bool PanelManager::SetupPanel(PaneObject* pane, PANEL_DESCRIPTOR* descriptor) {
  pane->SetDescriptor(descriptor);
  pane->SetPosition(descriptor->position);
  pane->SetExposure(descriptor->exposure);
  // Must come before CreateControl, since the new controls extend these bounds; otherwise the last
  // panel's area would be merged in.
  g_mergedBounds.MakeEmpty();
  CreateControl(descriptor->firstControl, pane, descriptor->fadeable != 0);
  pane->SetDynamic(descriptor->dynamic != 0, true);
  pane->SetBounds(g_mergedBounds);
  char trace[160];
  // Logs the centre of the bounds: min.x 100 and max.x 300 give x:200.000000. A text too long for
  // the buffer is cut.
  std::snprintf(trace, sizeof trace, "%s x:%f y:%f\n", descriptor->name ? descriptor->name : "",
                (g_mergedBounds.min.x + g_mergedBounds.max.x) * 0.5,
                (g_mergedBounds.min.y + g_mergedBounds.max.y) * 0.5);
  OutputDebugStringA(trace);
  return true;
}

namespace {

// Null for a kind not listed, which ends CreateControl's run over the siblings.
PanelControl* CreateOfKind(CONTROL_DESCRIPTOR* d, TransformNode* parent) {
  switch (d->kind) {
    case CONTROL_DESCRIPTOR::KIND_PLAIN: return PanelControl::Create(parent, d);
    case CONTROL_DESCRIPTOR::KIND_BUTTON: return PanelControlButton::Create(parent, d);
    case CONTROL_DESCRIPTOR::KIND_CHECKBOX: return PanelControlCheckBox::Create(parent, d);
    case CONTROL_DESCRIPTOR::KIND_EDITBOX: return PanelControlEditBox::Create(parent, d);
    case CONTROL_DESCRIPTOR::KIND_PROGRESS: return PanelControlProgress::Create(parent, d);
    case CONTROL_DESCRIPTOR::KIND_SLIDER: return PanelControlSliderHor::Create(parent, d);
    default: return nullptr;
  }
}

}  // namespace

bool CreateControl(CONTROL_DESCRIPTOR* descriptor, TransformNode* parent, bool fadeable) {
  if (!descriptor) return false;
  // Each control, then its later siblings, and only then the children, the
  // last sibling's first: the order of a recursion over the sibling list,
  // without a stack frame for every sibling.
  struct Made {
    CONTROL_DESCRIPTOR* descriptor;
    PanelControl* control;
  };
  std::vector<Made> made;
  for (CONTROL_DESCRIPTOR* d = descriptor; d; d = d->next) {
    PanelControl* control = CreateOfKind(d, parent);
    if (!control) {
      // Only a failure on the first control returns false. For siblings A, B and C with B of
      // unknown kind, A is kept and gets its children, C is never made, and the result is true.
      if (made.empty()) return false;
      break;
    }
    control->SetFadeable(fadeable);
    control->Init();
    made.push_back(Made{d, control});
  }
  // For siblings A and B with children a and b, the order of creation is A, B, b, a. The recursion
  // goes only as deep as the controls are nested.
  for (auto it = made.rbegin(); it != made.rend(); ++it) {
    CreateControl(it->descriptor->child, it->control, fadeable);
    // Started after the children exist; -1 means no animation.
    if (it->descriptor->animation != -1) it->control->PlayAnimationDefault(it->descriptor->animation);
  }
  return true;
}

// --- lookups ------------------------------------------------------------------------

TransformNode* PanelManager::FindControl(const char* name, bool exact) {
  // The first match wins, so a control in a lower pane hides one of the same name higher up.
  for (const Entry& e : stack_)
    if (e.pane && e.pane->IsOpen())
      if (TransformNode* found = e.pane->FindChild(name, exact)) return found;
  return nullptr;
}

PaneObject* PanelManager::FindPanel(const char* name) {
  for (const Entry& e : stack_)
    if (e.pane && e.pane->IsOpen() && SameText(e.pane->GetName(), name)) return e.pane;
  return nullptr;
}

std::vector<PaneObject*> PanelManager::GetPanels(const char* prefix) {
  std::vector<PaneObject*> out;
  for (const Entry& e : stack_) {
    if (!e.pane) continue;
    // With a prefix given, even an empty one, a pane without a name is left out.
    if (prefix && (!e.pane->GetName()[0] || !StartsWith(e.pane->GetName(), prefix))) continue;
    out.push_back(e.pane);
  }
  return out;
}

// Panes that are not open are skipped. A null prefix matches no control, whereas GetPanels takes
// it as a request for all panes.
std::vector<PanelControl*> PanelManager::CollectControls(const char* prefix) {
  std::vector<PanelControl*> out;
  for (const Entry& e : stack_) {
    if (!e.pane || !e.pane->IsOpen()) continue;
    std::vector<PanelControl*> found = CollectControlsByPrefix(e.pane, prefix);
    out.insert(out.end(), found.begin(), found.end());
  }
  return out;
}

void PanelManager::RefreshPanels() {
  for (std::size_t i = 0; i < stack_.size(); ++i)
    if (PaneObject* pane = stack_[i].pane)
      if (pane->IsOpen()) pane->ResetControls();
}

Style* PanelManager::FindStyle(const char* name) {
  // The map's key is a std::string, which must not be built from null.
  if (!name) return nullptr;
  auto it = styles_.find(name);
  return it == styles_.end() ? nullptr : it->second;
}

Style* PanelManager::AddStyle(const char* name) {
  // Null names share one key, so a second style without a name gets null.
  const std::string key = name ? name : "";
  if (styles_.count(key)) return nullptr;
  Style* style = new Style();
  styles_[key] = style;
  return style;
}

namespace {

// The pattern is tried as written first, then without its leading star: "*btn" matches "*btnOk"
// and "btnOk", but not "okbtn". The star is no wildcard.
bool NameMatches(const char* name, const char* pattern) {
  if (!name || !*name || !pattern) return false;
  if (StartsWith(name, pattern)) return true;
  return pattern[0] == '*' && StartsWith(name, pattern + 1);
}

template <class T>
void CollectByPrefix(TransformNode* node, const char* pattern, std::vector<T*>& out) {
  // The starting node itself is not tested. Nodes of another type or name are still descended
  // into, so matches below them are found.
  for (TransformNode* c = node->GetFirstChild(); c; c = c->GetNextSibling()) {
    auto* match = dynamic_cast<T*>(c);
    if (match && NameMatches(c->GetName(), pattern)) out.push_back(match);
    CollectByPrefix(c, pattern, out);
  }
}

}  // namespace

std::vector<PanelControl*> CollectControlsByPrefix(TransformNode* node, const char* pattern) {
  std::vector<PanelControl*> out;
  if (node) CollectByPrefix(node, pattern, out);
  return out;
}

std::vector<PanelControlCheckBox*> CollectCheckBoxesByPrefix(TransformNode* node,
                                                             const char* pattern) {
  std::vector<PanelControlCheckBox*> out;
  if (node) CollectByPrefix(node, pattern, out);
  return out;
}
