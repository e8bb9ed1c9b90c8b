// The high-score client against a server of the tests' own: a profile store
// with a current player "Ann" (id 1) whose common record hands over the
// local scores a test lists, the client pointed at the server's port, and
// the protocol's scrambling written out again here so that the client's own
// is checked, not trusted.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "framework/Log.h"
#include "framework/Profile.h"
#include "framework/ProfileCommon.h"
#include "framework/ProfileUnique.h"
#include "framework/Signal.h"
#include "framework/SignalManager.h"
#include "framework/Singleton.h"
#include "online/OnlineScores.h"
#include "platform/WinInetTestHooks.h"
#include "tests/online/HttpServerFixture.h"
#include "tests/support/TestEnv.h"

namespace onlinetest {

struct LocalScore {
  std::string mode;  // empty: by index, as the record's mode number
  int modeIndex;
  std::string player;
  int score, id;
};

// What the common record hands to each request.
inline std::vector<LocalScore> g_localScores;

class ScoreRecord : public ProfileCommon {
 public:
  bool Init(const char*) override { return true; }
  bool Save(Saver*) override { return true; }
  bool Load(Saver*) override { return true; }
  bool FillScores(OnlineScores* request) override {
    for (const LocalScore& s : g_localScores) {
      if (s.mode.empty())
        request->AddScore(0, s.modeIndex, s.player.c_str(), s.score, s.id);
      else
        request->AddScore(0, s.mode.c_str(), s.player.c_str(), s.score, s.id);
    }
    return true;
  }
};

class PlayerRecord : public ProfileUnique {
 public:
  bool Init(ProfileCommon*) override { return true; }
  bool Save(Saver*) override { return true; }
  bool Load(Saver*) override { return true; }
};

inline ProfileCommon* NewScoreRecord() { return new ScoreRecord; }
inline ProfileUnique* NewPlayerRecord() { return new PlayerRecord; }

// The scrambled hexadecimal form of a text, as the server writes a reply.
inline std::string Scrambled(const std::string& text) {
  std::string hex;
  unsigned key = OnlineWininet::kScrambleKeyStart;
  for (unsigned char c : text) {
    char pair[3];
    std::snprintf(pair, sizeof pair, "%02X", (c ^ key) & 0xFF);
    hex += pair;
    key = (key + 1) & 0xFF;
  }
  return hex;
}

// The text of a posted body "dat=<hex>"; "(no dat=)" when it is not one.
inline std::string Unscrambled(const std::string& body) {
  if (body.compare(0, 4, "dat=") != 0 || body.size() % 2 != 0) return "(no dat=)";
  std::string text;
  unsigned key = OnlineWininet::kScrambleKeyStart;
  for (std::size_t i = 4; i < body.size(); i += 2) {
    const unsigned byte = static_cast<unsigned>(std::stoul(body.substr(i, 2), nullptr, 16));
    text += static_cast<char>((byte ^ key) & 0xFF);
    key = (key + 1) & 0xFF;
  }
  return text;
}

// A reply document of the application's title around the given elements.
inline std::string ReplyText(const std::string& inner, const std::string& rootAttributes = "",
                             const std::string& application = "Kestrune Puzzle") {
  return "<?xml version=\"1.0\"?>\n<HighestScores application=\"" + application + "\"" +
         rootAttributes + ">" + inner + "</HighestScores>\n";
}

inline ScriptedHttpServer::Reply ScoresReply(const std::string& text) {
  return ScriptedHttpServer::Reply::Http(Scrambled(text));
}

class OnlineFixture : public ::testing::Test {
 protected:
  static constexpr const char* kPath = "/hs/post.php";
  static constexpr const char* kBirthmark = "mark-1";

  void SetUp() override {
    docs_ = testenv::MakeTempDir("docs");
    setenv("XDG_DOCUMENTS_DIR", docs_.c_str(), 1);
    // A proxy in the machine's environment must not take the loopback.
    setenv("NO_PROXY", "127.0.0.1", 1);
    setenv("no_proxy", "127.0.0.1", 1);
    log_ = docs_ + "/log.txt";
    SetLogPath(log_.c_str());
    g_NextProfileId = 1;
    g_CopyNumber = 0;
    g_localScores.clear();
    Profile* p = Profile::Instance();
    p->SetCommonFactory(&NewScoreRecord);
    p->SetUniqueFactory(&NewPlayerRecord);
    ASSERT_TRUE(p->Init("levels/worlds.xml", "Data/Profiles"));
    ASSERT_EQ(p->CreateProfile("Ann"), Profile::PROFILE_MADE);
    ASSERT_EQ(p->GetCurrentId(), 1);
    finished_.Connect(GetSignal(SIGNAL_ONLINE_FINISHED), [this](SignalValue v) {
      ++signals_;
      lastValue_ = v;
    });
  }
  void TearDown() override {
    finished_.Disconnect();
    SingletonDestroyList::GetOrCreate()->DestroyAll();
    platformtest::SetInternetPort(0);
    platformtest::SetInternetTimeouts(0, 0);
    SetLogPath("");
  }

  OnlineScores* ConnectTo(const ScriptedHttpServer& server) {
    platformtest::SetInternetPort(server.Port());
    OnlineScores* scores = OnlineScores::Instance();
    EXPECT_TRUE(scores->Connect("127.0.0.1", kPath, kBirthmark));
    return scores;
  }
  // Until the running request or exchange has ended.
  static bool WaitForIdle(OnlineScores* scores) {
    return WaitUntil([scores] { return !scores->GetClient()->IsBusy(); });
  }
  // Runs the frame's poll until the signal has come.
  bool PollUntilSignalled(OnlineScores* scores) {
    return WaitUntil([&] {
      scores->Update();
      return signals_ > 0;
    });
  }

  // The request text as it must go out, byte for byte, from its parts.
  // Values are given as they must appear, escaped already.
  struct ModeScores {
    std::string name;
    std::vector<std::string> players;  // each "name|score|id"
  };
  struct Expected {
    std::string extracts;
    std::vector<ModeScores> modes;
    std::string name = "Ann";
    int id = 1;
    int copyNumber = 0;
    std::string birthmark = kBirthmark;
  };
  static std::string RequestText(const Expected& e) {
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    text += "<HighestScores application=\"Kestrune Puzzle\" sender_name=\"" + e.name +
            "\" sender_id=\"" + std::to_string(e.id) + "\" modes=\"" +
            std::to_string(e.modes.size()) + "\" extracts=\"" + e.extracts + "\" birthmark=\"" +
            e.birthmark + "\" copy_number=\"" + std::to_string(e.copyNumber) +
            "\" betta_mark=\"0\">\n";
    for (const ModeScores& mode : e.modes) {
      text += "\t<Mode name=\"" + mode.name + "\" length=\"" + std::to_string(mode.players.size()) +
              "\">\n";
      for (const std::string& p : mode.players) {
        const std::size_t a = p.find('|'), b = p.rfind('|');
        text += "\t\t<Player name=\"" + p.substr(0, a) + "\" score=\"" + p.substr(a + 1, b - a - 1) +
                "\" id=\"" + p.substr(b + 1) + "\"/>\n ";
      }
      text += "\t</Mode>\n";
    }
    text += "</HighestScores>\n";
    return text;
  }

  std::vector<std::string> LogLines() const { return testenv::ReadLines(log_); }

  std::string docs_, log_;
  SignalConnection finished_;
  int signals_ = 0;
  SignalValue lastValue_ = 0;
};

}  // namespace onlinetest
