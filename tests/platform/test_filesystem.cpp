// Opening files with either separator and without regard to letter case.
#include <gtest/gtest.h>

#include <cstdio>

#include "platform/FileSystem.h"
#include "tests/support/TestEnv.h"

namespace {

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
  EXPECT_EQ(PlatformOpenFile((dir + "/PROFILES").c_str(), "rb"), nullptr);
}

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
