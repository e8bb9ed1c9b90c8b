// Finding check boxes by name below a node: the renderer sets the ones named
// "fullscreen..." after a display-mode change.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/PanelControl.h"
#include "gui/PanelControlCheckBox.h"
#include "gui/PanelManager.h"
#include "render/scene/TransformNode.h"

namespace {

std::vector<std::string> Names(const std::vector<PanelControlCheckBox*>& boxes) {
  std::vector<std::string> out;
  for (const PanelControlCheckBox* b : boxes) out.push_back(b->GetName());
  return out;
}

// Builds a small tree and checks both which boxes are found and in what order, so the order of the
// SetParent calls below is part of the test.
TEST(CollectCheckBoxes, DepthFirstInChildOrderByNamePrefix) {
  TransformNode top("top");
  // Children are listed newest first.
  auto* b = new PanelControlCheckBox("fullscreen_b");
  // Attached first, so it is visited last and closes the expected list.
  b->SetParent(&top);
  auto* plain = new PanelControl("fullscreen_plain");  // not a check box
  plain->SetParent(&top);
  auto* a = new PanelControlCheckBox("fullscreen_a");
  a->SetParent(&top);
  auto* inner = new PanelControlCheckBox("fullscreen_inner");
  // Sits below a box that itself matches, so the search has to go on below a match.
  inner->SetParent(a);
  auto* deep = new PanelControlCheckBox("sound");
  deep->SetParent(plain);
  auto* below = new PanelControlCheckBox("fullscreen_below");
  // Reached only through a plain control and a box named "sound"; neither may end the descent.
  below->SetParent(deep);
  auto* unnamed = new PanelControlCheckBox("");
  unnamed->SetParent(&top);

  // Top lists the unnamed box, a, plain, b. The walk takes a, then inner, passes plain and "sound"
  // to reach below, and ends with b.
  EXPECT_EQ(Names(CollectCheckBoxesByPrefix(&top, "fullscreen")),
            (std::vector<std::string>{"fullscreen_a", "fullscreen_inner", "fullscreen_below",
                                      "fullscreen_b"}));
  EXPECT_EQ(Names(CollectCheckBoxesByPrefix(&top, "*so")), (std::vector<std::string>{"sound"}));
  EXPECT_EQ(Names(CollectCheckBoxesByPrefix(&top, "full")).size(), 4u);
  // "screen" occurs inside the names but not at their start, so nothing matches.
  EXPECT_TRUE(CollectCheckBoxesByPrefix(&top, "screen").empty());
  EXPECT_TRUE(CollectCheckBoxesByPrefix(nullptr, "fullscreen").empty());
  // The node itself is not looked at.
  EXPECT_TRUE(CollectCheckBoxesByPrefix(deep, "sound").empty());
}

TEST(CollectCheckBoxes, CheckedState) {
  PanelControlCheckBox box("fullscreen");
  EXPECT_FALSE(box.IsChecked());
  box.SetChecked(true);
  EXPECT_TRUE(box.IsChecked());
  box.SetChecked(false);
  EXPECT_FALSE(box.IsChecked());
}

}  // namespace
