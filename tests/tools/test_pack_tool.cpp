// The pack tool: the program's file layer finds every file of the folder in
// the pack it writes, coded where that is smaller, and finds a pack it
// appends behind any program, whatever bytes the program ends in.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "framework/File.h"
#include "framework/Storage.h"
#include "tests/framework/PackFixture.h"
#include "tests/support/PackWriter.h"
#include "tests/support/RunTool.h"
#include "tests/support/TestEnv.h"
#include "tools/kpack/PackBuild.h"

namespace {

// Bytes that no code makes smaller: every value, in no order.
std::string Noise(std::size_t n) {
  std::mt19937 random(7);
  std::string s(n, '\0');
  for (char& c : s) c = static_cast<char>(random() & 0xFF);
  return s;
}

std::string Text(std::size_t repeats) {
  std::string s;
  for (std::size_t i = 0; i < repeats; ++i) s += "<Row val=\"2222\"/>\n";
  return s;
}

// The tool run on the folder; its exit code.
int RunTool(std::vector<std::string> args) {
  args.insert(args.begin(), KES_PACK_TOOL);
  return testenv::RunTool(args);
}

class PackTool : public PackFixture {};

TEST_F(PackTool, EveryFileIsFoundByItsNameInAnyCaseAndTextIsCoded) {
  const std::string noise = Noise(3000), text = Text(200);
  const std::string folder = testenv::MakeTempDir("tree");
  ASSERT_TRUE(testenv::WriteFile(folder + "/Data/Config.XML", text));
  ASSERT_TRUE(testenv::WriteFile(folder + "/Data/Pictures/noise.PNG", noise));
  ASSERT_TRUE(testenv::WriteFile(folder + "/level001.xml", "<Level/>"));
  ASSERT_TRUE(testenv::WriteFile(folder + "/kestrune", "the program"));
  ASSERT_TRUE(testenv::WriteFile(folder + "/empty.txt", ""));
  ASSERT_EQ(RunTool({folder, dir_ + "/kp.dat", "--skip", "kestrune"}), 0);
  ASSERT_TRUE(OpenPack("kp.dat"));
  EXPECT_EQ(Slurp("Data/Config.XML"), text);
  EXPECT_EQ(Slurp("data\\config.xml"), text);
  EXPECT_EQ(Slurp("Data/Pictures/noise.png"), noise);
  EXPECT_EQ(Slurp("LEVEL001.XML"), "<Level/>");
  EXPECT_EQ(Slurp("kestrune"), "<missing>");

  // The same files through the tool's own part: the text is coded, the
  // noise and the short name-only entries are not.
  std::vector<kpack::File> files = {{"Data/Config.XML", text},
                                    {"Data/Pictures/noise.PNG", noise},
                                    {"level001.xml", "<Level/>"},
                                    {"empty.txt", ""}};
  std::string refused;
  const kpack::Pack pack = kpack::Build(files, &refused);
  EXPECT_EQ(refused, "");
  EXPECT_EQ(pack.entries, 4u);
  EXPECT_GE(pack.coded, 1u);
  EXPECT_LT(pack.bytes.size(), pack.plainBytes);
  EXPECT_EQ(pack.bytes, testenv::ReadFile(dir_ + "/kp.dat"));
}

TEST_F(PackTool, NamesThatAreOneOnceLowerCasedAreRefused) {
  const std::string folder = testenv::MakeTempDir("tree");
  ASSERT_TRUE(testenv::WriteFile(folder + "/Data/a.xml", "1"));
  ASSERT_TRUE(testenv::WriteFile(folder + "/data/A.xml", "2"));
  EXPECT_EQ(RunTool({folder, dir_ + "/kp.dat"}), 1);
  EXPECT_FALSE(testenv::FileExists(dir_ + "/kp.dat"));
}

TEST_F(PackTool, AnAppendedPackIsFoundWhateverTheProgramEndsIn) {
  testpack::PackWriter writer;
  writer.Add("data/config.xml", "<Config/>", true);
  const std::string pack = writer.Build();
  // The scan that finds the marker takes seven bytes after each 'P' and
  // does not step back: a 'P' among a program's last bytes eats into a
  // marker set right behind it.
  struct Case {
    const char* what;
    std::string program;
  } cases[] = {
      {"nothing", ""},
      {"a last P", "ELF.....P"},
      {"P seven bytes before the end", "ELFP......."},
      {"P all along", std::string(40, 'P')},
      {"half a marker", "ELFPACKFI"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = dir_ + "/program";
    ASSERT_TRUE(testenv::WriteFile(path, kpack::AppendTo(c.program, pack)));
    ASSERT_TRUE(file::OpenAppendedPack(path.c_str()));
    EXPECT_EQ(Slurp("Data/config.xml"), "<Config/>");
    ClosePack();
  }
  // Without the padding the marker is lost behind a last 'P'.
  const std::string path = dir_ + "/bare";
  ASSERT_TRUE(testenv::WriteFile(path, writer.AppendTo("ELF.....P")));
  EXPECT_FALSE(file::OpenAppendedPack(path.c_str()));
}

}  // namespace
