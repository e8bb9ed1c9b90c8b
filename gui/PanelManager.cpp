#include "gui/PanelManager.h"

#include "framework/StringUtil.h"
#include "gui/PanelControlCheckBox.h"
#include "render/scene/TransformNode.h"

PanelManager::PanelManager() = default;
PanelManager::~PanelManager() = default;
void PanelManager::Update() {}
PaneObject* PanelManager::AddPanel(const char*, CustomData*) { return nullptr; }
PaneObject* PanelManager::NewPanel(const char*, CustomData*) { return nullptr; }
void PanelManager::AddLogo(const char*, float, float) {}

namespace {

bool NameMatches(const char* name, const char* pattern) {
  if (!name || !*name || !pattern) return false;
  if (StartsWith(name, pattern)) return true;
  return pattern[0] == '*' && StartsWith(name, pattern + 1);
}

void CollectCheckBoxes(TransformNode* node, const char* pattern,
                       std::vector<PanelControlCheckBox*>& out) {
  for (TransformNode* c = node->GetFirstChild(); c; c = c->GetNextSibling()) {
    auto* box = dynamic_cast<PanelControlCheckBox*>(c);
    if (box && NameMatches(c->GetName(), pattern)) out.push_back(box);
    CollectCheckBoxes(c, pattern, out);
  }
}

}  // namespace

std::vector<PanelControlCheckBox*> CollectCheckBoxesByPrefix(TransformNode* node,
                                                             const char* pattern) {
  std::vector<PanelControlCheckBox*> out;
  if (node) CollectCheckBoxes(node, pattern, out);
  return out;
}
