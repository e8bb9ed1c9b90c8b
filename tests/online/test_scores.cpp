// The high-score client against a server of the tests' own: the request's
// bytes, the four-period exchange and its one signal, the replies read into
// their tables and places, the copy number, refused kinds and replies,
// escaped values, and the transport failing in each way it can.
#include <tinyxml.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

#include "tests/online/OnlineFixture.h"
#include "tests/support/RunTool.h"
#include "tests/support/TestEnv.h"

namespace onlinetest {
namespace {

using Reply = ScriptedHttpServer::Reply;
using Lines = std::vector<std::string>;

// Each case scripts the replies of a local server, connects the client to its port, starts a
// request by its kind number and then waits in one of two ways. WaitForIdle lasts until the
// request or exchange has ended. PollUntilSignalled also runs Update, which is where the signal is
// delivered, so a case that checks signals_ has to call Update itself. Posted bodies are
// unscrambled and compared whole with RequestText, and the results are read back through the table
// getters.
class Scores : public OnlineFixture {};

// The entries of one table's mode as "name score id" lines.
Lines Entries(OnlineScores* scores, std::uint32_t table, const char* mode) {
  Lines lines;
  // A mode the table does not hold has a count of 0, so the result is an empty list and a
  // comparison fails with a readable difference.
  for (int i = 0; i < scores->GetCount(table, mode); ++i) {
    const char* name = nullptr;
    std::int32_t score = 0, id = 0;
    EXPECT_TRUE(scores->GetEntry(table, mode, i, &name, &score, &id));
    lines.push_back(std::string(name) + " " + std::to_string(score) + " " + std::to_string(id));
  }
  return lines;
}

// The name goes in as it stands, so a caller must pass text that is valid inside a quoted
// attribute. With "CurrentPlayer" as the element, the same score attribute carries a place counted
// from 1.
std::string PlayerElement(const std::string& name, int score, int id,
                          const char* element = "Player") {
  return std::string("<") + element + " name=\"" + name + "\" score=\"" + std::to_string(score) +
         "\" id=\"" + std::to_string(id) + "\"/>";
}

}  // namespace

TEST_F(Scores, EveryPeriodIsAskedDayWeekMonthAllThenOneSignal) {
  // Beach is listed on both sides of Alps, so the expected body shows that entries are gathered by
  // mode and the modes come out in name order: Alps, Beach, Mode2. The entry without a name goes
  // in by its index 2 and comes out as "Mode2". Ann comes before Bob both by listing and by score,
  // so this case does not tell which of the two decides.
  g_localScores = {{"Beach", 0, "Ann", 120, 1}, {"Alps", 0, "Ann", 40, 1},
                   {"Beach", 0, "Bob", 90, 2},  {"", 2, "Cy", 7, 3}};
  const char* periods[] = {"Day", "Week", "Month", "All"};
  std::vector<Reply> replies;
  // The period is written into the player's name, so a reply filed in the wrong table shows up as
  // the wrong text.
  for (const char* period : periods)
    replies.push_back(ScoresReply(ReplyText("<Mode name=\"Beach\" Length=\"1\">" +
                                            PlayerElement(std::string("best of ") + period, 500, 9) +
                                            "</Mode>")));
  ScriptedHttpServer server(replies);
  OnlineScores* scores = ConnectTo(server);
  // Kinds 1 to 4 ask for one period, numbered like the tables, and 5 runs all four. The exchange
  // goes from 4 down to 1, that is Day, Week, Month, All.
  ASSERT_TRUE(scores->Request(5));
  ASSERT_TRUE(PollUntilSignalled(scores));
  EXPECT_EQ(lastValue_, 1u);
  ASSERT_TRUE(WaitForIdle(scores));
  // With the client idle nothing new can arrive, so a second signal still pending would come out
  // in these extra polls.
  for (int i = 0; i < 5; ++i) scores->Update();
  EXPECT_EQ(signals_, 1);

  const auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 4u);
  for (std::size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(periods[i]);
    Expected expected;
    expected.extracts = periods[i];
    expected.modes = {{"Alps", {"Ann|40|1"}}, {"Beach", {"Ann|120|1", "Bob|90|2"}}, {"Mode2", {"Cy|7|3"}}};
    EXPECT_EQ(requests[i].method, "POST");
    EXPECT_EQ(requests[i].target, kPath);
    EXPECT_EQ(requests[i].Header("User-Agent"), OnlineWininet::kUserAgent);
    EXPECT_EQ(requests[i].Header("Content-Type"), "application/x-www-form-urlencoded");
    // In HTTP an Expect header announces that the body waits for an interim answer. The body has
    // to come with the request, without that extra round.
    EXPECT_FALSE(requests[i].HasHeader("Expect"));
    EXPECT_EQ(Unscrambled(requests[i].body), RequestText(expected));
  }
  // Tables 1 to 4 are All, Month, Week and Day; table 0 what was sent.
  EXPECT_EQ(Entries(scores, 1, "Beach"), Lines{"best of All 500 9"});
  EXPECT_EQ(Entries(scores, 2, "Beach"), Lines{"best of Month 500 9"});
  EXPECT_EQ(Entries(scores, 3, "Beach"), Lines{"best of Week 500 9"});
  EXPECT_EQ(Entries(scores, 4, "Beach"), Lines{"best of Day 500 9"});
  EXPECT_EQ(Entries(scores, 0, "Beach"), (Lines{"Ann 120 1", "Bob 90 2"}));
  EXPECT_FALSE(scores->HasError());
}

TEST_F(Scores, OnePeriodIsOnePostAndNoSignal) {
  // A second reply waits in case the client wrongly goes on.
  ScriptedHttpServer server({ScoresReply(ReplyText("<Mode name=\"m\">" + PlayerElement("Zed", 3, 4) + "</Mode>")),
                             ScoresReply(ReplyText(""))});
  OnlineScores* scores = ConnectTo(server);
  // Kind 2 is Month and fills table 2. Table 3 is checked at the end to show that a neighbouring
  // period stays empty.
  ASSERT_TRUE(scores->Request(2));
  ASSERT_TRUE(WaitForIdle(scores));
  // A signal is delivered by Update, so the zero below would prove nothing without these polls.
  for (int i = 0; i < 5; ++i) scores->Update();
  EXPECT_EQ(signals_, 0);
  ASSERT_EQ(server.Requests().size(), 1u);
  Expected expected;
  expected.extracts = "Month";
  EXPECT_EQ(Unscrambled(server.Requests()[0].body), RequestText(expected));
  EXPECT_EQ(Entries(scores, 2, "m"), Lines{"Zed 3 4"});
  EXPECT_EQ(scores->GetCount(3, "m"), 0);
}

TEST_F(Scores, WithoutLocalScoresTheRequestHoldsNoModeAndStartsWithTheKeysFirstValues) {
  ScriptedHttpServer server({ScoresReply(ReplyText(""))});
  OnlineScores* scores = ConnectTo(server);
  ASSERT_TRUE(scores->Request(1));
  // The body is complete once the server has the request, so the checks need not wait for the
  // reply to be read.
  ASSERT_TRUE(server.WaitForRequests(1));
  const std::string body = server.Requests()[0].body;
  Expected expected;
  expected.extracts = "All";
  const std::string text = RequestText(expected);
  EXPECT_NE(text.find(" modes=\"0\" "), std::string::npos);
  EXPECT_EQ(text.find("<Mode"), std::string::npos);
  EXPECT_EQ(Unscrambled(body), text);
  // "<?" is 3C 3F, each combined with the key as it runs.
  const unsigned k = OnlineWininet::kScrambleKeyStart;
  char head[16];
  // The key grows by one per byte and wraps at 256, hence the mask on the second value. The result
  // is eight characters, "dat=" and two pairs of digits.
  std::snprintf(head, sizeof head, "dat=%02X%02X", 0x3C ^ k, 0x3F ^ ((k + 1) & 0xFF));
  EXPECT_EQ(body.substr(0, 8), head);
  // Two digits stand for one byte after the four of "dat=", so a text of 100 bytes would make a
  // body of 204.
  EXPECT_EQ(body.size(), 4 + 2 * text.size());
  EXPECT_EQ(body.find_first_not_of("0123456789ABCDEF", 4), std::string::npos);
  // The server is a local of this body and goes away before TearDown runs, so the request must
  // have ended by here.
  ASSERT_TRUE(WaitForIdle(scores));
}

TEST_F(Scores, ValuesAreEscapedSoThatANameStaysOneValue) {
  // Unescaped, the quote in the player's name would close the value and let the rest pass as a
  // second attribute, sender_id. The mode name does the same with the characters that open and
  // close a tag.
  g_localScores = {{"<Mode>&", 0, "x\" sender_id=\"5", 1, 2}};
  ScriptedHttpServer server({ScoresReply(ReplyText(""))});
  // ConnectTo always passes kBirthmark. This case needs a birthmark with special characters, so it
  // sets the port and connects by itself.
  platformtest::SetInternetPort(server.Port());
  OnlineScores* scores = OnlineScores::Instance();
  scores->Connect("127.0.0.1", kPath, "a\"b<c>&d");
  ASSERT_TRUE(scores->Request(3));
  ASSERT_TRUE(server.WaitForRequests(1));
  const std::string text = Unscrambled(server.Requests()[0].body);
  Expected expected;
  expected.extracts = "Week";
  expected.birthmark = "a&quot;b&lt;c&gt;&amp;d";
  // RequestText splits this at the first and the last bar: the escaped name, then score 1 and id
  // 2. A name holding a bar of its own would be cut in the wrong place.
  expected.modes = {{"&lt;Mode&gt;&amp;", {"x&quot; sender_id=&quot;5|1|2"}}};
  EXPECT_EQ(text, RequestText(expected));
  // Read back, every value is what was given and the root has its eight.
  TiXmlDocument document;
  document.Parse(text.c_str());
  ASSERT_FALSE(document.Error());
  const TiXmlElement* root = document.RootElement();
  int attributes = 0;
  for (const TiXmlAttribute* a = root->FirstAttribute(); a; a = a->Next()) ++attributes;
  // If the quote in the birthmark ended its value early, the root would no longer parse to these
  // eight.
  EXPECT_EQ(attributes, 8);
  EXPECT_STREQ(root->Attribute("sender_id"), "1");
  EXPECT_STREQ(root->Attribute("birthmark"), "a\"b<c>&d");
  const TiXmlElement* mode = root->FirstChildElement("Mode");
  ASSERT_NE(mode, nullptr);
  EXPECT_STREQ(mode->Attribute("name"), "<Mode>&");
  EXPECT_STREQ(mode->FirstChildElement("Player")->Attribute("name"), "x\" sender_id=\"5");
  ASSERT_TRUE(WaitForIdle(scores));
}

TEST_F(Scores, ARefusedReplyEmptiesOnlyItsOwnPeriod) {
  const std::string good = "<Mode name=\"m\">" + PlayerElement("Old", 1, 1) + "</Mode>";
  // Deep enough to overflow a worker's stack in a parser that recurses
  // per level, and still inside the reply cap.
  std::string deep;
  // 150000 levels of three characters make 450000 characters, and 900000 digits once scrambled.
  for (int i = 0; i < 150000; ++i) deep += "<a>";
  struct Case {
    const char* what;
    std::string reply;  // as the server sends it
  } cases[] = {
      {"another application", Scrambled(ReplyText(good, "", "Other Puzzle"))},
      {"the title in another letter case", Scrambled(ReplyText(good, "", "kestrune puzzle"))},
      {"no application", Scrambled("<HighestScores>" + good + "</HighestScores>")},
      {"another root", Scrambled("<LowestScores application=\"Kestrune Puzzle\">" + good + "</LowestScores>")},
      {"not well-formed", Scrambled(ReplyText("<Mode name=\"m\"><Player name=\"a\" score=\"1\" id=\"1\"></Mode>"))},
      {"nested too deeply", Scrambled(ReplyText(deep))},
      {"sent unscrambled", ReplyText(good)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The first reply fills Month, the second fills Week, and the refused one then answers a
    // second Week request. Month is there to show that its entry survives.
    ScriptedHttpServer server({ScoresReply(ReplyText(good)), ScoresReply(ReplyText(good)),
                               Reply::Http(c.reply)});
    OnlineScores* scores = ConnectTo(server);
    ASSERT_TRUE(scores->Request(2));
    ASSERT_TRUE(WaitForIdle(scores));
    ASSERT_TRUE(scores->Request(3));
    ASSERT_TRUE(WaitForIdle(scores));
    // Without an entry here first, the zero further down could not be told from a table that was
    // never filled.
    ASSERT_EQ(scores->GetCount(3, "m"), 1);
    ASSERT_TRUE(scores->Request(3));
    ASSERT_TRUE(WaitForIdle(scores));
    EXPECT_EQ(scores->GetCount(3, "m"), 0);
    EXPECT_EQ(Entries(scores, 2, "m"), Lines{"Old 1 1"});
    // A reply that arrived but was refused is no transport error. It empties its table, while a
    // reply that never arrived whole sets the error and leaves the table as it was.
    EXPECT_FALSE(scores->HasError());
    scores->Disconnect();
  }
}

TEST_F(Scores, ElementsThatLackWhatTheyNeedAreSkipped) {
  // The faulty elements stand between two good ones, so "Also kept" shows that skipping one does
  // not end the reading of its mode.
  const std::string reply = ReplyText(
      "<Mode>" + PlayerElement("Nameless mode", 1, 1) + "</Mode>"
      "<Mode name=\"m\">" + PlayerElement("Kept", 5, 6) +
      "<Player name=\"No score\" id=\"1\"/><Player score=\"2\" id=\"1\"/>"
      "<Player name=\"No id\" score=\"2\"/><Other name=\"x\" score=\"1\" id=\"1\"/>"
      "<CurrentPlayer name=\"Ann\" id=\"1\"/>" + PlayerElement("Also kept", 4, 7) + "</Mode>"
      "<Player name=\"Outside\" score=\"1\" id=\"1\"/>");
  ScriptedHttpServer server({ScoresReply(reply)});
  OnlineScores* scores = ConnectTo(server);
  ASSERT_TRUE(scores->Request(4));
  ASSERT_TRUE(WaitForIdle(scores));
  EXPECT_EQ(Entries(scores, 4, "m"), (Lines{"Kept 5 6", "Also kept 4 7"}));
  // The mode without a name must not be filed under an empty one either.
  EXPECT_EQ(scores->GetCount(4, ""), 0);
  // A CurrentPlayer without its score gives no place.
  EXPECT_EQ(scores->GetPlace(4, "m"), -1);
}

TEST_F(Scores, ThePlaceIsTheCurrentPlayersOwnEntryCountedFromZero) {
  // Beach names Bob as a current player before Ann, so the search has to pass over an element that
  // does not match. Alps has the right name with another id, and Sea has the right id with the
  // name in another letter case; both name and id must agree.
  const std::string reply = ReplyText(
      "<Mode name=\"Beach\">" + PlayerElement("Bob", 1, 2, "CurrentPlayer") +
      PlayerElement("Ann", 3, 1, "CurrentPlayer") + "</Mode>"
      "<Mode name=\"Alps\">" + PlayerElement("Ann", 1, 7, "CurrentPlayer") + "</Mode>"
      "<Mode name=\"Sea\">" + PlayerElement("ann", 1, 1, "CurrentPlayer") + "</Mode>");
  ScriptedHttpServer server({ScoresReply(reply)});
  OnlineScores* scores = ConnectTo(server);
  // Before any reply there is no record for the mode, which answers -1.
  EXPECT_EQ(scores->GetPlace(3, "Beach"), -1);
  ASSERT_TRUE(scores->Request(3));
  ASSERT_TRUE(WaitForIdle(scores));
  // -1 means there is no record of the player for that mode, or the period is outside 1 to 4. -2
  // means the mode has a record, but this period gave no place: Beach has 2 for Week and -2 for
  // Day.
  struct Case {
    int period;
    const char* mode;
    int place;
  } cases[] = {{3, "Beach", 2},  // the place 3, counted from 1
               {4, "Beach", -2}, // a record whose Day never came
               {3, "Alps", -1},  // another id
               {3, "Sea", -1},   // the name in another letter case
               {3, "Desert", -1}, {0, "Beach", -1}, {5, "Beach", -1}, {-1, "Beach", -1},
               {2147483647, "Beach", -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.period) + " " + c.mode);
    EXPECT_EQ(scores->GetPlace(c.period, c.mode), c.place);
  }
  EXPECT_EQ(scores->GetPlace(3, nullptr), -1);
}

TEST_F(Scores, APlaceAtTheEndsOfTheIntRangeIsCountedFromZeroWithoutLeavingIt) {
  // The stored place is the reply's less one, so 1 gives 0 and 2147483647 gives 2147483646. The
  // lowest int stays as it is, since one less would overflow. A reply of 0 gives -1, the same
  // answer as for no record. The lowest value is written as a subtraction because 2147483648 does
  // not fit an int literal.
  struct Case {
    std::int32_t score;  // the place the reply gives, counted from 1
    std::int32_t place;
  } cases[] = {{1, 0},
               {0, -1},
               {2147483647, 2147483646},
               {-2147483647, -2147483647 - 1},
               {-2147483647 - 1, -2147483647 - 1}};
  std::string modes;
  // Each value gets a mode of its own, m0 to m4, so one reply carries all five.
  for (std::size_t i = 0; i < std::size(cases); ++i)
    modes += "<Mode name=\"m" + std::to_string(i) + "\">" +
             PlayerElement("Ann", cases[i].score, 1, "CurrentPlayer") + "</Mode>";
  ScriptedHttpServer server({ScoresReply(ReplyText(modes))});
  OnlineScores* scores = ConnectTo(server);
  ASSERT_TRUE(scores->Request(2));
  ASSERT_TRUE(WaitForIdle(scores));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].score);
    EXPECT_EQ(scores->GetPlace(2, ("m" + std::to_string(i)).c_str()), cases[i].place);
  }
}

TEST_F(Scores, WithoutACurrentPlayerTheSenderIsEmptyAndNoPlaceIsTaken) {
  ASSERT_EQ(Profile::Instance()->DeleteProfile(0), Profile::PROFILE_LAST_DELETED);
  // The element repeats what the request sends when there is no player, an empty name and the id
  // -1. A plain comparison would match it, so the -1 at the end shows that a missing player takes
  // no place.
  const std::string reply = ReplyText("<Mode name=\"m\">" + PlayerElement("", 1, -1, "CurrentPlayer") + "</Mode>");
  ScriptedHttpServer server({ScoresReply(reply)});
  OnlineScores* scores = ConnectTo(server);
  ASSERT_TRUE(scores->Request(1));
  ASSERT_TRUE(WaitForIdle(scores));
  Expected expected;
  expected.extracts = "All";
  expected.name = "";
  expected.id = -1;
  ASSERT_EQ(server.Requests().size(), 1u);
  EXPECT_EQ(Unscrambled(server.Requests()[0].body), RequestText(expected));
  EXPECT_EQ(scores->GetPlace(1, "m"), -1);
}

TEST_F(Scores, TheCopyNumberIsStoredOnceOnTheMainThreadAndSaved) {
  // The first four replies answer the exchange in its order, so Day brings 7 and Week brings 9.
  // The first number wins. The fifth reply is for the single Week request after the restart.
  ScriptedHttpServer server({ScoresReply(ReplyText("", " copy_number=\"7\"")),
                             ScoresReply(ReplyText("", " copy_number=\"9\"")),
                             ScoresReply(ReplyText("")), ScoresReply(ReplyText("")),
                             ScoresReply(ReplyText("", " copy_number=\"9\""))});
  OnlineScores* scores = ConnectTo(server);
  ASSERT_TRUE(scores->Request(5));
  ASSERT_TRUE(WaitForIdle(scores));
  // The workers are done, yet the store has nothing until the frame's poll.
  EXPECT_EQ(Profile::Instance()->GetCopyNumber(), 0);
  const auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 4u);
  // The Day reply gave the number; the later requests of the exchange carry it.
  const char* periods[] = {"Day", "Week", "Month", "All"};
  for (std::size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(periods[i]);
    Expected expected;
    expected.extracts = periods[i];
    // The store still holds 0 while these requests go out, so the client must carry the 7 from one
    // request to the next by itself.
    expected.copyNumber = i == 0 ? 0 : 7;
    EXPECT_EQ(Unscrambled(requests[i].body), RequestText(expected));
  }
  ASSERT_TRUE(PollUntilSignalled(scores));
  EXPECT_EQ(Profile::Instance()->GetCopyNumber(), 7);

  // Saved: a restart of the store finds it in the common file.
  g_CopyNumber = 0;
  Singleton<Profile>::Destroy();
  Profile* restarted = Profile::Instance();
  // The new store has none of the old one's factories. They are set before Init, as in SetUp.
  restarted->SetCommonFactory(&NewScoreRecord);
  restarted->SetUniqueFactory(&NewPlayerRecord);
  ASSERT_TRUE(restarted->Init("levels/worlds.xml", "Data/Profiles"));
  ASSERT_TRUE(restarted->Load());
  EXPECT_EQ(restarted->GetCopyNumber(), 7);

  // A later reply with another number changes nothing.
  ASSERT_TRUE(scores->Request(3));
  ASSERT_TRUE(WaitForIdle(scores));
  // This poll is where a new number would reach the store, so the check has to follow it.
  scores->Update();
  EXPECT_EQ(restarted->GetCopyNumber(), 7);
  Expected expected;
  expected.extracts = "Week";
  expected.copyNumber = 7;
  // Index 4 is the fifth request, the first one after the four of the exchange.
  EXPECT_EQ(Unscrambled(server.Requests().at(4).body), RequestText(expected));
}

TEST_F(Scores, RequestKindsOutsideOneToFiveAreRefused) {
  ScriptedHttpServer server({ScoresReply(ReplyText(""))});
  OnlineScores* scores = ConnectTo(server);
  // The entry is put in by hand and g_localScores is empty, so finding it afterwards shows that a
  // refused request leaves table 0 alone.
  scores->AddScore(0, "m", "Kept", 1, 1);
  Lines expected;
  for (int kind : {0, 6, 16, 20, 21, -1, -2147483647 - 1}) {
    SCOPED_TRACE(kind);
    EXPECT_FALSE(scores->Request(kind));
    expected.push_back("Online request refused:" + std::to_string(kind));
  }
  // The whole log is compared, so each refusal must write its one line, in order, and nothing else
  // may be written.
  EXPECT_EQ(LogLines(), expected);
  EXPECT_EQ(scores->GetCount(0, "m"), 1);
  // Nothing went out: the first request the server sees is this one.
  ASSERT_TRUE(scores->Request(1));
  ASSERT_TRUE(server.WaitForRequests(1));
  EXPECT_NE(Unscrambled(server.Requests()[0].body).find("extracts=\"All\""), std::string::npos);
  ASSERT_TRUE(WaitForIdle(scores));
}

TEST_F(Scores, ARequestWhileOneRunsIsRefusedAndTakenAfterwards) {
  // A short timeout lets the silent request end by itself. TearDown sets both values back to 0.
  platformtest::SetInternetTimeouts(5000, 300);
  ScriptedHttpServer server({Reply::Silent(), ScoresReply(ReplyText("<Mode name=\"m\">" + PlayerElement("Late", 2, 3) + "</Mode>"))});
  OnlineScores* scores = ConnectTo(server);
  ASSERT_TRUE(scores->Request(2));
  // Once the server holds the request, it is certain to be running when the next two are tried.
  ASSERT_TRUE(server.WaitForRequests(1));
  EXPECT_FALSE(scores->Request(3));
  EXPECT_FALSE(scores->Request(5));
  EXPECT_EQ(LogLines(), (Lines{"Online request refused:3 while another runs",
                               "Online request refused:5 while another runs"}));
  ASSERT_TRUE(WaitForIdle(scores));
  EXPECT_TRUE(scores->HasError());  // the silent one timed out
  ASSERT_TRUE(scores->Request(3));
  ASSERT_TRUE(WaitForIdle(scores));
  EXPECT_EQ(Entries(scores, 3, "m"), Lines{"Late 2 3"});
  // The silent request and the last one make two, so the refused ones were not kept for later.
  EXPECT_EQ(server.Requests().size(), 2u);
}

TEST_F(Scores, AServerThatNeverAnswersIsGivenUpAfterTheTimeout) {
  platformtest::SetInternetTimeouts(5000, 300);
  ScriptedHttpServer server({Reply::Silent()});
  OnlineScores* scores = ConnectTo(server);
  ASSERT_TRUE(scores->Request(2));
  ASSERT_TRUE(WaitForIdle(scores));
  EXPECT_TRUE(scores->HasError());
  // The server may notice the closed connection a little after the client has gone idle, so this
  // is waited for.
  EXPECT_TRUE(WaitUntil([&] { return server.ClosedByClient() == 1; }));
  scores->Update();
  EXPECT_EQ(signals_, 0);
}

TEST_F(Scores, DisconnectStopsAWaitingExchangeAtOnce) {
  // Only the abort can end this request within any test's time.
  platformtest::SetInternetTimeouts(600000, 600000);
  // The second reply is there for a Week request, should the exchange wrongly go on after the
  // abort.
  ScriptedHttpServer server({Reply::Silent(), ScoresReply(ReplyText(""))});
  OnlineScores* scores = ConnectTo(server);
  ASSERT_TRUE(scores->Request(5));
  // Disconnect must meet a request that is already waiting for its answer. Called earlier, it
  // might stop the exchange before anything was sent.
  ASSERT_TRUE(server.WaitForRequests(1));
  const auto start = Clock::now();
  scores->Disconnect();
  // Far inside the timeout the worker would otherwise wait out.
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(20));
  EXPECT_TRUE(WaitUntil([&] { return server.ClosedByClient() == 1; }));
  EXPECT_EQ(server.Requests().size(), 1u);  // the exchange went no further
  scores->Update();
  EXPECT_EQ(signals_, 0);
}

TEST_F(Scores, RepliesThatCannotBeHadAreFailedSendsThatLeaveTheTable) {
  const std::string good = ReplyText("<Mode name=\"m\">" + PlayerElement("Old", 1, 1) + "</Mode>");
  // These replies fail in the transport, before there is a text to judge. The entry from the
  // earlier good reply therefore stays, unlike in the case of refused replies.
  struct Case {
    const char* what;
    Reply reply;
  } cases[] = {
      {"closed mid-reply", Reply::CutShort(Scrambled(good).substr(0, 40), 400)},
      {"over the cap", Reply::Http(std::string(kInternetMaxReplyBytes + 2, '0'))},
      {"no HTTP at all", Reply::Raw("HighestScores\r\n")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScriptedHttpServer server({ScoresReply(good), c.reply});
    OnlineScores* scores = ConnectTo(server);
    ASSERT_TRUE(scores->Request(3));
    ASSERT_TRUE(WaitForIdle(scores));
    // No error after the good reply, so the one found below belongs to the second request.
    ASSERT_FALSE(scores->HasError());
    ASSERT_TRUE(scores->Request(3));
    ASSERT_TRUE(WaitForIdle(scores));
    EXPECT_TRUE(scores->HasError());
    EXPECT_EQ(Entries(scores, 3, "m"), Lines{"Old 1 1"});
    scores->Disconnect();
  }
}

TEST_F(Scores, FailedSendsStillEndTheExchangeWithItsSignal) {
  // One answer, then the server is gone and every later post fails.
  ScriptedHttpServer server({ScoresReply(ReplyText("<Mode name=\"m\">" + PlayerElement("Day", 1, 1) + "</Mode>"))});
  OnlineScores* scores = ConnectTo(server);
  ASSERT_TRUE(scores->Request(5));
  ASSERT_TRUE(PollUntilSignalled(scores));
  EXPECT_TRUE(scores->HasError());
  EXPECT_EQ(Entries(scores, 4, "m"), Lines{"Day 1 1"});
  EXPECT_EQ(server.Requests().size(), 1u);
}

TEST_F(Scores, AClientWithoutHostOrPathFailsEveryRequestBeforeSending) {
  OnlineScores* scores = OnlineScores::Instance();
  for (auto [host, path] : {std::pair<const char*, const char*>{"", kPath}, {"127.0.0.1", ""}, {nullptr, nullptr}}) {
    EXPECT_FALSE(scores->Connect(host, path, kBirthmark));
    // IsConnected tells that a client exists, not that its address can be used, so it holds even
    // though Connect answered false.
    EXPECT_TRUE(scores->IsConnected());
    // The request is accepted and the failure shows afterwards through HasError. Unlike an
    // exchange whose sends fail, this one gives no signal.
    ASSERT_TRUE(scores->Request(5));
    ASSERT_TRUE(WaitForIdle(scores));
    EXPECT_TRUE(scores->HasError());
    scores->Update();
    EXPECT_EQ(signals_, 0);  // the exchange ended without finishing
  }
}

TEST_F(Scores, WithoutAClientEveryOperationAnswersNothing) {
  OnlineScores* scores = OnlineScores::Instance();
  EXPECT_FALSE(scores->IsConnected());
  scores->AddScore(0, "m", "Ann", 1, 1);
  EXPECT_FALSE(scores->Request(1));
  EXPECT_EQ(scores->GetCount(0, "m"), 0);
  // The variables start with other values so that the checks below show GetEntry clearing them
  // when it fails.
  const char* name = "x";
  std::int32_t score = 5, id = 5;
  EXPECT_FALSE(scores->GetEntry(0, "m", 0, &name, &score, &id));
  EXPECT_EQ(name, nullptr);
  EXPECT_EQ(score, 0);
  EXPECT_EQ(id, 0);
  EXPECT_EQ(scores->GetPlace(1, "m"), -1);
  EXPECT_FALSE(scores->HasError());
  scores->Update();
  EXPECT_EQ(signals_, 0);

  // Connected: tables past the fifth and entries past the end are not there.
  scores->Connect("127.0.0.1", kPath, kBirthmark);
  scores->AddScore(5, "m", "Ann", 1, 1);
  scores->AddScore(0, 3, "Ann", 8, 1);
  EXPECT_EQ(scores->GetCount(5, "m"), 0);
  EXPECT_EQ(Entries(scores, 0, "Mode3"), Lines{"Ann 8 1"});
  // Mode3 holds one entry, at index 0, so 1 is the first index past the end.
  EXPECT_FALSE(scores->GetEntry(0, "Mode3", 1, &name, &score, &id));
  EXPECT_FALSE(scores->GetEntry(0, "Mode3", -1, &name, &score, &id));
  EXPECT_FALSE(scores->GetEntry(7, "Mode3", 0, &name, &score, &id));
}

TEST_F(Scores, TheClientSaysWhenItIsMadeAndDestroyed) {
  // The traces are switched on by the variable as it stands at a process's
  // first trace, which an earlier case of this process may have written:
  // without it, the case runs again alone, in a process started with it.
  if (!std::getenv("KES_DEBUG_OUTPUT")) {
    // The filter built from these names runs this one case in the child. The child has the
    // variable set, so it skips this branch and does not start another process.
    const ::testing::TestInfo* self = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string output = testenv::MakeTempDir("alone") + "/output.txt";
    EXPECT_EQ(testenv::RunTool({"/proc/self/exe", std::string("--gtest_filter=") +
                                                      self->test_suite_name() + "." + self->name()},
                               {"KES_DEBUG_OUTPUT=1"}, output),
              0)
        << testenv::ReadFile(output);
    return;
  }
  ::testing::internal::CaptureStderr();
  OnlineScores::Instance()->Connect("127.0.0.1", kPath, kBirthmark);
  // Connecting again replaces the client. The expected text has "destroyed" before the second
  // "create", so the old one must be gone before the new one is made.
  OnlineScores::Instance()->Connect("127.0.0.1", kPath, kBirthmark);
  // Destroying the client here, not in TearDown, brings its last line into the captured text.
  Singleton<OnlineScores>::Destroy();
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "OnlineScore create\nOnlineScore destroyed\nOnlineScore create\nOnlineScore destroyed\n");
}

}  // namespace onlinetest
