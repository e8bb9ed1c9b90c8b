/*
 * Turns panel openings and button clicks into changes of the current player's record,
 * g_LevelNumber and the level holder kept on the gameplay pane. A first click on a level button
 * only selects, storing the level in the record; a click on the selected one, or a win panel
 * button, leads to "Gameplay", whose creation callback loads the level file and hangs the holder
 * on its pane. The help/digits button later reaches the level through that holder. Without a
 * current player the level and its state read as 0 and writes to the record are skipped.
 */
#include "game/GameCallbacks.h"

#include <cstdint>

#include "audio/MusicManager.h"
#include "audio/SoundManager.h"
#include "framework/Application.h"
#include "framework/File.h"
#include "framework/Functors.h"
#include "framework/Log.h"
#include "framework/Profile.h"
#include "framework/StringUtil.h"
#include "game/kesApplication.h"
#include "game/kesLevel.h"
#include "game/kesLevelHolder.h"
#include "game/kesProfile.h"
#include "gui/PaneObject.h"
#include "gui/PanelControl.h"
#include "gui/PanelControlSliderHor.h"
#include "gui/PanelManager.h"
#include "platform/Win32.h"
#include "render/device/Gfx.h"

namespace {

constexpr const char* kLevelButtonPrefix = "b_";
constexpr std::int32_t kLastLevel = 40;

// The current player's record; null without a current player.
kesProfile* CurrentRecord() {
  if (!Profile::Exists()) return nullptr;
  return dynamic_cast<kesProfile*>(Profile::Instance()->GetCurrentProfile());
}

// Levels count from 1, so the 0 given without a player matches no real level.
std::int32_t CurrentLevel() {
  const kesProfile* record = CurrentRecord();
  return record ? record->GetCurrentLevel() : 0;
}

std::uint32_t LevelState(std::int32_t level) {
  const kesProfile* record = CurrentRecord();
  return record ? record->GetLevelState(static_cast<std::uint32_t>(level)) : 0;
}

// The number after "b_"; -1 when there is none.
std::int32_t ButtonLevel(const TransformNode* control) {
  // Skips the two characters of the prefix: "b_07" leaves "07", which reads as 7.
  const char* number = control->GetNameFrom(2);
  return number ? AtoiSigned(number) : -1;
}

void PlayLevel(std::int32_t level) {
  if (kesProfile* record = CurrentRecord())
    record->SetCurrentLevel(static_cast<std::uint32_t>(level));
  // Must be set before the panel is requested, since OnGameplayCreate makes its file name from
  // this number.
  g_LevelNumber = level;
  PanelManager::Instance()->NewPanel("Gameplay", nullptr);
}

// Null at any broken step: no control, a control without a pane, or a pane whose custom data is
// not a level holder.
kesLevelHolder* HolderOf(PanelControl* control) {
  PaneObject* pane = control ? control->GetPane() : nullptr;
  return pane ? dynamic_cast<kesLevelHolder*>(pane->GetCustomData()) : nullptr;
}

bool StartsWith16(const char16_t* text, const char* prefix) {
  for (; *prefix; ++prefix, ++text)
    if (*text != static_cast<char16_t>(*prefix)) return false;
  return true;
}

// A volume as a thumb can show it: one read from a file may be past either
// end of the track, or not a number, which would put the thumb off it.
float OnTrack(float volume) {
  // Written as a negated test because every comparison with NaN is false: NaN lands here with the
  // negatives and becomes 0. For example -0.5 gives 0, 0.3 stays, 1.7 gives 1.
  if (!(volume > 0.0f)) return 0.0f;
  return volume < 1.0f ? volume : 1.0f;
}

}  // namespace

void IgnoreCallback(PaneObject*) {}

void IgnoreCallback(PanelControl*) {}

void OnMainMenuCreate(PaneObject* pane) {
  const std::int32_t current = CurrentLevel();
  for (PanelControl* control : CollectControlsByPrefix(pane, kLevelButtonPrefix)) {
    const std::int32_t level = ButtonLevel(control);
    const std::uint32_t state = LevelState(level);
    // The selected level has its own pair of models; in either branch a state other than kOpen and
    // kDone leaves the button's model as it is.
    if (level == current) {
      if (state == kesProfile::kOpen) control->SetModelByName("b_cur");
      if (state == kesProfile::kDone) control->SetModelByName("b_curdone");
    } else {
      if (state == kesProfile::kOpen) control->SetModelByName("b_act");
      if (state == kesProfile::kDone) control->SetModelByName("b_done");
    }
  }
}

void OnStartLevelAction(PanelControl* control) {
  if (!control) return;
  if (!StartsWith(control->GetName(), kLevelButtonPrefix)) {
    control->SetModelByName("b_cur");
    return;
  }
  const std::int32_t level = ButtonLevel(control);
  const std::int32_t current = CurrentLevel();
  // The level is already the one in the record, so only g_LevelNumber has to follow before the
  // panel opens.
  if (level == current) {
    g_LevelNumber = level;
    PanelManager::Instance()->NewPanel("Gameplay", nullptr);
    Gfx::Instance()->SetBrightnessMax();
    return;
  }
  // A new player has selected nothing yet: there is no old button.
  PaneObject* pane = control->GetPane();
  if (current >= 1 && pane) {
    // Two digits at least, as the buttons are named: level 7 is looked up as "b_07", level 12 as
    // "b_12". The old button loses its selected look here, before the clicked one gains it below.
    TransformNode* old = pane->FindChild(FormatString("b_%02i", current), false);
    if (auto* model = dynamic_cast<Model*>(old)) {
      const std::uint32_t state = LevelState(current);
      if (state == kesProfile::kOpen) model->SetModelByName("b_act");
      if (state == kesProfile::kDone) model->SetModelByName("b_done");
    }
  }
  const std::uint32_t state = LevelState(level);
  if (state == kesProfile::kOpen) control->SetModelByName("b_cur");
  if (state == kesProfile::kDone) control->SetModelByName("b_curdone");
  if (kesProfile* record = CurrentRecord())
    record->SetCurrentLevel(static_cast<std::uint32_t>(level));
}

void OnGameplayCreate(PaneObject* pane) {
  if (!pane) return;
  auto* holder = new kesLevelHolder(pane);
  pane->SetCustomData(holder);
  const char* name = FormatString("level%03i.xml", g_LevelNumber);
  // Copied because FormatString's buffer lasts only until its next call, while the name is still
  // needed for the load.
  std::string file = name;
  if (FileHandle f = FileOpen(name, "rb"))
    FileClose(f);
  else
    file = "level001.xml";
  // The holder travels along as the document's user data, where LevelLoad picks it up and puts the
  // finished level into it. After a refused level GetLevel has no new level to give.
  if (Application* app = GetApp()) app->LoadDataFile(file.c_str(), holder);
  if (const kesLevel* level = holder->GetLevel()) {
    // Bit 0 is help and bit 1 is digits, the same coding OnTypeAction takes apart: digits alone
    // give 2.
    const std::int32_t mode = (level->IsHelp() ? 1 : 0) + (level->IsDigits() ? 2 : 0);
    if (dynamic_cast<Model*>(pane->FindChild("type_btn", false))) holder->SetTypeButtonState(mode);
  }
  ActionResume(nullptr);
}

void OnTypeAction(PanelControl* control) {
  kesLevelHolder* holder = HolderOf(control);
  kesLevel* level = holder ? holder->GetLevel() : nullptr;
  if (!level) return;
  // Cycles 0, 1, 2, 0. A level file that turns on both help and digits starts at 3, and the first
  // click takes that to 4 and so to 0.
  std::int32_t mode = holder->GetTypeButtonState() + 1;
  if (mode >= 3) mode = 0;
  level->SetHelp((mode & 1) != 0);
  level->SetDigits((mode & 2) != 0);
  holder->SetTypeButtonState(mode);
}

void OnWinLevelAction(PanelControl* control) {
  if (!control) return;
  // Read once up front, because PlayLevel changes the record's current level.
  const std::int32_t current = CurrentLevel();
  const char* name = control->GetName();
  if (StartsWith(name, "rs")) {
    PlayLevel(current);
  } else if (StartsWith(name, "prev")) {
    // At level 1 "prev" does nothing, just as "next" does nothing at kLastLevel.
    if (current - 1 >= 1) PlayLevel(current - 1);
  } else if (StartsWith(name, "next")) {
    if (current + 1 <= kLastLevel) PlayLevel(current + 1);
  } else {
    // Only this branch marks the level done; replaying or stepping to a neighbour leaves its state
    // alone.
    if (kesProfile* record = CurrentRecord())
      record->SetLevelState(static_cast<std::uint32_t>(current), kesProfile::kDone);
    if (current + 1 <= kLastLevel)
      PlayLevel(current + 1);
    else
      PanelManager::Instance()->NewPanel("MainMenu", nullptr);
  }
}

void OnUrlAction(PanelControl*) {
  const char16_t* url = PanelManager::Instance()->GetString("ID_URL");
  // The text comes from a data file: only a web address goes to the
  // desktop's opener, never a file or a program.
  if (!url || !(StartsWith16(url, "http://") || StartsWith16(url, "https://"))) {
    Out_log("url refused:%s", url ? NarrowString(url) : "");
    return;
  }
  const HINSTANCE result = ShellExecuteW(nullptr, u"open", url, u"", u"", SW_SHOWNORMAL);
  // ShellExecute reports success as a value above 32; the window is minimised only then, so after
  // a failure the game stays in view.
  if (reinterpret_cast<std::intptr_t>(result) <= 32) {
    Out_log("Can't open url:%s", NarrowString(url));
    return;
  }
  if (Application* app = GetApp()) ShowWindow(app->GetWindow(), SW_MINIMIZE);
}

void OnOptionsCreate(PaneObject* pane) {
  if (!pane) return;
  // Pairs a name prefix with the volume its sliders show; controls of another kind under the same
  // prefix are passed over by the cast.
  const struct {
    const char* prefix;
    float volume;
  } shown[] = {{"snd", SoundManager::Instance()->GetMasterVolume()},
               {"mus", MusicManager::Instance()->GetVolume()}};
  for (const auto& s : shown)
    for (PanelControl* control : CollectControlsByPrefix(pane, s.prefix))
      if (auto* slider = dynamic_cast<PanelControlSliderHor*>(control))
        slider->ShowValue(OnTrack(s.volume));
}
