// Opening files with either separator and without regard to letter case.
#include <gtest/gtest.h>

#include <cstdio>

#include "platform/FileSystem.h"
#include "platform/Win32.h"
#include "tests/support/TestEnv.h"

namespace {

// Tests that file names given with backslashes or the wrong letter case reach the entry already on
// disk, whether they are opened, resolved, moved or deleted. Each test builds a small tree in its
// own temporary folder, calls the platform function with an altered spelling, then checks the
// result under the exact spelling. The helper here reads a stream to its end in 64-byte pieces and
// closes it, so the caller must not use the stream again.
std::string Read(std::FILE* f) {
  std::string s;
  char b[64];
  std::size_t n;
  while ((n = std::fread(b, 1, sizeof b, f)) > 0) s.append(b, n);
  std::fclose(f);
  return s;
}

}  // namespace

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
  // The order of the cases matters: the first truncates "old" to "new", and the second appends to
  // that result, giving "new+". In the third only the folder has a match, so the file keeps the
  // spelling "Second.dat" inside "Profiles".
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::FILE* f = PlatformOpenFile(c.name.c_str(), c.mode);
    ASSERT_NE(f, nullptr);
    std::fputs(c.text, f);
    std::fclose(f);
    EXPECT_EQ(testenv::ReadFile(c.file), c.contents);
  }
  // No folder is made on the way.
  EXPECT_EQ(PlatformOpenFile((dir + "/nowhere/x.dat").c_str(), "wb"), nullptr);
  EXPECT_EQ(PlatformOpenFile((dir + "/Profiles").c_str(), "wb"), nullptr);
  // On Linux fopen itself succeeds on a folder in read mode, so a null here needs a check by the
  // opener.
  EXPECT_EQ(PlatformOpenFile((dir + "/PROFILES").c_str(), "rb"), nullptr);
}

TEST(FileSystem, ResolvedPathsNameWhatExists) {
  const std::string dir = testenv::MakeTempDir("fs");
  ASSERT_TRUE(testenv::WriteFile(dir + "/A/b/C.txt", "c"));
  EXPECT_EQ(PlatformResolvePath((dir + "\\a\\B\\c.TXT").c_str()), dir + "/A/b/C.txt");
  EXPECT_EQ(PlatformResolvePath((dir + "/a/B").c_str()), dir + "/A/b");
  // One missing part in the middle empties the whole result; the matched beginning is not
  // returned.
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
  // "Old.PRF" matches the existing "old.prf", so the new contents land under the old spelling and
  // no second file appears.
  EXPECT_TRUE(MoveFileExA((dir + "/p/OLD.prf.new").c_str(), (dir + "\\p\\Old.PRF").c_str(),
                          MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH));
  EXPECT_EQ(testenv::ReadFile(dir + "/P/old.prf"), "new");
  EXPECT_FALSE(testenv::FileExists(dir + "/P/old.prf.new"));
  EXPECT_TRUE(MoveFileExA((dir + "/P/other").c_str(), (dir + "/P/fresh").c_str(), 0));
  EXPECT_EQ(testenv::ReadFile(dir + "/P/fresh"), "other");
  EXPECT_FALSE(MoveFileExA((dir + "/P/missing").c_str(), (dir + "/P/x").c_str(), MOVEFILE_REPLACE_EXISTING));
  // Permission to replace covers files only: a folder as the target still makes the move fail.
  EXPECT_FALSE(MoveFileExA((dir + "/P/fresh").c_str(), (dir + "/P").c_str(), MOVEFILE_REPLACE_EXISTING));

  EXPECT_TRUE(DeleteFileA((dir + "\\p\\FRESH").c_str()));
  EXPECT_FALSE(testenv::FileExists(dir + "/P/fresh"));
  EXPECT_FALSE(DeleteFileA((dir + "/P/fresh").c_str()));
  // Deleting a folder is refused, and the file inside it survives.
  EXPECT_FALSE(DeleteFileA((dir + "/P").c_str()));
  EXPECT_TRUE(testenv::FileExists(dir + "/P/old.prf"));
}
