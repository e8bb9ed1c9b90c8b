// Loose files through the file functions: separators, letter case, folders,
// long names, and streams whose size cannot be told.
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <thread>

#include "tests/framework/PackFixture.h"

using LooseFiles = PackFixture;

TEST_F(LooseFiles, NamesMatchWhateverTheSeparatorsAndTheLetterCase) {
  ASSERT_TRUE(testenv::WriteFile("Data/Fonts/main_EN.xml", "font"));
  ASSERT_TRUE(testenv::WriteFile("Data/config.xml", "config"));
  struct Case {
    const char* name;
    const char* expected;
  } cases[] = {
      {"Data/Fonts/main_EN.xml", "font"},
      {"Data\\Fonts\\main_EN.xml", "font"},
      {"data/fonts/MAIN_en.XML", "font"},
      {"DATA\\fonts/Main_En.Xml", "font"},
      {"./data/CONFIG.xml", "config"},
      {"data/missing/config.xml", "<missing>"},
      {"data/fonts/", "<missing>"},
      {"data", "<missing>"},  // a folder is not a file
      {"DATA/FONTS", "<missing>"},
      {"", "<missing>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Slurp(c.name), c.expected);
  }
}

TEST_F(LooseFiles, AnExactNameWinsOverOnesThatDifferInCase) {
  ASSERT_TRUE(testenv::WriteFile("pick/Name.txt", "upper"));
  ASSERT_TRUE(testenv::WriteFile("pick/name.txt", "lower"));
  EXPECT_EQ(Slurp("pick/Name.txt"), "upper");
  EXPECT_EQ(Slurp("pick/name.txt"), "lower");
  // Neither is exact: the first in name order.
  EXPECT_EQ(Slurp("pick/NAME.TXT"), "upper");
}

TEST_F(LooseFiles, OnlyTheFirstLanguageMarkIsReplaced) {
  ASSERT_TRUE(testenv::WriteFile("fonts/main_EN.xml", "english"));
  ASSERT_TRUE(testenv::WriteFile("fonts/a_EN_%%.txt", "first only"));
  EXPECT_EQ(Slurp("fonts/main_%%.xml"), "english");
  EXPECT_EQ(Slurp("fonts/a_%%_%%.txt"), "first only");
  EXPECT_EQ(Slurp("fonts/main_%.xml"), "<missing>");
}

TEST_F(LooseFiles, NamesLongerThan511CharactersAreRefused) {
  // Folders of 100 characters each, so the file system takes the name.
  std::string path;
  while (path.size() < 400) path += std::string(99, 'd') + "/";
  const std::string name511 = path + std::string(511 - path.size(), 'f');
  ASSERT_EQ(name511.size(), 511u);
  ASSERT_TRUE(testenv::WriteFile(name511, "fits"));
  EXPECT_EQ(Slurp(name511.c_str()), "fits");
  const std::string name512 = path + std::string(512 - path.size(), 'f');
  ASSERT_TRUE(testenv::WriteFile(name512, "too long"));
  EXPECT_EQ(Slurp(name512.c_str()), "<missing>");
}

TEST_F(LooseFiles, LooseStreamsBehaveLikeTheRuntimes) {
  ASSERT_TRUE(testenv::WriteFile("ten.bin", "0123456789"));
  FileHandle f = FileOpen("ten.bin", "rb");
  ASSERT_NE(f, nullptr);
  char buffer[16];
  EXPECT_EQ(FileRead(buffer, 4, 3, f), 2);  // whole elements only
  EXPECT_EQ(FileError(f), 0);
  EXPECT_EQ(FileSeek(f, -3, 2), 0);
  EXPECT_EQ(FileTell(f), 7);
  EXPECT_EQ(FileRead(buffer, 1, 16, f), 3);
  EXPECT_EQ(std::string(buffer, 3), "789");
  EXPECT_NE(FileSeek(f, -1, 0), 0);
  EXPECT_EQ(FileClose(f), 0);
  EXPECT_EQ(FileRead(buffer, 1, 1, nullptr), 0);
  EXPECT_EQ(FileTell(nullptr), -1);
  EXPECT_NE(FileClose(nullptr), 0);
  EXPECT_EQ(FileOpen(nullptr, "rb"), nullptr);
}

TEST_F(LooseFiles, AFileWhoseSizeDoesNotFitATellIsNotBuffered) {
  // A sparse file of 3 GiB: its end lies beyond what a 32-bit tell reports.
  {
    std::FILE* f = std::fopen("huge.bin", "wb");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
  }
  ASSERT_EQ(truncate("huge.bin", 3LL << 30), 0);
  FileHandle f = FileOpen("huge.bin", "rb");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(FileSeek(f, 0, 2), 0);
  EXPECT_EQ(FileTell(f), -1);
  EXPECT_EQ(FileClose(f), 0);
  FileBuffer b("huge.bin");
  EXPECT_FALSE(b.IsLoaded());
  EXPECT_EQ(b.GetSize(), 0u);
}

TEST_F(LooseFiles, AStreamThatCannotSeekIsNotBuffered) {
  ASSERT_EQ(mkfifo("pipe", 0600), 0);
  // The reader may close before the writer writes.
  std::signal(SIGPIPE, SIG_IGN);
  // Opening a pipe for reading waits for a writer.
  std::thread writer([] {
    std::FILE* w = std::fopen("pipe", "wb");
    if (!w) return;
    std::fputs("streamed", w);
    std::fclose(w);
  });
  FileBuffer b("pipe");
  writer.join();
  EXPECT_FALSE(b.IsLoaded());
}
