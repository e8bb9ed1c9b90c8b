// A small data set of the tests' own for the runs that need no picture: a
// main menu of five level buttons (a click selects a level, which the
// player's file keeps), a button that asks before the game ends, and the
// panel that asks. Models are plain rectangles, so nothing is loaded but
// XML. The buttons' places are fixed here for the tests that click them.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace e2e {

// The centre of level button n (1 to 5) and of the exit button.
inline int LevelButtonX(int n) { return 100 + 100 * n; }
constexpr int kLevelButtonY = 200;
constexpr int kExitX = 500, kExitY = 500;

inline std::vector<std::pair<std::string, std::string>> MenuFiles() {
  std::string menu =
      R"(<Panel name="MainMenu" createFunc="mainmenu" destroyFunc="mainmenu">)";
  for (int n = 1; n <= 5; ++n)
    menu += "<PanelControl type=\"Button\" name=\"b_0" + std::to_string(n) + "\" mdl_idx=\"b_act\" x=\"" +
            std::to_string(LevelButtonX(n) - 20) + "\" y=\"" + std::to_string(kLevelButtonY - 20) +
            "\"><Action name=\"startlevel\"/></PanelControl>";
  menu += "<PanelControl type=\"Button\" name=\"exit\" mdl_idx=\"b_act\" x=\"" +
          std::to_string(kExitX - 20) + "\" y=\"" + std::to_string(kExitY - 20) +
          R"("><Action name="addpanel" param="ExitAsk"/></PanelControl></Panel>)";
  std::string models = "<Models>";
  for (const char* id : {"b_act", "b_cur", "b_done", "b_curdone"})
    models += std::string("<Model id=\"") + id +
              R"("><Rect xmin="0" ymin="0" xmax="40" ymax="40"/></Model>)";
  models += "</Models>";
  return {
      {"Data/config.xml", R"(<Config>
          <Initialisation local="EN" fader="0"/>
          <Data name="Data/models.xml"/>
          <Data name="Data/panels.xml"/>
          <Loading name="Loading" val="0"/>
          <Panel name="MainMenu"/>
        </Config>)"},
      {"Data/models.xml", models},
      {"Data/panels.xml", "<Panels><Panel name=\"Loading\"><PanelControl type=\"Progress\" "
                          "name=\"progress\"/></Panel>" +
                              menu +
                              R"(<Panel name="ExitAsk" modal="true">
            <PanelControl type="Button" name="yes" mdl_idx="b_act" x="480" y="300"><Action name="exit"/></PanelControl>
          </Panel></Panels>)"},
  };
}

}  // namespace e2e
