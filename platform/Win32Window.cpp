// Windows, window classes, the message queue and cursors over SDL2.
//
// Each window is an SDL window with a GL context. SDL's events become the
// messages the window procedure expects; messages the engine posts itself
// share the same queue. Everything runs on the main thread.
#include <SDL2/SDL.h>
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <link.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <set>
#include <string>

#include "platform/Platform.h"
#include "platform/SdlWindow.h"
#include "platform/TestControl.h"
#include "platform/TestHooks.h"
#include "platform/Win32.h"

namespace {

// A registered class. The entry owns its name text, because the descriptor it copies holds only
// pointers into the caller's memory.
struct WindowClass {
  WNDCLASSA desc;
  std::string name;
};

// One window's whole state, kept by value in State::windows. Entries of a std::map do not move, so
// a pointer from Find stays good while other windows come and go, and ends only when this entry is
// erased.
struct Window {
  std::string className;
  std::string caption;
  // The procedure in force now: copied from the class at creation and replaceable through
  // SetWindowLongPtrA, so a change affects this window alone.
  WNDPROC proc = nullptr;
  DWORD style = 0;
  DWORD exStyle = 0;
  SDL_Window* sdl = nullptr;
  SDL_GLContext gl = nullptr;
  // The open descriptor is the lock itself: flock holds as long as it stays open. -1 means this
  // window holds no lock, and then the lock file must not be removed either.
  int lockFd = -1;
  // Where the lock was taken: the runtime folder read later may be another.
  std::string lockPath;
  // One flag rather than queued messages, so ten InvalidateRect calls before the next paint still
  // give one WM_PAINT.
  bool paintPending = false;
  // Set once DestroyWindow has begun. The entry still exists while WM_DESTROY runs, but MainWindow
  // and FindWindowA pass over it and a nested DestroyWindow returns FALSE.
  bool destroying = false;
};

// What an HCURSOR points to. The cursor may be null where the video driver makes none, and system
// marks the shared objects that DestroyCursor leaves alone.
struct CursorObject {
  SDL_Cursor* cursor;
  bool system;
  const char* kind;  // "arrow", "hand" or "custom"
};

struct State {
  std::map<std::string, WindowClass> classes;
  // Keyed by the number that serves as the handle. The map is ordered and the numbers only go up,
  // so walking it visits windows from oldest to newest.
  std::map<std::uintptr_t, Window> windows;
  // Starts at 1 so that no window gets the null handle. Numbers are not reused, so a stale handle
  // finds nothing instead of a newer window.
  std::uintptr_t nextId = 1;
  std::deque<MSG> queue;
  // Quit is a flag beside the queue, not an entry in it, which lets PeekMessageA hold it back
  // until messages and paints are done.
  bool quitPosted = false;
  int quitCode = 0;
  // Read when a window is created; changing it does nothing to windows that already exist.
  bool depthHint = true;
  bool videoTried = false;
  bool videoOk = false;
  HCURSOR current = nullptr;
  // The last mouse position in client coordinates of lastMouseWindow. GetCursorPos turns it into a
  // screen position by adding that window's origin.
  POINT lastMouseClient{0, 0};
  HWND lastMouseWindow = nullptr;
  HWND focus = nullptr;
};

// Made on first use and never destroyed: singletons that the destroy list
// takes down from its exit handler (a program that ends through exit())
// still close their windows and cursors through it, after every static
// object made later than the list is gone.
State& S() {
  static State* s = new State;
  return *s;
}

HWND ToHandle(std::uintptr_t id) { return reinterpret_cast<HWND>(id); }

// Gives null for the null handle, a destroyed window and the foreign handle alike, so this lookup
// is how the calls taking a handle reject a bad one.
Window* Find(HWND h) {
  auto it = S().windows.find(reinterpret_cast<std::uintptr_t>(h));
  return it == S().windows.end() ? nullptr : &it->second;
}

// A handle that stands for a window of another process.
HWND ForeignWindow() { return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(~0ull - 16)); }

// Turns free text into a single path component: "My/Game" becomes "My_Game". Bytes from 128 up
// pass through, so UTF-8 names stay readable.
std::string SanitizeForFileName(const std::string& text) {
  std::string out;
  for (unsigned char c : text) {
    if (c == '/' || c == '\\' || c < 32 || c == 127)
      out += '_';
    else
      out += static_cast<char>(c);
  }
  // An empty name, "." and ".." would not name a plain file, so they get an underscore in front:
  // ".." becomes "_..".
  if (out.empty() || out == "." || out == "..") out = "_" + out;
  return out;
}

// The single-instance lock of a class and caption. The runtime folder may
// be the system's shared one, so the name carries the user id: another
// user's copy holds a lock of another name.
std::string LockPath(const std::string& cls, const std::string& caption) {
  std::string name = SanitizeForFileName(cls);
  // The caption is added only when it differs from the class. For user id 1000, class "Game" with
  // caption "Game" gives Game.1000.lock, and with caption "Setup" gives Game-Setup.1000.lock.
  // FindWindowA relies on this when it has no caption and passes the class name twice.
  if (caption != cls) name += "-" + SanitizeForFileName(caption);
  return PlatformRuntimeFolder() + "/" + name + "." + std::to_string(geteuid()) + ".lock";
}

// The lock file at the path when it is this user's own: a plain file of
// this user's with no second name. Anyone may have put something at a
// place in a shared folder first: a symlink there is never followed, a
// pipe never waited on, and what is not this user's own is let go, never
// locked or written (the lock needs no write, so the file is opened for
// reading only). -1 when there is none, with the reason.
int OpenOwnLock(const std::string& path, bool create, const char** why) {
  // O_CLOEXEC matters for the lock as well: a child program that inherited the descriptor would
  // keep the lock alive after this process had closed it. O_NOFOLLOW makes a symlink fail with
  // ELOOP, which is reported separately below.
  const int fd = open(path.c_str(),
                      O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | (create ? O_CREAT : 0), 0600);
  if (fd < 0) {
    *why = errno == ELOOP ? "a symbolic link" : std::strerror(errno);
    return -1;
  }
  // The checks use the open descriptor, not the path, so they describe the very file that will be
  // locked even if the name is changed meanwhile.
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid() || st.st_nlink != 1) {
    close(fd);
    *why = "not a file of this user's own";
    return -1;
  }
  return fd;
}

// Returns the descriptor that holds the lock, or -1. The caller must keep it open for as long as
// the lock should last; the system drops the lock by itself if the process dies.
int TakeLock(const std::string& path) {
  const char* why = nullptr;
  const int fd = OpenOwnLock(path, true, &why);
  if (fd < 0) {
    // The program runs on; only a second copy of it is not kept out.
    std::fprintf(stderr, "single-instance lock %s not taken: %s\n", path.c_str(), why);
    return -1;
  }
  // LOCK_NB makes a lock held by another copy fail at once instead of waiting for that copy to
  // end. This case gives -1 without a message.
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

// Tests the lock by trying to take it, and gives it back at once if that works. The file is not
// created here, so asking about a program that is not running leaves nothing behind; a file that
// cannot be opened counts as not held.
bool LockHeldElsewhere(const std::string& cls, const std::string& caption) {
  const char* why = nullptr;
  const int fd = OpenOwnLock(LockPath(cls, caption), false, &why);
  if (fd < 0) return false;
  bool held = flock(fd, LOCK_EX | LOCK_NB) != 0;
  if (!held) flock(fd, LOCK_UN);
  close(fd);
  return held;
}

// Adds a message at the back of the shared queue, stamped with the time and the last mouse
// position. Mouse events must therefore update lastMouseClient before they post, or they would
// carry the position of the event before.
void Post(HWND h, UINT message, WPARAM w, LPARAM l) {
  MSG m{};
  m.hwnd = h;
  m.message = message;
  m.wParam = w;
  m.lParam = l;
  m.time = SDL_GetTicks();
  m.pt = S().lastMouseClient;
  S().queue.push_back(m);
}

// Maps an SDL key to a Win32 virtual key, or to 0 for a key with no counterpart here, which the
// caller drops. SDL names letters by their lower-case character and Win32 by the upper-case one:
// SDLK_c gives 'A' + 2, which is 'C'.
int VirtualKey(SDL_Keycode k) {
  if (k >= SDLK_a && k <= SDLK_z) return 'A' + (k - SDLK_a);
  if (k >= SDLK_0 && k <= SDLK_9) return '0' + (k - SDLK_0);
  if (k >= SDLK_F1 && k <= SDLK_F12) return VK_F1 + (k - SDLK_F1);
  // SDL orders the keypad 1 to 9 and then 0, while Win32 starts at 0. Keypad 5 gives VK_NUMPAD0 +
  // 1 + 4, that is VK_NUMPAD0 + 5; keypad 0 falls outside the run and has its own case below.
  if (k >= SDLK_KP_1 && k <= SDLK_KP_9) return VK_NUMPAD0 + 1 + (k - SDLK_KP_1);
  switch (k) {
    case SDLK_BACKSPACE: return VK_BACK;
    case SDLK_TAB: return VK_TAB;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return VK_RETURN;
    case SDLK_ESCAPE: return VK_ESCAPE;
    case SDLK_SPACE: return VK_SPACE;
    case SDLK_PAGEUP: return VK_PRIOR;
    case SDLK_PAGEDOWN: return VK_NEXT;
    case SDLK_END: return VK_END;
    case SDLK_HOME: return VK_HOME;
    case SDLK_LEFT: return VK_LEFT;
    case SDLK_UP: return VK_UP;
    case SDLK_RIGHT: return VK_RIGHT;
    case SDLK_DOWN: return VK_DOWN;
    case SDLK_INSERT: return VK_INSERT;
    case SDLK_DELETE: return VK_DELETE;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT: return VK_SHIFT;
    case SDLK_LCTRL:
    case SDLK_RCTRL: return VK_CONTROL;
    case SDLK_LALT:
    case SDLK_RALT: return VK_MENU;
    case SDLK_PAUSE: return VK_PAUSE;
    case SDLK_CAPSLOCK: return VK_CAPITAL;
    case SDLK_KP_0: return VK_NUMPAD0;
    case SDLK_KP_MULTIPLY: return VK_MULTIPLY;
    case SDLK_KP_PLUS: return VK_ADD;
    case SDLK_KP_MINUS: return VK_SUBTRACT;
    case SDLK_KP_PERIOD: return VK_DECIMAL;
    case SDLK_KP_DIVIDE: return VK_DIVIDE;
    default: return 0;
  }
}

// The way back, used to inject test keys. It covers fewer keys than VirtualKey: keypad, Pause and
// Caps Lock codes give SDLK_UNKNOWN, and Shift, Control and Alt come back as the left-hand key.
SDL_Keycode SdlKeyFromVirtual(int vk) {
  if (vk >= 'A' && vk <= 'Z') return SDLK_a + (vk - 'A');
  if (vk >= '0' && vk <= '9') return SDLK_0 + (vk - '0');
  if (vk >= VK_F1 && vk <= VK_F12) return SDLK_F1 + (vk - VK_F1);
  switch (vk) {
    case VK_BACK: return SDLK_BACKSPACE;
    case VK_TAB: return SDLK_TAB;
    case VK_RETURN: return SDLK_RETURN;
    case VK_ESCAPE: return SDLK_ESCAPE;
    case VK_SPACE: return SDLK_SPACE;
    case VK_PRIOR: return SDLK_PAGEUP;
    case VK_NEXT: return SDLK_PAGEDOWN;
    case VK_END: return SDLK_END;
    case VK_HOME: return SDLK_HOME;
    case VK_LEFT: return SDLK_LEFT;
    case VK_UP: return SDLK_UP;
    case VK_RIGHT: return SDLK_RIGHT;
    case VK_DOWN: return SDLK_DOWN;
    case VK_INSERT: return SDLK_INSERT;
    case VK_DELETE: return SDLK_DELETE;
    case VK_SHIFT: return SDLK_LSHIFT;
    case VK_CONTROL: return SDLK_LCTRL;
    case VK_MENU: return SDLK_LALT;
    default: return SDLK_UNKNOWN;
  }
}

// Whether a window made before the one of this id is still there.
bool MainWindowBefore(std::uintptr_t id) {
  for (auto& [key, w] : S().windows)
    if (key < id && !w.destroying) return true;
  return false;
}

// FNV-1a over an icon's pixels, row by row, for the test channel to tell
// one picture from another.
std::uint32_t SurfaceHash(SDL_Surface* surface) {
  // This start value is also the result for an empty surface or one that cannot be locked.
  std::uint32_t hash = 2166136261u;
  if (SDL_LockSurface(surface) != 0) return hash;
  // Only the bytes that hold pixels are hashed. Rows lie pitch bytes apart and may end in padding,
  // whose content would make equal pictures hash differently.
  const int rowBytes = surface->w * surface->format->BytesPerPixel;
  for (int y = 0; y < surface->h; ++y) {
    const auto* row = static_cast<const unsigned char*>(surface->pixels) + y * surface->pitch;
    for (int x = 0; x < rowBytes; ++x) hash = (hash ^ row[x]) * 16777619u;
  }
  SDL_UnlockSurface(surface);
  return hash;
}

// The oldest window not being destroyed, or null. It receives quit requests, and also keys and
// text whose SDL window is not known here.
HWND MainWindow() {
  for (auto& [id, w] : S().windows)
    if (!w.destroying) return ToHandle(id);
  return nullptr;
}

WPARAM MouseKeyFlags(Uint32 buttons) {
  WPARAM w = 0;
  if (buttons & SDL_BUTTON_LMASK) w |= MK_LBUTTON;
  if (buttons & SDL_BUTTON_RMASK) w |= MK_RBUTTON;
  if (buttons & SDL_BUTTON_MMASK) w |= MK_MBUTTON;
  return w;
}

// Turns one SDL event into zero or more queued messages. It does not call the window procedure;
// that waits until the program fetches and dispatches the message.
void TranslateSdlEvent(const SDL_Event& e) {
  State& s = S();
  switch (e.type) {
    case SDL_QUIT: {
      // SIGINT, SIGTERM or the last window closing: close the way the close
      // button does.
      if (HWND h = MainWindow()) Post(h, WM_CLOSE, 0, 0);
      break;
    }
    case SDL_WINDOWEVENT: {
      HWND h = PlatformWindowFromSdlId(e.window.windowID);
      if (!h) break;
      switch (e.window.event) {
        case SDL_WINDOWEVENT_FOCUS_GAINED: Post(h, WM_ACTIVATEAPP, TRUE, 0); break;
        case SDL_WINDOWEVENT_FOCUS_LOST: Post(h, WM_ACTIVATEAPP, FALSE, 0); break;
        case SDL_WINDOWEVENT_MINIMIZED: Post(h, WM_SIZE, SIZE_MINIMIZED, 0); break;
        case SDL_WINDOWEVENT_MAXIMIZED: Post(h, WM_SIZE, SIZE_MAXIMIZED, 0); break;
        // SDL's event does not carry the size, so it is asked for here. A restored 800 by 600
        // window posts 800 in the low word and 600 in the high word.
        case SDL_WINDOWEVENT_RESTORED: {
          int w = 0, hh = 0;
          SDL_GetWindowSize(PlatformSdlWindow(h), &w, &hh);
          Post(h, WM_SIZE, SIZE_RESTORED, MAKELPARAM(w, hh));
          break;
        }
        // Goes through the paint flag, not the queue, so a burst of expose events is merged into
        // one WM_PAINT.
        case SDL_WINDOWEVENT_EXPOSED: InvalidateRect(h, nullptr, FALSE); break;
        case SDL_WINDOWEVENT_CLOSE: Post(h, WM_CLOSE, 0, 0); break;
        default: break;
      }
      break;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      HWND h = PlatformWindowFromSdlId(e.key.windowID);
      if (!h) h = MainWindow();
      if (!h) break;
      const int vk = VirtualKey(e.key.keysym.sym);
      if (!vk) break;
      const bool down = e.type == SDL_KEYDOWN;
      // Packed as Win32 does it: repeat count 1 in the low word, scan code in bits 16 to 23, bit
      // 31 set for a release. The scan code is SDL's own number: the A key is 4 there, so a first
      // press gives 0x00040001.
      LPARAM data = 1 | (static_cast<LPARAM>(e.key.keysym.scancode & 0xFF) << 16);
      if (e.key.repeat) data |= KF_REPEAT_BIT;
      if (!down) data |= KF_REPEAT_BIT | (static_cast<LPARAM>(1) << 31);
      if (e.key.keysym.mod & KMOD_ALT) {
        // With Alt held only Alt+Enter reaches the window, as a system key.
        if (down && vk == VK_RETURN) Post(h, WM_SYSKEYDOWN, vk, data | KF_ALTDOWN_BIT);
        break;
      }
      // The Alt key itself is not reported. Its release can arrive with the Alt modifier already
      // cleared, so the test above does not catch every case.
      if (vk == VK_MENU) break;
      Post(h, down ? WM_KEYDOWN : WM_KEYUP, static_cast<WPARAM>(vk), data);
      break;
    }
    case SDL_TEXTINPUT: {
      HWND h = PlatformWindowFromSdlId(e.text.windowID);
      if (!h) h = MainWindow();
      if (!h) break;
      // Posts one message per byte and keeps only ASCII from 32 up. Characters beyond ASCII take
      // several UTF-8 bytes, all 128 or higher, so they are dropped whole.
      for (const char* p = e.text.text; *p; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c >= 32 && c < 128) Post(h, WM_APP_TEXTINPUT, c, 1);
      }
      break;
    }
    case SDL_MOUSEMOTION: {
      HWND h = PlatformWindowFromSdlId(e.motion.windowID);
      if (!h) break;
      s.lastMouseClient = POINT{e.motion.x, e.motion.y};
      s.lastMouseWindow = h;
      // Posted ahead of the move so the procedure can choose the cursor first. The low word says
      // the mouse is over the client area, the high word which message caused it.
      Post(h, WM_SETCURSOR, reinterpret_cast<WPARAM>(h), HTCLIENT | (static_cast<LPARAM>(WM_MOUSEMOVE) << 16));
      Post(h, WM_MOUSEMOVE, MouseKeyFlags(e.motion.state), MAKELPARAM(e.motion.x, e.motion.y));
      break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      HWND h = PlatformWindowFromSdlId(e.button.windowID);
      if (!h) break;
      int base;
      switch (e.button.button) {
        case SDL_BUTTON_LEFT: base = WM_LBUTTONDOWN; break;
        case SDL_BUTTON_RIGHT: base = WM_RBUTTONDOWN; break;
        case SDL_BUTTON_MIDDLE: base = WM_MBUTTONDOWN; break;
        // Other buttons leave before the stored mouse position is touched, so they change nothing.
        default: return;
      }
      s.lastMouseClient = POINT{e.button.x, e.button.y};
      s.lastMouseWindow = h;
      // For each button Win32 numbers down, up and double click in a row, hence base, base + 1 and
      // base + 2. SDL counts clicks on without end, so every second press is the double: counts 1,
      // 2, 3, 4 give down, double, down, double.
      UINT msg;
      if (e.type == SDL_MOUSEBUTTONUP)
        msg = base + 1;
      else
        msg = (e.button.clicks % 2 == 0) ? base + 2 : base;
      // The button event names just the one button that changed, so the set of held buttons is
      // read from SDL's mouse state at this moment.
      Post(h, msg, MouseKeyFlags(SDL_GetMouseState(nullptr, nullptr)),
           MAKELPARAM(e.button.x, e.button.y));
      break;
    }
    default: break;
  }
}

// Moves everything SDL has waiting into the queue. PeekMessageA calls it, so input arrives only
// while the program keeps fetching messages.
void PumpSdl() {
  State& s = S();
  if (!s.videoOk) return;
  SDL_Event e{};
  // An end signal takes the same path as SDL_QUIT, so it too becomes a WM_CLOSE for the main
  // window.
  if (testcontrol::TakeEndSignal()) {
    e.type = SDL_QUIT;
    TranslateSdlEvent(e);
  }
  while (SDL_PollEvent(&e)) TranslateSdlEvent(e);
}

// The filter of PeekMessageA: a null window accepts all windows, and a range of 0 to 0 accepts all
// messages. Otherwise both ends of the range are included.
bool Matches(const MSG& m, HWND h, UINT lo, UINT hi) {
  if (h && m.hwnd != h) return false;
  if (lo == 0 && hi == 0) return true;
  return m.message >= lo && m.message <= hi;
}

// Calls the window's procedure directly. A window that is gone gives 0, so messages still queued
// for a destroyed window are harmless. The procedure may destroy its own window, so the entry must
// not be used after the call.
LRESULT CallProc(HWND h, UINT message, WPARAM w, LPARAM l) {
  Window* win = Find(h);
  if (!win || !win->proc) return 0;
  return win->proc(h, message, w, l);
}

}  // namespace

// Drivers that SDL and GL load at run time (Mesa's among them) are unloaded
// again at exit, and LeakSanitizer then cannot tell their own leaks from
// ours. Keeping every loaded library resident until the process ends costs
// nothing and keeps their symbols known.
void PlatformPinLoadedLibraries() {
  // RTLD_NOLOAD loads nothing new and only finds what is already loaded, while RTLD_NODELETE marks
  // it to stay. The main program is listed with an empty name and is skipped. Returning 0 keeps
  // the walk going.
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void*) -> int {
        if (info->dlpi_name && info->dlpi_name[0])
          dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
        return 0;
      },
      nullptr);
}

// --- Internal accessors ---------------------------------------------------

bool PlatformEnsureVideo() {
  State& s = S();
  // Video is started at most once. A failure is remembered too, so later calls return false
  // without trying or printing again.
  if (s.videoTried) return s.videoOk;
  s.videoTried = true;
  s.videoOk = SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0;
  if (!s.videoOk) std::fprintf(stderr, "video: %s\n", SDL_GetError());
  return s.videoOk;
}

void PlatformRequestGlContext() {
  // The reset wipes every GL attribute set earlier. Callers must set their own attributes after
  // this call, as CreateWindowExA does with colour and depth sizes.
  SDL_GL_ResetAttributes();
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
}

SDL_Window* PlatformSdlWindow(HWND h) {
  Window* w = Find(h);
  return w ? w->sdl : nullptr;
}

SDL_GLContext PlatformGlContext(HWND h) {
  Window* w = Find(h);
  return w ? w->gl : nullptr;
}

HWND PlatformWindowFromSdlId(Uint32 id) {
  for (auto& [key, w] : S().windows)
    if (w.sdl && SDL_GetWindowID(w.sdl) == id) return ToHandle(key);
  return nullptr;
}

void PlatformSetDepthBufferHint(bool depth) { S().depthHint = depth; }

// --- Classes and windows --------------------------------------------------

ATOM RegisterClassA(const WNDCLASSA* cls) {
  if (!cls || !cls->lpszClassName || !cls->lpfnWndProc) return 0;
  State& s = S();
  // A name already registered is refused with 0, and the first registration stays as it was.
  if (s.classes.count(cls->lpszClassName)) return 0;
  WindowClass& wc = s.classes[cls->lpszClassName];
  wc.desc = *cls;
  wc.name = cls->lpszClassName;
  // Points the descriptor at the entry's own copy of the name, since the caller's string may not
  // outlive this call. The menu name is cleared below for the same reason: nothing here keeps its
  // text.
  wc.desc.lpszClassName = wc.name.c_str();
  wc.desc.lpszMenuName = nullptr;
  return static_cast<ATOM>(s.classes.size());
}

BOOL UnregisterClassA(const char* className, HINSTANCE) {
  if (!className) return FALSE;
  State& s = S();
  // A class stays while a window still uses it, including one in the middle of being destroyed.
  for (auto& [id, w] : s.windows)
    if (w.className == className) return FALSE;
  return s.classes.erase(className) ? TRUE : FALSE;
}

// Builds the window in a fixed order: entry, lock, GL attributes, SDL window, context, then
// WM_CREATE. The procedure can thus use the handle and draw with GL from its first message. A null
// result means an unknown class, no video, no SDL window, or a procedure that refused.
HWND CreateWindowExA(DWORD exStyle, const char* className, const char* caption, DWORD style, int x,
                     int y, int width, int height, HWND parent, void*, HINSTANCE instance,
                     void* param) {
  State& s = S();
  if (!className) return nullptr;
  auto cls = s.classes.find(className);
  if (cls == s.classes.end()) return nullptr;
  if (!PlatformEnsureVideo()) return nullptr;

  const std::string cap = caption ? caption : "";
  const std::uintptr_t id = s.nextId++;
  Window& w = s.windows[id];
  w.className = className;
  w.caption = cap;
  w.proc = cls->second.desc.lpfnWndProc;
  w.style = style;
  w.exStyle = exStyle;
  // The path is built once and kept, so that DestroyWindow removes the file that was really
  // locked.
  w.lockPath = LockPath(w.className, w.caption);
  w.lockFd = TakeLock(w.lockPath);

  // SDL reads GL attributes when it creates the window, so all of them must be set before
  // SDL_CreateWindow.
  PlatformRequestGlContext();
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, s.depthHint ? 16 : 0);

  Uint32 flags = SDL_WINDOW_OPENGL;
  flags |= (style & WS_VISIBLE) ? SDL_WINDOW_SHOWN : SDL_WINDOW_HIDDEN;
  if (!(style & WS_CAPTION)) flags |= SDL_WINDOW_BORDERLESS;
  if (exStyle & WS_EX_TOPMOST) flags |= SDL_WINDOW_ALWAYS_ON_TOP;
  // SDL gets a size of at least 1 by 1. The WM_CREATE data below still carries the width and
  // height as the caller gave them.
  const int cw = width > 0 ? width : 1;
  const int ch = height > 0 ? height : 1;
  w.sdl = SDL_CreateWindow(cap.c_str(), x, y, cw, ch, flags);
  if (!w.sdl) {
    // No GL at all: a window without a context still carries the program.
    w.sdl = SDL_CreateWindow(cap.c_str(), x, y, cw, ch, flags & ~SDL_WINDOW_OPENGL);
  } else {
    w.gl = SDL_GL_CreateContext(w.sdl);
    if (w.gl) SDL_GL_MakeCurrent(w.sdl, w.gl);
    // Done after the context is made, because that is when the GL driver's libraries get loaded.
    // Marking a library again for a later window does no harm.
    PlatformPinLoadedLibraries();
  }
  if (!w.sdl) {
    if (w.lockFd >= 0) close(w.lockFd);
    s.windows.erase(id);
    return nullptr;
  }

  HWND h = ToHandle(id);
  // The test channel follows the oldest live window, so a second window opened beside it does not
  // take its place.
  if (!MainWindowBefore(id)) testcontrol::SetWindow(h);
  CREATESTRUCTA cs{};
  cs.lpCreateParams = param;
  cs.hInstance = instance;
  cs.hwndParent = parent;
  cs.cx = width;
  cs.cy = height;
  cs.x = x;
  cs.y = y;
  cs.style = static_cast<LONG>(style);
  cs.lpszName = caption;
  cs.lpszClass = className;
  cs.dwExStyle = exStyle;
  // As in Win32, -1 from WM_CREATE refuses the window. DestroyWindow then cleans up, so the
  // procedure also receives WM_DESTROY.
  if (CallProc(h, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
    DestroyWindow(h);
    return nullptr;
  }
  return h;
}

BOOL DestroyWindow(HWND h) {
  Window* w = Find(h);
  if (!w || w->destroying) return FALSE;
  // Set before the procedure runs: a handler of WM_DESTROY that calls DestroyWindow again gets
  // FALSE instead of starting a second teardown. The handle, SDL window and context are still
  // valid for that handler.
  w->destroying = true;
  CallProc(h, WM_DESTROY, 0, 0);
  w = Find(h);
  if (!w) return TRUE;
  // The context is deleted before the window it was made for.
  if (w->gl) SDL_GL_DeleteContext(w->gl);
  if (w->sdl) SDL_DestroyWindow(w->sdl);
  // Only the holder of the lock removes the file; a second copy that failed to take it has -1
  // here. The name goes while the lock is still held, since after the close another copy could
  // already have locked that file.
  if (w->lockFd >= 0) {
    unlink(w->lockPath.c_str());
    close(w->lockFd);
  }
  State& s = S();
  testcontrol::SetWindow(nullptr);
  if (s.lastMouseWindow == h) s.lastMouseWindow = nullptr;
  if (s.focus == h) s.focus = nullptr;
  s.windows.erase(reinterpret_cast<std::uintptr_t>(h));
  return TRUE;
}

BOOL IsWindow(HWND h) { return Find(h) ? TRUE : FALSE; }

// Returns whether the window was visible before, not whether the call worked. Every command other
// than hide and minimize simply shows the window.
BOOL ShowWindow(HWND h, int command) {
  Window* w = Find(h);
  if (!w || !w->sdl) return FALSE;
  const bool wasVisible = (SDL_GetWindowFlags(w->sdl) & SDL_WINDOW_SHOWN) != 0;
  if (command == SW_HIDE) {
    SDL_HideWindow(w->sdl);
    w->style &= ~WS_VISIBLE;
  } else if (command == SW_MINIMIZE) {
    SDL_MinimizeWindow(w->sdl);
  } else {
    SDL_ShowWindow(w->sdl);
    w->style |= WS_VISIBLE;
  }
  return wasVisible ? TRUE : FALSE;
}

// The default for WM_CLOSE is to destroy the window. Ending the program is left to its own
// WM_DESTROY handling, since nothing here calls PostQuitMessage.
LRESULT DefWindowProcA(HWND h, UINT message, WPARAM, LPARAM) {
  switch (message) {
    case WM_CLOSE: DestroyWindow(h); return 0;
    case WM_SETCURSOR: return FALSE;
    default: return 0;
  }
}

LRESULT CallWindowProcA(WNDPROC proc, HWND h, UINT message, WPARAM w, LPARAM l) {
  return proc ? proc(h, message, w, l) : DefWindowProcA(h, message, w, l);
}

LONG_PTR SetWindowLongPtrA(HWND h, int index, LONG_PTR value) {
  Window* w = Find(h);
  if (!w) return 0;
  switch (index) {
    // Returns the old procedure so that the replacement can pass messages on to it through
    // CallWindowProcA.
    case GWL_WNDPROC: {
      LONG_PTR old = reinterpret_cast<LONG_PTR>(w->proc);
      w->proc = reinterpret_cast<WNDPROC>(value);
      return old;
    }
    case GWL_STYLE: {
      LONG_PTR old = w->style;
      w->style = static_cast<DWORD>(value);
      // Of the new style, the border and visibility are passed on to SDL. Setting WS_VISIBLE shows
      // the window, but clearing it does not hide it; ShowWindow does that.
      if (w->sdl) {
        SDL_SetWindowBordered(w->sdl, (w->style & WS_CAPTION) ? SDL_TRUE : SDL_FALSE);
        if (w->style & WS_VISIBLE) SDL_ShowWindow(w->sdl);
      }
      return old;
    }
    case GWL_EXSTYLE: {
      LONG_PTR old = w->exStyle;
      w->exStyle = static_cast<DWORD>(value);
      return old;
    }
    default: return 0;
  }
}

LONG_PTR GetWindowLongPtrA(HWND h, int index) {
  Window* w = Find(h);
  if (!w) return 0;
  switch (index) {
    case GWL_WNDPROC: return reinterpret_cast<LONG_PTR>(w->proc);
    case GWL_STYLE: return w->style;
    case GWL_EXSTYLE: return w->exStyle;
    default: return 0;
  }
}

BOOL SetWindowPos(HWND h, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
  Window* w = Find(h);
  if (!w || !w->sdl) return FALSE;
  if (insertAfter == HWND_TOPMOST || insertAfter == HWND_NOTOPMOST) {
    const bool top = insertAfter == HWND_TOPMOST;
    SDL_SetWindowAlwaysOnTop(w->sdl, top ? SDL_TRUE : SDL_FALSE);
    if (top)
      w->exStyle |= WS_EX_TOPMOST;
    else
      w->exStyle &= ~WS_EX_TOPMOST;
  }
  // A fullscreen window keeps its size and place, since the numbers given are meant for the
  // windowed state. Stacking order and showing still apply.
  const bool fullscreen = (SDL_GetWindowFlags(w->sdl) & SDL_WINDOW_FULLSCREEN) != 0;
  if (!fullscreen) {
    if (!(flags & SWP_NOSIZE) && cx > 0 && cy > 0) SDL_SetWindowSize(w->sdl, cx, cy);
    if (!(flags & SWP_NOMOVE)) SDL_SetWindowPosition(w->sdl, x, y);
  }
  if (flags & SWP_SHOWWINDOW) SDL_ShowWindow(w->sdl);
  return TRUE;
}

BOOL GetClientRect(HWND h, RECT* r) {
  Window* w = Find(h);
  if (!w || !w->sdl || !r) return FALSE;
  int cw = 0, ch = 0;
  SDL_GetWindowSize(w->sdl, &cw, &ch);
  *r = RECT{0, 0, cw, ch};
  return TRUE;
}

// Position and size are those of SDL's client area, without frame or title bar, so the size agrees
// with GetClientRect.
BOOL GetWindowRect(HWND h, RECT* r) {
  Window* w = Find(h);
  if (!w || !w->sdl || !r) return FALSE;
  int x = 0, y = 0, cw = 0, ch = 0;
  SDL_GetWindowPosition(w->sdl, &x, &y);
  SDL_GetWindowSize(w->sdl, &cw, &ch);
  *r = RECT{x, y, x + cw, y + ch};
  return TRUE;
}

BOOL ClientToScreen(HWND h, POINT* p) {
  Window* w = Find(h);
  if (!w || !w->sdl || !p) return FALSE;
  int x = 0, y = 0;
  SDL_GetWindowPosition(w->sdl, &x, &y);
  p->x += x;
  p->y += y;
  return TRUE;
}

// The rectangle is ignored and the whole window is marked. The paint comes later, from
// PeekMessageA.
BOOL InvalidateRect(HWND h, const RECT*, BOOL) {
  Window* w = Find(h);
  if (!w) return FALSE;
  w->paintPending = true;
  return TRUE;
}

HDC BeginPaint(HWND h, PAINTSTRUCT* paint) {
  Window* w = Find(h);
  // This ends the paint request; without it PeekMessageA would go on offering WM_PAINT.
  if (w) w->paintPending = false;
  if (paint) {
    *paint = PAINTSTRUCT{};
    GetClientRect(h, &paint->rcPaint);
  }
  // The window handle itself serves as the device context, so EndPaint has nothing to release.
  return reinterpret_cast<HDC>(h);
}

BOOL EndPaint(HWND, const PAINTSTRUCT*) { return TRUE; }

// Only records the window and returns the one before. An unknown handle leaves the record
// unchanged.
HWND SetFocus(HWND h) {
  HWND old = S().focus;
  if (Find(h)) S().focus = h;
  return old;
}

HWND FindWindowA(const char* className, const char* caption) {
  // Windows of this process come first. A null class or caption matches anything.
  for (auto& [id, w] : S().windows) {
    if (w.destroying) continue;
    if (className && w.className != className) continue;
    if (caption && w.caption != caption) continue;
    return ToHandle(id);
  }
  // Another process is known only by its lock, and the lock's name needs a class. The handle
  // returned for it has no entry here, so Find and IsWindow reject it; it can only tell the caller
  // that another copy is running.
  if (!className) return nullptr;
  const std::string cap = caption ? caption : className;
  return LockHeldElsewhere(className, cap) ? ForeignWindow() : nullptr;
}

// --- Messages -------------------------------------------------------------

BOOL PeekMessageA(MSG* msg, HWND h, UINT lo, UINT hi, UINT remove) {
  State& s = S();
  PumpSdl();
  // Takes the oldest message that passes the filter and leaves those it skips in their order.
  // Without PM_REMOVE the message stays and the next call finds it again.
  for (auto it = s.queue.begin(); it != s.queue.end(); ++it) {
    if (!Matches(*it, h, lo, hi)) continue;
    if (msg) *msg = *it;
    if (remove & PM_REMOVE) s.queue.erase(it);
    return TRUE;
  }
  // Paint and quit come only once nothing else waits, as on the original.
  for (auto& [id, w] : s.windows) {
    // A paint is made up on the spot and PM_REMOVE does not clear it. It comes back until
    // BeginPaint or DispatchMessageA resets the flag.
    if (!w.paintPending || (h && ToHandle(id) != h)) continue;
    if (lo || hi) {
      if (WM_PAINT < lo || WM_PAINT > hi) continue;
    }
    if (msg) {
      *msg = MSG{};
      msg->hwnd = ToHandle(id);
      msg->message = WM_PAINT;
      msg->time = SDL_GetTicks();
    }
    return TRUE;
  }
  // Quit belongs to no window, so a call that asks for one window's messages does not see it.
  if (s.quitPosted && !h && ((!lo && !hi) || (WM_QUIT >= lo && WM_QUIT <= hi))) {
    if (msg) {
      *msg = MSG{};
      msg->message = WM_QUIT;
      msg->wParam = static_cast<WPARAM>(s.quitCode);
    }
    if (remove & PM_REMOVE) s.quitPosted = false;
    return TRUE;
  }
  return FALSE;
}

// Turns typed text into WM_CHAR at the back of the queue. Key messages are not translated, because
// SDL already reports the text they produce, with layout and Shift applied.
BOOL TranslateMessage(const MSG* msg) {
  if (!msg || msg->message != WM_APP_TEXTINPUT) return FALSE;
  const WPARAM c = msg->wParam;
  if (c < 32 || c >= 128) return FALSE;
  Post(msg->hwnd, WM_CHAR, c, msg->lParam);
  return TRUE;
}

LRESULT DispatchMessageA(const MSG* msg) {
  if (!msg || !msg->hwnd) return 0;
  // Typed text that was not translated is not a message the program knows.
  if (msg->message == WM_APP_TEXTINPUT) return 0;
  if (msg->message == WM_PAINT) {
    // Painting clears the request even when the procedure does not.
    LRESULT r = CallProc(msg->hwnd, WM_PAINT, msg->wParam, msg->lParam);
    // The window is looked up again because the procedure may have destroyed it while painting.
    if (Window* w = Find(msg->hwnd)) w->paintPending = false;
    return r;
  }
  return CallProc(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

// A null window is accepted. Such a message can be fetched, but DispatchMessageA passes it to no
// procedure, so the program's loop must handle it.
BOOL PostMessageA(HWND h, UINT message, WPARAM w, LPARAM l) {
  if (h && !Find(h)) return FALSE;
  Post(h, message, w, l);
  return TRUE;
}

LRESULT SendMessageA(HWND h, UINT message, WPARAM w, LPARAM l) {
  // Icons are handled here and do not reach the window procedure. The icon handle is an SDL
  // surface, set on the window and reported to the test channel by size and hash.
  if (message == WM_SETICON) {
    Window* win = Find(h);
    if (win && win->sdl && l) {
      auto* icon = reinterpret_cast<SDL_Surface*>(l);
      SDL_SetWindowIcon(win->sdl, icon);
      testcontrol::NoteIcon(h, icon->w, icon->h, SurfaceHash(icon));
    }
    return 0;
  }
  return CallProc(h, message, w, l);
}

// Sets a flag, so calling it twice still gives one WM_QUIT, with the later exit code.
void PostQuitMessage(int exitCode) {
  S().quitPosted = true;
  S().quitCode = exitCode;
}

// --- Cursors --------------------------------------------------------------

HCURSOR LoadCursorA(HINSTANCE, const char* name) {
  // The name is a number carried in a pointer, as Win32 does for built-in resources, so it must
  // not be read as text.
  const std::uintptr_t id = reinterpret_cast<std::uintptr_t>(name);
  if (id != static_cast<std::uintptr_t>(IDC_ARROW) && id != static_cast<std::uintptr_t>(IDC_HAND))
    return nullptr;
  if (!PlatformEnsureVideo()) return nullptr;
  static HCURSOR arrow = nullptr, hand = nullptr;
  // Each of the two shapes is made once and shared by all callers.
  HCURSOR& slot = id == static_cast<std::uintptr_t>(IDC_ARROW) ? arrow : hand;
  if (!slot) {
    SDL_Cursor* c = SDL_CreateSystemCursor(id == static_cast<std::uintptr_t>(IDC_ARROW)
                                               ? SDL_SYSTEM_CURSOR_ARROW
                                               : SDL_SYSTEM_CURSOR_HAND);
    if (!c) c = SDL_GetDefaultCursor();  // may be null headless
    slot = reinterpret_cast<HCURSOR>(
        new CursorObject{c, true, id == static_cast<std::uintptr_t>(IDC_ARROW) ? "arrow" : "hand"});
  }
  return slot;
}

HCURSOR CreateCursor(HINSTANCE, int xHot, int yHot, int width, int height, const void* andPlane,
                     const void* xorPlane) {
  // A width that is not a multiple of 8 is refused, as rows are handled in whole bytes on SDL's
  // side.
  if (!andPlane || !xorPlane || width <= 0 || height <= 0 || width % 8) return nullptr;
  if (!PlatformEnsureVideo()) return nullptr;
  // Win32: AND 1 XOR 0 transparent, 0/0 black, 0/1 white, 1/1 inverted.
  // SDL:  mask 0 data 0 transparent, 1/1 black, 1/0 white, 0/1 inverted.
  const int rowBytes = width / 8;
  // Win32 pads each row to 16 bits and SDL does not. At width 24 a source row takes 4 bytes and an
  // SDL row 3, so the two need separate strides.
  const int srcRow = ((width + 15) / 16) * 2;
  std::string data(static_cast<std::size_t>(rowBytes * height), '\0');
  std::string mask(data.size(), '\0');
  const auto* a = static_cast<const unsigned char*>(andPlane);
  const auto* x = static_cast<const unsigned char*>(xorPlane);
  for (int row = 0; row < height; ++row) {
    for (int b = 0; b < rowBytes; ++b) {
      const unsigned char av = a[row * srcRow + b];
      const unsigned char xv = x[row * srcRow + b];
      // Eight pixels at a time. With AND 0xF0 and XOR 0x3C the mask is 0x0F and the data is the
      // inverse of 0xCC, 0x33.
      mask[static_cast<std::size_t>(row * rowBytes + b)] = static_cast<char>(~av);
      data[static_cast<std::size_t>(row * rowBytes + b)] = static_cast<char>(~(av ^ xv));
    }
  }
  SDL_Cursor* c = SDL_CreateCursor(reinterpret_cast<const Uint8*>(data.data()),
                                   reinterpret_cast<const Uint8*>(mask.data()), width, height,
                                   xHot, yHot);
  // Headless drivers make no cursors; the handle still stands for the shape.
  return reinterpret_cast<HCURSOR>(new CursorObject{c, false, "custom"});
}

BOOL DestroyCursor(HCURSOR cursor) {
  if (!cursor) return FALSE;
  auto* obj = reinterpret_cast<CursorObject*>(cursor);
  // Arrow and hand are shared by everyone who loaded them, so they are reported as destroyed but
  // kept.
  if (obj->system) return TRUE;
  // A cursor in use is taken off the screen first, and the record is cleared so that nothing reads
  // the object after it is deleted.
  if (S().current == cursor) {
    SDL_SetCursor(SDL_GetDefaultCursor());
    S().current = nullptr;
  }
  if (obj->cursor) SDL_FreeCursor(obj->cursor);
  delete obj;
  return TRUE;
}

HCURSOR SetCursor(HCURSOR cursor) {
  State& s = S();
  HCURSOR old = s.current;
  // Recorded even without video, so PlatformCursorKind can report the choice on a machine that
  // shows no cursor. A null cursor hides the pointer.
  s.current = cursor;
  if (!s.videoOk) return old;
  if (!cursor) {
    SDL_ShowCursor(SDL_DISABLE);
  } else {
    if (SDL_Cursor* c = reinterpret_cast<CursorObject*>(cursor)->cursor) SDL_SetCursor(c);
    SDL_ShowCursor(SDL_ENABLE);
  }
  return old;
}

const char* PlatformCursorKind() {
  const HCURSOR current = S().current;
  return current ? reinterpret_cast<CursorObject*>(current)->kind : "hidden";
}

// Answers from the last mouse event fetched, without asking SDL. With no window recorded the
// stored point is returned as it is.
BOOL GetCursorPos(POINT* p) {
  if (!p) return FALSE;
  State& s = S();
  *p = s.lastMouseClient;
  if (s.lastMouseWindow) ClientToScreen(s.lastMouseWindow, p);
  return TRUE;
}

// The rectangle only switches the grab: any rectangle confines the mouse to the window's whole
// area, and null releases it.
BOOL ClipCursor(const RECT* rect) {
  for (auto& [id, w] : S().windows)
    if (w.sdl) SDL_SetWindowGrab(w.sdl, rect ? SDL_TRUE : SDL_FALSE);
  return TRUE;
}

// --- Message box and metrics ------------------------------------------------

int MessageBoxA(HWND, const char* text, const char* caption, UINT type) {
  const char* t = text ? text : "";
  const char* c = caption ? caption : "";
  // Printed before any box is tried, so the text is not lost on a headless machine.
  std::fprintf(stderr, "%s: %s\n", c, t);
  std::fflush(stderr);
  // Only a real display can show a box; headless drivers have none.
  const char* driver = SDL_GetCurrentVideoDriver();
  // No driver means video has not started. The environment is checked first, so a headless run
  // does not start video just for a message.
  if (!driver) {
    const char* env = std::getenv("SDL_VIDEODRIVER");
    if (env && (!std::strcmp(env, "offscreen") || !std::strcmp(env, "dummy"))) return IDOK;
    if (!PlatformEnsureVideo()) return IDOK;
    driver = SDL_GetCurrentVideoDriver();
  }
  if (!driver || !std::strcmp(driver, "offscreen") || !std::strcmp(driver, "dummy")) return IDOK;
  const Uint32 flags = (type & MB_ICONERROR) ? SDL_MESSAGEBOX_ERROR : SDL_MESSAGEBOX_INFORMATION;
  SDL_ShowSimpleMessageBox(flags, c, t, nullptr);
  return IDOK;
}

int GetSystemMetrics(int index) {
  switch (index) {
    case SM_CXSCREEN:
    case SM_CYSCREEN: {
      // Screen size can be asked for before any window exists, so this may be the call that starts
      // video. It reports display 0, or 0 on failure.
      if (!PlatformEnsureVideo()) return 0;
      SDL_Rect r{0, 0, 0, 0};
      if (SDL_GetDisplayBounds(0, &r) != 0) return 0;
      return index == SM_CXSCREEN ? r.w : r.h;
    }
    default:
      // SDL sizes the client area itself, so frames and captions add nothing.
      return 0;
  }
}

// --- Test hooks -------------------------------------------------------------

namespace platformtest {

namespace {
// Where the last injected move went. MouseButton takes its position from here, so a test calls
// MouseMove first to choose the spot.
POINT g_injected{0, 0};
// Injected events go into SDL's own queue and take the same path as real ones. Nothing reaches the
// program until its next PeekMessageA.
void PushWindowEvent(HWND h, Uint8 ev) {
  SDL_Window* w = PlatformSdlWindow(h);
  if (!w) return;
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.windowID = SDL_GetWindowID(w);
  e.window.event = ev;
  SDL_PushEvent(&e);
}
// 0 matches no SDL window. Injected keys and text then go to the main window, while mouse events
// are dropped.
Uint32 IdOf(HWND h) {
  SDL_Window* w = PlatformSdlWindow(h);
  return w ? SDL_GetWindowID(w) : 0;
}
}  // namespace

// The alt flag only marks Alt as held. With it set, TranslateSdlEvent lets nothing through but a
// press of Enter.
void Key(HWND h, int vk, bool down, bool alt, bool repeat) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.windowID = IdOf(h);
  e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.key.repeat = repeat ? 1 : 0;
  e.key.keysym.sym = SdlKeyFromVirtual(vk);
  e.key.keysym.scancode = SDL_GetScancodeFromKey(e.key.keysym.sym);
  e.key.keysym.mod = alt ? KMOD_LALT : KMOD_NONE;
  SDL_PushEvent(&e);
}

void Text(HWND h, const char* utf8) {
  SDL_Event e{};
  e.type = SDL_TEXTINPUT;
  e.text.windowID = IdOf(h);
  // SDL's event has a small fixed text buffer, so longer text is cut to fit; a test sends long
  // input in several calls.
  std::snprintf(e.text.text, sizeof e.text.text, "%s", utf8 ? utf8 : "");
  SDL_PushEvent(&e);
}

void MouseMove(HWND h, int x, int y) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.windowID = IdOf(h);
  e.motion.x = x;
  e.motion.y = y;
  g_injected = POINT{x, y};
  SDL_PushEvent(&e);
}

// Button 0 is left, 1 is right and any other number is middle. Pass 1 click for a plain press and
// 2 for a double; the count does not affect a release.
void MouseButton(HWND h, int button, bool down, int clicks) {
  SDL_Event e{};
  e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  e.button.windowID = IdOf(h);
  e.button.button = button == 0 ? SDL_BUTTON_LEFT : button == 1 ? SDL_BUTTON_RIGHT : SDL_BUTTON_MIDDLE;
  e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.button.clicks = static_cast<Uint8>(clicks);
  e.button.x = g_injected.x;
  e.button.y = g_injected.y;
  SDL_PushEvent(&e);
}

void Focus(HWND h, bool gained) {
  PushWindowEvent(h, gained ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST);
}
void Minimize(HWND h) { PushWindowEvent(h, SDL_WINDOWEVENT_MINIMIZED); }
void Restore(HWND h) { PushWindowEvent(h, SDL_WINDOWEVENT_RESTORED); }
void Expose(HWND h) { PushWindowEvent(h, SDL_WINDOWEVENT_EXPOSED); }
void CloseButton(HWND h) { PushWindowEvent(h, SDL_WINDOWEVENT_CLOSE); }

void Quit() {
  SDL_Event e{};
  e.type = SDL_QUIT;
  SDL_PushEvent(&e);
}

}  // namespace platformtest
