/*
 * Reads the elements of a panel document into the descriptors from which panels and controls are
 * built. Each loader is created by its element name, finds its parent by dynamic_cast and does
 * nothing when the parent is of the wrong kind. Load makes or fills a record and hands it to the
 * parent; panels and controls are linked in before their children are read, because the children
 * look up the parent's descriptor. Transitions, actions and shortcuts are of unknown number, so
 * they gather in vectors, and End turns these into the arrays the descriptors hold.
 */
#include "gui/PanelLoaders.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "framework/Application.h"
#include "framework/Functors.h"
#include "framework/IDocumentLoad.h"
#include "framework/IElementLoad.h"
#include "framework/LoaderRegistry.h"
#include "framework/StringUtil.h"
#include "gui/PanelManager.h"
#include "render/motion/AnimationManager.h"
#include "render/scene/ModelDefinition.h"

namespace {

// These objects register the creators during static initialisation; the string is the element name
// each one answers to.
LoaderRegistration s_panels("Panels", &PanelsLoad::Create);
LoaderRegistration s_panel("Panel", &PanelLoad::Create);
LoaderRegistration s_transitions("Transitions", &TransitionsLoad::Create);
LoaderRegistration s_fadeIn("FadeIn", &FadeInLoad::Create);
LoaderRegistration s_fadeOut("FadeOut", &FadeOutLoad::Create);
LoaderRegistration s_panelControl("PanelControl", &PanelControlLoad::Create);
LoaderRegistration s_action("Action", &ActionLoad::Create);
LoaderRegistration s_shortcut("Shortcut", &ShortcutLoad::Create);
LoaderRegistration s_text("Text", &TextLoad::Create);

constexpr float kDegreesToRadians = 3.1415927f / 180.0f;

bool ReadBool(IElementLoad* element, const char* name) {
  return static_cast<bool>((*element)[name]);
}

// Null for an absent name; -1 then, as for an unknown one.
std::int32_t FindAnimation(const char* name) {
  if (!name) return -1;
  return AnimationManager::Instance()->FindAnimation(name);
}

// A text read as a decimal number; the default when absent.
float ReadDecimal(IElementLoad* element, const char* name, float absent) {
  const char* text = (*element)[name];
  // Only an absent attribute gives the default. A text that does not start with a number gives 0,
  // as strtod does.
  return text ? static_cast<float>(std::strtod(text, nullptr)) : absent;
}

// The type made here decides later which extra attributes are read and whether actions and
// shortcuts are accepted. A kind without a case of its own gets the plain descriptor.
CONTROL_DESCRIPTOR* MakeDescriptor(std::int32_t kind) {
  switch (kind) {
    case CONTROL_DESCRIPTOR::KIND_BUTTON:
    case CONTROL_DESCRIPTOR::KIND_CHECKBOX: return new BUTTON_DESCRIPTOR();
    case CONTROL_DESCRIPTOR::KIND_EDITBOX: return new EDITOR_DESCRIPTOR();
    case CONTROL_DESCRIPTOR::KIND_SLIDER: return new SLIDER_DESCRIPTOR();
    default: return new CONTROL_DESCRIPTOR();
  }
}

}  // namespace

// --- Panels and Panel -----------------------------------------------------------------

ILoadable* PanelsLoad::Create() { return new PanelsLoad; }

// The element carries no data of its own. Its loader matters as a parent: PanelLoad looks for it
// to tell a definition from a mere mention of a panel.
void PanelsLoad::Load(IData*, IElementLoad*) {}

ILoadable* PanelLoad::Create() { return new PanelLoad; }

void PanelLoad::Register(const char* name, PANEL_DESCRIPTOR* descriptor) {
  delete[] descriptor->name;
  // The name is a copy, set before the manager receives the descriptor, so the descriptor is never
  // added without it.
  descriptor->name = CopyRecordString(name);
  PanelManager::Instance()->AddPanelDescriptor(descriptor);
}

void PanelLoad::Load(IData* parent, IElementLoad* element) {
  const char* name = (*element)["name"];
  // Outside a Panels element no descriptor is made; the name is only passed to the application as
  // the pending panel.
  if (!dynamic_cast<PanelsLoad*>(parent)) {
    if (Application* app = GetApp()) app->SetPendingPanel(name);
    return;
  }
  auto* d = new PANEL_DESCRIPTOR();
  // The descriptor is added with just its name. The fields below, and later the controls and
  // transitions, are written into the same object.
  Register(name, d);
  descriptor_ = d;
  d->layer = (*element)["layer"];
  Functors* functors = Functors::Instance();
  d->createFunc = functors->GetPanelCreateFuncID((*element)["createFunc"]);
  d->destroyFunc = functors->GetPanelDestroyFuncID((*element)["destroyFunc"]);
  d->animFunc = functors->GetPanelAnimCompleteFuncID((*element)["animFunc"]);
  d->fadeable = ReadBool(element, "fadeable");
  d->modal = ReadBool(element, "modal");
  d->moveable = ReadBool(element, "moveable");
  d->dynamic = ReadBool(element, "dynamic");
  const float exposure = (*element)["exposure"];
  // An exposure of exactly 0 is stored as -1; other values are kept as read.
  d->exposure = exposure == 0.0f ? -1.0f : exposure;
  d->music = CopyRecordString((*element)["music"]);
  d->position = element->GetVector2();
}

void PanelLoad::AddChild(IData* child) {
  auto* control = dynamic_cast<PanelControlLoad*>(child);
  if (!descriptor_ || !control || !control->GetDescriptor()) return;
  // Each control goes to the front of the list, so controls read as A, B, C are linked as C, B, A.
  control->GetDescriptor()->next = descriptor_->firstControl;
  descriptor_->firstControl = control->GetDescriptor();
}

// --- transitions ------------------------------------------------------------------------

ILoadable* TransitionsLoad::Create() { return new TransitionsLoad; }

void TransitionsLoad::Load(IData* parent, IElementLoad*) {
  // Under any other parent panel_ is not set here, and Append and End test it before they touch a
  // panel.
  if (auto* panel = dynamic_cast<PanelLoad*>(parent)) panel_ = panel->GetDescriptor();
}

void TransitionsLoad::Append(bool fadeOut, TRANSITION_DESCRIPTOR&& record) {
  if (!panel_) return;
  (fadeOut ? fadeOut_ : fadeIn_).push_back(std::move(record));
}

void TransitionsLoad::End(IData*) {
  if (!panel_) return;
  auto replace = [](std::vector<TRANSITION_DESCRIPTOR>& list, TRANSITION_DESCRIPTOR*& array,
                    std::uint32_t& count) {
    // With no new records the panel keeps the array and count it has. Otherwise the old array is
    // deleted and replaced, and the count is set to match the new one.
    if (list.empty()) return;
    delete[] array;
    array = new TRANSITION_DESCRIPTOR[list.size()];
    for (std::size_t i = 0; i < list.size(); ++i) array[i] = std::move(list[i]);
    count = static_cast<std::uint32_t>(list.size());
    list.clear();
  };
  replace(fadeIn_, panel_->fadeIn, panel_->fadeInCount);
  replace(fadeOut_, panel_->fadeOut, panel_->fadeOutCount);
}

ILoadable* FadeInLoad::Create() { return new FadeInLoad; }

ILoadable* FadeOutLoad::Create() { return new FadeOutLoad; }

// IsFadeOut alone tells the two directions apart: it picks the list in Append, while the
// attributes read are the same.
void FadeInLoad::Load(IData* parent, IElementLoad* element) {
  auto* transitions = dynamic_cast<TransitionsLoad*>(parent);
  if (!transitions) return;
  TRANSITION_DESCRIPTOR record;
  const char* panel = (*element)["panel"];
  // An empty panel name is treated like an absent one and stored as null.
  record.panel = panel && *panel ? CopyRecordString(panel) : nullptr;
  record.duration = (*element)["duration"];
  record.delay = (*element)["delay"];
  record.enable = (*element)["enable"];
  record.animation = FindAnimation((*element)["name"]);
  transitions->Append(IsFadeOut(), std::move(record));
}

// --- controls ---------------------------------------------------------------------------

ILoadable* PanelControlLoad::Create() { return new PanelControlLoad; }

// Null when the control has no descriptor or one of another type. ActionLoad, ShortcutLoad and End
// rely on this to pass over controls that are not buttons or check boxes.
BUTTON_DESCRIPTOR* PanelControlLoad::GetButton() const {
  return dynamic_cast<BUTTON_DESCRIPTOR*>(descriptor_);
}

void PanelControlLoad::Load(IData* parent, IElementLoad* element) {
  auto* panel = dynamic_cast<PanelLoad*>(parent);
  auto* outer = dynamic_cast<PanelControlLoad*>(parent);
  // The parent may be a panel or another control, but it must have a descriptor to link into.
  // Otherwise none is made here.
  if (!(panel && panel->GetDescriptor()) && !(outer && outer->GetDescriptor())) return;

  const std::int32_t kind = element->GetControlType();
  CONTROL_DESCRIPTOR* d = MakeDescriptor(kind);
  d->kind = kind;
  // The parent takes it at once, before the children are read.
  descriptor_ = d;
  if (panel) {
    panel->AddChild(this);
  } else {
    // Nested controls are also put at the front, so the child list runs in the reverse of the
    // document's order.
    d->next = outer->GetDescriptor()->child;
    outer->GetDescriptor()->child = d;
  }

  // The attribute is the inverse of the field: a true "relative" stores 0, a false one 1.
  d->absolute = ReadBool(element, "relative") ? 0 : 1;
  d->showchilds = ReadBool(element, "showchilds");
  d->hide = ReadBool(element, "hide");
  d->position = element->GetVector2();
  d->scale.x = ReadDecimal(element, "sx", 1.0f);
  d->scale.y = ReadDecimal(element, "sy", 1.0f);
  const float degrees = (*element)["rot"];
  // The document gives degrees and the descriptor holds radians: 90 becomes about 1.5708.
  d->rotation = degrees * kDegreesToRadians;
  d->model = CopyRecordString((*element)["mdl_idx"]);
  d->name = CopyRecordString((*element)["name"]);
  d->animation = FindAnimation((*element)["animation"]);

  if (auto* editor = dynamic_cast<EDITOR_DESCRIPTOR*>(d)) {
    editor->okButton = CopyRecordString((*element)["ok_btn"]);
    editor->cancelButton = CopyRecordString((*element)["cancel_btn"]);
    const int maxlen = (*element)["maxlen"];
    // A maxlen of 0 or less leaves the descriptor's default, and a larger one than kMaxLength is
    // cut to it.
    if (maxlen > 0) editor->maxlen = std::min(maxlen, static_cast<int>(EDITOR_DESCRIPTOR::kMaxLength));
    if (const char* cursor = (*element)["cursor"]; cursor && *cursor) editor->cursor = cursor[0];
  } else if (auto* slider = dynamic_cast<SLIDER_DESCRIPTOR*>(d)) {
    slider->offset = (*element)["offset"];
  } else if (auto* button = dynamic_cast<BUTTON_DESCRIPTOR*>(d)) {
    (void)ReadBool(element, "silence");
    button->press = ReadBool(element, "press");
    if (const char* style = (*element)["style"]) {
      button->style = PanelManager::Instance()->FindStyle(style);
      // An unknown style is reported on the document, but the descriptor stays linked with a null
      // style.
      if (!button->style) element->GetDocument()->SetError(FormatString("can't find style:%s", style));
    }
  }
}

// Takes actions, shortcuts and texts. Nested controls are not handled here, as they link
// themselves in Load.
void PanelControlLoad::AddChild(IData* child) {
  if (!descriptor_) return;
  if (auto* action = dynamic_cast<ActionLoad*>(child)) {
    // The three vectors grow together: the same index in each describes one action, which End
    // depends on.
    actionIds_.push_back(action->GetId());
    actionParams_.push_back(action->GetParam());
    actionHasParam_.push_back(action->HasParam());
  } else if (auto* shortcut = dynamic_cast<ShortcutLoad*>(child)) {
    // The count is a signed byte: keys past it could never take part.
    if (keys_.size() < static_cast<std::size_t>(BUTTON_DESCRIPTOR::kMaxShortcuts))
      keys_.push_back(shortcut->GetKey());
  } else if (auto* text = dynamic_cast<TextLoad*>(child)) {
    // A control has one text, so a later element replaces an earlier one. Take passes ownership to
    // the descriptor.
    delete descriptor_->text;
    descriptor_->text = text->Take();
  }
}

void PanelControlLoad::End(IData*) {
  BUTTON_DESCRIPTOR* button = GetButton();
  if (!button) return;
  if (!actionIds_.empty()) {
    const std::size_t n = actionIds_.size();
    delete[] button->actions;
    // The first entry holds the count: actions 5 and 9 are stored as 2, 5, 9. The params array has
    // no count, so action i + 1 belongs to param i.
    button->actions = new std::int32_t[n + 1];
    button->actions[0] = static_cast<std::int32_t>(n);
    button->params = new char*[n];
    for (std::size_t i = 0; i < n; ++i) {
      button->actions[i + 1] = actionIds_[i];
      button->params[i] = actionHasParam_[i] ? CopyRecordString(actionParams_[i].c_str()) : nullptr;
    }
  }
  if (!keys_.empty()) {
    delete[] button->shortcuts;
    // The same layout with bytes: the keys 27 and 97 are stored as 2, 27, 97.
    button->shortcuts = new std::uint8_t[keys_.size() + 1];
    button->shortcuts[0] = static_cast<std::uint8_t>(keys_.size());
    std::memcpy(button->shortcuts + 1, keys_.data(), keys_.size());
  }
}

ILoadable* ActionLoad::Create() { return new ActionLoad; }

void ActionLoad::Load(IData* parent, IElementLoad* element) {
  auto* control = dynamic_cast<PanelControlLoad*>(parent);
  if (!control || !control->GetButton()) return;
  id_ = Functors::Instance()->GetActionFuncID((*element)["name"]);
  // An action name that has no id is left out, so -1 does not reach the button's list.
  if (id_ == -1) return;
  const char* param = (*element)["param"];
  // An empty param counts as none, and End then stores null for it. The fallback to "" keeps a
  // null pointer from being assigned to the string.
  hasParam_ = param && *param;
  param_ = hasParam_ ? param : "";
  control->AddChild(this);
}

ILoadable* ShortcutLoad::Create() { return new ShortcutLoad; }

void ShortcutLoad::Load(IData* parent, IElementLoad* element) {
  auto* control = dynamic_cast<PanelControlLoad*>(parent);
  if (!control || !control->GetButton()) return;
  const char* val = (*element)["val"];
  if (!val) return;
  // The two names must match exactly, in capitals. Any other text gives its first character, so
  // "Q" is 81 and "Esc" is 69, the letter E.
  if (std::strcmp(val, "ESC") == 0)
    key_ = 27;
  else if (std::strcmp(val, "ENTER") == 0)
    key_ = 13;
  else
    key_ = static_cast<std::uint8_t>(val[0]);
  // AddChild copies the key at once, so key_ must be set before this call.
  control->AddChild(this);
}

ILoadable* TextLoad::Create() { return new TextLoad; }

// Deletes only a text that no control has taken, since Take leaves text_ null.
TextLoad::~TextLoad() { delete text_; }

TextDescriptor* TextLoad::Take() { return std::exchange(text_, nullptr); }

void TextLoad::Load(IData* parent, IElementLoad* element) {
  auto* control = dynamic_cast<PanelControlLoad*>(parent);
  // Tests for a descriptor and not for a button, so a control of any kind can have a text.
  if (!control || !control->GetDescriptor()) return;
  text_ = new TextDescriptor();
  text_->text = CopyRecordString((*element)["text"]);
  text_->font = CopyRecordString((*element)["font"]);
  text_->colour = element->GetColor();
  text_->align = element->GetAlign();
  text_->pixels = ReadBool(element, "pixels");
  text_->position = element->GetVector2();
  text_->flag = element->GetFlags();
  // This must come last: the control takes the text and text_ is null afterwards, so no field can
  // be filled in through it.
  control->AddChild(this);
}
