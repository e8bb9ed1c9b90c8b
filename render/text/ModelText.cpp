// The model's text: its text sprite, made on first use and kept when the
// model's definition changes, and the texts handed to it. A text that
// begins with "$ID_" is a key of the application's string table.
#include <climits>
#include <cstring>

#include "framework/StringTable.h"
#include "render/scene/Model.h"
#include "render/text/SpriteText.h"

namespace {
Sprite* MakeText(Model* owner) { return SpriteText::Create(owner); }
}  // namespace

SpriteText* Model::GetOrCreateText() {
  if (!text_) {
    // Above everything in the subtree as it stands before the text joins
    // (the top of the layer range stays the top).
    const int highest = GetLayer(false, true);
    const int layer = highest > INT_MAX - 2 ? INT_MAX : highest + 2;
    Sprite* text = AddSprite(&MakeText);
    text->SetLayer(layer);
    // Shown in every state of a button: normal, active, pressed, disabled.
    text->SetFlags(Sprite::B_NORMAL | Sprite::B_ACTIVE | Sprite::B_PRESSED | Sprite::B_DISABLED);
    text_ = text;
  }
  return static_cast<SpriteText*>(text_);
}

void Model::SetText(const char* text) {
  SpriteText* sprite = GetOrCreateText();
  if (text && std::strncmp(text, "$ID_", 4) == 0)
    sprite->SetText(GetStringTable()->GetString(text + 1), 0);
  else
    sprite->SetText(text, 0);
}

void Model::SetWideText(const char16_t* text) { GetOrCreateText()->SetText(text, 0); }

void Model::ClearText() {
  if (text_) static_cast<SpriteText*>(text_)->SetText(static_cast<const char16_t*>(nullptr), 0);
}
