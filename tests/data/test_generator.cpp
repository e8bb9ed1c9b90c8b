// The data generator makes the same bytes from the same inputs: a second run
// gives exactly the files the build made, also when it runs from another
// folder with other paths to its output, its typefaces and its texts, so no
// path or time of the build is kept in what it makes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "tests/support/TestEnv.h"

namespace {

namespace fs = std::filesystem;

// Every file below the folder, by its path inside it.
std::map<std::string, std::string> Files(const std::string& root) {
  std::map<std::string, std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(root))
    if (e.is_regular_file())
      out[fs::relative(e.path(), root).generic_string()] = testenv::ReadFile(e.path().string());
  return out;
}

TEST(Generator, ASecondRunMakesTheSameFilesByteForByte) {
  // The typefaces and the texts under other names, the output named from
  // the run's own folder.
  const std::string elsewhere = testenv::MakeTempDir("generated");
  fs::create_directories(elsewhere + "/faces");
  for (const char* face : {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf"})
    fs::create_symlink(std::string(KES_TYPEFACES) + "/" + face, elsewhere + "/faces/" + face);
  fs::create_directories(elsewhere + "/texts/Data");
  fs::copy(testenv::SourcePath("data/Data/Text"), elsewhere + "/texts/Data/Text");
  const std::string again = elsewhere + "/out";
  const std::string command = "cd '" + elsewhere + "' && '" + KES_DATAGEN + "' out faces texts";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  const auto first = Files(KES_GENERATED_DATA), second = Files(again);
  ASSERT_GE(first.size(), 30u);
  for (const char* expected : {"Data/Pictures/logo.png", "Data/Fonts/main.xml", "Data/Fonts/text.png",
                               "Data/Sounds/click.wav", "Data/Music/menu.ogg", "Data/Music/play.ogg",
                               "Data/Chips/chip_0.png", "Resources/icon101.png",
                               "Data/Text/strings_EN.txt"})
    EXPECT_TRUE(first.count(expected)) << expected;
  ASSERT_EQ(first.size(), second.size());
  for (const auto& [name, bytes] : first) {
    auto it = second.find(name);
    ASSERT_NE(it, second.end()) << name;
    EXPECT_TRUE(it->second == bytes) << name << " differs";
  }
}

}  // namespace
