// Opening files with either separator and without regard to letter case,
// and the exact-name operations of the user's own files.
#include <gtest/gtest.h>

#include <cstdio>

#include "platform/FileSystem.h"
#include "platform/Win32.h"
#include "tests/support/TestEnv.h"

namespace {

// Reads from the stream's present position to its end and closes it, so a caller must not use or
// close the stream again. A null stream is not handled here; the tests assert that the open
// succeeded first.
std::string Read(std::FILE* f) {
  std::string s;
  char b[64];
  std::size_t n;
  while ((n = std::fread(b, 1, sizeof b, f)) > 0) s.append(b, n);
  std::fclose(f);
  return s;
}

}  // namespace

// The cases share one folder and run in order: the first overwrites "old" with "new", and the
// second appends to that result, which gives "new+". The third name matches no file, so it keeps
// its own spelling, while its folder "profiles" still resolves to "Profiles".
TEST(FileSystem, WritingModesReuseTheExistingNameOrKeepTheNewOne) {
  const std::string dir = testenv::MakeTempDir("fs");
  ASSERT_TRUE(testenv::WriteFile(dir + "/Profiles/player.dat", "old"));
  struct Case {
    std::string name;
    const char* mode;
    const char* text;
    std::string file;  // where the text must land
    const char* contents;
  } cases[] = {
      {dir + "\\PROFILES\\Player.DAT", "wb", "new", dir + "/Profiles/player.dat", "new"},
      {dir + "/profiles/PLAYER.dat", "ab", "+", dir + "/Profiles/player.dat", "new+"},
      {dir + "/profiles/Second.dat", "wb", "2", dir + "/Profiles/Second.dat", "2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::FILE* f = PlatformOpenFile(c.name.c_str(), c.mode);
    ASSERT_NE(f, nullptr);
    std::fputs(c.text, f);
    // Closing flushes the stream's buffer; read back before that, the file could still lack the
    // text.
    std::fclose(f);
    EXPECT_EQ(testenv::ReadFile(c.file), c.contents);
  }
  // No folder is made on the way.
  EXPECT_EQ(PlatformOpenFile((dir + "/nowhere/x.dat").c_str(), "wb"), nullptr);
  EXPECT_EQ(PlatformOpenFile((dir + "/Profiles").c_str(), "wb"), nullptr);
  // On Linux fopen can open a folder for reading and fail at the first read, so the null result
  // has to come from the open function itself.
  EXPECT_EQ(PlatformOpenFile((dir + "/PROFILES").c_str(), "rb"), nullptr);
}

// Each part of the path after the temporary folder comes back with the spelling found on disk, for
// folders as for files. One missing part, such as "x" here, makes the whole result empty rather
// than a half-resolved path.
TEST(FileSystem, ResolvedPathsNameWhatExists) {
  const std::string dir = testenv::MakeTempDir("fs");
  ASSERT_TRUE(testenv::WriteFile(dir + "/A/b/C.txt", "c"));
  EXPECT_EQ(PlatformResolvePath((dir + "\\a\\B\\c.TXT").c_str()), dir + "/A/b/C.txt");
  EXPECT_EQ(PlatformResolvePath((dir + "/a/B").c_str()), dir + "/A/b");
  EXPECT_EQ(PlatformResolvePath((dir + "/a/x/c.txt").c_str()), "");
  EXPECT_EQ(PlatformResolvePath(nullptr), "");
  std::FILE* f = PlatformOpenFile((dir + "/a/b/c.txt").c_str(), "rb");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(Read(f), "c");
}

TEST(FileSystem, MovingAndDeletingFilesFindThemLikeOpening) {
  const std::string dir = testenv::MakeTempDir("fs");
  ASSERT_TRUE(testenv::WriteFile(dir + "/P/old.prf", "old"));
  ASSERT_TRUE(testenv::WriteFile(dir + "/P/old.prf.new", "new"));
  ASSERT_TRUE(testenv::WriteFile(dir + "/P/other", "other"));
  // Without permission to replace, an existing target stays and so does
  // the source.
  EXPECT_FALSE(MoveFileExA((dir + "/p/OLD.prf.new").c_str(), (dir + "\\P\\other").c_str(), 0));
  EXPECT_EQ(testenv::ReadFile(dir + "/P/other"), "other");
  EXPECT_TRUE(testenv::FileExists(dir + "/P/old.prf.new"));
  // Both names differ in case from what is on disk. The target must land on the existing old.prf:
  // a second file "Old.PRF" would leave the old contents in place and fail the next check.
  EXPECT_TRUE(MoveFileExA((dir + "/p/OLD.prf.new").c_str(), (dir + "\\p\\Old.PRF").c_str(),
                          MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH));
  EXPECT_EQ(testenv::ReadFile(dir + "/P/old.prf"), "new");
  EXPECT_FALSE(testenv::FileExists(dir + "/P/old.prf.new"));
  // The target does not exist yet, so no permission to replace is needed.
  EXPECT_TRUE(MoveFileExA((dir + "/P/other").c_str(), (dir + "/P/fresh").c_str(), 0));
  EXPECT_EQ(testenv::ReadFile(dir + "/P/fresh"), "other");
  EXPECT_FALSE(MoveFileExA((dir + "/P/missing").c_str(), (dir + "/P/x").c_str(), MOVEFILE_REPLACE_EXISTING));
  // Permission to replace covers files, not a folder at the target's name.
  EXPECT_FALSE(MoveFileExA((dir + "/P/fresh").c_str(), (dir + "/P").c_str(), MOVEFILE_REPLACE_EXISTING));

  EXPECT_TRUE(DeleteFileA((dir + "\\p\\FRESH").c_str()));
  EXPECT_FALSE(testenv::FileExists(dir + "/P/fresh"));
  EXPECT_FALSE(DeleteFileA((dir + "/P/fresh").c_str()));
  // A folder is refused, and the file inside it must survive the attempt.
  EXPECT_FALSE(DeleteFileA((dir + "/P").c_str()));
  EXPECT_TRUE(testenv::FileExists(dir + "/P/old.prf"));
}

// The profiles' own operations: a name that differs from a file's only in
// letter case is another file, read, written, replaced and deleted as such.
TEST(FileSystem, ExactNamesNeverReachAFileOfAnotherCase) {
  // The steps need a file system that tells letter case apart, since Ann.prf and ann.prf must
  // exist side by side.
  const std::string dir = testenv::MakeTempDir("fs");
  ASSERT_TRUE(testenv::WriteFile(dir + "/P/Ann.prf", "Ann"));
  ASSERT_TRUE(testenv::WriteFile(dir + "/P/Ann.prf.new", "Ann's unfinished"));
  EXPECT_EQ(PlatformOpenExactFile((dir + "/P/ann.prf").c_str(), "rb"), nullptr);
  // Case counts in the folder's name as well, not just in the file's.
  EXPECT_EQ(PlatformOpenExactFile((dir + "/p/Ann.prf").c_str(), "rb"), nullptr);

  std::FILE* f = PlatformOpenExactFile((dir + "/P/ann.prf.new").c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fputs("ann", f);
  std::fclose(f);
  // There is no ann.prf yet, so replacing also works as a plain move. Backslashes are still
  // accepted as separators; it is the case that must match.
  EXPECT_TRUE(PlatformReplaceExactFile((dir + "/P/ann.prf.new").c_str(),
                                       (dir + "\\P\\ann.prf").c_str()));
  EXPECT_EQ(testenv::ReadFile(dir + "/P/ann.prf"), "ann");
  EXPECT_FALSE(testenv::FileExists(dir + "/P/ann.prf.new"));
  EXPECT_EQ(testenv::ReadFile(dir + "/P/Ann.prf"), "Ann");
  EXPECT_EQ(testenv::ReadFile(dir + "/P/Ann.prf.new"), "Ann's unfinished");
  // Ann.prf.new still exists, so a search without regard to case would find a source here and
  // succeed.
  EXPECT_FALSE(PlatformReplaceExactFile((dir + "/P/ANN.prf.new").c_str(), (dir + "/P/x").c_str()));
  EXPECT_FALSE(PlatformReplaceExactFile((dir + "/P/ann.prf").c_str(), (dir + "/P").c_str()));

  f = PlatformOpenExactFile((dir + "\\P\\ann.prf").c_str(), "rb");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(Read(f), "ann");
  EXPECT_EQ(PlatformOpenExactFile((dir + "/P").c_str(), "rb"), nullptr);

  // Both Ann.prf and ann.prf exist at this point; a match on either would delete a file that was
  // not named.
  EXPECT_FALSE(PlatformDeleteExactFile((dir + "/P/ANN.prf").c_str()));
  EXPECT_TRUE(PlatformDeleteExactFile((dir + "/P/ann.prf").c_str()));
  EXPECT_FALSE(testenv::FileExists(dir + "/P/ann.prf"));
  EXPECT_EQ(testenv::ReadFile(dir + "/P/Ann.prf"), "Ann");
  EXPECT_FALSE(PlatformDeleteExactFile((dir + "/P").c_str()));
}
