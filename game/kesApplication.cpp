/*
 * Starts the game and keeps its frames going. PreInit adds the two signals that OnInit later
 * connects to; OnInit sets up the profiles, then the engine, then the callbacks by name, then the
 * configuration. After that each frame moves the current level before the engine. A level that is
 * won emits a signal, which comes back here to pause play and open the "Win" panel.
 */
#include "game/kesApplication.h"

#include "framework/Functors.h"
#include "framework/Profile.h"
#include "framework/SignalManager.h"
#include "framework/Timer.h"
#include "game/GameCallbacks.h"
#include "game/kesLevel.h"
#include "game/kesPC.h"
#include "game/kesProfile.h"
#include "gui/PanelManager.h"
#include "render/motion/AnimationManager.h"

std::int32_t g_LevelNumber = 0;

namespace {

// SetEventTable is given no length, so the entry with the null name closes the table.
const AnimEventName kEventNames[] = {{"null", 0}, {"event1", 1}, {nullptr, 0}};
constexpr unsigned kGameSignals = 2;

}  // namespace

kesApplication::kesApplication() : Application(nullptr) {
  width_ = 1024;
  height_ = 768;
  vsync_ = 1;
  windowed_ = 1;
  iconId_ = 101;
  g_Version = "1.3";
}

kesApplication::~kesApplication() {
  wonConnection_.Disconnect();
  gameConnection_.Disconnect();
}

bool kesApplication::OnInit() {
  Profile* profile = Profile::Instance();
  profile->SetCommonFactory(&NewKesPC);
  profile->SetUniqueFactory(&NewKesProfile);
  profile->Init("levels/worlds.xml", "Data/Profiles");
  // With no profile to load, one named "Player" is made, so start-up goes on with a profile.
  if (!profile->Load()) profile->CreateProfile("Player");

  if (!Application::OnInit()) {
    SetError("Can't init app");
    return false;
  }
  Functors* functors = Functors::Instance();
  functors->AddPanelCreateFunc("mainmenu", &OnMainMenuCreate);
  functors->AddPanelDestroyFunc("mainmenu", &IgnoreCallback);
  functors->AddPanelAnimCompleteFunc("finish", &IgnoreCallback);
  functors->AddPanelCreateFunc("gameplay", &OnGameplayCreate);
  functors->AddActionFunc("mainmenu", &IgnoreCallback);
  functors->AddActionFunc("startlevel", &OnStartLevelAction);
  functors->AddActionFunc("type", &OnTypeAction);
  functors->AddActionFunc("winlevel", &OnWinLevelAction);
  functors->AddPanelCreateFunc("winlevel", &IgnoreCallback);
  functors->AddActionFunc("url", &OnUrlAction);
  // Registered last, so that every callback above keeps its id.
  functors->AddPanelCreateFunc("options", &OnOptionsCreate);

  // A configuration that does not load ends start-up here, before either signal is connected.
  if (!LoadConfig("Data/config.xml", true)) return false;

  wonConnection_.Connect(GetSignal(SIGNAL_LEVEL_WON), &kesApplication::OnLevelWonSignal, this);
  gameConnection_.Connect(GetSignal(SIGNAL_GAME), &kesApplication::EmptyHandler, this);
  return true;
}

void kesApplication::SaveState() {
  if (Profile::Exists()) Profile::Instance()->Save();
}

float kesApplication::GetFrameTime() { return Timer::Instance()->GetRawDelta(); }

void kesApplication::PreInit() {
  SignalManager::Instance()->AddSignals(kGameSignals);
  AnimationManager::Instance()->SetEventTable(kEventNames);
}

void kesApplication::OnKeyUp(int key) {
  if (key >= '0' && key <= '9') g_LevelNumber = key - '0';
}

bool kesApplication::Update() {
  if (currentLevel_) currentLevel_->Update(Timer::Instance()->GetDelta());
  Application::Update();
  return true;
}

void kesApplication::ClearCurrentLevel(kesLevel* level) {
  // A new level can be made before the old one is deleted. The old one's destructor then finds
  // another level here and must leave it in place.
  if (currentLevel_ == level) currentLevel_ = nullptr;
}

void kesApplication::OnLevelWonSignal(int) {
  ActionPause(nullptr);
  PanelManager::Instance()->AddPanel("Win", nullptr);
}

void kesApplication::EmptyHandler(int) {}
