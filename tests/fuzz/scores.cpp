// Fuzz target: the high-score reply as the client reads it after
// unscrambling, into the Week table, then the same bytes as the scrambled
// hexadecimal the server sends, into the Day table; the tables and places
// are then read back.
#include <cstdint>
#include <string>

#include "online/OnlineWininet.h"

namespace {
// Keeps the reads from being optimised away.
volatile std::uint32_t g_sink;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  OnlineWininet client(nullptr, "127.0.0.1", "/", "fuzz");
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
