/*
 * Puts the element's "val" into the pane's "text" model as UTF-16. It needs a "Level" parent whose
 * holder has a pane, and does nothing without one, or when the text is missing or empty.
 */
#include "game/LevelTextLoad.h"

#include <string>

#include "framework/IElementLoad.h"
#include "framework/LoaderRegistry.h"
#include "game/LevelLoad.h"
#include "game/kesLevelHolder.h"
#include "gui/PaneObject.h"
#include "platform/Win32.h"
#include "render/scene/Model.h"

namespace {
LoaderRegistration s_registration("LevelText", &LevelTextLoad::Create);
}

ILoadable* LevelTextLoad::Create() { return new LevelTextLoad(); }

void LevelTextLoad::Load(IData* parent, IElementLoad* element) {
  const char* text = nullptr;
  element->GetString("val", &text);
  auto* level = dynamic_cast<LevelLoad*>(parent);
  if (!level || !text || !*text || !level->GetHolder() || !level->GetHolder()->GetPane()) return;
  // The whole text first, then cut: a cut byte text could end inside a
  // character.
  std::u16string wide(
      static_cast<std::size_t>(MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0)), u'\0');
  // Size 0 means the conversion failed; otherwise it counts the terminator, so "abc" gives 4.
  if (wide.empty()) return;
  MultiByteToWideChar(CP_ACP, 0, text, -1, &wide[0], static_cast<int>(wide.size()));
  // Leaves at most kMaxText - 1 units before the terminator.
  if (wide.size() > static_cast<std::size_t>(kMaxText)) wide[kMaxText - 1] = 0;
  TransformNode* node = level->GetHolder()->GetPane()->FindChild("text", false);
  if (auto* model = dynamic_cast<Model*>(node)) model->SetWideText(wide.c_str());
}
