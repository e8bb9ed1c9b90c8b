/*
 * Turns one line of text into one line of answer about the running game. The first word picks a
 * report, and each report reads the live singletons during the call and keeps nothing for the next
 * one. Singletons are tested for existence first, so an early query gets a short or "none" answer
 * and creates nothing.
 */
#include "app/ControlQueries.h"

#include <sstream>

#include "framework/Application.h"
#include "framework/Mouse.h"
#include "game/kesApplication.h"
#include "game/kesChip.h"
#include "game/kesLevel.h"
#include "game/kesLevelFlipflop.h"
#include "game/kesLevelPuzzle.h"
#include "game/kesProfile.h"
#include "framework/Profile.h"
#include "gui/PaneObject.h"
#include "gui/PanelControl.h"
#include "gui/PanelManager.h"
#include "render/device/Gfx.h"

namespace {

std::string Panes() {
  std::string out = "panes";
  if (!PanelManager::Exists()) return out;
  for (const PanelManager::Entry& e : PanelManager::Instance()->GetStack()) {
    if (!e.pane) continue;
    out += " ";
    out += e.pane->GetName();
    // Closing is tested first, so a pane that closes before it became active gets only the "-".
    if (e.closing || !e.pane->IsOpen())
      out += "-";
    else if (!e.pane->IsActive(true))
      out += "+";
  }
  return out;
}

std::string Control(const std::string& name) {
  if (!PanelManager::Exists()) return "control none";
  auto* model = dynamic_cast<Model*>(PanelManager::Instance()->FindControl(name.c_str(), true));
  if (!model) return "control none";
  const math::rect& box = model->GetWorldBounds();
  // A model that is no PanelControl has no enabled state to ask and reports 1; only a disabled
  // control reports 0.
  auto* control = dynamic_cast<PanelControl*>(model);
  std::ostringstream out;
  out << "control " << box.GetMin().x << " " << box.GetMin().y << " " << box.GetMax().x << " "
      << box.GetMax().y << " " << (control && !control->IsEnabled() ? 0 : 1) << " "
      << (model->IsActive() ? 1 : 0);
  return out.str();
}

std::string Level() {
  if (!kesApplication::Exists()) return "level none";
  kesLevel* level = kesApplication::Instance()->GetCurrentLevel();
  if (!level) return "level none";
  // The flip-flop kind is a puzzle of its own rules: asked first.
  const char* kind = dynamic_cast<kesLevelFlipflop*>(level) ? "flipflop"
                     : dynamic_cast<kesLevelPuzzle*>(level) ? "puzzle"
                                                            : "match";
  std::ostringstream out;
  out << "level " << kind << " " << level->GetWidth() << " " << level->GetHeight() << " "
      << level->GetCellSize().x << " " << (IsGlobalPaused() ? 1 : 0) << " " << level->GetWinCountdown() << " "
      << level->GetSettling().size();
  // Row by row, so cell (x, y) is entry y * width + x, counted from 0: on a board 8 wide, (2, 1)
  // is entry 10.
  for (int y = 0; y < level->GetHeight(); ++y)
    for (int x = 0; x < level->GetWidth(); ++x) {
      kesChip* chip = level->ChipAt(x, y);
      if (!chip) {
        out << " -";
        continue;
      }
      const math::vector2 at = chip->GetWorldPosition();
      out << " " << chip->GetValue() << "@" << at.x << "," << at.y;
    }
  return out.str();
}

std::string State() {
  std::ostringstream out;
  Gfx* gfx = Gfx::Current();
  Application* app = GetApp();
  out << "state " << (gfx ? gfx->GetShownCursor() : -1) << " "
      << (gfx && gfx->IsSystemCursor() ? 1 : 0) << " " << (app && app->IsWindowed() ? 1 : 0)
      << " " << (app && app->IsActive() ? 1 : 0) << " " << GetGlobalPauseCounter() << " "
      << g_LevelNumber;
  // Without a mouse its three fields are left out rather than filled, so the selected level is
  // then the seventh value and not the tenth.
  if (Mouse::Exists()) {
    const math::vector2& at = Mouse::Instance()->GetRawPosition();
    out << " " << at.x << " " << at.y << " " << (Mouse::Instance()->IsDown(0) ? 1 : 0);
  }
  const kesProfile* player =
      Profile::Exists() ? dynamic_cast<const kesProfile*>(Profile::Instance()->GetCurrentProfile())
                        : nullptr;
  out << " " << (player ? player->GetCurrentLevel() : -1);
  return out.str();
}

}  // namespace

std::string AnswerControlQuery(const std::string& line) {
  std::istringstream in(line);
  std::string word, rest;
  in >> word;
  // The rest of the line stays whole, so a name may hold spaces: "control Play Now" looks for
  // "Play Now". An empty line leaves both strings empty and ends in the "unknown" answer.
  std::getline(in >> std::ws, rest);
  if (word == "panes") return Panes();
  if (word == "control") return Control(rest);
  if (word == "level") return Level();
  if (word == "state") return State();
  return "unknown " + word;
}
