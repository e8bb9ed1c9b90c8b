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

Names ListOf(Profile* p) {
  Names names;
  for (int i = 0; i < p->GetProfileCount(); ++i) names.push_back(p->GetName(i));
  return names;
}

class Profiles : public ProfileFixture {};

}  // namespace

TEST_F(Profiles, FirstStartWritesPlayerAndTheCommonFile) {
  Profile* p = Start();
  EXPECT_FALSE(p->Load());
  EXPECT_EQ(p->CreateProfile("Player"), Profile::PROFILE_MADE);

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

TEST_F(Profiles, ANewPlayerTakesTheNextIdWhichStopsAtTheLargestInt) {
  struct Case {
    std::int32_t stored;  // the common file's next id
    std::int32_t id, next;
  } cases[] = {{2, 2, 3}, {2147483646, 2147483646, 2147483647}, {2147483647, 2147483647, 2147483647}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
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
  EXPECT_EQ(p->GetCurrentId(), 3);
  EXPECT_TRUE(testenv::FileExists(File("Player.prf")));
}

TEST_F(Profiles, AnExistingNameIsSelectedAndNothingWritten) {
  Profile* p = StartGame();
  ASSERT_EQ(p->CreateProfile("Ann"), Profile::PROFILE_MADE);
  EXPECT_EQ(p->GetCurrentIndex(), 1);
  const std::string common = Read("common.dat"), player = Read("Player.prf");
  Current()->SetLevelState(3, 2);
  EXPECT_EQ(p->CreateProfile("Player"), Profile::PROFILE_EXISTS);
  EXPECT_EQ(p->GetCurrentIndex(), 0);
  EXPECT_EQ(Read("common.dat"), common);
  EXPECT_EQ(Read("Player.prf"), player);
}

TEST_F(Profiles, SelectingOutsideTheListChangesNothing) {
  Profile* p = StartGame();
  p->CreateProfile("Ann");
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
  EXPECT_EQ(p->GetCurrentName(), nullptr);
  EXPECT_EQ(p->GetCurrentId(), -1);
  EXPECT_FALSE(p->Save());
}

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
  g_CopyNumber = 0;
  ASSERT_TRUE(p->Load());
  EXPECT_EQ(p->GetCopyNumber(), 5);
}

TEST_F(Profiles, TheOnlineClientsQuestionsGoToTheCommonRecord) {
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
  marked.bytes[4] = 7;
  Write("Player.prf", marked);
  EXPECT_EQ(p->ReadProfileHeader(0), 7u);
}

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
  auto patched = [&](std::size_t at, std::int32_t v) {
    std::string b = good.bytes;
    for (int i = 0; i < 4; ++i)
      b[at + i] = static_cast<char>((static_cast<std::uint32_t>(v) >> (8 * i)) & 0xFF);
    return b;
  };
  const std::size_t pairCount = 4, pairText = 12, current = 40, nameCount = 44, firstName = 48;
  cases.push_back({"pair count 0xFFFFFFFF", patched(pairCount, -1)});
  cases.push_back({"pair count 0x10000000", patched(pairCount, 0x10000000)});
  cases.push_back({"string length 0xFFFFFFFF", patched(pairText, -1)});
  cases.push_back({"name count 0x7FFFFFFF", patched(nameCount, 0x7FFFFFFF)});
  cases.push_back({"name count -1", patched(nameCount, -1)});
  cases.push_back({"name count 3 of 2", patched(nameCount, 3)});
  cases.push_back({"name length past the end", patched(firstName, 1000)});
  cases.push_back({"current index 2 of 2", patched(current, 2)});
  cases.push_back({"current index -2", patched(current, -2)});

  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(folder_);
    Write("common.dat", FileBytes{c.bytes});
    Write("Player.prf", player);
    Write("Ann.prf", ann);
    std::filesystem::remove(log_);
    g_NextProfileId = 1;

    Profile* p = Start();
    EXPECT_FALSE(p->Load());
    EXPECT_EQ(p->GetProfileCount(), 0);
    const Names log = LogLines();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].rfind("Profile file refused:" + File("common.dat") + ": ", 0), 0u) << log[0];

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

TEST_F(Profiles, NamesThatAreNoPlainFileNamesAreRefused) {
  Profile* p = StartGame();
  const std::string outside = docs_ + "/ZELT/Kestrune Puzzle/x.prf";
  for (const char* name : {"../x", "a/b", "..", "a\\b", "", "a b", "a.b", "\xC3\xA9"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(p->CreateProfile(name), Profile::PROFILE_NAME_REFUSED);
    EXPECT_EQ(LogLines().back(), std::string("Profile name refused:") + name);
  }
  EXPECT_EQ(p->CreateProfile(nullptr), Profile::PROFILE_NAME_REFUSED);
  EXPECT_EQ(ListOf(p), (Names{"Player"}));
  EXPECT_FALSE(testenv::FileExists(outside));
  EXPECT_EQ(p->CreateProfile("Player_2"), Profile::PROFILE_MADE);

  // Such a name in the common file drops that player, even where a file of
  // that name is there to be found.
  ASSERT_TRUE(testenv::WriteFile(outside, FileBytes::Player(9, {}, 0).bytes));
  Write("common.dat", FileBytes::Common(4, 1, {"Player", "../x", "Player_2"}));
  p = Start();
  ASSERT_TRUE(p->Load());
  EXPECT_EQ(ListOf(p), (Names{"Player", "Player_2"}));
  EXPECT_EQ(p->GetCurrentIndex(), 0);
  EXPECT_EQ(p->DeleteProfile(1), Profile::PROFILE_MADE);
  EXPECT_TRUE(testenv::FileExists(outside));
}

// File names are blind to letter case: a second player "player" would read,
// save over and delete the file of "Player".
TEST_F(Profiles, NamesThatDifferOnlyInLetterCaseAreOnePlayer) {
  Profile* p = StartGame();
  Current()->SetLevelState(3, 2);
  ASSERT_TRUE(p->Save());
  ASSERT_EQ(p->CreateProfile("Ann"), Profile::PROFILE_MADE);
  const std::string player = Read("Player.prf"), common = Read("common.dat");
  struct Case {
    const char* name;
    const char* selected;
  } cases[] = {{"player", "Player"}, {"aNN", "Ann"}, {"PLAYER", "Player"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(p->CreateProfile(c.name), Profile::PROFILE_EXISTS);
    EXPECT_STREQ(p->GetCurrentName(), c.selected);
  }
  EXPECT_EQ(ListOf(p), (Names{"Player", "Ann"}));
  EXPECT_EQ(Current()->GetLevelState(3), 2u);
  EXPECT_EQ(Read("Player.prf"), player);
  EXPECT_EQ(Read("common.dat"), common);
  EXPECT_EQ(p->CreateProfile("Player1"), Profile::PROFILE_MADE);

  // Such a name in the common file is dropped after the first of them.
  Write("common.dat", FileBytes::Common(5, 2, {"Player", "Ann", "player", "Player1"}));
  p = Start();
  ASSERT_TRUE(p->Load());
  EXPECT_EQ(ListOf(p), (Names{"Player", "Ann", "Player1"}));
  EXPECT_STREQ(p->GetCurrentName(), "Player");
  EXPECT_EQ(Current()->GetLevelState(3), 2u);
}

TEST_F(Profiles, ADamagedPlayerFileKeepsItsIdAndLoadsAsANewRecord) {
  Write("common.dat", FileBytes::Common(6, 0, {"Ann"}));
  FileBytes ann = FileBytes::Player(5, {0, 2, 2}, 2);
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
    ProfileUnique* record = Profile::Instance()->GetCurrentProfile();
    record->OpenWrite(File("Player.prf"));
    record->WriteInt(1);
    record->WriteInt(0);
    for (int i = 0; i < 20; ++i) record->WriteUInt(2);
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
    signal(SIGXFSZ, SIG_IGN);
    rlimit limit{100, 100};
    setrlimit(RLIMIT_FSIZE, &limit);
    Current()->SetLevelState(4, 2);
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
  ASSERT_EQ(chdir(work.c_str()), 0);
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
  for (std::uint32_t i = 0; i < 41; ++i) out.SetLevelState(i, i % 3);
  out.SetCurrentLevel(17);
  ASSERT_TRUE(out.OpenWrite(path));
  ASSERT_TRUE(out.Save(&out));
  ASSERT_TRUE(out.Close());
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
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    FileBytes b = FileBytes::Player(1, {}, c.stored);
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
  EXPECT_EQ(cut.GetLevelState(0), 1u);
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
