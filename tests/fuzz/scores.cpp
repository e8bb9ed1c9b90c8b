// Fuzz target: the high-score reply as the client reads it after
// unscrambling, into the Week table, then the same bytes as the scrambled
// hexadecimal the server sends, into the Day table; the tables and places
// are then read back. The client has sent a request for the current player
// "Ann" (id 1) first, to a port that refuses it, so that a reply's
// CurrentPlayer elements for her give places.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "framework/Profile.h"
#include "framework/Singleton.h"
#include "game/kesPC.h"
#include "game/kesProfile.h"
#include "online/OnlineWininet.h"
#include "platform/WinInetTestHooks.h"
#include "tests/fuzz/FuzzFiles.h"

namespace {
// Keeps the reads from being optimised away.
volatile std::uint32_t g_sink;

// A loopback port bound and never listened on, held for the whole run, so
// that a connection to it is refused at once.
INTERNET_PORT RefusingPort() {
  const int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (s < 0 || bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      getsockname(s, reinterpret_cast<sockaddr*>(&address), &length) != 0)
    std::abort();
  return ntohs(address.sin_port);
}

bool Start() {
  setenv("XDG_DOCUMENTS_DIR", fuzzfiles::Folder().c_str(), 1);
  setenv("NO_PROXY", "127.0.0.1", 1);
  setenv("no_proxy", "127.0.0.1", 1);
  Profile* p = Profile::Instance();
  p->SetCommonFactory(&NewKesPC);
  p->SetUniqueFactory(&NewKesProfile);
  p->Init("levels/worlds.xml", "Data/Profiles");
  if (p->CreateProfile("Ann") != Profile::PROFILE_MADE || p->GetCurrentId() != 1) std::abort();
  platformtest::SetInternetPort(RefusingPort());
  std::atexit([] { SingletonDestroyList::GetOrCreate()->DestroyAll(); });
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool started = Start();
  (void)started;
  const std::string input(reinterpret_cast<const char*>(data), size);
  OnlineWininet client(nullptr, "127.0.0.1", "/", "fuzz");
  // The request takes the sender on this thread; its worker fails at once.
  if (!client.Request(OnlineWininet::PERIOD_WEEK)) std::abort();
  while (client.IsBusy()) sched_yield();
  client.ReadReplyText(input, OnlineWininet::PERIOD_WEEK);
  client.ParseReply(input, OnlineWininet::PERIOD_DAY);
  std::uint32_t sum = 0;
  for (const char* mode : {"m", "Beach", ""}) {
    for (std::uint32_t table = 0; table < OnlineWininet::kTableCount; ++table) {
      const std::int32_t count = client.GetCount(table, mode);
      for (std::int32_t i = 0; i < count; ++i) {
        const char* name = nullptr;
        std::int32_t score = 0, id = 0;
        if (client.GetEntry(table, mode, i, &name, &score, &id))
          sum += static_cast<std::uint32_t>(score) + static_cast<std::uint32_t>(id) +
                 static_cast<std::uint32_t>(std::string(name).size());
      }
    }
    for (std::int32_t period = 0; period <= 5; ++period)
      sum += static_cast<std::uint32_t>(client.GetPlace(period, mode));
  }
  g_sink = sum;
  return 0;
}
