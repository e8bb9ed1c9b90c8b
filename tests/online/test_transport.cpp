// The HTTP transport the high-score client posts through: one POST with the
// caller's headers and nothing WinINet would not send, the reply handed out
// in pieces, any status counted as sent, the proxy from the environment, and
// the failures: no server, a reply cut short or over the cap, a server that
// never answers, an abort from another thread, handles of the wrong kind.
#include <gtest/gtest.h>

#include <cstdlib>
#include <future>
#include <string>
#include <vector>

#include "platform/WinInet.h"
#include "platform/WinInetTestHooks.h"
#include "tests/online/HttpServerFixture.h"

namespace {

using onlinetest::kWait;
using onlinetest::ScriptedHttpServer;
using Reply = ScriptedHttpServer::Reply;

// Matched byte for byte against the User-Agent header the server records, so any text the
// transport added or dropped would show.
constexpr const char* kAgent = "Mozilla/4.0 (compatible; MSIE 6.0b; Windows NT 5.0; .NET CLR 1.0.2914)";
constexpr const char* kForm = "Content-Type: application/x-www-form-urlencoded";

// What one Post came to. made and sent are kept apart so a test can tell a refused handle from a
// transfer that failed; reply and pieces stay empty unless sent is true.
struct Sent {
  bool made = false;  // every handle was made
  bool sent = false;
  std::string reply;
  std::vector<DWORD> pieces;  // the sizes InternetReadFile gave, the last 0
};

// One request as the client makes it, read in pieces of `piece` bytes.
Sent Post(const char* server, INTERNET_PORT port, const std::string& body,
          const std::atomic<bool>* abort = nullptr, DWORD piece = 1023,
          DWORD access = INTERNET_OPEN_TYPE_PRECONFIG) {
  Sent result;
  HINTERNET session = InternetOpenA(kAgent, access, nullptr, nullptr, 0);
  // The option takes the address of the flag, so the atomic has to outlive the session. Post
  // closes the session before it returns, which keeps a caller's local flag valid for long enough.
  if (abort) InternetSetOptionA(session, INTERNET_OPTION_APP_ABORT_FLAG, const_cast<std::atomic<bool>*>(abort), sizeof *abort);
  // The handles are not checked one by one: a null parent yields a null child, so a refusal at any
  // step ends up in made.
  HINTERNET connection = InternetConnectA(session, server, port, nullptr, nullptr,
                                          INTERNET_SERVICE_HTTP, 0, 0);
  HINTERNET request = HttpOpenRequestA(connection, "POST", "/hs/post.php", nullptr, nullptr,
                                       nullptr, INTERNET_FLAG_KEEP_CONNECTION, 0);
  result.made = session && connection && request;
  if (result.made) {
    // The send call takes a non-const pointer to the body, so it gets a copy and the caller's
    // string stays untouched.
    std::string copy = body;
    result.sent = HttpSendRequestA(request, kForm, INTERNET_HEADERS_TERMINATED, copy.data(),
                                   static_cast<DWORD>(copy.size())) != FALSE;
    std::vector<char> buffer(piece);
    DWORD got = 0;
    // Two things end the loop: a read that returns FALSE, which records nothing, and a successful
    // read of 0 bytes, which marks the end of the reply and is recorded before the break.
    while (result.sent && InternetReadFile(request, buffer.data(), piece, &got)) {
      result.pieces.push_back(got);
      if (!got) break;
      result.reply.append(buffer.data(), got);
    }
  }
  // Reached on every path, with null handles too; closing a null handle only returns FALSE.
  InternetCloseHandle(request);
  InternetCloseHandle(connection);
  InternetCloseHandle(session);
  return result;
}

class Transport : public ::testing::Test {
 protected:
  void SetUp() override {
    InternetStartUp();
    setenv("NO_PROXY", "127.0.0.1", 1);
    setenv("no_proxy", "127.0.0.1", 1);
  }
  // The timeouts and the port are set by free functions and belong to no handle, so values left by
  // one test would reach the next.
  void TearDown() override {
    platformtest::SetInternetTimeouts(0, 0);
    platformtest::SetInternetPort(0);
  }
};

// Bytes that differ from their neighbours, so a lost or repeated piece shows.
std::string Pattern(std::size_t size) {
  std::string bytes(size, '\0');
  // Gives the 94 printable characters '!' to '~'. Since 7 and 94 share no factor, each run of 94
  // bytes holds every character once, and i / 94 shifts the next run by one: index 0 gives '!',
  // index 94 gives '"'. The sequence first repeats after 94 * 94 = 8836 bytes, more than any body
  // here.
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>('!' + (i * 7 + i / 94) % 94);
  return bytes;
}

}  // namespace

TEST_F(Transport, OnePostWithTheCallersHeadersAndNoExpectLine) {
  ScriptedHttpServer server({Reply::Http("ok")});
  ASSERT_NE(server.Port(), 0);
  // Longer than the size at which curl would ask for "100-continue".
  const std::string body = "dat=" + Pattern(5000);
  const Sent sent = Post("127.0.0.1", server.Port(), body);
  ASSERT_TRUE(sent.sent);
  EXPECT_EQ(sent.reply, "ok");
  // Stops the test here if no request was recorded, before at(0) is taken.
  ASSERT_TRUE(server.WaitForRequests(1));
  const auto request = server.Requests().at(0);
  EXPECT_EQ(request.method, "POST");
  EXPECT_EQ(request.target, "/hs/post.php");
  EXPECT_EQ(request.version, "HTTP/1.1");
  EXPECT_EQ(request.Header("User-Agent"), kAgent);
  EXPECT_EQ(request.Header("Content-Type"), "application/x-www-form-urlencoded");
  EXPECT_EQ(request.Header("Content-Length"), std::to_string(body.size()));
  EXPECT_EQ(request.Header("Host"), "127.0.0.1:" + std::to_string(server.Port()));
  EXPECT_FALSE(request.HasHeader("Expect"));
  // libcurl adds an Accept header by default, so its absence has to be arranged by the transport.
  EXPECT_FALSE(request.HasHeader("Accept"));
  EXPECT_EQ(request.body, body);
}

TEST_F(Transport, TheReplyIsHandedOutInPiecesOfAtMostTheAskedSize) {
  const std::string body = Pattern(2500);
  ScriptedHttpServer server({Reply::Http(body)});
  const Sent sent = Post("127.0.0.1", server.Port(), "dat=", nullptr, 1023);
  ASSERT_TRUE(sent.sent);
  // 2500 = 1023 + 1023 + 454, and the closing 0 is the read that reports the end.
  EXPECT_EQ(sent.pieces, (std::vector<DWORD>{1023, 1023, 454, 0}));
  EXPECT_EQ(sent.reply, body);
}

TEST_F(Transport, AnyStatusCountsAsSentAndItsBodyIsRead) {
  // 302 is in the list so that the redirect's own body has to come back to the caller.
  for (int status : {200, 302, 404, 500}) {
    SCOPED_TRACE(status);
    ScriptedHttpServer server({Reply::Http("body of " + std::to_string(status), status)});
    const Sent sent = Post("127.0.0.1", server.Port(), "dat=00");
    EXPECT_TRUE(sent.sent);
    EXPECT_EQ(sent.reply, "body of " + std::to_string(status));
  }
}

TEST_F(Transport, RepliesThatCannotBeHadAreFailedSends) {
  const std::string atCap(kInternetMaxReplyBytes, 'A');
  struct Case {
    const char* what;
    Reply reply;
    bool sent;
  } cases[] = {
      {"a reply of exactly the cap", Reply::Http(atCap), true},
      {"one byte over the cap", Reply::Http(atCap + "A"), false},
      {"the connection closed mid-reply", Reply::CutShort("<HighestSc", 400), false},
      {"no HTTP at all", Reply::Raw("hello\r\n"), false},
      {"closed before any answer", Reply::Raw(""), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScriptedHttpServer server({c.reply});
    const Sent sent = Post("127.0.0.1", server.Port(), "dat=00");
    // Makes sure a false sent below comes from the transfer and not from a handle.
    ASSERT_TRUE(sent.made);
    EXPECT_EQ(sent.sent, c.sent);
    // Post reads only after a successful send, so a failed one yields no bytes, not even the part
    // of a cut-short reply that did arrive.
    EXPECT_EQ(sent.reply.size(), c.sent ? atCap.size() : 0u);
  }
}

TEST_F(Transport, NoServerIsAFailedSendAndNotAFailedHandle) {
  // With no replies to give, the server stops by itself; waiting for that leaves a port number on
  // which nothing listens.
  ScriptedHttpServer server({});
  ASSERT_TRUE(server.WaitUntilStopped());
  const Sent sent = Post("127.0.0.1", server.Port(), "dat=00");
  EXPECT_TRUE(sent.made);
  EXPECT_FALSE(sent.sent);
  // Not even the closing 0 is recorded, because the read loop is never entered.
  EXPECT_TRUE(sent.pieces.empty());
}

TEST_F(Transport, AServerThatNeverAnswersIsGivenUpAfterTheTimeout) {
  platformtest::SetInternetTimeouts(5000, 300);
  ScriptedHttpServer server({Reply::Silent()});
  EXPECT_FALSE(Post("127.0.0.1", server.Port(), "dat=00").sent);
  // Given up, not left hanging: the client closed its end.
  EXPECT_TRUE(onlinetest::WaitUntil([&] { return server.ClosedByClient() == 1; }));
}

TEST_F(Transport, TheAbortFlagEndsAWaitingTransferAtOnce) {
  // A timeout no test waits out: only the flag can end this transfer.
  platformtest::SetInternetTimeouts(600000, 600000);
  // The second reply keeps the server up for the last Post. With the script used up it would stop,
  // and that Post would fail for want of a server and prove nothing about the flag.
  ScriptedHttpServer server({Reply::Silent(), Reply::Http("never asked for")});
  std::atomic<bool> abort{false};
  // launch::async forces a real thread; a deferred task would not start until get(). The future is
  // declared after server and abort, so it is destroyed first, and its destructor waits for the
  // task that still refers to both.
  auto waiting = std::async(std::launch::async, [&] { return Post("127.0.0.1", server.Port(), "dat=00", &abort); });
  // The flag is raised only once the request has arrived, so this covers a transfer already
  // waiting for its answer and not one stopped before it began.
  ASSERT_TRUE(server.WaitForRequests(1));
  abort = true;
  // Bounds the wait; get() alone would block for as long as the transfer did.
  ASSERT_EQ(waiting.wait_for(kWait), std::future_status::ready);
  EXPECT_FALSE(waiting.get().sent);
  EXPECT_TRUE(onlinetest::WaitUntil([&] { return server.ClosedByClient() == 1; }));

  // Already set: nothing is sent at all.
  EXPECT_FALSE(Post("127.0.0.1", server.Port(), "dat=00", &abort).sent);
  // Still only the request of the first Post.
  EXPECT_EQ(server.Requests().size(), 1u);
}

TEST_F(Transport, TheProxyComesFromTheEnvironmentUnlessTheSessionIsDirect) {
  // The two servers answer with different bodies, so the reply alone tells which one was reached.
  ScriptedHttpServer proxy({Reply::Http("from the proxy")});
  ScriptedHttpServer origin({Reply::Http("from the origin")});
  // curl reads this variable in lower case only.
  setenv("http_proxy", ("http://127.0.0.1:" + std::to_string(proxy.Port())).c_str(), 1);
  unsetenv("NO_PROXY");
  unsetenv("no_proxy");

  const Sent viaProxy = Post("127.0.0.1", origin.Port(), "dat=01");
  EXPECT_EQ(viaProxy.reply, "from the proxy");
  ASSERT_TRUE(proxy.WaitForRequests(1));
  // A proxy is sent the absolute URL, which carries the origin's port; the direct request below
  // sends the path alone.
  EXPECT_EQ(proxy.Requests()[0].target,
            "http://127.0.0.1:" + std::to_string(origin.Port()) + "/hs/post.php");
  EXPECT_EQ(proxy.Requests()[0].body, "dat=01");

  // http_proxy is still set here, so only the access type keeps this request away from the proxy.
  const Sent direct = Post("127.0.0.1", origin.Port(), "dat=02", nullptr, 1023, INTERNET_OPEN_TYPE_DIRECT);
  EXPECT_EQ(direct.reply, "from the origin");
  ASSERT_TRUE(origin.WaitForRequests(1));
  EXPECT_EQ(origin.Requests()[0].target, "/hs/post.php");
}

TEST_F(Transport, TheTestPortTakesThePlaceOfTheAskedOne) {
  ScriptedHttpServer server({Reply::Http("here")});
  // Post asks for the default HTTP port below, so it can reach this server only if the hook
  // replaces that port.
  platformtest::SetInternetPort(server.Port());
  EXPECT_EQ(Post("127.0.0.1", INTERNET_DEFAULT_HTTP_PORT, "dat=").reply, "here");
}

TEST_F(Transport, HandlesOfTheWrongKindAndServersThatAreNoHostAreRefused) {
  HINTERNET session = InternetOpenA(kAgent, INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
  ASSERT_NE(session, nullptr);
  EXPECT_EQ(InternetOpenA(kAgent, 3, nullptr, nullptr, 0), nullptr);
  EXPECT_EQ(InternetConnectA(nullptr, "h", 80, nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 0), nullptr);
  EXPECT_EQ(InternetConnectA(session, "h", 80, nullptr, nullptr, 1, 0, 0), nullptr);
  // A session where a connection is needed: a live handle of the wrong kind is refused just as a
  // null one is.
  EXPECT_EQ(HttpOpenRequestA(session, "POST", "/", nullptr, nullptr, nullptr, 0, 0), nullptr);
  char byte[4] = "abc";
  EXPECT_FALSE(HttpSendRequestA(session, nullptr, 0, byte, 3));
  // Starts at a value other than 0 to show that a failed read also resets the count.
  DWORD got = 7;
  EXPECT_FALSE(InternetReadFile(session, byte, 1, &got));
  EXPECT_EQ(got, 0u);
  EXPECT_FALSE(InternetCloseHandle(nullptr));
  EXPECT_FALSE(InternetSetOptionA(session, 2, byte, 4));

  // A server text must be a host name: it cannot carry a user, a port or a
  // path that sends the request elsewhere.
  for (const char* server : {"", "evil.example/x", "user@127.0.0.1", "127.0.0.1:81", "a b", "h?q"}) {
    SCOPED_TRACE(server);
    // The refusal may come from this call or from the next one; only the missing request is
    // required, so connection may be null when it is closed.
    HINTERNET connection = InternetConnectA(session, server, 80, nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 0);
    HINTERNET request = HttpOpenRequestA(connection, "POST", "/p", nullptr, nullptr, nullptr, 0, 0);
    EXPECT_EQ(request, nullptr);
    InternetCloseHandle(connection);
  }
  HINTERNET connection = InternetConnectA(session, "127.0.0.1", 80, nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 0);
  ASSERT_NE(connection, nullptr);
  // A valid host as the counterpart to the loop above; a path without a leading slash is accepted
  // too.
  HINTERNET request = HttpOpenRequestA(connection, "POST", "p", nullptr, nullptr, nullptr, 0, 0);
  EXPECT_NE(request, nullptr);
  EXPECT_FALSE(InternetReadFile(request, byte, 1, &got));  // nothing sent yet
  // Closed parent first: each handle keeps what it needs.
  EXPECT_TRUE(InternetCloseHandle(session));
  EXPECT_TRUE(InternetCloseHandle(connection));
  EXPECT_TRUE(InternetCloseHandle(request));
}
