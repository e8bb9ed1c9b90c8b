// The test channel turned on only by what a test hands the program: any
// other value of its variable, and any descriptor that is not one end of a
// local socket pair, is left as it was, with one line, and the program's
// clock stays its own.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/FramePacer.h"
#include "platform/TestControl.h"
#include "platform/TestHooks.h"
#include "tests/support/TestEnv.h"

namespace {

// Open() with the variable set to `value` (unset for null); what it wrote
// to standard error.
bool OpenWith(const char* value, std::string* errors) {
  if (value)
    setenv("KES_TEST_CONTROL", value, 1);
  else
    unsetenv("KES_TEST_CONTROL");
  testing::internal::CaptureStderr();
  const bool open = testcontrol::Open();
  *errors = testing::internal::GetCapturedStderr();
  unsetenv("KES_TEST_CONTROL");
  return open;
}

// Each case starts and ends with the channel closed and the real clock,
// whatever ran before it in the process.
class TestControl : public testing::Test {
 protected:
  void SetUp() override { platformtest::CloseTestControl(); }
  void TearDown() override { platformtest::CloseTestControl(); }
};

bool Readable(int fd) {
  pollfd p{fd, POLLIN, 0};
  return poll(&p, 1, 0) == 1;
}

TEST_F(TestControl, OnlyAnInheritedSocketPairsEndOpensIt) {
  std::string errors;
  EXPECT_FALSE(OpenWith(nullptr, &errors));
  EXPECT_EQ(errors, "");
  EXPECT_FALSE(OpenWith("", &errors));
  EXPECT_EQ(errors, "");

  for (const char* value : {"garbage", "3x", "-4", "0", "1", "2", "1023", "99999999999999999999"}) {
    SCOPED_TRACE(value);
    EXPECT_FALSE(OpenWith(value, &errors));
    EXPECT_NE(errors.find(std::string("KES_TEST_CONTROL=") + value), std::string::npos) << errors;
    EXPECT_NE(errors.find("ignored"), std::string::npos) << errors;
  }

  // A file that holds lines the channel would obey: neither read, nor
  // written, nor closed.
  const std::string dir = testenv::MakeTempDir("control");
  const std::string lines = "close\ngrab " + dir + "/frame\nstep 1\n";
  ASSERT_TRUE(testenv::WriteFile(dir + "/file", lines));
  const int file = open((dir + "/file").c_str(), O_RDWR);
  ASSERT_GE(file, 3);
  int pipeEnds[2], datagram[2];
  ASSERT_EQ(pipe(pipeEnds), 0);
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_DGRAM, 0, datagram), 0);
  // A stream socket to a listener with a name: some service's, not a test's.
  const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
  const int client = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string path = dir + "/service";
  ASSERT_LT(path.size(), sizeof address.sun_path);
  path.copy(address.sun_path, path.size());
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(listen(listener, 1), 0);
  ASSERT_EQ(connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  const int served = accept(listener, nullptr, nullptr);
  ASSERT_GE(served, 0);

  struct Case {
    const char* what;
    int fd;
  } cases[] = {{"a file", file},
               {"a pipe", pipeEnds[0]},
               {"a datagram socket", datagram[0]},
               {"a socket to a named listener", client},
               {"a named listener's side", served}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(OpenWith(std::to_string(c.fd).c_str(), &errors));
    EXPECT_NE(errors.find("ignored"), std::string::npos) << errors;
    EXPECT_GE(fcntl(c.fd, F_GETFD), 0) << "closed";
  }
  EXPECT_FALSE(testcontrol::IsOpen());
  EXPECT_EQ(lseek(file, 0, SEEK_CUR), 0) << "read from";
  EXPECT_EQ(testenv::ReadFile(dir + "/file"), lines);
  EXPECT_FALSE(testenv::FileExists(dir + "/frame"));
  EXPECT_FALSE(Readable(datagram[1]));
  EXPECT_FALSE(Readable(served));
  EXPECT_FALSE(Readable(client));
  for (int fd : {file, pipeEnds[0], pipeEnds[1], datagram[0], datagram[1], listener, client, served})
    close(fd);

  // The end of a pair, as a test hands it over.
  int pair[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
  EXPECT_TRUE(OpenWith(std::to_string(pair[1]).c_str(), &errors)) << errors;
  EXPECT_EQ(errors, "");
  EXPECT_TRUE(testcontrol::IsOpen());
  close(pair[0]);
}

// Frames the channel steps run on its clock, back to back; told "free", or
// left by its peer, the program's frames are paced as without it.
TEST_F(TestControl, FramesItStepsAreNotPacedAndFreeOnesAre) {
  platformtest::SetFramePacing(true);
  EXPECT_TRUE(FramePacingAllowed());
  int pair[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
  std::string errors;
  ASSERT_TRUE(OpenWith(std::to_string(pair[1]).c_str(), &errors)) << errors;
  EXPECT_TRUE(testcontrol::Steps());
  EXPECT_FALSE(FramePacingAllowed());
  // Each frame shown reads what came meanwhile: waiting for a line after
  // a step, without waiting while free.
  const std::string lines[] = {"free\n", "step 1\n"};
  const bool pacedAfter[] = {true, false};
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(lines[i]);
    ASSERT_EQ(write(pair[0], lines[i].data(), lines[i].size()),
              static_cast<ssize_t>(lines[i].size()));
    testcontrol::FrameShown();
    EXPECT_EQ(FramePacingAllowed(), pacedAfter[i]);
  }
  close(pair[0]);
  testcontrol::FrameShown();
  EXPECT_FALSE(testcontrol::Steps());
  EXPECT_TRUE(FramePacingAllowed());
  // A test's own word stands above all of it.
  platformtest::SetFramePacing(false);
  EXPECT_FALSE(FramePacingAllowed());
}

}  // namespace
