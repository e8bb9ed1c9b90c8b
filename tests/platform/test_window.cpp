// The window layer: creation messages, the queue, SDL events translated into
// the messages the window procedure expects, and the single-instance lock.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/Platform.h"
#include "platform/TestHooks.h"
#include "platform/Win32.h"
#include "tests/support/TestEnv.h"

namespace {

// One message as the window procedure received it, with both parameters raw, so that a test can
// unpack them itself.
struct Seen {
  UINT message;
  WPARAM w;
  LPARAM l;
};
// Shared by the whole process because a window procedure is a plain function with no access to the
// fixture. SetUp and Pump empty it, so positions in it count from the last of these.
std::vector<Seen> g_seen;

// Records before it passes the message on, so a message that the default handling sends in turn is
// listed after the one that caused it.
LRESULT RecordingProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  g_seen.push_back({m, w, l});
  if (m == WM_CLOSE) return 0;  // the program decides itself
  return DefWindowProcA(h, m, w, l);
}

// Gives each test a freshly registered class and one window whose procedure records. A fatal
// failure in SetUp skips the test's body, but TearDown still runs.
class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_seen.clear();
    WNDCLASSA wc{};
    // In Win32 a window gets double-click messages only if its class has CS_DBLCLKS; the mouse
    // test counts on it.
    wc.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS | CS_OWNDC;
    wc.lpfnWndProc = RecordingProc;
    wc.lpszClassName = "KesWindowTest";
    ASSERT_NE(RegisterClassA(&wc), 0);
    window = CreateWindowExA(0, "KesWindowTest", "KesWindowTest", 0x96CA0000u, 10, 10, 64, 48,
                             nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
  }
  // A test may have destroyed the window already, hence the question first. The window goes before
  // its class, because Win32 refuses to unregister a class that still has windows, and the next
  // SetUp registers the same name again.
  void TearDown() override {
    if (IsWindow(window)) DestroyWindow(window);
    UnregisterClassA("KesWindowTest", nullptr);
  }
  // Pump and dispatch everything waiting; returns the messages seen.
  std::vector<UINT> Pump(bool translate = false) {
    // Forgets what earlier rounds or the window's creation recorded, so that tests can index
    // g_seen from 0 after a pump.
    g_seen.clear();
    MSG msg;
    // PeekMessageA returns false on an empty queue instead of waiting, so the loop ends once
    // everything has been handled.
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      // WM_QUIT belongs to no window and is not dispatched; it ends the round without appearing in
      // the result.
      if (msg.message == WM_QUIT) break;
      if (translate) TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
    std::vector<UINT> out;
    for (auto& s : g_seen) out.push_back(s.message);
    return out;
  }
  // Searches from the newest message back. The pointer refers into g_seen, so it holds only until
  // the next message is recorded or the list is cleared.
  const Seen* Last(UINT m) {
    for (auto it = g_seen.rbegin(); it != g_seen.rend(); ++it)
      if (it->message == m) return &*it;
    return nullptr;
  }
  HWND window = nullptr;
};

bool Has(const std::vector<UINT>& v, UINT m) {
  for (UINT x : v)
    if (x == m) return true;
  return false;
}

}  // namespace

TEST_F(WindowTest, CreationSendsCreateAndClientSizeIsAsked) {
  // WM_CREATE came during CreateWindowExA, before it returned.
  RECT r;
  // The size asked of CreateWindowExA is the client size itself: with frame and caption metrics of
  // 0 nothing is taken off 64 by 48. A client rectangle starts at 0, so right and bottom are width
  // and height.
  ASSERT_TRUE(GetClientRect(window, &r));
  EXPECT_EQ(r.right, 64);
  EXPECT_EQ(r.bottom, 48);
  EXPECT_EQ(GetWindowLongPtrA(window, GWL_STYLE), static_cast<LONG_PTR>(0x96CA0000u));
  EXPECT_EQ(GetSystemMetrics(SM_CXFIXEDFRAME), 0);
  EXPECT_EQ(GetSystemMetrics(SM_CYCAPTION), 0);
  EXPECT_GT(GetSystemMetrics(SM_CXSCREEN), 0);
}

TEST(WindowCreate, CreateMessageArrivesBeforeReturn) {
  // Static, because a lambda must capture nothing to convert to a plain window procedure.
  static bool created = false;
  static HWND during = nullptr;
  WNDCLASSA wc{};
  wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
    if (m == WM_CREATE) {
      created = true;
      during = h;
    }
    return DefWindowProcA(h, m, w, l);
  };
  wc.lpszClassName = "KesCreateTest";
  ASSERT_NE(RegisterClassA(&wc), 0);
  HWND h = CreateWindowExA(0, "KesCreateTest", "x", 0x90000000u, 0, 0, 0, 0, nullptr, nullptr,
                           nullptr, nullptr);
  ASSERT_NE(h, nullptr);
  EXPECT_TRUE(created);
  EXPECT_EQ(during, h);
  DestroyWindow(h);
  EXPECT_FALSE(IsWindow(h));
}

TEST_F(WindowTest, PostedMessagesComeInOrderAndQuitComesLast) {
  // Takes out what the window's creation may have left in the queue, so that the peeks below meet
  // just the messages posted here.
  Pump();
  // Posted first on purpose: the quit request is held back until the queue is empty, so the two
  // key messages still come before it. It is delivered once, after which the queue reports
  // nothing.
  PostQuitMessage(0);
  PostMessageA(window, WM_KEYDOWN, 'A', 0);
  PostMessageA(window, WM_KEYUP, 'A', 0);
  MSG msg;
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, WM_KEYDOWN);
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, WM_KEYUP);
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, WM_QUIT);
  EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(WindowTest, KeysBecomeVirtualKeyMessages) {
  Pump();
  struct Case {
    int vk;
  } cases[] = {{'A'}, {'Z'}, {'0'}, {'9'}, {VK_BACK}, {VK_TAB}, {VK_RETURN}, {VK_ESCAPE},
               {VK_SPACE}, {VK_PRIOR}, {VK_NEXT}, {VK_END}, {VK_HOME}, {VK_LEFT}, {VK_UP},
               {VK_RIGHT}, {VK_DOWN}, {VK_INSERT}, {VK_DELETE}, {VK_F1}, {VK_F12}};
  for (auto c : cases) {
    platformtest::Key(window, c.vk, true);
    platformtest::Key(window, c.vk, false);
    auto seen = Pump();
    // Fatal, because the checks below index the first two entries of g_seen.
    ASSERT_EQ(seen.size(), 2u) << c.vk;
    EXPECT_EQ(g_seen[0].message, WM_KEYDOWN);
    EXPECT_EQ(g_seen[0].w, static_cast<WPARAM>(c.vk));
    EXPECT_EQ(g_seen[1].message, WM_KEYUP);
    EXPECT_EQ(g_seen[1].w, static_cast<WPARAM>(c.vk));
  }
  // Repeats are kept, marked as such.
  platformtest::Key(window, 'B', true, false, true);
  Pump();
  ASSERT_EQ(g_seen.size(), 1u);
  EXPECT_TRUE(g_seen[0].l & KF_REPEAT_BIT);
}

// With Alt held, X yields no message, neither down nor up, while Enter arrives as WM_SYSKEYDOWN
// instead of WM_KEYDOWN, with the Alt bit set in its LPARAM.
TEST_F(WindowTest, AltOnlyLetsAltEnterThrough) {
  Pump();
  platformtest::Key(window, 'X', true, true);
  platformtest::Key(window, 'X', false, true);
  EXPECT_TRUE(Pump().empty());
  platformtest::Key(window, VK_RETURN, true, true);
  auto seen = Pump();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(g_seen[0].message, WM_SYSKEYDOWN);
  EXPECT_EQ(g_seen[0].w, static_cast<WPARAM>(VK_RETURN));
  EXPECT_TRUE(g_seen[0].l & KF_ALTDOWN_BIT);
}

TEST_F(WindowTest, TextBecomesCharactersOnlyWhenTranslated) {
  Pump();
  // The hex escape ends at 'Z' because that is no hex digit; a letter from a to f there would be
  // read as part of the escape.
  platformtest::Text(window, "a\xc3\xa9Z");  // 'a', e-acute (two bytes), 'Z'
  EXPECT_FALSE(Has(Pump(false), WM_CHAR));
  // Sent again, since the untranslated round has already used up the first text.
  platformtest::Text(window, "a\xc3\xa9Z");
  Pump(true);
  std::string chars;
  for (auto& s : g_seen)
    if (s.message == WM_CHAR) chars += static_cast<char>(s.w);
  // The two-byte character is dropped whole: neither of its bytes turns up as a character of its
  // own.
  EXPECT_EQ(chars, "aZ");
}

TEST_F(WindowTest, WindowEventsBecomeActivationSizePaintAndClose) {
  Pump();
  platformtest::Focus(window, false);
  platformtest::Focus(window, true);
  platformtest::Minimize(window);
  platformtest::Restore(window);
  platformtest::Expose(window);
  platformtest::CloseButton(window);
  Pump();
  std::vector<std::pair<UINT, WPARAM>> got;
  for (auto& s : g_seen)
    if (s.message != WM_SETCURSOR) got.push_back({s.message, s.w});
  // WM_PAINT comes last although the expose came before the close button: as in Win32, painting
  // waits until no other message is left. The WPARAM of WM_ACTIVATEAPP is 0 for focus lost and 1
  // for focus gained.
  std::vector<std::pair<UINT, WPARAM>> want = {
      {WM_ACTIVATEAPP, 0}, {WM_ACTIVATEAPP, 1},         {WM_SIZE, SIZE_MINIMIZED},
      {WM_SIZE, SIZE_RESTORED}, {WM_CLOSE, 0}, {WM_PAINT, 0}};
  EXPECT_EQ(got, want);
  EXPECT_TRUE(IsWindow(window));  // the procedure kept WM_CLOSE for itself
}

// A request to quit the whole program reaches the window as WM_CLOSE, so its procedure can still
// decide. As WM_QUIT it would end Pump unrecorded and fail here.
TEST_F(WindowTest, QuitEventClosesTheWindow) {
  Pump();
  platformtest::Quit();
  EXPECT_TRUE(Has(Pump(), WM_CLOSE));
}

TEST_F(WindowTest, MouseMessagesCarrySignedPositionsAndDoubleClicks) {
  Pump();
  platformtest::MouseMove(window, -5, 7);
  platformtest::MouseButton(window, 0, true, 1);
  platformtest::MouseButton(window, 0, false, 1);
  // The last argument is the click count: with 2, the press becomes WM_LBUTTONDBLCLK in place of a
  // second WM_LBUTTONDOWN.
  platformtest::MouseButton(window, 0, true, 2);
  platformtest::MouseButton(window, 1, true, 1);
  platformtest::MouseButton(window, 2, false, 1);
  Pump();
  std::vector<UINT> got;
  for (auto& s : g_seen) got.push_back(s.message);
  std::vector<UINT> want = {WM_SETCURSOR,     WM_MOUSEMOVE,   WM_LBUTTONDOWN, WM_LBUTTONUP,
                            WM_LBUTTONDBLCLK, WM_RBUTTONDOWN, WM_MBUTTONUP};
  EXPECT_EQ(got, want);
  // Entry 0 is WM_SETCURSOR, so the move is entry 1. Each coordinate has 16 bits: -5 is packed as
  // 0xFFFB, which would read as 65531 without the sign.
  EXPECT_EQ(GET_X_LPARAM(g_seen[1].l), -5);
  EXPECT_EQ(GET_Y_LPARAM(g_seen[1].l), 7);
}

TEST_F(WindowTest, SubclassingTakesMessagesFirst) {
  static int subclassed = 0;
  static WNDPROC previous = nullptr;
  WNDPROC sub = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
    if (m == WM_MOUSEMOVE) {
      ++subclassed;
      return 0;
    }
    return CallWindowProcA(previous, h, m, w, l);
  };
  // The call returns the procedure it replaces. That must be stored before messages are pumped,
  // since the new procedure hands on through it whatever it does not keep.
  previous = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(window, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(sub)));
  EXPECT_EQ(previous, RecordingProc);
  Pump();
  platformtest::MouseMove(window, 3, 4);
  platformtest::Key(window, 'Q', true);
  auto seen = Pump();
  // The move was counted and swallowed by the new procedure, so it never reached RecordingProc;
  // the key press was handed on and recorded.
  EXPECT_EQ(subclassed, 1);
  EXPECT_FALSE(Has(seen, WM_MOUSEMOVE));
  EXPECT_TRUE(Has(seen, WM_KEYDOWN));
}

TEST_F(WindowTest, DestroySendsDestroyAndReleasesTheInstanceLock) {
  // Class and caption must both match for the window to be found.
  EXPECT_NE(FindWindowA("KesWindowTest", "KesWindowTest"), nullptr);
  EXPECT_EQ(FindWindowA("KesWindowTest", "other caption"), nullptr);
  DestroyWindow(window);
  // No pump is needed: WM_DESTROY is sent straight to the procedure during DestroyWindow, not
  // queued.
  EXPECT_NE(Last(WM_DESTROY), nullptr);
  EXPECT_EQ(FindWindowA("KesWindowTest", "KesWindowTest"), nullptr);
}

// --- the single-instance lock ---

namespace {

constexpr const char* kLockClass = "KesLockTest";

// Whether some process holds the lock of the file at the path: another
// open of it cannot lock it. A symlink is not followed.
bool IsLocked(const std::string& path) {
  // A flock lock belongs to one opening of a file, so this new opening conflicts even with a lock
  // held by the same process. O_NONBLOCK keeps the open from waiting for a writer when the path is
  // a pipe.
  const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  // If the lock is obtained here, the close below gives it back, so asking leaves nothing locked.
  const bool locked = flock(fd, LOCK_EX | LOCK_NB) != 0;
  close(fd);
  return locked;
}

// What is at the path, to tell that nothing there changed.
std::string Describe(const std::string& path) {
  struct stat st;
  // lstat describes a symlink itself rather than its target. The mode includes the kind of file,
  // so a pipe or link replaced by a plain file shows up as a difference.
  if (lstat(path.c_str(), &st) != 0) return "none";
  std::string d = "uid " + std::to_string(st.st_uid) + ", links " + std::to_string(st.st_nlink) +
                  ", mode " + std::to_string(st.st_mode);
  if (S_ISLNK(st.st_mode)) {
    char target[4096];
    const ssize_t n = readlink(path.c_str(), target, sizeof target);
    // readlink adds no terminating null, so the text is cut to the length it returned; a failure
    // gives an empty target.
    d += ", to " + std::string(target, n > 0 ? static_cast<std::size_t>(n) : 0);
  } else if (S_ISREG(st.st_mode)) {
    d += ", bytes " + testenv::ReadFile(path);
  }
  return d;
}

// Uses the name as both class and caption. The class must be registered beforehand.
HWND MakeLockWindow(const char* name) {
  return CreateWindowExA(0, name, name, 0x96CA0000u, 10, 10, 64, 48, nullptr, nullptr, nullptr,
                         nullptr);
}

}  // namespace

// The runtime folder stands for the system's shared one here: anyone may
// put files into it. What another user put there, whatever it is, neither
// keeps this user's program out nor is taken, followed or written by it;
// only this user's own copy keeps it out.
TEST(InstanceLock, OnlyAPlainFileOfThisUsersOwnUnderTheirIdIsTheirLock) {
  const std::string shared = testenv::MakeTempDir("shared");
  // Kept apart from the shared folder, which is emptied before each case, so that files reached
  // through links there can be checked on their own.
  const std::string elsewhere = testenv::MakeTempDir("elsewhere");
  ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
  const std::string runtime = std::getenv("XDG_RUNTIME_DIR");
  setenv("XDG_RUNTIME_DIR", shared.c_str(), 1);
  // For user id 1000 the path ends in "KesLockTest.1000.lock".
  const std::string own = shared + "/" + kLockClass + "." + std::to_string(geteuid()) + ".lock";
  const std::string victim = elsewhere + "/victim";
  const std::string throughLink = elsewhere + "/made-through-a-link";
  // Files of another user can be made only by root.
  const bool root = geteuid() == 0;
  constexpr uid_t kOther = 4321;

  std::vector<int> held;  // the locks another program holds
  // Plays another running copy: the lock lasts as long as the descriptor stays open, so it is kept
  // in the list until release closes it. A failed assertion leaves just this lambda; the caller
  // notices through ASSERT_NO_FATAL_FAILURE.
  auto hold = [&](const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0) << path;
    ASSERT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0) << path;
    held.push_back(fd);
  };
  auto release = [&] {
    for (int fd : held) close(fd);
    held.clear();
  };
  auto othersFile = [&](const std::string& path) {
    ASSERT_TRUE(testenv::WriteFile(path, "another user's"));
    ASSERT_EQ(chown(path.c_str(), kOther, kOther), 0);
  };

  // The two results are separate: with neither keptOut nor taken set, the program runs but without
  // a lock, because what lies at its name is not usable as one.
  struct Case {
    const char* what;
    std::function<void()> place;
    bool needsRoot;
    bool keptOut;  // FindWindowA tells of another copy
    bool taken;    // the window holds the lock at this user's name
  } cases[] = {
      {"nothing there", [] {}, false, false, true},
      {"this user's lock of an ended copy", [&] { ASSERT_TRUE(testenv::WriteFile(own, "")); },
       false, false, true},
      {"this user's other copy holding it",
       [&] {
         ASSERT_TRUE(testenv::WriteFile(own, ""));
         hold(own);
       },
       false, true, false},
      {"another user's copy holding its lock, under its id and under no id",
       [&] {
         for (const std::string& name : {std::string(kLockClass) + "." + std::to_string(kOther),
                                         std::string(kLockClass)}) {
           othersFile(shared + "/" + name + ".lock");
           hold(shared + "/" + name + ".lock");
         }
       },
       true, false, true},
      {"another user's file, held, under this user's name",
       [&] {
         // The same name and a held lock, as in the case of this user's other copy; just the owner
         // differs, and that decides that nobody is kept out.
         othersFile(own);
         hold(own);
       },
       true, false, false},
      {"a symlink to a held file of this user's",
       [&] {
         // Following the link would end at a held file of this user's own and wrongly report
         // another copy.
         ASSERT_EQ(symlink(victim.c_str(), own.c_str()), 0);
         hold(victim);
       },
       false, false, false},
      {"a symlink to no file",
       [&] { ASSERT_EQ(symlink(throughLink.c_str(), own.c_str()), 0); }, false, false, false},
      {"a second name of a file of this user's",
       [&] { ASSERT_EQ(link(victim.c_str(), own.c_str()), 0); }, false, false, false},
      {"a pipe", [&] { ASSERT_EQ(mkfifo(own.c_str(), 0666), 0); }, false, false, false},
  };

  WNDCLASSA wc{};
  wc.lpfnWndProc = RecordingProc;
  wc.lpszClassName = kLockClass;
  ASSERT_NE(RegisterClassA(&wc), 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Cases with another user's files are passed over unless the test runs as root, since chown to
    // another user needs it.
    if (c.needsRoot && !root) continue;
    release();
    std::filesystem::remove_all(shared);
    std::filesystem::create_directories(shared);
    // Needed again for each case: the folder was just made anew, and the sticky, world-writable
    // mode does not come with that.
    ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
    ASSERT_TRUE(testenv::WriteFile(victim, "this user's own"));
    // A file made through the dangling link in one case would otherwise still be there in the
    // next.
    std::filesystem::remove(throughLink);
    ASSERT_NO_FATAL_FAILURE(c.place());
    // Taken after the case is set up, so the victim's link count already includes a second name
    // made by it.
    const std::string there = Describe(own), victimBefore = Describe(victim);

    EXPECT_EQ(FindWindowA(kLockClass, kLockClass) != nullptr, c.keptOut);
    // Another copy was found, so there is no window to make; the lock held for this case is
    // released at the start of the next round or after the loop.
    if (c.keptOut) continue;
    testing::internal::CaptureStderr();
    HWND w = MakeLockWindow(kLockClass);
    const std::string errors = testing::internal::GetCapturedStderr();
    ASSERT_NE(w, nullptr);
    // Running without the lock is said in one line.
    EXPECT_EQ(errors.rfind("single-instance lock " + own + " not taken: ", 0) == 0, !c.taken)
        << errors;
    EXPECT_LE(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
    // Only the window's own lock is left.
    release();
    // With the test's own locks closed, a lock still on this path can only be the window's.
    EXPECT_EQ(IsLocked(own), c.taken);
    EXPECT_FALSE(IsLocked(victim));
    if (c.taken) {
      struct stat st;
      ASSERT_EQ(lstat(own.c_str(), &st), 0);
      EXPECT_TRUE(S_ISREG(st.st_mode));
      EXPECT_EQ(st.st_uid, geteuid());
    }
    DestroyWindow(w);
    // Destroying the window removes the lock file it took. Where it took none, whatever was at the
    // name must be as it was, down to owner, links, mode and contents.
    EXPECT_EQ(Describe(own), c.taken ? "none" : there);
    EXPECT_EQ(Describe(victim), victimBefore);
    // Creating the lock through the dangling symlink would have made this file.
    EXPECT_EQ(Describe(throughLink), "none");
  }
  release();
  setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);

  // Without a runtime folder or TMPDIR the lock goes to /tmp, under this
  // user's id (a class of this process's own, since /tmp is everyone's).
  const std::string tmpdir = std::getenv("TMPDIR");
  // For process 4242 and user id 1000 the lock is /tmp/KesLockTest-4242.1000.lock, so two runs of
  // the test at once do not meet.
  const std::string name = std::string(kLockClass) + "-" + std::to_string(getpid());
  wc.lpszClassName = name.c_str();
  ASSERT_NE(RegisterClassA(&wc), 0);
  unsetenv("XDG_RUNTIME_DIR");
  unsetenv("TMPDIR");
  HWND w = MakeLockWindow(name.c_str());
  // The environment is put back before the window is checked, because a fatal failure would leave
  // the test with the variables still unset.
  setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  setenv("TMPDIR", tmpdir.c_str(), 1);
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(IsLocked("/tmp/" + name + "." + std::to_string(geteuid()) + ".lock"));
  DestroyWindow(w);
  EXPECT_EQ(Describe("/tmp/" + name + "." + std::to_string(geteuid()) + ".lock"), "none");
  UnregisterClassA(name.c_str(), nullptr);
  UnregisterClassA(kLockClass, nullptr);
}

TEST(WindowCursor, MonochromeCursorsAreMade) {
  // One bit a pixel: 32 pixels make 4 bytes a row, and 32 rows make the 128 bytes filled below.
  unsigned char andMask[32 * 4], xorMask[32 * 4];
  for (int i = 0; i < 128; ++i) {
    // In each group of eight pixels the first four have AND 1 and XOR 0, which leaves the screen
    // as it is, and the last four have AND 0 and XOR 1, which is white.
    andMask[i] = 0xF0;
    xorMask[i] = 0x0F;
  }
  HCURSOR c = CreateCursor(nullptr, 7, 0, 32, 32, andMask, xorMask);
  ASSERT_NE(c, nullptr);
  HCURSOR arrow = LoadCursorA(nullptr, MAKEINTRESOURCEA(IDC_ARROW));
  EXPECT_NE(arrow, nullptr);
  SetCursor(c);
  // SetCursor returns the cursor that was set before, so each call checks the one preceding it:
  // first c, then the null.
  EXPECT_EQ(SetCursor(nullptr), c);
  EXPECT_EQ(SetCursor(arrow), nullptr);
  EXPECT_TRUE(DestroyCursor(c));
}
