/*
 * Runs one pane from its opening to its removal. Open and Close pick a transition record by the
 * other panel's name and hand it to PlayTransition, which ends in OnOpenComplete or
 * OnCloseComplete, at once when there is nothing to play. Between them, ready_, closing_ and
 * lifetime_ decide whether Update lets the controls react: Open clears ready_, and the end of the
 * animation or of the enable time sets it. An overlay pane also plays the matching transitions of
 * the panes that name it in their records.
 */
#include "gui/PaneObject.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "framework/MathFunctions.h"
#include "framework/Mouse.h"
#include "framework/SignalManager.h"
#include "framework/Timer.h"
#include "gui/CustomData.h"
#include "gui/Descriptors.h"
#include "gui/PanelControl.h"
#include "gui/PanelControlButton.h"
#include "gui/PanelManager.h"
#include "render/motion/Animation.h"
#include "render/motion/AnimationManager.h"

namespace {

bool SameName(const char* a, const char* b) {
  if (!a || !b) return a == b;
  return std::strcmp(a, b) == 0;
}

// An exact name beats the "any" record wherever the two stand. With records {null, "menu"}, "menu"
// gives index 1 and "shop" falls back to index 0. A null name finds just a null record, which the
// first pass already looks for.
const TRANSITION_DESCRIPTOR* FindRecord(const TRANSITION_DESCRIPTOR* records, std::uint32_t count,
                                        const char* name, int* index) {
  for (int pass = 0; pass < 2; ++pass) {
    const char* wanted = pass == 0 ? name : nullptr;
    if (pass == 1 && !name) break;
    for (std::uint32_t i = 0; records && i < count; ++i) {
      if (SameName(records[i].panel, wanted)) {
        if (index) *index = static_cast<int>(i);
        return &records[i];
      }
    }
  }
  if (index) *index = -1;
  return nullptr;
}

// Whether the node is one of the pane's children now; compares pointers
// only, so a child destroyed meanwhile is never touched.
bool IsChildOf(const TransformNode* parent, const TransformNode* node) {
  for (TransformNode* c = parent->GetFirstChild(); c; c = c->GetNextSibling())
    if (c == node) return true;
  return false;
}

}  // namespace

PaneObject* CreatePane(TransformNode* parent) {
  auto* pane = new PaneObject();
  pane->SetParent(parent, false);
  return pane;
}

// Empty bounds contain no pointer position, so a moveable pane cannot be dragged until its bounds
// are set.
PaneObject::PaneObject() { bounds_.MakeEmpty(); }

PaneObject::PaneObject(const char* name) : TransformNode(name) { bounds_.MakeEmpty(); }

PaneObject::~PaneObject() {
  // The signal goes out first, while the pane still has its data and children. The managers are
  // asked for only while they exist, since a pane may be destroyed after them.
  if (SignalManager::Exists())
    if (Signal* s = GetSignal(SIGNAL_PANEL_DESTROYED)) (*s)(this);
  if (AnimationManager::Exists()) AnimationManager::Instance()->Stop(this, false);
  if (PanelManager::Exists()) PanelManager::Instance()->ForgetPane(this);
  // Before the children: the data's own nodes hang below the pane.
  CustomData* data = customData_;
  // Cleared before the delete, so that code run by the data's destructor finds no half-destroyed
  // data through the pane.
  customData_ = nullptr;
  delete data;
}

void PaneObject::SetColor(std::uint32_t argb, int mode) {
  for (TransformNode* c = GetFirstChild(); c; c = c->GetNextSibling())
    if (c->InheritsColor()) c->SetColor(argb, mode);
}

void PaneObject::SetLayer(int layer, bool lowest, bool recursive) {
  if (!recursive) return;
  for (TransformNode* c = GetFirstChild(); c; c = c->GetNextSibling())
    c->SetLayer(layer, lowest, recursive);
}

int PaneObject::GetLayer(bool, bool) const { return 0; }

void PaneObject::SetCustomData(CustomData* data) {
  // Setting the same data again must not delete it. Other data, or null, deletes what was held.
  if (data == customData_) return;
  delete customData_;
  customData_ = data;
  if (data) data->SetOwner(this);
}

// Without requireReady, a pane still playing its opening counts as active.
bool PaneObject::IsActive(bool requireReady) const {
  return enabled_ && blockers_.empty() && (!requireReady || ready_);
}

// A blocker is listed once however often it is added, so a single RemoveBlocker lifts it.
void PaneObject::AddBlocker(PaneObject* blocker) {
  if (std::find(blockers_.begin(), blockers_.end(), blocker) == blockers_.end())
    blockers_.push_back(blocker);
}

void PaneObject::RemoveBlocker(PaneObject* blocker) {
  auto it = std::find(blockers_.begin(), blockers_.end(), blocker);
  if (it != blockers_.end()) blockers_.erase(it);
}

int PaneObject::GetLayerIndex() const { return descriptor_ ? descriptor_->layer : 0; }

void PaneObject::ResetControls() {
  for (TransformNode* c = GetFirstChild(); c; c = c->GetNextSibling())
    if (auto* control = dynamic_cast<PanelControl*>(c)) control->ResetInput();
}

PanelControl* PaneObject::FindControlByModelId(int id) {
  for (TransformNode* c = GetFirstChild(); c; c = c->GetNextSibling())
    if (auto* control = dynamic_cast<PanelControl*>(c))
      if (PanelControl* found = control->FindControlByModelId(id)) return found;
  return nullptr;
}

void PaneObject::EmitCreated() {
  if (Signal* s = GetSignal(SIGNAL_PANEL_OPENED)) (*s)(this);
}

// --- the frame ------------------------------------------------------------------

void PaneObject::Update() {
  const float dt = Timer::Instance()->GetRawDelta();
  // The enable time counts only after an opening: a closing pane that
  // became ready again would answer its shortcut keys during its fade-out.
  if (!ready_ && !closing_ && lifetime_ >= 0.0f) {
    lifetime_ -= dt;
    if (lifetime_ < 0.0f) ready_ = 1;
  }
  // Counted ahead of the activity test below, so the exposure runs out even while the pane is
  // blocked or not yet ready. A start value of -1 never enters here.
  if (exposure_ >= 0.0f) {
    exposure_ -= dt;
    // Once: the exposure stays below 0 from here on.
    if (exposure_ < 0.0f)
      if (auto* button = dynamic_cast<PanelControlButton*>(FindChild("exposure", false)))
        button->Click();
  }
  if (!IsActive(true) || closing_) return;

  Mouse* mouse = Mouse::Instance();
  // A drag takes the whole frame: no control updates until the button is released.
  if (dragging_) {
    if (mouse->IsDown(0)) {
      SetPosition(mouse->GetRawPosition() + dragOffset_);
      return;
    }
    // The bounds stay behind during the drag and catch up in one step on release. From (100, 50)
    // to (130, 40), they shift by (30, -10).
    const math::vector2 moved = GetPosition() - dragStart_;
    bounds_.Set(bounds_.min + moved, bounds_.max + moved);
    dragging_ = 0;
  }

  // A control's action may change the children (the game makes and drops
  // nodes under a pane), so the walk goes over a copy and skips controls
  // that are no longer children.
  std::vector<PanelControl*> controls;
  for (TransformNode* c = GetFirstChild(); c; c = c->GetNextSibling())
    if (auto* control = dynamic_cast<PanelControl*>(c)) controls.push_back(control);
  for (PanelControl* control : controls)
    if (IsChildOf(this, control)) control->Update();

  // Tested after the controls have updated, so a press that one of them captured does not also
  // drag the pane.
  if (descriptor_ && descriptor_->moveable && !GetCapturedControl() && mouse->IsDown(0) &&
      !dragging_ && bounds_.Contains(mouse->GetRawPosition())) {
    dragging_ = 1;
    dragStart_ = GetPosition();
    // Keeps the grabbed point under the pointer. A pane at (100, 50) grabbed at (120, 60) gets the
    // offset (-20, -10), so a pointer at (150, 50) puts it at (130, 40).
    dragOffset_ = GetPosition() - mouse->GetRawPosition();
  }
}

// --- transitions ------------------------------------------------------------------

const TRANSITION_DESCRIPTOR* PaneObject::FindFadeIn(const char* name, int* index) const {
  if (!descriptor_) {
    if (index) *index = -1;
    return nullptr;
  }
  return FindRecord(descriptor_->fadeIn, descriptor_->fadeInCount, name, index);
}

const TRANSITION_DESCRIPTOR* PaneObject::FindFadeOut(const char* name, int* index) const {
  if (!descriptor_) {
    if (index) *index = -1;
    return nullptr;
  }
  return FindRecord(descriptor_->fadeOut, descriptor_->fadeOutCount, name, index);
}

namespace {

// Finds the panes with a record that names this one; an "any" record does not count. A pane with
// two such records is listed twice.
std::vector<PaneObject*> CollectPartners(PaneObject* self, bool fadeOut) {
  std::vector<PaneObject*> out;
  const char* name = self->GetName();
  for (PaneObject* pane : PanelManager::Instance()->GetPanels(nullptr)) {
    const PANEL_DESCRIPTOR* d = pane->GetDescriptor();
    if (!d) continue;
    const TRANSITION_DESCRIPTOR* records = fadeOut ? d->fadeOut : d->fadeIn;
    const std::uint32_t count = fadeOut ? d->fadeOutCount : d->fadeInCount;
    for (std::uint32_t i = 0; records && i < count; ++i)
      if (records[i].panel && std::strcmp(records[i].panel, name) == 0) out.push_back(pane);
  }
  return out;
}

}  // namespace

std::vector<PaneObject*> PaneObject::CollectFadeOutPartners() { return CollectPartners(this, true); }

std::vector<PaneObject*> PaneObject::CollectFadeInPartners() { return CollectPartners(this, false); }

void PaneObject::Open(const char* previousName) {
  ready_ = 0;
  const auto completion = static_cast<AnimationCallback>(&PaneObject::OnOpenComplete);
  if (!overlay_) {
    PlayTransition(FindFadeIn(previousName, nullptr), completion);
    return;
  }
  const TRANSITION_DESCRIPTOR* chosen = nullptr;
  for (PaneObject* partner : CollectFadeOutPartners()) {
    if (const TRANSITION_DESCRIPTOR* theirs = partner->FindFadeOut(GetName(), nullptr))
      partner->PlayTransitionNoCallback(theirs);
    // FindFadeIn falls back to the "any" record, so the first partner that yields a record
    // decides, even if a later one is named exactly.
    if (!chosen) chosen = FindFadeIn(partner->GetName(), nullptr);
  }
  if (!chosen) chosen = FindFadeIn(nullptr, nullptr);
  PlayTransition(chosen, completion);
}

void PaneObject::Close(const char* successorName) {
  // A second call would restart the fade-out. closing_ is set before anything is stopped or
  // played, so a call to Close from there returns here too.
  if (closing_) return;
  ready_ = 0;
  closing_ = 1;
  AnimationManager::Instance()->Stop(this, true);
  const auto completion = static_cast<AnimationCallback>(&PaneObject::OnCloseComplete);
  if (!overlay_) {
    if (!descriptor_)
      OnCloseComplete();
    else
      PlayTransition(FindFadeOut(successorName, nullptr), completion);
  } else {
    const TRANSITION_DESCRIPTOR* chosen = nullptr;
    int chosenIndex = -1;
    for (PaneObject* partner : CollectFadeInPartners()) {
      if (const TRANSITION_DESCRIPTOR* theirs = partner->FindFadeIn(GetName(), nullptr))
        partner->PlayTransitionNoCallback(theirs);
      int index = -1;
      const TRANSITION_DESCRIPTOR* candidate = FindFadeOut(partner->GetName(), &index);
      // Unlike in Open, the record furthest down this pane's own list wins, whatever the partners'
      // order: indexes 2 then 1 keep 2.
      if (candidate && (!chosen || index > chosenIndex)) {
        chosen = candidate;
        chosenIndex = index;
      }
    }
    if (!chosen) chosen = FindFadeOut(nullptr, nullptr);
    PlayTransition(chosen, completion);
  }
  // Uses no member of the pane, which may already have been given to DeletePanel.
  PanelManager::Instance()->RefreshPanels();
}

void PaneObject::PlayTransition(const TRANSITION_DESCRIPTOR* record, AnimationCallback completion) {
  if (!record) {
    if (completion) (this->*completion)();
    return;
  }
  AnimationManager* animations = AnimationManager::Instance();
  int duration = record->duration;
  // The animation's own length is in seconds: 1.5 gives 1500. Without an animation the duration
  // stays 0 and the completion runs at once.
  if (duration <= 0) {
    const Animation* animation =
        record->animation >= 0
            ? animations->GetAnimation(static_cast<std::uint32_t>(record->animation))
            : nullptr;
    // A file's duration may be longer than an int holds in milliseconds.
    duration = animation ? math::TruncToInt(animation->GetDuration() * 1000.0f) : 0;
  }
  if (duration <= 0) {
    if (completion) (this->*completion)();
    return;
  }
  SetInheritColor(true, true);
  // Records hold milliseconds and the node takes seconds: a duration of 800 gives 0.8, and a delay
  // of -500 starts 0.5 s in.
  SetDuration(static_cast<float>(duration) / 1000.0f);
  // Negated as a float: the int's negation leaves its range at the lowest
  // delay a panel file can give.
  if (record->delay < 0) SetElapsed(-static_cast<float>(record->delay) / 1000.0f);
  animations->Stop(this, false);
  animations->Play(static_cast<std::uint32_t>(record->animation), this, completion,
                   static_cast<float>(record->delay) / 1000.0f);
  // Only an opening sets the enable time; a closing, or a partner's transition, leaves lifetime_
  // as it was.
  if (completion == static_cast<AnimationCallback>(&PaneObject::OnOpenComplete))
    lifetime_ = static_cast<float>(record->enable) / 1000.0f;
}

// With no completion, a partner's transition neither makes it ready nor deletes it.
void PaneObject::PlayTransitionNoCallback(const TRANSITION_DESCRIPTOR* record) {
  PlayTransition(record, nullptr);
}

// The pane becomes ready here only if no enable time is left. With an enable of 500 and a 300 ms
// animation, about 0.2 s remain and Update sets ready_ later. With a negative enable, Update never
// counts and the pane waits for this call.
void PaneObject::OnOpenComplete() {
  SetInheritColor(true, true);
  if (lifetime_ <= 0.0f) ready_ = 1;
}

void PaneObject::OnCloseComplete() { PanelManager::Instance()->DeletePanel(this); }
