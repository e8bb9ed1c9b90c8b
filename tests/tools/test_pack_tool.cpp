// The pack tool: the program's file layer finds every file of the folder in
// the pack it writes, coded where that is smaller, and finds a pack it
// appends behind any program, whatever bytes the program ends in.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdint>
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

// The tool run on the folder; its exit code. What it says goes to `output`.
int RunTool(std::vector<std::string> args, const std::string& output = "/dev/null") {
  args.insert(args.begin(), KES_PACK_TOOL);
  return testenv::RunTool(args, {}, output);
}

// A file of that size that takes no room on the disk, and no time to make.
bool MakeSparseFile(const std::string& path, std::uint64_t size) {
  const int fd = open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
  if (fd < 0) return false;
  const bool sized = ftruncate(fd, static_cast<off_t>(size)) == 0;
  return close(fd) == 0 && sized;
}

// --- the pack read by its format alone ---------------------------------------------

// What a pack holds, read from its bytes as the format lays them out, apart
// from the program's reader and the tests' writer: the header, the code
// tree in pre-order, the entry records; names and coded contents decoded a
// bit at a time, least significant first.
struct FormatEntry {
  std::string name;
  bool coded = false;
  std::uint32_t size = 0;  // bytes, or code bits when coded
  std::string data;
};

class FormatReader {
 public:
  // The pack whose first byte is at `base`; false when the bytes do not
  // hold a whole one.
  bool Read(const std::string& bytes, std::size_t base, std::vector<FormatEntry>* entries) {
    bytes_ = &bytes;
    std::uint32_t count = 0;
    at_ = base + 8;
    if (!U32(&count)) return false;
    kids_.assign(1, {-1, -1});
    symbols_.assign(1, 0);
    if (!Tree(0, 0)) return false;
    at_ += 4;
    for (std::uint32_t i = 0; i < count; ++i) {
      FormatEntry e;
      std::uint32_t nameBits = 0, coded = 0, offset = 0;
      if (!U32(&nameBits) || !Decode(at_, nameBits, &e.name)) return false;
      at_ += (nameBits + 7) / 8;
      if (!U32(&coded) || !U32(&offset) || !U32(&e.size)) return false;
      e.coded = coded != 0;
      const std::size_t from = base + offset;
      if (e.coded) {
        if (!Decode(from, e.size, &e.data)) return false;
      } else {
        if (from > bytes.size() || bytes.size() - from < e.size) return false;
        e.data = bytes.substr(from, e.size);
      }
      entries->push_back(e);
    }
    return true;
  }

 private:
  bool U32(std::uint32_t* v) {
    if (at_ + 4 > bytes_->size()) return false;
    *v = 0;
    for (int i = 3; i >= 0; --i) *v = (*v << 8) | static_cast<unsigned char>((*bytes_)[at_ + i]);
    at_ += 4;
    return true;
  }
  // Flags bit 0: the left subtree follows; bit 1: then the right one; no
  // flags at all: a leaf, its symbol next.
  bool Tree(int node, int depth) {
    if (depth > 256 || at_ >= bytes_->size()) return false;
    const unsigned flags = static_cast<unsigned char>((*bytes_)[at_++]);
    for (int side = 0; side < 2; ++side)
      if (flags & (1u << side)) {
        const int child = static_cast<int>(kids_.size());
        kids_.push_back({-1, -1});
        symbols_.push_back(0);
        kids_[static_cast<std::size_t>(node)][static_cast<std::size_t>(side)] = child;
        if (!Tree(child, depth + 1)) return false;
      }
    if (flags == 0) {
      if (at_ >= bytes_->size()) return false;
      symbols_[static_cast<std::size_t>(node)] = static_cast<unsigned char>((*bytes_)[at_++]);
    }
    return true;
  }
  bool Leaf(int node) const {
    return kids_[static_cast<std::size_t>(node)][0] < 0 && kids_[static_cast<std::size_t>(node)][1] < 0;
  }
  bool Decode(std::size_t from, std::uint32_t bits, std::string* out) const {
    if (from > bytes_->size() || bytes_->size() - from < (bits + 7) / 8) return false;
    int node = 0;
    for (std::uint32_t i = 0; i < bits; ++i) {
      if (Leaf(node)) {
        out->push_back(static_cast<char>(symbols_[static_cast<std::size_t>(node)]));
        node = 0;
      }
      const int bit = (static_cast<unsigned char>((*bytes_)[from + i / 8]) >> (i % 8)) & 1;
      node = kids_[static_cast<std::size_t>(node)][static_cast<std::size_t>(bit)];
      if (node < 0) return false;  // a code the tree has no word for
    }
    if (Leaf(node)) out->push_back(static_cast<char>(symbols_[static_cast<std::size_t>(node)]));
    return true;
  }

  const std::string* bytes_ = nullptr;
  std::size_t at_ = 0;
  std::vector<std::array<int, 2>> kids_;
  std::vector<unsigned char> symbols_;
};

class PackTool : public PackFixture {};

TEST_F(PackTool, ThePackReadByItsFormatHoldsTheFolderLowerCasedAndCodedOnlyWhereSmaller) {
  const std::string text = Text(40), noise = Noise(300);
  const std::string folder = testenv::MakeTempDir("tree");
  ASSERT_TRUE(testenv::WriteFile(folder + "/Data/Config.XML", text));
  ASSERT_TRUE(testenv::WriteFile(folder + "/Data/Pics/Noise.BIN", noise));
  ASSERT_TRUE(testenv::WriteFile(folder + "/Read Me.txt", "hi"));
  // A program that ends in a 'P', so the marker must stand off from it.
  const std::string program = "\x7f" "ELF program ending in P";
  ASSERT_TRUE(testenv::WriteFile(dir_ + "/program", program));
  ASSERT_EQ(RunTool({folder, dir_ + "/kp.dat"}), 0);
  ASSERT_EQ(RunTool({folder, dir_ + "/appended", "--append", dir_ + "/program"}), 0);
  const std::string pack = testenv::ReadFile(dir_ + "/kp.dat");
  const std::string appended = testenv::ReadFile(dir_ + "/appended");

  // Behind the program: bytes without a 'P', then the marker, then the pack.
  ASSERT_GT(appended.size(), program.size() + pack.size() + 8);
  const std::size_t base = appended.size() - pack.size();
  EXPECT_EQ(appended.substr(0, program.size()), program);
  EXPECT_EQ(appended.substr(base - 8, 8), testpack::Marker());
  EXPECT_GE(base - 8 - program.size(), 7u);
  EXPECT_EQ(appended.substr(program.size(), base - 8 - program.size()).find('P'), std::string::npos);
  EXPECT_EQ(appended.substr(base), pack);

  for (const std::size_t from : {std::size_t{0}, base}) {
    SCOPED_TRACE(from ? "appended" : "kp.dat");
    const std::string& bytes = from ? appended : pack;
    std::vector<FormatEntry> entries;
    ASSERT_TRUE(FormatReader().Read(bytes, from, &entries));
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].name, "data/config.xml");
    EXPECT_EQ(entries[1].name, "data/pics/noise.bin");
    EXPECT_EQ(entries[2].name, "read me.txt");
    EXPECT_EQ(entries[0].data, text);
    EXPECT_EQ(entries[1].data, noise);
    EXPECT_EQ(entries[2].data, "hi");
    EXPECT_TRUE(entries[0].coded);
    EXPECT_FALSE(entries[1].coded);
    for (const FormatEntry& e : entries) {
      if (e.coded) {
        EXPECT_LT((e.size + 7) / 8, e.data.size()) << e.name;
      }
    }
  }

  // A program with a pack already would show the program that pack; the
  // tool refuses to append a second.
  EXPECT_EQ(RunTool({folder, dir_ + "/twice", "--append", dir_ + "/appended"}), 1);
  EXPECT_FALSE(testenv::FileExists(dir_ + "/twice"));
}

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
  EXPECT_LT(pack.bytes, pack.plainBytes);
  const std::string bytes = pack.writer.Build();
  EXPECT_EQ(bytes.size(), pack.bytes);
  EXPECT_EQ(bytes, testenv::ReadFile(dir_ + "/kp.dat"));
}

TEST_F(PackTool, NamesThatAreOneOnceLowerCasedAreRefused) {
  const std::string folder = testenv::MakeTempDir("tree");
  ASSERT_TRUE(testenv::WriteFile(folder + "/Data/a.xml", "1"));
  ASSERT_TRUE(testenv::WriteFile(folder + "/data/A.xml", "2"));
  EXPECT_EQ(RunTool({folder, dir_ + "/kp.dat"}), 1);
  EXPECT_FALSE(testenv::FileExists(dir_ + "/kp.dat"));
}

TEST_F(PackTool, AnEntryThatCannotBeStatedIsLeftOutWithALineAndThePackIsWritten) {
  struct Case {
    const char* what;
    std::vector<std::pair<const char*, const char*>> links;  // name, target
    std::vector<const char*> leftOut;
  } cases[] = {
      {"a link to itself", {{"loop", "loop"}}, {"loop"}},
      {"two links to each other", {{"Data/a", "b"}, {"Data/b", "a"}}, {"Data/a", "Data/b"}},
      {"a link to nothing", {{"Data/gone", "nowhere"}}, {"Data/gone"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string folder = testenv::MakeTempDir("tree");
    ASSERT_TRUE(testenv::WriteFile(folder + "/Data/Config.xml", "<Config/>"));
    for (const auto& [name, target] : c.links)
      ASSERT_EQ(symlink(target, (folder + "/" + name).c_str()), 0) << name;
    const std::string said = dir_ + "/said.txt";
    ASSERT_EQ(RunTool({folder, dir_ + "/kp.dat"}, said), 0) << testenv::ReadFile(said);
    const std::string output = testenv::ReadFile(said);
    for (const char* name : c.leftOut) {
      EXPECT_NE(output.find("kes_pack: left out " + folder + "/" + name + ": "), std::string::npos)
          << output;
    }
    ASSERT_TRUE(OpenPack("kp.dat"));
    EXPECT_EQ(Slurp("Data/Config.xml"), "<Config/>");
    for (const char* name : c.leftOut) EXPECT_EQ(Slurp(name), "<missing>") << name;
    ClosePack();
  }
}

TEST_F(PackTool, FilesThatReachWhatAPacksOffsetsHoldAreRefusedBeforeTheyAreRead) {
  // Sparse files: reading them would take their size in memory and time.
  struct Case {
    const char* what;
    std::vector<std::uint64_t> sizes;
  } cases[] = {
      {"one file of the limit", {kpack::kMaxPackBytes}},
      {"one past it", {kpack::kMaxPackBytes + 1}},
      {"two that only together reach it", {kpack::kMaxPackBytes / 2 + 1, kpack::kMaxPackBytes / 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string folder = testenv::MakeTempDir("tree");
    ASSERT_TRUE(testenv::WriteFile(folder + "/Data/Config.xml", "<Config/>"));
    for (std::size_t i = 0; i < c.sizes.size(); ++i)
      ASSERT_TRUE(MakeSparseFile(folder + "/big" + std::to_string(i) + ".bin", c.sizes[i]));
    const std::string said = dir_ + "/said.txt";
    EXPECT_EQ(RunTool({folder, dir_ + "/big.dat"}, said), 1);
    EXPECT_NE(testenv::ReadFile(said).find("more than a pack's offsets can reach"),
              std::string::npos)
        << testenv::ReadFile(said);
    EXPECT_FALSE(testenv::FileExists(dir_ + "/big.dat"));
  }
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
