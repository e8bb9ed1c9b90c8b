#include "platform/TestControl.h"

#include <SDL2/SDL.h>
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "platform/D3D8Test.h"
#include "platform/SdlWindow.h"
#include "platform/TestHooks.h"

namespace testcontrol {

namespace {

// The channel's clock: one frame is 1/60 s, counted in nanoseconds from a
// start of one second, so that no reading is ever 0.
constexpr std::int64_t kFrequency = 1000000000;
constexpr std::int64_t kFrameTicks = kFrequency / 60;
constexpr std::int64_t kStartTicks = kFrequency;
std::atomic<std::int64_t> g_ticks{kStartTicks};
std::int64_t Ticks() { return g_ticks.load(); }

// A line longer than this is no command of the channel; the connection is
// dropped rather than the buffer grown without end.
constexpr std::size_t kMaxLine = 4096;

struct Channel {
  int fd = -1;
  int wake = -1;  // the read end of the end signals' pipe
  bool opened = false;  // the clock is the channel's from then on
  bool free = false;  // running on without waiting
  bool ending = false;  // an end signal came: no wait any more
  long stepsLeft = 0;
  long frame = 0;
  std::string pending;  // bytes read past the last whole line
  std::string capturePath;
  QueryHandler handler = nullptr;
  HWND window = nullptr;
  struct Icon {
    HWND window;
    int width, height;
    std::uint32_t hash;
  } icon{nullptr, 0, 0, 0};
};

Channel& C() {
  static Channel* channel = new Channel;
  return *channel;
}

// SIGTERM and SIGINT while the channel is open. SDL's own handler only
// marks a quit for its next event pump, which a wait for the peer never
// reaches; this one writes a byte that the wait watches, and the window
// layer takes the quit from the same pipe (TakeEndSignal).
int g_wakeWrite = -1;

void OnEndSignal(int) {
  const int saved = errno;
  const char byte = 1;
  const ssize_t written = write(g_wakeWrite, &byte, 1);
  static_cast<void>(written);  // a full pipe already holds a byte to wake on
  errno = saved;
}

// Before SDL starts its events, so that it leaves the two signals to the
// channel rather than taking them itself.
void CatchEndSignals() {
  Channel& c = C();
  int ends[2];
  if (pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) return;
  c.wake = ends[0];
  g_wakeWrite = ends[1];
  struct sigaction action {};
  action.sa_handler = &OnEndSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);
}

void Drop() {
  Channel& c = C();
  if (c.fd >= 0) close(c.fd);
  c.fd = -1;
  c.free = true;
}

void Send(const std::string& line) {
  Channel& c = C();
  if (c.fd < 0) return;
  const std::string text = line + "\n";
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = send(c.fd, text.data() + done, text.size() - done, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      Drop();
      return;
    }
    done += static_cast<std::size_t>(n);
  }
}

// The next whole line; false when the peer has gone, when an end signal
// has come, or, without waiting, when no whole line is there yet.
bool ReadLine(std::string& line, bool wait) {
  Channel& c = C();
  for (;;) {
    const std::size_t end = c.pending.find('\n');
    if (end != std::string::npos) {
      line = c.pending.substr(0, end);
      c.pending.erase(0, end + 1);
      return true;
    }
    if (c.fd < 0) return false;
    if (c.pending.size() > kMaxLine) {
      Drop();
      return false;
    }
    if (c.ending) return false;
    pollfd p[2] = {{c.fd, POLLIN, 0}, {c.wake, POLLIN, 0}};
    const int ready = poll(p, 2, wait ? -1 : 0);
    if (ready < 0 && errno == EINTR) continue;
    if (ready == 0) return false;
    if (p[1].revents & POLLIN) {
      // The program ends as without the channel, running on by itself.
      c.ending = true;
      c.free = true;
      return false;
    }
    char buffer[1024];
    const ssize_t n = read(c.fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      Drop();
      return false;
    }
    c.pending.append(buffer, static_cast<std::size_t>(n));
  }
}

std::string WindowAnswer() {
  Channel& c = C();
  SDL_Window* w = c.window ? PlatformSdlWindow(c.window) : nullptr;
  if (!w) return "window none";
  int width = 0, height = 0;
  SDL_GetWindowSize(w, &width, &height);
  const bool full = (SDL_GetWindowFlags(w) & SDL_WINDOW_FULLSCREEN) != 0;
  std::ostringstream out;
  out << "window " << SDL_GetWindowTitle(w) << "|" << (full ? "full" : "windowed") << "|"
      << width << " " << height << "|icon ";
  if (c.icon.window == c.window && c.icon.width > 0)
    out << c.icon.width << " " << c.icon.height << " " << c.icon.hash;
  else
    out << "none";
  out << "|cursor " << PlatformCursorKind();
  return out.str();
}

// One line of the test. True when the program goes on running (a step or
// "free"); false when it waits for the next line.
bool Handle(const std::string& line) {
  Channel& c = C();
  std::istringstream in(line);
  std::string word;
  in >> word;
  if (word == "step") {
    long n = 1;
    in >> n;
    c.stepsLeft = n > 0 ? n : 1;
    c.free = c.ending;
    return true;
  }
  if (word == "free") {
    c.free = true;
    Send("ok");
    return true;
  }
  if (word == "move") {
    int x = 0, y = 0;
    in >> x >> y;
    platformtest::MouseMove(c.window, x, y);
  } else if (word == "press" || word == "release" || word == "click") {
    int button = 0;
    in >> button;
    if (word != "release") platformtest::MouseButton(c.window, button, true);
    if (word != "press") platformtest::MouseButton(c.window, button, false);
  } else if (word == "key") {
    int vk = 0;
    std::string how, alt;
    in >> vk >> how >> alt;
    platformtest::Key(c.window, vk, how == "down", alt == "alt");
  } else if (word == "focus") {
    int gained = 1;
    in >> gained;
    platformtest::Focus(c.window, gained != 0);
  } else if (word == "minimize") {
    platformtest::Minimize(c.window);
  } else if (word == "restore") {
    platformtest::Restore(c.window);
  } else if (word == "close") {
    platformtest::CloseButton(c.window);
  } else if (word == "grab") {
    std::getline(in >> std::ws, c.capturePath);
    d3dtest::CaptureNextPresent();
  } else if (word == "window") {
    Send(WindowAnswer());
    return false;
  } else {
    Send(c.handler ? c.handler(line) : "unknown " + word);
    return false;
  }
  Send("ok");
  return false;
}

// Whether the descriptor is one end of a socket pair a test of this user
// made: a stream socket of no name whose peer has none either. Anything
// else (a file, a pipe, a socket to some service) is no channel, and is
// never read, written or closed here.
bool IsChannelSocket(int fd) {
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISSOCK(st.st_mode)) return false;
  int type = 0;
  socklen_t length = sizeof type;
  if (getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &length) != 0 || type != SOCK_STREAM)
    return false;
  sockaddr_un self{}, peer{};
  socklen_t selfLength = sizeof self, peerLength = sizeof peer;
  if (getsockname(fd, reinterpret_cast<sockaddr*>(&self), &selfLength) != 0 ||
      self.sun_family != AF_UNIX || selfLength != sizeof(sa_family_t))
    return false;
  if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerLength) != 0 ||
      peerLength != sizeof(sa_family_t))
    return false;
  ucred peerCred{};
  length = sizeof peerCred;
  return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peerCred, &length) == 0 &&
         peerCred.uid == getuid();
}

}  // namespace

bool Open() {
  Channel& c = C();
  if (c.fd >= 0) return true;
  const char* value = std::getenv("KES_TEST_CONTROL");
  if (!value || !*value) return false;
  char* end = nullptr;
  const long fd = std::strtol(value, &end, 10);
  if (*end || fd < 3 || fd > 1023 || fcntl(static_cast<int>(fd), F_GETFD) < 0 ||
      !IsChannelSocket(static_cast<int>(fd))) {
    std::fprintf(stderr,
                 "KES_TEST_CONTROL=%s names no test channel (an open socket pair's end of "
                 "this user): ignored\n",
                 value);
    return false;
  }
  // Programs the game starts (the web browser) get no part of it.
  fcntl(static_cast<int>(fd), F_SETFD, FD_CLOEXEC);
  c.fd = static_cast<int>(fd);
  c.opened = true;
  CatchEndSignals();
  platformtest::SetClock(&Ticks, kFrequency);
  return true;
}

bool IsOpen() { return C().opened; }

// platformtest::CloseTestControl, which reaches the channel from here.
void CloseForTests() {
  Channel& c = C();
  if (c.fd >= 0) close(c.fd);
  if (c.wake >= 0) {
    signal(SIGTERM, SIG_DFL);
    signal(SIGINT, SIG_DFL);
    close(c.wake);
    close(g_wakeWrite);
    g_wakeWrite = -1;
  }
  c = Channel{};
  platformtest::SetClock(nullptr, 0);
}

bool TakeEndSignal() {
  Channel& c = C();
  if (c.wake < 0) return false;
  char bytes[64];
  bool came = false;
  while (read(c.wake, bytes, sizeof bytes) > 0) came = true;
  if (came) {
    c.ending = true;
    c.free = true;
  }
  return came;
}

bool Steps() { return C().opened && !C().free; }

DWORD Milliseconds() {
  return static_cast<DWORD>(g_ticks.load() / (kFrequency / 1000));
}

void SetQueryHandler(QueryHandler handler) { C().handler = handler; }

void SetWindow(HWND window) { C().window = window; }

void NoteIcon(HWND window, int width, int height, std::uint32_t pixelHash) {
  C().icon = Channel::Icon{window, width, height, pixelHash};
}

namespace {

// The frame asked for, once the device has presented one: "KESF", its width
// and height, then its ARGB pixels, all little-endian.
void WriteCapture() {
  Channel& c = C();
  int width = 0, height = 0;
  const std::vector<std::uint32_t> pixels = d3dtest::TakePresentedFrame(&width, &height);
  if (pixels.empty()) return;
  const std::string path = c.capturePath;
  c.capturePath.clear();
  std::string bytes = "KESF";
  for (std::uint32_t v : {static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height)})
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
  for (std::uint32_t p : pixels)
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<char>((p >> (8 * i)) & 0xFF));
  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
}

}  // namespace

void FrameShown() {
  Channel& c = C();
  if (!c.opened) return;
  if (!c.capturePath.empty()) WriteCapture();
  ++c.frame;
  g_ticks += kFrameTicks;
  std::string line;
  if (c.free) {
    // Lines that have come meanwhile are handled; nothing is waited for.
    while (c.free && ReadLine(line, false)) Handle(line);
    if (c.free) return;
    if (c.stepsLeft > 0) return;
  } else if (c.stepsLeft > 0 && --c.stepsLeft > 0) {
    return;
  }
  Send("frame " + std::to_string(c.frame));
  while (ReadLine(line, true))
    if (Handle(line)) return;
}

}  // namespace testcontrol

void platformtest::CloseTestControl() { testcontrol::CloseForTests(); }
