/*
 * Turns a control descriptor into a placed, captioned model and links it into the panel tree. A
 * control is attached first and initialised afterwards, because Init climbs the parents to find
 * the pane whose layer it needs. Frame updates and input resets travel down through the child
 * controls, while GetPane walks up. The update walk watches the panel manager's change flag and
 * stops as soon as the panel stack has changed.
 */
#include "gui/PanelControl.h"

#include <vector>

#include "framework/Rect.h"
#include "gui/Descriptors.h"
#include "gui/PaneObject.h"
#include "gui/PanelManager.h"
#include "render/device/Gfx.h"
#include "render/motion/AnimationManager.h"
#include "render/text/SpriteText.h"

PanelControl::PanelControl() = default;

PanelControl::PanelControl(const char* name) : Model(name) {}

PanelControl::PanelControl(CONTROL_DESCRIPTOR* descriptor) : descriptor_(descriptor) {}

PanelControl::~PanelControl() {
  if (AnimationManager::Exists()) AnimationManager::Instance()->Stop(this, false);
  // The captured control is shared by all controls; left in place, it would point at a destroyed
  // object.
  if (GetCapturedControl() == this) SetCapturedControl(nullptr);
}

void PanelControl::Attach(PanelControl* control, TransformNode* parent) {
  control->SetParent(parent, false);
  TransformNode* under = parent;
  // A null parent means the renderer's root, so that node's dynamic flag is the one to follow.
  if (!under && Gfx::Current()) under = Gfx::Current()->GetRoot();
  if (under && under->IsDynamic()) control->SetDynamic(true, true);
}

PanelControl* PanelControl::Create(TransformNode* parent, CONTROL_DESCRIPTOR* descriptor) {
  auto* control = new PanelControl(descriptor);
  Attach(control, parent);
  return control;
}

bool PanelControl::Init() {
  // Without a descriptor the name is null and ApplyDescriptor returns at once.
  SetModelByName(descriptor_ ? descriptor_->model : nullptr);
  ApplyDescriptor();
  return true;
}

void PanelControl::ApplyDescriptor() {
  const CONTROL_DESCRIPTOR* d = descriptor_;
  if (!d) return;
  if (d->absolute)
    SetWorldPosition(d->position);
  else
    SetPosition(d->position);
  SetShowChildren(d->showchilds != 0);
  SetName(d->name);
  // Read after the placement but before this descriptor's scale and rotation are set, so those two
  // do not enter the merged rectangle here.
  const math::rect& bounds = GetWorldBounds();
  GetMergedControlBounds().Extend(bounds.min);
  GetMergedControlBounds().Extend(bounds.max);
  if (d->scale.x != 1.0f || d->scale.y != 1.0f) SetScale(d->scale);
  if (d->rotation != 0.0f) SetRotation(d->rotation);
  if (const TextDescriptor* t = d->text) {
    SpriteText* text = GetOrCreateText();
    if (t->font) text->SetFontByName(t->font);
    text->SetColor(t->colour);
    text->SetAlign(static_cast<std::uint32_t>(t->align));
    text->SetPixelSnap(t->pixels);
    text->Move(t->position);
    text->SetFlags(t->flag);
    if (t->text) SetText(t->text);
  }
  // Needs the control to be linked under its pane already; without a pane the band is shifted by
  // 0.
  const PaneObject* pane = GetPane();
  ShiftLayerBand(pane ? pane->GetLayerIndex() : 0);
  if (d->hide) SetActive(false);
}

void PanelControl::UpdateChildControls() {
  // A child's update may change the children; the walk goes over a copy
  // and skips controls that are children no more, comparing pointers only.
  std::vector<PanelControl*> controls;
  for (TransformNode* c = GetFirstChild(); c; c = c->GetNextSibling())
    if (auto* control = dynamic_cast<PanelControl*>(c)) controls.push_back(control);
  for (PanelControl* control : controls) {
    // Asked again before each child, since the previous child's action may have opened or closed a
    // panel. Returning here also avoids reading this control's child list after such a change.
    if (PanelManager::Instance()->IsListChanged()) return;
    bool stillChild = false;
    for (TransformNode* c = GetFirstChild(); c && !stillChild; c = c->GetNextSibling())
      stillChild = c == control;
    if (stillChild) control->Update();
  }
}

void PanelControl::Update() {
  if (PanelManager::Instance()->IsListChanged()) return;
  UpdateChildControls();
}

void PanelControl::OnChar(std::uint8_t) {}

void PanelControl::OnKeyDown(int) {}

void PanelControl::SetEnabled(bool enabled) { enabled_ = enabled ? 1 : 0; }

void PanelControl::ResetInput() {
  for (TransformNode* c = GetFirstChild(); c; c = c->GetNextSibling())
    if (auto* control = dynamic_cast<PanelControl*>(c)) control->ResetInput();
}

PaneObject* PanelControl::GetPane() const {
  TransformNode* parent = GetParent();
  // The climb passes through controls only, so another kind of node between control and pane ends
  // it with null.
  if (auto* pane = dynamic_cast<PaneObject*>(parent)) return pane;
  if (auto* control = dynamic_cast<PanelControl*>(parent)) return control->GetPane();
  return nullptr;
}

PanelControl* PanelControl::FindControlByModelId(int id) {
  Gfx* gfx = Gfx::Current();
  // The id is looked up from the descriptor's model name, so a control without a descriptor or
  // model name cannot match itself, though its children are still searched.
  if (gfx && descriptor_ && descriptor_->model && gfx->FindModelId(descriptor_->model) == id)
    return this;
  for (TransformNode* c = GetFirstChild(); c; c = c->GetNextSibling())
    if (auto* control = dynamic_cast<PanelControl*>(c))
      if (PanelControl* found = control->FindControlByModelId(id)) return found;
  return nullptr;
}
