// The profile store with the game's records: the two files byte for byte,
// players made, selected and deleted, the copy number, damaged files and
// names that would reach outside the folder, and saves that fail half way.
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "audio/MusicManager.h"
#include "audio/SoundManager.h"
#include "gui/PanelControl.h"
#include "render/scene/Sprite.h"
#include "tests/game/ProfileFixture.h"

namespace {

using Names = std::vector<std::string>;

// Copies the names into strings, so the list can still be compared after the profile store has
// been started again.
Names ListOf(Profile* p) {
  Names names;
  for (int i = 0; i < p->GetProfileCount(); ++i) names.push_back(p->GetName(i));
  return names;
}

class Profiles : public ProfileFixture {};

}  // namespace

// Load finds no common file and returns false, which leaves the caller to make the first player,
// here under the name "Player". That call writes both files at once, with no separate Save.
TEST_F(Profiles, FirstStartWritesPlayerAndTheCommonFile) {
  Profile* p = Start();
  EXPECT_FALSE(p->Load());
  EXPECT_EQ(p->CreateProfile("Player"), Profile::PROFILE_MADE);

  // The player file is 44 integers of four bytes, 176 in all: the id, a header word, the states of
  // 41 levels (1 in a new record) and the current level.
  FileBytes player;
  player.Int(1).Int(0);
  for (int i = 0; i < 41; ++i) player.Int(1);
  player.Int(0);
  EXPECT_EQ(Read("Player.prf").size(), 176u);
  EXPECT_EQ(Read("Player.prf"), player.bytes);
  FileBytes common = FileBytes::Common(2, 0, {"Player"});
  EXPECT_EQ(Read("common.dat"), common.bytes);
  // Written beside and renamed: nothing is left over.
  EXPECT_FALSE(testenv::FileExists(File("Player.prf.new")));
  EXPECT_FALSE(testenv::FileExists(File("common.dat.new")));
  EXPECT_EQ(p->GetCurrentId(), 1);

  // The next start finds the player.
  p = Start();
  ASSERT_TRUE(p->Load());
  EXPECT_STREQ(p->GetCurrentName(), "Player");
  EXPECT_EQ(p->GetCurrentId(), 1);
  EXPECT_EQ(g_NextProfileId, 2);
}

// The stored next id is handed out and then raised by one, except at 2147483647, where adding one
// would overflow. There it stays put: the last case gives Bob 2147483647 and stores the same
// number as the next id.
TEST_F(Profiles, ANewPlayerTakesTheNextIdWhichStopsAtTheLargestInt) {
  struct Case {
    std::int32_t stored;  // the common file's next id
    std::int32_t id, next;
  } cases[] = {{2, 2, 3}, {2147483646, 2147483646, 2147483647}, {2147483647, 2147483647, 2147483647}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    // Each case starts from an empty folder, otherwise the Bob.prf of the case before would still
    // be there.
    std::filesystem::remove_all(folder_);
    Write("common.dat", FileBytes::Common(c.stored, 0, {"Ann"}));
    Write("Ann.prf", FileBytes::Player(1, {}, 1));
    Profile* p = Start();
    ASSERT_TRUE(p->Load());
    EXPECT_EQ(p->CreateProfile("Bob"), Profile::PROFILE_MADE);
    EXPECT_EQ(p->GetCurrentId(), c.id);
    EXPECT_EQ(g_NextProfileId, c.next);
    EXPECT_EQ(Read("common.dat"), FileBytes::Common(c.next, 1, {"Ann", "Bob"}).bytes);
  }
}

TEST_F(Profiles, TheCommonFileRestoresVolumesPairsAndTheScreenMode) {
  // Written out by hand to pin the field order: version, pair count, key and text of each pair,
  // sound volume, music volume, screen mode, next id, copy number, current index, name count,
  // names. A string is its length in four bytes followed by its characters, and an empty text is a
  // valid value.
  FileBytes common;
  common.Int(3).Int(2).Int(7).Str("seven").Int(-1).Str("");
  common.Float(0.25f).Float(0.5f).Int(1).Int(9).Int(0).Int(0).Int(1).Str("Ann");
  Write("common.dat", common);
  Write("Ann.prf", FileBytes::Player(4, {}, 0));
  Profile* p = Start();
  ASSERT_TRUE(p->Load());
  EXPECT_EQ(SoundManager::Instance()->GetMasterVolume(), 0.25f);
  EXPECT_EQ(MusicManager::Instance()->GetVolume(), 0.5f);
  ASSERT_EQ(p->GetPairs().size(), 2u);
  EXPECT_EQ(p->GetPairs()[0].key, 7);
  EXPECT_EQ(p->GetPairs()[0].text, "seven");
  EXPECT_EQ(p->GetPairs()[1].text, "");
  EXPECT_EQ(p->GetCurrentId(), 4);
  // Saved back as read, except the screen mode: no renderer and no
  // application here, so the save writes windowed.
  ASSERT_TRUE(p->Save());
  FileBytes windowed;
  windowed.Int(3).Int(2).Int(7).Str("seven").Int(-1).Str("");
  windowed.Float(0.25f).Float(0.5f).Int(0).Int(9).Int(0).Int(0).Int(1).Str("Ann");
  EXPECT_EQ(Read("common.dat"), windowed.bytes);
}

// Bob is listed without a file, so the load drops him and writes the shorter list back straight
// away. The stored index 2 meant Cy, but the index expected after the drop is 0, so Ann's record
// is the one loaded. Her level 1 in state 2 and current level 1 show that it is hers.
TEST_F(Profiles, PlayersWhoseFilesAreMissingAreDroppedAndTheFileRewritten) {
  Write("common.dat", FileBytes::Common(4, 2, {"Ann", "Bob", "Cy"}));
  Write("Ann.prf", FileBytes::Player(1, {0, 2}, 1));
  Write("Cy.prf", FileBytes::Player(3, {}, 0));
  Profile* p = Start();
  ASSERT_TRUE(p->Load());
  EXPECT_EQ(ListOf(p), (Names{"Ann", "Cy"}));
  EXPECT_EQ(p->GetCurrentIndex(), 0);
  EXPECT_EQ(Read("common.dat"), FileBytes::Common(4, 0, {"Ann", "Cy"}).bytes);
  EXPECT_EQ(Current()->GetLevelState(1), 2u);
  EXPECT_EQ(Current()->GetCurrentLevel(), 1);
}

TEST_F(Profiles, EveryPlayerFileMissingLeavesNobodyAndPlayerIsMadeAgain) {
  Write("common.dat", FileBytes::Common(3, 1, {"Ann", "Bob"}));
  Profile* p = Start();
  EXPECT_FALSE(p->Load());
  EXPECT_EQ(p->GetCurrentIndex(), -1);
  EXPECT_EQ(p->CreateProfile("Player"), Profile::PROFILE_MADE);
  EXPECT_EQ(ListOf(p), (Names{"Player"}));
  // Although Load returned false, the next id 3 from the common file stays in force. The new
  // player therefore does not get the id 1 or 2 that the dropped players may have had.
  EXPECT_EQ(p->GetCurrentId(), 3);
  EXPECT_TRUE(testenv::FileExists(File("Player.prf")));
}

// Asking for a name already in the list works as a selection. The common file on disk still holds
// the index written when Ann was made, and the new index 0 lives in memory until something saves.
TEST_F(Profiles, AnExistingNameIsSelectedAndNothingWritten) {
  Profile* p = StartGame();
  ASSERT_EQ(p->CreateProfile("Ann"), Profile::PROFILE_MADE);
  EXPECT_EQ(p->GetCurrentIndex(), 1);
  const std::string common = Read("common.dat"), player = Read("Player.prf");
  // This changes Ann's record in memory before the switch, so a switch that wrote the wrong record
  // into Player.prf would show in the comparison below.
  Current()->SetLevelState(3, 2);
  EXPECT_EQ(p->CreateProfile("Player"), Profile::PROFILE_EXISTS);
  EXPECT_EQ(p->GetCurrentIndex(), 0);
  EXPECT_EQ(Read("common.dat"), common);
  EXPECT_EQ(Read("Player.prf"), player);
}

TEST_F(Profiles, SelectingOutsideTheListChangesNothing) {
  Profile* p = StartGame();
  p->CreateProfile("Ann");
  // With two players the valid indices are 0 and 1, so 2 is the first one past the end.
  for (int index : {-1, 2, 1000}) {
    SCOPED_TRACE(index);
    EXPECT_EQ(p->SelectProfile(index), Profile::PROFILE_NOT_FOUND);
    EXPECT_EQ(p->GetCurrentIndex(), 1);
    EXPECT_STREQ(p->GetCurrentName(), "Ann");
  }
  EXPECT_EQ(p->SelectProfile(0), Profile::PROFILE_MADE);
  EXPECT_STREQ(p->GetCurrentName(), "Player");
}

TEST_F(Profiles, DeletingPlayers) {
  Profile* p = StartGame();
  p->CreateProfile("Ann");
  p->CreateProfile("Bob");
  // Ids follow the order of making: Player 1, Ann 2, Bob 3. Ann is current at index 1, so removing
  // index 0 has to lower the current index to 0 for it to go on meaning her.
  ASSERT_EQ(p->SelectProfile(1), Profile::PROFILE_MADE);

  // Another player: the same one stays current, one place up.
  EXPECT_EQ(p->DeleteProfile(0), Profile::PROFILE_MADE);
  EXPECT_STREQ(p->GetCurrentName(), "Ann");
  EXPECT_EQ(p->GetCurrentIndex(), 0);
  EXPECT_FALSE(testenv::FileExists(File("Player.prf")));
  EXPECT_TRUE(testenv::FileExists(File("Ann.prf")));

  // The current one: its neighbour takes its place.
  ASSERT_EQ(p->SelectProfile(1), Profile::PROFILE_MADE);
  EXPECT_EQ(p->DeleteProfile(1), Profile::PROFILE_CURRENT_DELETED);
  EXPECT_STREQ(p->GetCurrentName(), "Ann");
  EXPECT_EQ(p->GetCurrentId(), 2);

  // The last one: nobody is current and nothing can be saved.
  EXPECT_EQ(p->DeleteProfile(5), Profile::PROFILE_NOT_FOUND);
  EXPECT_EQ(p->DeleteCurrent(), Profile::PROFILE_LAST_DELETED);
  EXPECT_EQ(p->GetCurrentIndex(), -1);
  // With nobody current the name is a null pointer and not an empty string, so callers have to
  // test for it before using it.
  EXPECT_EQ(p->GetCurrentName(), nullptr);
  EXPECT_EQ(p->GetCurrentId(), -1);
  EXPECT_FALSE(p->Save());
}

// Zero means that no number is set, so storing 0 leaves the place free. The first other number is
// written to the common file at once, and later ones are ignored: after 5, a 9 changes nothing.
TEST_F(Profiles, TheCopyNumberIsStoredOnce) {
  Profile* p = StartGame();
  p->SetCopyNumber(0);
  EXPECT_EQ(p->GetCopyNumber(), 0);
  p->SetCopyNumber(5);
  EXPECT_EQ(p->GetCopyNumber(), 5);
  EXPECT_EQ(Read("common.dat"), FileBytes::Common(2, 0, {"Player"}, 5).bytes);
  p->SetCopyNumber(9);
  EXPECT_EQ(p->GetCopyNumber(), 5);
  p = Start();
  // The copy number is a global that outlives the profile object. Clearing it makes sure that the
  // 5 read below comes from the file and not from the first half of the test.
  g_CopyNumber = 0;
  ASSERT_TRUE(p->Load());
  EXPECT_EQ(p->GetCopyNumber(), 5);
}

TEST_F(Profiles, TheOnlineClientsQuestionsGoToTheCommonRecord) {
  // A store made without the game's records answers with its own defaults: "Mode" whatever the
  // number. Once Start has attached the common record, the same question gives "Mode3".
  Singleton<Profile>::Destroy();
  Profile* bare = Profile::Instance();
  EXPECT_STREQ(bare->GetModeName(3), "Mode");
  EXPECT_FALSE(bare->FillScores(nullptr));
  Profile* p = Start();
  EXPECT_STREQ(p->GetModeName(3), "Mode3");
  EXPECT_FALSE(p->FillScores(nullptr));
  EXPECT_EQ(p->ReadProfileHeader(0), 0u);
  p->CreateProfile("Player");
  FileBytes marked = FileBytes::Player(1, {}, 0);
  // Byte 4 is the low byte of the header word, which follows the four bytes of the id. The file is
  // changed behind the store's back, so the 7 read below must come from the disk and not from the
  // record in memory.
  marked.bytes[4] = 7;
  Write("Player.prf", marked);
  EXPECT_EQ(p->ReadProfileHeader(0), 7u);
}

// Byte 0 is the low byte of the version, which turns 3 into 2. Such a file is refused like a
// damaged one but without a message, since the log line is kept for files that are broken.
TEST_F(Profiles, AnotherVersionIsRefusedWithoutALogLine) {
  FileBytes common = FileBytes::Common(2, 0, {"Player"});
  common.bytes[0] = 2;
  Write("common.dat", common);
  Write("Player.prf", FileBytes::Player(1, {}, 0));
  EXPECT_FALSE(Start()->Load());
  EXPECT_EQ(LogLines(), Names{});
}

// Every cut of a good file and every count it cannot hold is refused as a
// whole with one log line; the game then starts as on a first start, and
// the players' files keep their progress.
TEST_F(Profiles, ADamagedCommonFileIsRefusedAndNoProgressIsLost) {
  // The file is 65 bytes long, and the loop below cuts it at every length from 0 to 64. The pair
  // and the two names make sure that some cuts fall inside a length, inside a text and between
  // fields.
  FileBytes good;
  good.Int(3).Int(1).Int(5).Str("pair").Float(0.5f).Float(0.5f).Int(0).Int(3).Int(0).Int(1);
  good.Int(2).Str("Player").Str("Ann");
  const FileBytes player = FileBytes::Player(1, {0, 2, 2}, 2);
  const FileBytes ann = FileBytes::Player(2, {0, 1, 2}, 1);

  struct Case {
    std::string what;
    std::string bytes;
  };
  std::vector<Case> cases;
  for (std::size_t n = 0; n < good.bytes.size(); ++n)
    cases.push_back({"cut at " + std::to_string(n), good.bytes.substr(0, n)});
  // Overwrites one integer of the good file, low byte first as the file stores it, and leaves its
  // length unchanged. Only the count, length or index under test is then wrong.
  auto patched = [&](std::size_t at, std::int32_t v) {
    std::string b = good.bytes;
    for (int i = 0; i < 4; ++i)
      b[at + i] = static_cast<char>((static_cast<std::uint32_t>(v) >> (8 * i)) & 0xFF);
    return b;
  };
  // Offsets into the file above. Version, pair count and key take 12 bytes, so the text's length
  // is at 12 and "pair" ends at 20. Two volumes, screen mode, next id and copy number add 20 more,
  // which puts the current index at 40, the name count at 44 and the length of the first name at
  // 48. Adding a field or changing the pair's text moves these.
  const std::size_t pairCount = 4, pairText = 12, current = 40, nameCount = 44, firstName = 48;
  // The large counts must be checked against the bytes that are left before any memory is set
  // aside for them. As a signed number 0xFFFFFFFF is -1, so a check against an upper limit alone
  // would let it through.
  cases.push_back({"pair count 0xFFFFFFFF", patched(pairCount, -1)});
  cases.push_back({"pair count 0x10000000", patched(pairCount, 0x10000000)});
  cases.push_back({"string length 0xFFFFFFFF", patched(pairText, -1)});
  cases.push_back({"name count 0x7FFFFFFF", patched(nameCount, 0x7FFFFFFF)});
  cases.push_back({"name count -1", patched(nameCount, -1)});
  cases.push_back({"name count 3 of 2", patched(nameCount, 3)});
  cases.push_back({"name length past the end", patched(firstName, 1000)});
  // Two names allow the indices 0 and 1, so 2 is the first bad one above. Below, the case is -2,
  // because -1 is what the store itself uses for nobody.
  cases.push_back({"current index 2 of 2", patched(current, 2)});
  cases.push_back({"current index -2", patched(current, -2)});

  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(folder_);
    Write("common.dat", FileBytes{c.bytes});
    Write("Player.prf", player);
    Write("Ann.prf", ann);
    std::filesystem::remove(log_);
    // The next id is a global too, and the case before left it at 2. Starting from 1 lets the
    // check at the end show what this case did with it.
    g_NextProfileId = 1;

    Profile* p = Start();
    EXPECT_FALSE(p->Load());
    EXPECT_EQ(p->GetProfileCount(), 0);
    const Names log = LogLines();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].rfind("Profile file refused:" + File("common.dat") + ": ", 0), 0u) << log[0];

    // The name is missing from the empty list, but its file is still on disk. Making the player
    // must take over that record, with its id 1 and its level states, and must not write a new one
    // over it.
    EXPECT_EQ(p->CreateProfile("Player"), Profile::PROFILE_MADE);
    EXPECT_EQ(Read("Player.prf"), player.bytes);
    EXPECT_EQ(Read("Ann.prf"), ann.bytes);
    EXPECT_EQ(Current()->GetLevelState(2), 2u);
    EXPECT_EQ(p->GetCurrentId(), 1);
    EXPECT_EQ(g_NextProfileId, 2);
  }
  // The whole file still reads.
  Write("common.dat", good);
  ASSERT_TRUE(Start()->Load());
}

// The guard keeps a name inside the folder and a file name there, and
// nothing more: every other name is a player of its own, kept from one
// start to the next.
TEST_F(Profiles, OnlyNamesThatLeaveTheFolderOrFitNoFileNameAreRefused) {
  // Names go straight into a path, so "../x" would end up as x.prf one folder up. Both kinds of
  // slash are refused, as are control characters, which the log shows as "?". Dots are harmless
  // unless the whole name is "." or "..", and "%s%n" has to pass through as plain text. A name of
  // exactly kMaxNameBytes is accepted and one byte more is not.
  Profile* p = StartGame();
  const std::string outside = docs_ + "/ZELT/Kestrune Puzzle/x.prf";
  const std::string longest(Profile::kMaxNameBytes, 'n');
  struct Case {
    std::string name;
    bool refused;
    std::string logged;  // the refusal's line shows the name so
  } cases[] = {
      {"", true, ""},
      {"../x", true, "../x"},
      {"a/b", true, "a/b"},
      {"a\\b", true, "a\\b"},
      {".", true, "."},
      {"..", true, ".."},
      {"a\tb", true, "a?b"},
      {"a\nb", true, "a?b"},
      {"\x1F", true, "?"},
      {"\x7F", true, "?"},
      {longest + "n", true, longest + "n"},
      {"Anna Maria", false, ""},
      {"player", false, ""},
      {"a.b", false, ""},
      {"...", false, ""},
      {".hidden", false, ""},
      {"x.", false, ""},
      {"\xC3\xA9t\xC3\xA9", false, ""},
      {"\x80\xFF", false, ""},
      {"-", false, ""},
      {"~", false, ""},
      {"%s%n", false, ""},
      {longest, false, ""},
  };
  Names kept{"Player"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.refused) {
      EXPECT_EQ(p->CreateProfile(c.name.c_str()), Profile::PROFILE_NAME_REFUSED);
      EXPECT_EQ(LogLines().back(), "Profile name refused:" + c.logged);
      continue;
    }
    EXPECT_EQ(p->CreateProfile(c.name.c_str()), Profile::PROFILE_MADE);
    EXPECT_STREQ(p->GetCurrentName(), c.name.c_str());
    EXPECT_EQ(Read(c.name + ".prf").size(), 176u);
    kept.push_back(c.name);
  }
  EXPECT_EQ(p->CreateProfile(nullptr), Profile::PROFILE_NAME_REFUSED);
  EXPECT_EQ(ListOf(p), kept);
  EXPECT_FALSE(testenv::FileExists(outside));

  // The next start keeps every one of them, each with its own file.
  p = Start();
  ASSERT_TRUE(p->Load());
  EXPECT_EQ(ListOf(p), kept);
  for (int i = 0; i < p->GetProfileCount(); ++i) {
    SCOPED_TRACE(p->GetName(i));
    EXPECT_EQ(p->SelectProfile(i), Profile::PROFILE_MADE);
    // Player has id 1 and each accepted name took the next one, so ids run in list order. A
    // refused name that used up an id would break this.
    EXPECT_EQ(p->GetCurrentId(), i + 1);
  }
}

// A listed name that would reach outside the folder, or that a NUL cuts to
// another name, is dropped with a line; the file it names is left alone,
// and the players beside it keep their progress.
TEST_F(Profiles, ARefusedListedNameIsLoggedAndItsFileLeftAlone) {
  const std::string outside = docs_ + "/ZELT/Kestrune Puzzle/x.prf";
  const FileBytes stray = FileBytes::Player(9, {}, 0);
  ASSERT_TRUE(testenv::WriteFile(outside, stray.bytes));
  // What "B\0ob" would open, were its NUL let through.
  Write("B", FileBytes::Player(8, {}, 0));
  Write("Bob.prf", FileBytes::Player(2, {1, 2, 2}, 3));
  // The explicit length 4 keeps the NUL and the letters after it. Built from the literal alone,
  // the string would stop at "B".
  const std::string cut("B\0ob", 4);
  Write("common.dat", FileBytes::Common(10, 1, {"../x", "Bob", cut}));

  Profile* p = Start();
  ASSERT_TRUE(p->Load());
  EXPECT_EQ(ListOf(p), (Names{"Bob"}));
  EXPECT_STREQ(p->GetCurrentName(), "Bob");
  EXPECT_EQ(p->GetCurrentId(), 2);
  EXPECT_EQ(Current()->GetCurrentLevel(), 3);
  EXPECT_EQ(Current()->GetLevelState(2), 2u);
  EXPECT_EQ(LogLines(), (Names{"Profile name refused:../x", "Profile name refused:B?ob"}));
  // The stored index 1 meant Bob among three names. With both refused names gone he is at 0, and
  // the rewritten file says so.
  EXPECT_EQ(Read("common.dat"), FileBytes::Common(10, 0, {"Bob"}).bytes);
  EXPECT_EQ(testenv::ReadFile(outside), stray.bytes);
  EXPECT_EQ(Read("B"), FileBytes::Player(8, {}, 0).bytes);

  // Deleting the player who is left touches no other file.
  EXPECT_EQ(p->DeleteProfile(0), Profile::PROFILE_LAST_DELETED);
  EXPECT_EQ(testenv::ReadFile(outside), stray.bytes);
  EXPECT_TRUE(testenv::FileExists(File("B")));
}

// The folder tells letter case apart, so names that differ only in case
// are two players with two files, each with progress of its own.
TEST_F(Profiles, NamesThatDifferOnlyInLetterCaseAreTwoPlayers) {
  Profile* p = StartGame();
  Current()->SetLevelState(3, 2);
  ASSERT_TRUE(p->Save());
  const std::string player = Read("Player.prf");
  ASSERT_EQ(p->CreateProfile("player"), Profile::PROFILE_MADE);
  EXPECT_EQ(p->CreateProfile("PLAYER"), Profile::PROFILE_MADE);
  Current()->SetCurrentLevel(6);
  ASSERT_TRUE(p->Save());
  EXPECT_EQ(p->CreateProfile("player"), Profile::PROFILE_EXISTS);
  EXPECT_EQ(p->GetCurrentIndex(), 1);
  EXPECT_EQ(Read("Player.prf"), player);
  EXPECT_EQ(Read("player.prf"), FileBytes::Player(2, {}, 0).bytes);
  EXPECT_EQ(Read("PLAYER.prf"), FileBytes::Player(3, {}, 6).bytes);

  // A common file that lists them keeps all three, each with its record.
  p = Start();
  ASSERT_TRUE(p->Load());
  EXPECT_EQ(ListOf(p), (Names{"Player", "player", "PLAYER"}));
  // Selecting "player" before the restart wrote nothing, so the common file still holds index 2
  // from the last save, and PLAYER is current again.
  EXPECT_STREQ(p->GetCurrentName(), "PLAYER");
  struct Case {
    int index;
    std::uint32_t level3;
    int current;
  } cases[] = {{0, 2, 0}, {1, 1, 0}, {2, 1, 6}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    ASSERT_EQ(p->SelectProfile(c.index), Profile::PROFILE_MADE);
    EXPECT_EQ(p->GetCurrentId(), c.index + 1);
    EXPECT_EQ(Current()->GetLevelState(3), c.level3);
    EXPECT_EQ(Current()->GetCurrentLevel(), c.current);
  }
  // Deleting one whose file has gone meanwhile deletes no other's.
  ASSERT_TRUE(std::filesystem::remove(File("player.prf")));
  EXPECT_EQ(p->DeleteProfile(1), Profile::PROFILE_MADE);
  EXPECT_EQ(Read("Player.prf"), player);
  EXPECT_TRUE(testenv::FileExists(File("PLAYER.prf")));
}

TEST_F(Profiles, ADamagedPlayerFileKeepsItsIdAndLoadsAsANewRecord) {
  Write("common.dat", FileBytes::Common(6, 0, {"Ann"}));
  FileBytes ann = FileBytes::Player(5, {0, 2, 2}, 2);
  // 100 of the 176 bytes hold the id, the header word and 23 level states. The stored state 2 of
  // level 1 is thus still readable, yet the record must come out as new, with state 1 there. Only
  // the id 5 is kept, so the player stays the same one.
  ann.bytes.resize(100);
  Write("Ann.prf", ann);
  Profile* p = Start();
  EXPECT_FALSE(p->Load());
  EXPECT_EQ(LogLines().back(), "Profile file refused:" + File("Ann.prf") + ": cut short");
  EXPECT_EQ(p->GetCurrentId(), 5);
  EXPECT_EQ(Current()->GetLevelState(1), 1u);
  EXPECT_EQ(Current()->GetCurrentLevel(), 0);
}

// --- saves that fail ---

namespace {

// Runs the body in a child process; its exit status, or 128 + the signal
// that ended it.
template <class Body>
int InChild(Body body) {
  const pid_t pid = fork();
  if (pid == 0) {
    body();
    _exit(0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return WEXITSTATUS(status);
}

}  // namespace

TEST_F(Profiles, ASaveKilledHalfWayLeavesTheOldFile) {
  Profile* p = StartGame();
  Current()->SetLevelState(4, 2);
  ASSERT_TRUE(p->Save());
  const std::string before = Read("Player.prf");
  const int end = InChild([&] {
    // These calls go through the first 88 bytes of a player file by hand, because a real Save
    // could not be stopped at a known point.
    ProfileUnique* record = Profile::Instance()->GetCurrentProfile();
    record->OpenWrite(File("Player.prf"));
    record->WriteInt(1);
    record->WriteInt(0);
    for (int i = 0; i < 20; ++i) record->WriteUInt(2);
    // Without the flush the bytes would still sit in the stream's buffer and vanish with the
    // process, and no half-written file would exist. SIGKILL cannot be caught, so no cleanup runs
    // after it.
    std::fflush(nullptr);
    raise(SIGKILL);
  });
  EXPECT_EQ(end, 128 + SIGKILL);
  EXPECT_EQ(Read("Player.prf"), before);
  ASSERT_TRUE(Start()->Load());
  EXPECT_EQ(Current()->GetLevelState(4), 2u);
}

TEST_F(Profiles, AWriterThatGoesBeforeClosingLeavesTheOldFile) {
  StartGame();
  const std::string before = Read("Player.prf");
  {
    kesProfile writer;
    ASSERT_TRUE(writer.OpenWrite(File("Player.prf")));
    writer.WriteInt(7);
  }
  EXPECT_EQ(Read("Player.prf"), before);
  EXPECT_FALSE(testenv::FileExists(File("Player.prf.new")));
}

TEST_F(Profiles, ASaveOntoAFullDiskFailsAndLeavesTheOldFiles) {
  Profile* p = StartGame();
  const std::string player = Read("Player.prf"), common = Read("common.dat");
  // A file size limit makes the disk look full after 100 bytes.
  const int end = InChild([&] {
    // Going over the size limit raises SIGXFSZ, which ends the process by default. Ignored, it
    // makes the write fail with an error, as a full disk does, and Save gets to handle it. The
    // player file needs 176 bytes and cannot fit in 100.
    signal(SIGXFSZ, SIG_IGN);
    rlimit limit{100, 100};
    setrlimit(RLIMIT_FSIZE, &limit);
    Current()->SetLevelState(4, 2);
    // The status is turned round, so 0 stands for a save that failed as expected. A child ended by
    // a signal would give 128 or more and fail the check too.
    _exit(p->Save() ? 1 : 0);
  });
  EXPECT_EQ(end, 0);
  EXPECT_EQ(Read("Player.prf"), player);
  EXPECT_EQ(Read("common.dat"), common);
  EXPECT_FALSE(testenv::FileExists(File("Player.prf.new")));
}

TEST_F(Profiles, WithoutADocumentsFolderTheProfilesGoBelowData) {
  const std::string work = testenv::MakeTempDir("work");
  std::filesystem::create_directories(work + "/Data");
  char here[4096];
  ASSERT_NE(getcwd(here, sizeof here), nullptr);
  // The fallback folder is relative, so the test moves to a directory of its own to keep
  // "Data/Profiles" out of the place it was started from. The old directory is put back at the end
  // for the tests that follow.
  ASSERT_EQ(chdir(work.c_str()), 0);
  // Copied into a string first, because the pointer from getenv need not stay valid once the
  // variable is removed.
  const std::string home = std::getenv("HOME");
  unsetenv("XDG_DOCUMENTS_DIR");
  unsetenv("HOME");
  Profile* p = StartGame();
  setenv("HOME", home.c_str(), 1);
  EXPECT_EQ(p->GetFolder(), "Data/Profiles");
  EXPECT_TRUE(testenv::FileExists(work + "/Data/Profiles/Player.prf"));
  EXPECT_EQ(chdir(here), 0);
}

// --- the game's records ---

TEST(GameRecords, ANewPlayerHasEveryLevelOpen) {
  kesProfile record;
  for (std::uint32_t i = 0; i < 41; ++i) EXPECT_EQ(record.GetLevelState(i), 1u);
  EXPECT_EQ(record.GetCurrentLevel(), 0);
  record.SetLevelState(41, 2);
  record.SetCurrentLevel(41);
  record.SetCurrentLevel(static_cast<std::uint32_t>(-1));
  EXPECT_EQ(record.GetLevelState(41), 0u);
  EXPECT_EQ(record.GetLevelState(static_cast<std::uint32_t>(-1)), 0u);
  EXPECT_EQ(record.GetCurrentLevel(), 0);
  record.SetLevelState(40, 2);
  record.SetCurrentLevel(40);
  EXPECT_EQ(record.GetLevelState(40), 2u);
  EXPECT_EQ(record.GetCurrentLevel(), 40);
}

TEST_F(Profiles, TheGameRecordRoundTripsAndClampsItsCurrentLevel) {
  const std::string path = docs_ + "/record.bin";
  kesProfile out;
  // The remainders put all three states 0, 1 and 2 into the record in a pattern, so a shift by one
  // level would be noticed.
  for (std::uint32_t i = 0; i < 41; ++i) out.SetLevelState(i, i % 3);
  out.SetCurrentLevel(17);
  ASSERT_TRUE(out.OpenWrite(path));
  ASSERT_TRUE(out.Save(&out));
  ASSERT_TRUE(out.Close());
  // The record by itself is 41 states and the current level, 42 integers or 168 bytes. The id and
  // header word that make up the other 8 bytes of a player file are not part of it.
  EXPECT_EQ(testenv::ReadFile(path).size(), 168u);
  kesProfile in;
  ASSERT_TRUE(in.OpenRead(path));
  ASSERT_TRUE(in.Load(&in));
  in.Close();
  for (std::uint32_t i = 0; i < 41; ++i) EXPECT_EQ(in.GetLevelState(i), i % 3);
  EXPECT_EQ(in.GetCurrentLevel(), 17);

  struct Case {
    std::int32_t stored, loaded;
  } cases[] = {{40, 40}, {41, 40}, {-1, 0}, {0x7FFFFFFF, 40}, {-0x7FFFFFFF - 1, 0}};
  // A stored level is pulled to the nearest valid one, and the sign counts: 41 becomes 40, while
  // -1 becomes 0 and not 40.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    FileBytes b = FileBytes::Player(1, {}, c.stored);
    // Dropping the first 8 bytes removes the id and header word, which leaves just what the
    // record's own Load reads.
    ASSERT_TRUE(testenv::WriteFile(path, b.bytes.substr(8)));
    kesProfile r;
    ASSERT_TRUE(r.OpenRead(path));
    ASSERT_TRUE(r.Load(&r));
    EXPECT_EQ(r.GetCurrentLevel(), c.loaded);
  }
  // A record cut short changes nothing.
  ASSERT_TRUE(testenv::WriteFile(path, FileBytes::Player(1, {2, 2}, 5).bytes.substr(8, 100)));
  kesProfile cut;
  ASSERT_TRUE(cut.OpenRead(path));
  EXPECT_FALSE(cut.Load(&cut));
  // The file did hold a 2 for level 0, well within the 100 bytes. Seeing 1 shows that the values
  // read are not taken over until all of them have arrived.
  EXPECT_EQ(cut.GetLevelState(0), 1u);
  // The game's common record is saved and loaded here with no file opened, and both calls still
  // report success.
  kesPC common;
  EXPECT_TRUE(common.Init("levels/worlds.xml"));
  EXPECT_TRUE(common.Save(&common));
  EXPECT_TRUE(common.Load(&common));
}

TEST_F(Profiles, ThePlayerListShowsAPageOfPlayers) {
  Profile* p = StartGame();
  for (const char* name : {"Ann", "Bob", "Cy", "Dee"}) p->CreateProfile(name);
  ASSERT_EQ(p->SelectProfile(2), Profile::PROFILE_MADE);
  PanelControl next, previous, first, second;
  p->SetListSlots(&next, &previous, 2);
  p->SetListSlot(0, &first);
  p->SetListSlot(1, &second);
  p->SetListColours(0xFF0000FFu, 0xFF00FF00u);
  // Five players, two a page; the current one (index 2) is on page 1.
  p->RefreshList(true);
  EXPECT_EQ(p->GetPage(), 1);
  EXPECT_EQ(p->GetPageCount(), 3);
  EXPECT_TRUE(previous.IsEnabled());
  EXPECT_TRUE(next.IsEnabled());
  ASSERT_NE(first.GetTextSprite(), nullptr);
  EXPECT_EQ(first.GetTextSprite()->GetColor(), 0xFF0000FFu);
  EXPECT_EQ(second.GetTextSprite()->GetColor(), 0xFF00FF00u);
  p->NextPage();
  p->RefreshList(false);
  // The last page holds Dee alone, so the second slot and the next button are switched off, and a
  // further NextPage stays on page 2.
  EXPECT_EQ(p->GetPage(), 2);
  EXPECT_TRUE(first.IsEnabled());
  EXPECT_FALSE(second.IsEnabled());
  EXPECT_FALSE(next.IsEnabled());
  p->NextPage();
  EXPECT_EQ(p->GetPage(), 2);
  // A slot's player becomes current without being loaded.
  p->SelectFromControl(&first);
  EXPECT_EQ(p->GetCurrentIndex(), 4);
  EXPECT_STREQ(p->GetCurrentName(), "Dee");
  p->SelectFromControl(&second);
  EXPECT_EQ(p->GetCurrentIndex(), 4);
  p->SetPage(-1);
  p->SetPage(0);
  p->RefreshList(false);
  EXPECT_FALSE(previous.IsEnabled());
  EXPECT_EQ(p->GetPage(), 0);
}
