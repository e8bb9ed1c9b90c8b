/*
 * Turns six elements of the configuration into calls on the application, the music manager, the
 * panel manager and the renderer. File-scope objects pair each element name with a creator during
 * static initialisation, so the loaders need no explicit set-up call here. The loaders hold no
 * state of their own: what they read goes straight to those objects, and a loader that needs the
 * application does without it or stops when there is none.
 */
#include "framework/ConfigLoaders.h"

#include "audio/MusicManager.h"
#include "framework/Application.h"
#include "framework/IDocumentLoad.h"
#include "framework/IElementLoad.h"
#include "framework/LoaderRegistry.h"
#include "framework/StringUtil.h"
#include "gui/PaneObject.h"
#include "gui/PanelManager.h"
#include "render/device/Gfx.h"

namespace {

LoaderRegistration s_initialisation("Initialisation", &InitialisationLoad::Create);
LoaderRegistration s_logo("Logo", &LogoLoad::Create);
LoaderRegistration s_data("Data", &DataLoad::Create);
LoaderRegistration s_loading("Loading", &LoadingLoad::Create);
LoaderRegistration s_animations("Animations", &AnimationsLoad::Create);
LoaderRegistration s_localisation("Localisation", &LocalisationLoad::Create);

constexpr float kDefaultFadeTime = 3.0f;

// Compares plain ranges instead of calling isalpha, so neither the locale nor a negative char
// changes the answer.
bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// The language goes into file names in place of "%%"; anything but two
// letters could point those names elsewhere.
bool IsLanguageCode(const char* text) {
  // The tests stop at the first failure, so "" and "E" are never read past their terminator; "eng"
  // fails at the third character.
  return text && IsAsciiLetter(text[0]) && IsAsciiLetter(text[1]) && text[2] == 0;
}

// The two elements differ only in their failure text.
void LoadNamedFile(IElementLoad* element, bool animations) {
  const char* name = (*element)["name"];
  if (!name) return;
  Application* app = GetApp();
  // With no application nothing is loaded and no error is set.
  if (!app || app->LoadDataFile(name, nullptr)) return;
  element->GetDocument()->SetError(animations ? FormatString("Can't load file:%s", name)
                                              : FormatString("can't load data:%s", name));
}

}  // namespace

ILoadable* InitialisationLoad::Create() { return new InitialisationLoad; }
InitialisationLoad::~InitialisationLoad() = default;

void InitialisationLoad::Load(IData*, IElementLoad* element) {
  Application* app = GetApp();
  const char* local = (*element)["local"];
  // FileOpen puts this code in place of "%%", so it affects names opened after this element.
  if (app) app->SetLanguage(IsLanguageCode(local) ? local : "EN");
  float fader = (*element)["fader"];
  // Written as a negated test so that NaN gets the default too, along with 0 and -1.
  if (!(fader > 0.0f)) fader = kDefaultFadeTime;
  MusicManager::Instance()->SetFadeTime(fader);
  if (app) app->SetOnline(static_cast<bool>((*element)["online"]));
}

ILoadable* LogoLoad::Create() { return new LogoLoad; }
LogoLoad::~LogoLoad() = default;

void LogoLoad::Load(IData*, IElementLoad* element) {
  Application* app = GetApp();
  if (!app) return;
  LogoEntry entry;
  const char* name = (*element)["name"];
  entry.name = name ? name : "";
  entry.time = (*element)["time"];
  entry.hold = (*element)["hold"];
  // A logo without a name is still queued, with an empty one.
  app->GetLogos().push_back(entry);
}

ILoadable* DataLoad::Create() { return new DataLoad; }
DataLoad::~DataLoad() = default;

void DataLoad::Load(IData*, IElementLoad* element) { LoadNamedFile(element, false); }

ILoadable* LoadingLoad::Create() { return new LoadingLoad; }
LoadingLoad::~LoadingLoad() = default;

void LoadingLoad::Load(IData*, IElementLoad* element) {
  const unsigned mask = (*element)["val"];
  const char* name = (*element)["name"];
  PaneObject* pane = PanelManager::Instance()->NewPanel(name, nullptr);
  Application* app = GetApp();
  // The panel must be open before its progress control can be looked up; without one, loading
  // starts all the same with a null progress.
  PanelControlProgress* progress = app ? app->FindProgressControl(pane) : nullptr;
  Gfx::Instance()->BeginLoading(mask, progress, &OnLoadingFinished, app);
}

ILoadable* AnimationsLoad::Create() { return new AnimationsLoad; }
AnimationsLoad::~AnimationsLoad() = default;

void AnimationsLoad::Load(IData*, IElementLoad* element) {
  LoadNamedFile(element, true);
}

ILoadable* LocalisationLoad::Create() { return new LocalisationLoad; }
LocalisationLoad::~LocalisationLoad() = default;

void LocalisationLoad::Load(IData*, IElementLoad* element) {
  // Unlike LoadNamedFile, this sets no document error.
  PanelManager::Instance()->LoadLocalisation((*element)["name"]);
}
