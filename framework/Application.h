// The application: start-up, the window and its procedure, the frame loop,
// the global pause, the error text and the entry for loading data files.
#pragma once

#include <cstdint>
#include <list>
#include <string>
#include <vector>

#include "platform/Win32.h"

class Gfx;
class IUpdate;
class IData;
class PanelControl;
class PaneObject;
class PanelControlProgress;

struct LogoEntry {
  std::string name;
  float time = 0;
  float hold = 0;
};

class Application {
 public:
  // Creates the renderer singleton (the entry function passes its getter).
  using RendererFactory = Gfx* (*)();

  explicit Application(HINSTANCE instance);
  Application();
  virtual ~Application();

  virtual bool OnInit();
  virtual bool Initialize(const char* title, RendererFactory factory, HWND parent);
  virtual void Run();
  virtual void SaveState() {}
  virtual void OnDeviceReset() {}
  virtual bool RunStep();
  virtual float GetFrameTime();
  virtual void PreInit() {}
  virtual void OnKeyDown(int key) { (void)key; }
  virtual void OnKeyUp(int key) { (void)key; }
  virtual void OnLoadingComplete();
  virtual PanelControlProgress* FindProgressControl(PaneObject* pane);
  virtual bool Update();
  virtual void SetActive(bool active);

  void SetDefaults();
  void SetInstance(HINSTANCE instance) { instance_ = instance; }
  HINSTANCE GetInstance() const { return instance_; }

  const char* GetError() const { return error_; }
  bool SetError(const char* text);
  const char* GetUserFolder() const { return userFolder_.c_str(); }
  void SetUserFolder(const char* folder);
  const char* GetLanguage() const;
  void SetLanguage(const char* language);
  void SetPausePanelName(const char* name);
  const char* GetPausePanelName() const { return pausePanel_; }
  void SetPendingPanel(const char* name);
  const char* GetPendingPanel() const { return pendingPanel_; }
  bool LoadDataFile(const char* name, IData* userData);

  // One pass over the configuration: with logos, only its Logo elements
  // (the logos are queued and the first is shown; a file without logos runs
  // the full pass at once); without, the whole file. False, with the error
  // text "can't load:%s" for an unreadable file in the logo pass, or the
  // log line "can't load data:%s" for a failed full pass.
  bool LoadConfig(const char* path, bool withLogos);
  // A logo has ended: the next one shows, or after the last the full pass
  // runs. A full pass that fails then ends the program as a failed start-up.
  void OnLogoFinished();
  std::list<LogoEntry>& GetLogos() { return logos_; }
  const std::string& GetConfigPath() const { return configPath_; }

  // A start-up that fails after the frame loop has begun: the error text
  // (set to the one given when there is none) shows in the "Error" box, the
  // window goes and the program ends with -1.
  void FailRunning(const char* text);
  // What the entry function returns after the loop: 0, or -1 after
  // FailRunning.
  int GetExitCode() const { return exitCode_; }

  void AddUpdate(IUpdate* object);
  void RemoveUpdate(IUpdate* object);

  // Window side: keyboard focus, shortcuts and keys.
  void PushFocus(PanelControl* control);
  void RemoveFocus(PanelControl* control);
  void AddShortcut(PanelControl* control);
  void RemoveShortcut(PanelControl* control);
  void DispatchShortcut(std::uint8_t key);
  void HandleKeyDown(std::uint8_t key);
  void HandleKeyUp(std::uint8_t key);
  void HandleChar(std::uint8_t character);
  // Switches by the renderer's own mode, so that a switch made elsewhere (the
  // "fullscreen" check box) leaves no stale flag behind.
  void ToggleFullscreen();
  // The windowed flag takes the renderer's mode.
  void SyncWindowedFlag();
  void OnDestroy();
  bool CanClose() { return true; }
  void Redraw();
  static LRESULT AppProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  bool IsActive() const { return active_ != 0; }
  HWND GetWindow() const { return window_; }
  const char* GetTitle() const { return title_; }
  int GetWidth() const { return width_; }
  int GetHeight() const { return height_; }
  bool IsWindowed() const { return windowed_ != 0; }
  // The mode the window is made in; the common profile file restores it.
  void SetWindowed(bool windowed) { windowed_ = windowed ? 1 : 0; }
  bool IsOnline() const { return online_ != 0; }
  void SetOnline(bool online) { online_ = online ? 1 : 0; }
  const std::vector<PanelControl*>& GetFocusStack() const { return focus_; }
  const std::list<PanelControl*>& GetShortcuts() const { return shortcuts_; }
  const std::list<IUpdate*>& GetUpdateObjects() const { return updates_; }
  const RECT& GetWindowedRect() const { return windowedRect_; }
  const RECT& GetFullScreenRect() const { return fullScreenRect_; }
  DWORD GetWindowedStyle() const { return windowedStyle_; }
  DWORD GetFullScreenStyle() const { return fullScreenStyle_; }

 protected:
  HINSTANCE instance_ = nullptr;
  std::uint8_t active_ = 0;
  char* title_ = nullptr;
  int width_ = 800;
  int height_ = 600;
  int bitsPerPixel_ = 32;
  std::uint8_t vsync_ = 0;
  std::uint8_t windowed_ = 1;
  std::uint8_t depthBuffer_ = 1;
  int iconId_ = 101;
  std::uint8_t online_ = 0;
  std::list<IUpdate*> updates_;
  std::list<LogoEntry> logos_;
  std::string configPath_;
  HWND window_ = nullptr;
  RECT windowedRect_{0, 0, 0, 0};
  DWORD windowedStyle_ = 0;
  RECT fullScreenRect_{0, 0, 0, 0};
  DWORD fullScreenStyle_ = 0;
  std::vector<PanelControl*> focus_;
  char* error_ = nullptr;
  std::string userFolder_;
  std::list<PanelControl*> shortcuts_;
  char pausePanel_[64];
  char* language_ = nullptr;
  char* pendingPanel_ = nullptr;
  std::vector<IUpdate*> updateWalk_;  // the update objects of the running frame
  int exitCode_ = 0;
};

// Process-wide values of the shell.
Application* GetApp();
extern HWND g_hWnd;
extern RECT* g_pWindowedRect;
extern RECT* g_pFullScreenRect;
extern std::uint8_t g_bQuit;
extern const char* g_AppTitle;
extern const char* g_Version;

// The texture queue's completion callback of the loading panel; the
// argument is the application.
void OnLoadingFinished(void* application, int value);

// The global pause: a counter that starts at 1 (paused).
void SetGlobalPause(bool pause);
bool IsGlobalPaused();
int GetGlobalPauseCounter();
