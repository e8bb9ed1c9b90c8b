/*
 * Brings the program up, runs its frames and keeps the state that other code reaches through
 * GetApp(). Initialize makes a window or adopts the parent's, then calls the renderer factory,
 * PreInit and OnInit in that order, so OnInit finds g_hWnd and the windowed rectangle ready. Run
 * then takes window messages first and calls RunStep for a frame when none is waiting. The
 * messages reach AppProc, which changes active_ and g_bQuit, and RunStep reads both. The title,
 * error, language and pending panel texts are malloc copies owned by the object, freed when
 * replaced and in the destructor.
 */
#include "framework/Application.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "audio/SoundManager.h"
#include "framework/CallTrace.h"
#include "framework/Documents.h"
#include "framework/Functors.h"
#include "framework/XMLDocumentLoad.h"
#include "framework/IUpdate.h"
#include "framework/Log.h"
#include "framework/Mouse.h"
#include "framework/SignalManager.h"
#include "framework/StringUtil.h"
#include "framework/Timer.h"
#include "gui/PaneObject.h"
#include "gui/PanelControlProgress.h"
#include "gui/PanelManager.h"
#include "online/OnlineScores.h"
#include "platform/Platform.h"
#include "render/motion/AnimationManager.h"
#include "render/device/Gfx.h"
#include "render/particles/ParticleManager.h"
#include "render/motion/UpdateList.h"

namespace {
Application* g_app = nullptr;
int g_pauseCounter = 1;
bool g_paused = true;

// Returns null for a null text and also when malloc fails. The caller owns the copy and must
// release it with std::free, not delete.
char* CopyString(const char* text) {
  if (!text) return nullptr;
  const std::size_t n = std::strlen(text) + 1;
  char* copy = static_cast<char*>(std::malloc(n));
  if (copy) std::memcpy(copy, text, n);
  return copy;
}
}  // namespace

HWND g_hWnd = nullptr;
RECT* g_pWindowedRect = nullptr;
RECT* g_pFullScreenRect = nullptr;
std::uint8_t g_bQuit = 0;
const char* g_AppTitle = "Kestrune Puzzle";
const char* g_Version = "1.00";

Application* GetApp() { return g_app; }

Application::Application(HINSTANCE instance) {
  SetDefaults();
  SetInstance(instance);
}

Application::Application() { SetDefaults(); }

// Belongs to construction only: title_ and error_ are set to null without being freed, so a copy
// held at that moment would be lost.
void Application::SetDefaults() {
  CallTrace trace("Application::Application");
  instance_ = nullptr;
  active_ = 0;
  title_ = nullptr;
  window_ = nullptr;
  error_ = nullptr;
  width_ = 800;
  height_ = 600;
  bitsPerPixel_ = 32;
  depthBuffer_ = 1;
  vsync_ = 0;
  windowed_ = 1;
  online_ = 0;
  std::snprintf(pausePanel_, sizeof pausePanel_, "%s", "GlobalPause");
  // The object constructed last is the one GetApp() returns. AppProc depends on this being set
  // before the window exists.
  g_app = this;
}

Application::~Application() {
  CallTrace trace("Application::~Application");
  std::free(error_);
  error_ = nullptr;
  std::free(language_);
  language_ = nullptr;
  std::free(pendingPanel_);
  pendingPanel_ = nullptr;
  // Another object may have taken the global over since, and its registration must survive.
  if (g_app == this) g_app = nullptr;
  // title_ doubles as the class name, so it is freed only after this call. With a parent window
  // window_ stays null, and there is no class of ours to remove.
  if (window_) UnregisterClassA(title_, instance_);
  std::free(title_);
  title_ = nullptr;
}

// Returns false so that a failing function can set the text and leave in one statement. The text
// must not be error_ itself, which is freed before the copy is made.
bool Application::SetError(const char* text) {
  std::free(error_);
  // A null text clears the error instead of keeping a copy of nothing.
  error_ = CopyString(text);
  return false;
}

void Application::SetUserFolder(const char* folder) {
  if (folder) userFolder_ = folder;
}

const char* Application::GetLanguage() const { return language_ ? language_ : "EN"; }

// Null drops the copy, after which GetLanguage() falls back to "EN".
void Application::SetLanguage(const char* language) {
  std::free(language_);
  language_ = CopyString(language);
}

void Application::SetPausePanelName(const char* name) {
  // The buffer holds 64 bytes, so a name longer than 63 characters is cut short.
  std::snprintf(pausePanel_, sizeof pausePanel_, "%s", name ? name : "");
}

void Application::SetPendingPanel(const char* name) {
  std::free(pendingPanel_);
  pendingPanel_ = CopyString(name);
}

bool Application::Initialize(const char* title, RendererFactory factory, HWND parent) {
  // The instance test runs before anything else, with the title as given
  // (a null title is tested, and reported, as "Test").
  const char* probe = title ? title : "Test";
  // The window gets the title both as its class name and as its caption, so a search for the pair
  // finds an instance that is already running.
  if (FindWindowA(probe, probe)) return SetError(FormatString("%s is started", probe));

  CallTrace trace("Application::Initialize");
  const char* name = (title && *title) ? title : "Test";

  if (userFolder_.empty()) userFolder_ = GetDocumentsPath(name);
  char logPath[512];
  std::snprintf(logPath, sizeof logPath, "%s/%s_log.txt", userFolder_.c_str(), name);
  SetLogPath(logPath);
  // Mode "w" empties the log left by an earlier run. When the file can't be opened, start-up goes
  // on without the version line.
  if (FILE* f = std::fopen(logPath, "w")) {
    std::fprintf(f, "Version:%s\n\n", g_Version);
    std::fclose(f);
  }

  std::free(title_);
  title_ = CopyString(name);

  if (!parent) {
    WNDCLASSA wc{};
    wc.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS | CS_OWNDC;
    wc.lpfnWndProc = &Application::AppProc;
    wc.hInstance = instance_;
    wc.hCursor = LoadCursorA(nullptr, MAKEINTRESOURCEA(IDC_ARROW));
    wc.lpszClassName = title_;
    if (!RegisterClassA(&wc)) {
      Out_log("Can't register window class");
      return false;
    }

    // The outer size adds frame and caption so that the client area keeps width_ by height_. With
    // a 3 pixel frame and a 23 pixel caption, 800 by 600 becomes 806 by 629, and on a screen 1920
    // wide the left edge lands at 557.
    const int outerW = width_ + 2 * GetSystemMetrics(SM_CXFIXEDFRAME);
    const int outerH =
        height_ + 2 * GetSystemMetrics(SM_CYFIXEDFRAME) + GetSystemMetrics(SM_CYCAPTION);
    windowedRect_.left = (GetSystemMetrics(SM_CXSCREEN) - outerW) / 2;
    windowedRect_.top = (GetSystemMetrics(SM_CYSCREEN) - outerH) / 2;
    windowedRect_.right = windowedRect_.left + outerW;
    windowedRect_.bottom = windowedRect_.top + outerH;
    windowedStyle_ = WS_POPUP | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_CAPTION |
                     WS_SYSMENU | WS_MINIMIZEBOX;
    fullScreenRect_ = RECT{0, 0, width_, height_};
    fullScreenStyle_ = WS_POPUP | WS_VISIBLE;
    g_pWindowedRect = &windowedRect_;
    g_pFullScreenRect = &fullScreenRect_;

    PlatformSetDepthBufferHint(depthBuffer_ != 0);
    HWND h;
    if (windowed_) {
      h = CreateWindowExA(0, title_, title_, windowedStyle_, windowedRect_.left,
                          windowedRect_.top, windowedRect_.right - windowedRect_.left,
                          windowedRect_.bottom - windowedRect_.top, nullptr, nullptr, instance_,
                          this);
    } else {
      // The window is made without a size here. The renderer receives fullScreenRect_ and its
      // style later, in OnInit.
      h = CreateWindowExA(WS_EX_TOPMOST, title_, title_, fullScreenStyle_, 0, 0, 0, 0, nullptr,
                          nullptr, instance_, this);
    }
    if (!h) {
      Out_log("Can't create window");
      return false;
    }
    window_ = h;
    g_hWnd = h;
    ShowWindow(h, SW_SHOWNORMAL);
    HICON icon = LoadIconA(instance_, MAKEINTRESOURCEA(iconId_));
    SendMessageA(h, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
    SendMessageA(h, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
  } else {
    // A hosted start leaves window_ null, so GetWindow() returns null while g_hWnd holds the
    // parent. The parent's client area replaces the default width and height.
    g_hWnd = parent;
    GetClientRect(parent, &windowedRect_);
    windowedStyle_ = static_cast<DWORD>(GetWindowLongPtrA(parent, GWL_STYLE));
    width_ = windowedRect_.right - windowedRect_.left;
    height_ = windowedRect_.bottom - windowedRect_.top;
    windowed_ = 1;
    g_pWindowedRect = &windowedRect_;
    g_pFullScreenRect = &fullScreenRect_;
  }

  // The factory must run first, since OnInit works on the renderer singleton at once.
  if (factory) factory();
  PreInit();
  return OnInit();
}

bool Application::OnInit() {
  Gfx* gfx = Gfx::Instance();
  gfx->SetWindow(g_hWnd, &windowedRect_, &fullScreenRect_, windowedStyle_, fullScreenStyle_);
  // A renderer that fails to start ends the start-up here, before the functors and the mouse are
  // set up.
  if (!gfx->Init(width_, height_, windowed_ != 0, bitsPerPixel_, vsync_ != 0, depthBuffer_ != 0))
    return false;
  Functors::Instance()->Initialize();
  Mouse::Instance()->Init(g_hWnd, width_, height_);
  return true;
}

void Application::Run() {
  CallTrace trace("Application::Run");
  for (;;) {
    MSG msg;
    // One message is handled per turn, and a frame runs only when the queue is empty. A steady
    // stream of messages therefore holds frames back.
    if (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) break;
      // Characters are made only while a control holds the keyboard.
      if (!focus_.empty()) TranslateMessage(&msg);
      DispatchMessageA(&msg);
    } else if (!RunStep()) {
      // RunStep returns false once g_bQuit is set. The loop then idles in short sleeps until
      // WM_QUIT arrives.
      Sleep(10);
    }
  }
}

bool Application::RunStep() {
  CallTrace trace("Application::RunStep");
  // An inactive program still updates and renders. The sleep only gives processor time away.
  if (!active_) Sleep(1);
  Update();
  // Tested after Update, because the update itself may have destroyed the window that Render would
  // draw into.
  if (g_bQuit) return false;
  Gfx::Instance()->Render();
  return true;
}

float Application::GetFrameTime() { return Timer::Instance()->GetDelta(); }

bool Application::Update() {
  CallTrace trace("Application::Update");
  UpdateList::Instance()->Update(0);
  // Read once, so that all the steps below that take a time work with the same value, also when a
  // derived class overrides GetFrameTime.
  const float dt = GetFrameTime();
  // The list may change while it runs (an object may unregister itself), so
  // the walk goes over a copy kept from frame to frame, and skips objects
  // that have left the list meanwhile.
  updateWalk_.assign(updates_.begin(), updates_.end());
  // An object added during the walk is not in the copy and first runs in the next frame.
  for (IUpdate* u : updateWalk_)
    if (std::find(updates_.begin(), updates_.end(), u) != updates_.end()) u->Update(dt);
  Mouse::Instance()->Update();
  AnimationManager::Instance()->Update();
  PanelManager::Instance()->Update();
  ParticleManager::Instance()->Update(dt);
  SoundManager::Instance()->Update(dt);
  UpdateList::Instance()->Update(dt);
  if (OnlineScores::Exists()) OnlineScores::Instance()->Update();
  Timer::Instance()->Update();
  return true;
}

namespace {
// The files being loaded, outermost first. Data files name other data files
// (sound, music and font elements do), and a file that names itself, or a
// ring of files, would otherwise be read without end. The file layer takes
// either separator, any letter case and a leading "./", so the keys fold
// those away.
std::vector<std::string> g_loadingFiles;

// For example, ".\Data\Fonts.XML" becomes "data/fonts.xml". A leading "../" is not resolved, so
// two spellings of one file that differ in it give different keys.
std::string DataFileKey(const char* name) {
  while (name[0] == '.' && (name[1] == '/' || name[1] == '\\')) name += 2;
  std::string key = name;
  std::replace(key.begin(), key.end(), '\\', '/');
  ToLowerAscii(key);
  return key;
}
}  // namespace

bool Application::LoadDataFile(const char* name, IData* userData) {
  OutputDebugStringA(FormatString("Loading:%s\n", name ? name : "(null)"));
  if (!name) return false;
  const std::string key = DataFileKey(name);
  // If a.xml loads b.xml and that names a.xml again, the list holds a.xml and b.xml, and the third
  // load is refused with false. Loading a file again after it has finished is allowed, because its
  // key is gone by then.
  if (std::find(g_loadingFiles.begin(), g_loadingFiles.end(), key) != g_loadingFiles.end()) {
    Out_log("Data file is being loaded already:%s", name);
    return false;
  }
  g_loadingFiles.push_back(key);
  XMLDocumentLoad* doc = CreateXMLDocumentLoad(nullptr);
  bool ok = false;
  if (doc) {
    doc->SetUserData(userData);
    ok = doc->Load(name) && !doc->IsAborted();
    delete doc;
  }
  // The key must go on failure as well, or the file could never be loaded again.
  g_loadingFiles.pop_back();
  if (!ok) Out_log("can't load data:%s", name);
  return ok;
}

void Application::OnLoadingComplete() {
  // The name is used before the next line frees it, so the two calls can't change places.
  PanelManager::Instance()->NewPanel(pendingPanel_, nullptr);
  SetPendingPanel(nullptr);
}

PanelControlProgress* Application::FindProgressControl(PaneObject* pane) {
  if (!pane) return nullptr;
  // Gives null both when there is no such child and when the child named "progress" is another
  // kind of control.
  return dynamic_cast<PanelControlProgress*>(pane->FindChild("progress", false));
}

void Application::AddUpdate(IUpdate* object) {
  // Keeping each object once means that it is updated once per frame.
  if (std::find(updates_.begin(), updates_.end(), object) == updates_.end())
    updates_.push_back(object);
}

void Application::RemoveUpdate(IUpdate* object) {
  auto it = std::find(updates_.begin(), updates_.end(), object);
  if (it != updates_.end()) updates_.erase(it);
}

// Pauses nest: two calls with true need two with false. From the initial 1, one call with false
// gives 0 and play starts. Further calls with false stay at 0, so they can't cancel a later pause.
void SetGlobalPause(bool pause) {
  const bool was = g_paused;
  g_pauseCounter += pause ? 1 : -1;
  if (g_pauseCounter < 1) {
    g_pauseCounter = 0;
    g_paused = false;
  } else {
    g_paused = true;
  }
  Application* app = GetApp();
  if (!g_paused && app && !app->IsActive()) {
    // Play must not run behind an inactive window: ask for the pause panel.
    PanelManager::Instance()->AddPanel(app->GetPausePanelName(), nullptr);
    if (Signal* s = GetSignal(SIGNAL_PAUSE_REQUEST)) (*s)(true);
    // Takes the pause back, from 0 to 1, so one more call with false is needed once the window is
    // active.
    ++g_pauseCounter;
    g_paused = true;
  }
  // Compares the final state with the one at entry. A release refused for an inactive window goes
  // from paused to paused and sends no change signal.
  if (g_paused != was)
    if (Signal* s = GetSignal(SIGNAL_GLOBAL_PAUSE_CHANGED)) (*s)(g_paused);
}

bool IsGlobalPaused() { return g_paused; }
int GetGlobalPauseCounter() { return g_pauseCounter; }
