// The data pack through the file functions: lookup, reading, seeking, the
// handle table, Huffman-coded names and contents, and damaged packs.
#include <sys/types.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "framework/Application.h"
#include "framework/Storage.h"
#include "tests/framework/PackFixture.h"

using testpack::Bytes;
using testpack::PackWriter;

namespace {

// Builds packs in memory, makes them the current storage and reads them back through the same file
// functions that serve loose files. Sound packs come from PackWriter; the damaged and hand-coded
// ones are put together word by word, so their offsets depend on the exact layout of header, tree
// and records. One pack is current at a time, which is why the loops call ClosePack() before they
// write the next file. Contents come from generators with fixed seeds, so a failure repeats with
// the same bytes.
std::string Binary(std::size_t n, unsigned seed) {
  std::string s(n, '\0');
  std::uint32_t x = seed * 2654435761u + 1;
  for (char& c : s) {
    x = x * 1664525u + 1013904223u;
    c = static_cast<char>(x >> 24);
  }
  return s;
}

// Text with a skewed alphabet, as data files are.
std::string Text(std::size_t n, unsigned seed) {
  // The longest word has seven characters and fills its eight bytes together with the NUL.
  static const char kWords[][8] = {"<Model ", "name=\"", "chip", "\" x=\"", "12", "/>\n", "e", "  "};
  std::string s;
  std::uint32_t x = seed + 7;
  while (s.size() < n) {
    x = x * 1103515245u + 12345u;
    // The low bits of such a generator repeat after a few steps, so the word is picked from the
    // higher ones.
    s += kWords[(x >> 16) % 8];
  }
  // The last word may run past n; cutting it gives exactly the length the tests count on.
  s.resize(n);
  return s;
}

// Tests refer to these entries by their place in the list, so the order must stay. The first one
// has to remain uncoded and begin with "<Config", because the corruption test searches for that
// text to find where the header ends. A third argument of true stores the entry Huffman-coded.
PackWriter SamplePack() {
  PackWriter w;
  w.Add("data/config.xml", "<Config language=\"EN\"/>\n");
  w.Add("data\\fonts/main_en.xml", Text(3000, 1), true);
  w.Add("data/images/all_bytes.bin", Binary(4096, 2), true);
  w.Add("data/images/plain.bin", Binary(5000, 3));
  w.Add("data/empty.txt", "");
  w.Add("data/empty_coded.txt", "", true);
  w.Add("readme.txt", "top level");
  return w;
}

}  // namespace

TEST_F(PackFixture, EntriesReadBackByteForByteWhateverTheCaseAndSeparators) {
  const PackWriter w = SamplePack();
  UsePack(w);
  struct Case {
    const char* query;
    std::size_t entry;
  } cases[] = {
      {"data/config.xml", 0},         {"Data/Config.XML", 0},
      {"DATA\\CONFIG.XML", 0},        {"data/fonts/main_en.xml", 1},
      {"Data\\Fonts\\Main_EN.xml", 1}, {"data/images\\ALL_BYTES.BIN", 2},
      {"data/images/plain.bin", 3},   {"data/empty.txt", 4},
      {"data/empty_coded.txt", 5},    {"README.TXT", 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.query);
    // Pieces of 1 and 7 bytes make one entry span many calls, so a coded entry has to carry its
    // decoding on from call to call. With 4096 the 5000 bytes of plain.bin still need two reads.
    for (int chunk : {1, 7, 4096}) {
      FileHandle f = FileOpen(c.query, "rb");
      ASSERT_NE(f, nullptr);
      EXPECT_EQ(ReadRest(f, chunk), w.entries()[c.entry].data);
      EXPECT_EQ(FileClose(f), 0);
    }
  }
}

// The query is folded to lower case but stored names are compared as they are, so an entry stored
// with a capital cannot be reached even by its own spelling. Folders are followed one at a time,
// with either separator, and a missing folder ends the search.
TEST_F(PackFixture, LookupFollowsTheStoredTreeExactly) {
  PackWriter w;
  w.Add("Data/config.xml", "capitalised");  // stored with a capital: never found
  w.Add("a/b/c.txt", "abc");
  w.Add("a/c.txt", "ac");
  w.Add("a/c.txt", "second of the name");
  w.Add(std::string(511, 'n'), "long name");
  w.Add(std::string(512, 'm'), "too long to ask for");
  UsePack(w);
  struct Case {
    std::string query;
    const char* expected;
  } cases[] = {
      {"Data/config.xml", "<missing>"},
      {"data/config.xml", "<missing>"},
      {"a\\b/c.txt", "abc"},
      {"a/b\\c.txt", "abc"},
      {"A/B/C.TXT", "abc"},
      {"a/x/c.txt", "<missing>"},  // no folder x, although a/c.txt exists
      {"a/c.txt", "ac"},           // the first entry of a name wins
      {"a/b", "<missing>"},        // a folder is not an entry
      {"a/b/", "<missing>"},
      {"c.txt", "<missing>"},
      {"", "<missing>"},
      {std::string(511, 'N'), "long name"},
      {std::string(512, 'm'), "<missing>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.query.substr(0, 40));
    // Slurp answers "<missing>" when the name cannot be opened, which keeps that apart from an
    // empty entry.
    EXPECT_EQ(Slurp(c.query.c_str()), c.expected);
  }
}

TEST_F(PackFixture, LooseFileWinsOverThePack) {
  PackWriter w;
  w.Add("data/config.xml", "from the pack");
  w.Add("data/other.xml", "only in the pack");
  UsePack(w);
  ASSERT_TRUE(testenv::WriteFile("data/config.xml", "loose"));
  EXPECT_EQ(Slurp("data/config.xml"), "loose");
  // The loose file wins under another spelling too; otherwise the pack's copy would come back
  // here.
  EXPECT_EQ(Slurp("DATA\\Config.xml"), "loose");
  EXPECT_EQ(Slurp("data/other.xml"), "only in the pack");
}

TEST_F(PackFixture, LanguageCodeWithoutAnApplicationIsEnglish) {
  PackWriter w;
  w.Add("fonts/main_en.xml", "english");
  // Only the first mark is replaced, so the second has to stand in the stored name as two percent
  // signs.
  w.Add("fonts/a_en_%%.txt", "first only");
  UsePack(w);
  EXPECT_EQ(Slurp("fonts/main_%%.xml"), "english");
  EXPECT_EQ(Slurp("fonts/a_%%_%%.txt"), "first only");
}

TEST_F(PackFixture, TheApplicationsLanguageFillsTheFirstMark) {
  PackWriter w;
  // The pack lookup folds the inserted DE to lower case, so the entry is stored as "de". The loose
  // file below is written with capitals.
  w.Add("fonts/main_de.xml", "deutsch in the pack");
  w.Add("fonts/plain.xml", "no mark");
  UsePack(w);
  ASSERT_TRUE(testenv::WriteFile("fonts/loose_DE.txt", "deutsch loose"));
  // FileOpen reaches the application without being handed it, so the object has to live through
  // the whole loop.
  Application app;
  struct Case {
    const char* language;
    const char* name;
    const char* expected;
  } cases[] = {
      {"DE", "fonts/main_%%.xml", "deutsch in the pack"},
      {"DE", "fonts/loose_%%.txt", "deutsch loose"},
      {"DEU", "fonts/loose_%%.txt", "deutsch loose"},  // the first two letters
      {"D", "fonts/loose_%%.txt", "<missing>"},      // one letter cannot fill the mark
      {"", "fonts/loose_%%.txt", "<missing>"},
      {"D", "fonts/plain.xml", "no mark"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.language) + " " + c.name);
    app.SetLanguage(c.language);
    EXPECT_EQ(Slurp(c.name), c.expected);
  }
}

TEST_F(PackFixture, SeekToTheEndTellsTheReadableSize) {
  const std::string text = Text(1234, 9);
  PackWriter w;
  w.Add("plain.txt", text);
  w.Add("coded.txt", text, true);
  UsePack(w);
  for (const char* name : {"plain.txt", "coded.txt"}) {
    SCOPED_TRACE(name);
    FileHandle f = FileOpen(name, "rb");
    ASSERT_NE(f, nullptr);
    // The origins count as in fseek: 0 is the start, 1 the current position, 2 the end.
    EXPECT_EQ(FileSeek(f, 0, 2), 0);
    EXPECT_EQ(FileTell(f), 1234);  // the decoded length for the coded entry
    // 1234 - 4 = 1230, so the rest is the last four bytes. Codes of varying length give no direct
    // way from a byte position to a bit position, which makes the jump back to 10 below the harder
    // case for the coded entry.
    EXPECT_EQ(FileSeek(f, -4, 2), 0);
    EXPECT_EQ(ReadRest(f), text.substr(1230));
    EXPECT_EQ(FileSeek(f, 10, 0), 0);
    EXPECT_EQ(FileSeek(f, 5, 1), 0);
    EXPECT_EQ(FileTell(f), 15);
    char c = 0;
    EXPECT_EQ(FileRead(&c, 1, 1, f), 1);
    EXPECT_EQ(c, text[15]);
    EXPECT_EQ(FileError(f), 0);
    EXPECT_EQ(FileClose(f), 0);
  }
}

TEST_F(PackFixture, ReadsStopAtTheEntryEnd) {
  const std::string text = Text(109, 4);
  PackWriter w;
  w.Add("plain.txt", text);
  w.Add("coded.txt", text, true);
  w.Add("after.txt", "NEIGHBOUR");  // what a read past the end would see
  UsePack(w);
  for (const char* name : {"plain.txt", "coded.txt"}) {
    SCOPED_TRACE(name);
    FileHandle f = FileOpen(name, "rb");
    ASSERT_NE(f, nullptr);
    char buffer[64];
    // 9 bytes left: two whole elements of 4, position + 8.
    ASSERT_EQ(FileSeek(f, 100, 0), 0);
    // Asking for 40 bytes with 9 left gives two elements of 4. The ninth byte is not consumed, so
    // the position is 108 and the one-byte read below still gets it.
    EXPECT_EQ(FileRead(buffer, 4, 10, f), 2);
    EXPECT_EQ(std::string(buffer, 8), text.substr(100, 8));
    EXPECT_EQ(FileTell(f), 108);
    EXPECT_EQ(FileRead(buffer, 4, 1, f), 0);
    EXPECT_EQ(FileRead(buffer, 1, 10, f), 1);
    EXPECT_EQ(FileTell(f), 109);

    // Past the end nothing is read, however far.
    ASSERT_EQ(FileSeek(f, 50, 2), 0);
    EXPECT_EQ(FileTell(f), 159);
    EXPECT_EQ(FileRead(buffer, 1, 64, f), 0);
    // This position is so near the 32-bit limit that adding the 64 bytes asked for would overflow
    // a signed value. An end check made by such an addition could wrap and let the read through.
    ASSERT_EQ(FileSeek(f, 0x7FFFFFF0, 0), 0);
    EXPECT_EQ(FileRead(buffer, 1, 64, f), 0);

    // A position before the start is refused and changes nothing.
    ASSERT_EQ(FileSeek(f, 20, 0), 0);
    // Each of the three seeks would land on -1: 20 - 21, 0 - 1 and 109 - 110.
    EXPECT_NE(FileSeek(f, -21, 1), 0);
    EXPECT_NE(FileSeek(f, -1, 0), 0);
    EXPECT_NE(FileSeek(f, -110, 2), 0);
    EXPECT_EQ(FileTell(f), 20);
    // An origin that is none of the three changes nothing either.
    EXPECT_EQ(FileSeek(f, 3, 7), 0);
    EXPECT_EQ(FileTell(f), 20);
    // Zero-sized and negative requests read nothing.
    EXPECT_EQ(FileRead(buffer, 0, 5, f), 0);
    EXPECT_EQ(FileRead(buffer, 1, -5, f), 0);
    EXPECT_EQ(FileTell(f), 20);
    EXPECT_EQ(FileClose(f), 0);
  }
}

TEST_F(PackFixture, HandlesShareTheStreamWithoutDisturbingEachOther) {
  const PackWriter w = SamplePack();
  UsePack(w);
  const char* names[] = {"data/fonts/main_en.xml", "data/images/plain.bin", "data/config.xml",
                         "data/images/all_bytes.bin"};
  // Gives the place of each name in SamplePack(), which lists its entries in another order.
  const std::size_t index[] = {1, 3, 0, 2};
  FileHandle f[4];
  std::string got[4];
  for (int i = 0; i < 4; ++i) ASSERT_NE(f[i] = FileOpen(names[i], "rb"), nullptr);
  // Runs until a full round brings no bytes from any handle. The handles take turns with 13 bytes
  // each, so a position kept in the shared stream instead of the handle would mix up the contents.
  // The longest entry, 5000 bytes, needs 385 rounds.
  for (bool progress = true; progress;) {
    progress = false;
    for (int i = 0; i < 4; ++i) {
      char buffer[13];
      const std::int32_t n = FileRead(buffer, 1, 13, f[i]);
      if (n > 0) {
        got[i].append(buffer, static_cast<std::size_t>(n));
        progress = true;
      }
    }
  }
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(got[i], w.entries()[index[i]].data) << names[i];
    EXPECT_EQ(FileClose(f[i]), 0);
  }
}

TEST_F(PackFixture, ThreadsReadTheirOwnEntriesConcurrently) {
  const PackWriter w = SamplePack();
  UsePack(w);
  const char* names[] = {"data/fonts/main_en.xml", "data/images/plain.bin",
                         "data/images/all_bytes.bin", "data/config.xml"};
  const std::size_t index[] = {1, 3, 2, 0};
  // The threads only count their failures; the single check comes after the join, when no thread
  // is running any more.
  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (int round = 0; round < 40; ++round) {
        // In the same round the four threads pick four different entries, and over the rounds each
        // thread goes through all of them.
        const int i = (t + round) % 4;
        FileHandle f = FileOpen(names[i], "rb");
        if (!f) {
          ++failures;
          continue;
        }
        // The piece size changes with the round, 1 byte in the first, 14 in the second, and never
        // more than 97, so the threads' reads interleave at shifting places.
        if (ReadRest(f, 1 + (round * 13) % 97) != w.entries()[index[i]].data) ++failures;
        FileClose(f);
      }
    });
  }
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(failures.load(), 0);
}

TEST_F(PackFixture, TheHandleTableHolds256OpenEntries) {
  PackWriter w;
  w.Add("empty.txt", "");  // a slot of size 0 must still count as taken
  w.Add("some.txt", "some");
  UsePack(w);
  std::vector<FileHandle> open;
  for (int i = 0; i < 256; ++i) {
    // Even turns open the empty entry and odd turns the other, so both kinds fill the table.
    FileHandle f = FileOpen(i % 2 ? "some.txt" : "empty.txt", "rb");
    ASSERT_NE(f, nullptr) << i;
    open.push_back(f);
  }
  // Sorting puts equal handles side by side, where adjacent_find sees them. It also means that
  // open[17] below is some handle, not the eighteenth one opened.
  std::sort(open.begin(), open.end());
  EXPECT_EQ(std::adjacent_find(open.begin(), open.end()), open.end()) << "a slot handed out twice";
  EXPECT_EQ(FileOpen("some.txt", "rb"), nullptr);
  EXPECT_EQ(FileOpen("empty.txt", "rb"), nullptr);
  ASSERT_EQ(FileClose(open[17]), 0);
  FileHandle again = FileOpen("some.txt", "rb");
  ASSERT_NE(again, nullptr);
  // With 255 slots taken, the one just freed is the only place the new entry can go, so the same
  // handle must come back. The table is then full again and the next Slurp finds nothing.
  EXPECT_EQ(again, open[17]);
  EXPECT_EQ(Slurp("some.txt"), "<missing>");
  EXPECT_EQ(ReadRest(again), "some");
  open[17] = again;
  for (FileHandle f : open) EXPECT_EQ(FileClose(f), 0);
  EXPECT_EQ(Slurp("some.txt"), "some");
}

TEST_F(PackFixture, AnEmptyEntryKeepsItsSlotUntilClosed) {
  PackWriter w;
  w.Add("empty.txt", "");
  w.Add("full.txt", "full");
  UsePack(w);
  FileHandle empty = FileOpen("empty.txt", "rb");
  ASSERT_NE(empty, nullptr);
  FileHandle full = FileOpen("full.txt", "rb");
  ASSERT_NE(full, nullptr);
  EXPECT_NE(empty, full);
  char c;
  // Reading nothing from the empty entry must not disturb its neighbour in the table, which is
  // read in full afterwards.
  EXPECT_EQ(FileRead(&c, 1, 1, empty), 0);
  EXPECT_EQ(ReadRest(full), "full");
  EXPECT_EQ(FileClose(empty), 0);
  EXPECT_EQ(FileClose(full), 0);
}

TEST_F(PackFixture, FileBufferAddsALineFeedAndANul) {
  PackWriter w;
  w.Add("plain5.txt", "12345");
  w.Add("coded5.txt", "12345", true);
  w.Add("empty.txt", "");
  UsePack(w);
  ASSERT_TRUE(testenv::WriteFile("loose5.txt", "12345"));
  for (const char* name : {"plain5.txt", "coded5.txt", "loose5.txt"}) {
    SCOPED_TRACE(name);
    FileBuffer b(name);
    ASSERT_TRUE(b.IsLoaded());
    EXPECT_EQ(b.GetSize(), 5u);
    // Seven bytes are compared: five of contents, the line feed and the NUL, of which GetSize()
    // counts only the first five. Both strings are given their length because the NUL is part of
    // what is checked.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.GetData()), 7), std::string("12345\n\0", 7));
  }
  FileBuffer empty("empty.txt");
  // An empty entry counts as loaded and still has its line feed, 10, at the front. That sets it
  // apart from a missing file, which also has size 0.
  ASSERT_TRUE(empty.IsLoaded());
  EXPECT_EQ(empty.GetSize(), 0u);
  EXPECT_EQ(empty.GetData()[0], 10);
  FileBuffer missing("missing.txt");
  EXPECT_FALSE(missing.IsLoaded());
  EXPECT_EQ(missing.GetSize(), 0u);
}

TEST_F(PackFixture, ACodedEntryEndingOnALeafAtTheLastBitKeepsItsLastSymbol) {
  // Hand-made code: 0 -> 'x', 10 -> 'y', 11 -> 'z'. The contents "zyx z"
  // in bits, least significant first.
  const std::string tree = std::string("\3\0x\3\0y\0z", 8);
  struct Case {
    std::string bits;
    const char* expected;
  } cases[] = {
      {"11100", "zyx"},        // last bit completes 'x'
      {"1110", "zy"},
      {"111", "z"},            // the cut code '1' of 'y' yields nothing
      {"11101011", "zyyz"},    // exactly one byte
      {"111010110", "zyyzx"},  // one bit into the second byte
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bits);
    const std::string name = testpack::PackBits("0");  // the name "x"
    // The unused bits of the last byte are ones, and one more byte follows.
    const std::string pad((8 - c.bits.size() % 8) % 8, '1');
    const std::string body = testpack::PackBits(c.bits + pad) + "\xFF";
    Bytes b;
    b.Raw("reserved").U32(1).Raw(tree).U32(0);
    // At this point b holds 8 + 4 + 8 + 4 = 24 bytes. The record adds 4 for the name's bit count,
    // 1 for the name and 12 for three words, so the contents start at 41.
    const std::uint32_t offset = static_cast<std::uint32_t>(b.size() + 4 + 1 + 12);
    // For a coded entry the last word of the record is the size in bits, not in bytes.
    b.U32(1).Raw(name).U32(1).U32(offset).U32(static_cast<std::uint32_t>(c.bits.size())).Raw(body);
    ASSERT_TRUE(testenv::WriteFile("kp.dat", b.str()));
    ASSERT_TRUE(OpenPack("kp.dat"));
    EXPECT_EQ(Slurp("x"), c.expected);
    ClosePack();
  }
}

TEST_F(PackFixture, AFlagsByteWithOnlyHighBitsIsALeafOfSymbolZero) {
  // 3, then 0x80 (a leaf of symbol 0 without a symbol byte), then 0 'a'.
  const std::string tree = std::string("\3\x80\0a", 4);
  const std::string body = testpack::PackBits("1011");
  Bytes b;
  b.Raw("reserved").U32(1).Raw(tree).U32(0);
  const std::uint32_t offset = static_cast<std::uint32_t>(b.size() + 4 + 1 + 12);
  b.U32(1).Raw(testpack::PackBits("1")).U32(1).U32(offset).U32(4).Raw(body);
  ASSERT_TRUE(testenv::WriteFile("kp.dat", b.str()));
  ASSERT_TRUE(OpenPack("kp.dat"));
  // The length is given because the NUL in the middle would otherwise end the expected string.
  EXPECT_EQ(Slurp("a"), std::string("a\0aa", 4));
}

TEST_F(PackFixture, AShortPlainReadAdvancesByWhatWasRead) {
  const std::string big = Binary(200000, 5);
  PackWriter w;
  w.Add("big.bin", big);
  const std::string pack = w.Build();
  ASSERT_TRUE(testenv::WriteFile("kp.dat", pack));
  ASSERT_TRUE(OpenPack("kp.dat"));
  FileHandle f = FileOpen("big.bin", "rb");
  ASSERT_NE(f, nullptr);
  // The pack file loses its tail while the entry is open.
  const std::size_t start = pack.size() - big.size();
  ASSERT_EQ(truncate("kp.dat", static_cast<off_t>(start + 100000)), 0);
  std::string buffer(big.size(), '\0');
  // 66667 elements of 3 bytes are 200001, one more than the entry and the buffer hold, so the
  // request has to be cut down first. The file then yields 100000 bytes: 33333 whole elements and
  // one byte over. Unlike a read stopped by the entry's end, the position counts that extra byte.
  const std::int32_t got = FileRead(&buffer[0], 3, 66667, f);
  EXPECT_EQ(got, 33333);
  EXPECT_EQ(FileTell(f), 100000);
  EXPECT_EQ(buffer.substr(0, 100000), big.substr(0, 100000));
  EXPECT_EQ(FileClose(f), 0);
}

TEST_F(PackFixture, HandlesOfAClosedPackAreNoStreams) {
  PackWriter w;
  w.Add("a.txt", "aaa");
  UsePack(w);
  FileHandle f = FileOpen("a.txt", "rb");
  ASSERT_NE(f, nullptr);
  // After this the handle names nothing, and each function answers with its own failure value
  // instead of touching the old slot.
  ClosePack();
  char c;
  EXPECT_EQ(FileRead(&c, 1, 1, f), 0);
  EXPECT_NE(FileSeek(f, 0, 0), 0);
  EXPECT_EQ(FileTell(f), -1);
  EXPECT_NE(FileError(f), 0);
  EXPECT_EQ(FileClose(f), EOF);
  EXPECT_EQ(FileOpen("a.txt", "rb"), nullptr);
}

TEST_F(PackFixture, AViewSeesTheRestOfAFileWhereItLiesAndLeavesThePositionAlone) {
  // Larger than a page, and the entries start at offsets that are not page
  // boundaries, so the maps begin below what they hand out.
  const std::string bytes = Binary(10000, 9);
  PackWriter w;
  // The 333 bytes ahead of it push the next entry away from a page boundary.
  w.Add("first.bin", Binary(333, 1));
  w.Add("stored.bin", bytes);
  w.Add("coded.bin", bytes, true);
  w.Add("after.bin", "NEIGHBOUR");  // what a view past the entry would see
  UsePack(w);
  ASSERT_TRUE(testenv::WriteFile("loose.bin", bytes));
  for (const char* name : {"loose.bin", "stored.bin", "coded.bin"}) {
    SCOPED_TRACE(name);
    FileHandle f = FileOpen(name, "rb");
    ASSERT_NE(f, nullptr);
    const struct {
      std::int32_t position;
      // The fewest bytes the view must offer. From 4099 there are 10000 - 4099 = 5901 left, so
      // asking for 5902 gives no view at all rather than a shorter one.
      std::size_t minimum;
      bool seen;
    } cases[] = {
        {0, 0, true},          {0, 10000, true},      {0, 10001, false},
        {4099, 5901, true},    {4099, 5902, false},   {9999, 1, true},
        {10000, 0, false},  // nothing left to see
        {12000, 0, false},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(std::to_string(c.position) + " " + std::to_string(c.minimum));
      ASSERT_EQ(FileSeek(f, c.position, 0), 0);
      {
        // The view's own scope ends before the read further down, so that read also shows that
        // dropping the view leaves the handle usable.
        const FileView view(f, c.minimum);
        // This has to stop the test on a mismatch, since the comparison below would otherwise read
        // through a null pointer.
        ASSERT_EQ(view.GetData() != nullptr, c.seen);
        if (c.seen) {
          ASSERT_EQ(view.GetSize(), bytes.size() - static_cast<std::size_t>(c.position));
          EXPECT_EQ(std::memcmp(view.GetData(), bytes.data() + c.position, view.GetSize()), 0);
        } else {
          EXPECT_EQ(view.GetSize(), 0u);
        }
        EXPECT_EQ(FileTell(f), c.position);
      }
      // Reading goes on from where the view was taken.
      char buffer[4];
      // Skips the rows with fewer than four bytes left. Rows that got no view still read, because
      // a refused view must not move the position either.
      if (c.position + 4 <= 10000) {
        ASSERT_EQ(FileRead(buffer, 1, 4, f), 4);
        EXPECT_EQ(std::string(buffer, 4), bytes.substr(static_cast<std::size_t>(c.position), 4));
      }
    }
    EXPECT_EQ(FileClose(f), 0);
  }
  // No handle, and the handle of a closed pack, show nothing.
  EXPECT_EQ(FileView(nullptr, 0).GetData(), nullptr);
  FileHandle f = FileOpen("stored.bin", "rb");
  ASSERT_NE(f, nullptr);
  ClosePack();
  EXPECT_EQ(FileView(f, 0).GetData(), nullptr);
}

// ---- Damaged packs -------------------------------------------------------

namespace {

// A pack from its parts: count, tree bytes, records, then anything.
std::string RawPack(std::uint32_t count, const std::string& tree, const std::string& rest) {
  Bytes b;
  b.Raw("reserved").U32(count).Raw(tree).U32(0).Raw(rest);
  return b.str();
}

// A chain of `inner` inner nodes, each with a leaf on its left.
std::string ChainTree(int inner) {
  std::string t;
  for (int i = 0; i < inner; ++i) t += std::string("\3\0a", 3);
  t += std::string("\0b", 2);
  return t;
}

}  // namespace

TEST_F(PackFixture, DamagedPacksAreRefusedAsNoPack) {
  const std::string goodTree = std::string("\3\0a\0b", 5);  // 0 -> a, 1 -> b
  // The header takes 21 bytes and a record 17, so the contents of a one-entry pack begin at 38.
  // Both numbers hold only for the five-byte tree above and a name that fits in one byte.
  const std::uint32_t headerSize = 8 + 4 + 5 + 4;
  const std::uint32_t recordSize = 4 + 1 + 12;
  auto record = [](std::uint32_t nameBits, std::uint32_t compressed, std::uint32_t offset,
                   std::uint32_t size) {
    Bytes b;
    // At most eight name bits are written whatever the count claims, so a record can announce
    // 0xFFFFFFFF bits and still be small.
    b.U32(nameBits).Raw(testpack::PackBits(std::string(nameBits > 8 ? 8 : nameBits, '0')));
    b.U32(compressed).U32(offset).U32(size);
    return b.str();
  };
  // The sound pack is 38 + 3 = 41 bytes long, and the rows beside it go one step too far: 4 plain
  // bytes would end at 42. Coded sizes are rounded up to bytes, so 24 bits fit in the three bytes
  // of "abc" while 25 need a fourth. An offset outside the file is refused even when the size is
  // 0.
  struct Case {
    const char* what;
    std::string pack;
    bool accepted;
  } cases[] = {
      {"sound", RawPack(1, goodTree, record(1, 0, headerSize + recordSize, 3) + "abc"), true},
      {"empty file", "", false},
      {"header only", "reserved", false},
      {"one-child node", RawPack(0, std::string("\1\0a", 3), ""), false},
      {"right-only node", RawPack(0, std::string("\2\0a", 3), ""), false},
      {"a lone leaf", RawPack(0, std::string("\0a", 2), ""), false},
      {"tree cut short", RawPack(0, std::string("\3\0a\3", 4), ""), false},
      {"256 levels", RawPack(0, ChainTree(256), ""), true},
      {"257 levels", RawPack(0, ChainTree(257), ""), false},
      {"more entries than bytes", RawPack(1000, goodTree, record(1, 0, headerSize, 0)), false},
      {"name bits beyond the file", RawPack(1, goodTree, record(0xFFFFFFFFu, 0, 0, 0)), false},
      {"contents beyond the file", RawPack(1, goodTree, record(1, 0, headerSize + recordSize, 4) + "abc"), false},
      {"offset beyond the file", RawPack(1, goodTree, record(1, 0, 0xFFFFFFF0u, 0)), false},
      {"code bytes beyond the file", RawPack(1, goodTree, record(1, 1, headerSize + recordSize, 25) + "abc"), false},
      {"code bits within the file", RawPack(1, goodTree, record(1, 1, headerSize + recordSize, 24) + "abc"), true},
      {"size word missing", RawPack(1, goodTree, record(1, 0, 0, 0).substr(0, recordSize - 2)), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(testenv::WriteFile("kp.dat", c.pack));
    // The message is captured row by row, because a sound pack must open silently while a refused
    // one has to name the file and say what happens instead.
    testing::internal::CaptureStderr();
    const bool opened = OpenPack("kp.dat");
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(opened, c.accepted);
    EXPECT_EQ(file::GetStorage() != nullptr, c.accepted);
    if (c.accepted) {
      EXPECT_EQ(err, "");
    } else {
      EXPECT_NE(err.find("kp.dat"), std::string::npos) << err;
      EXPECT_NE(err.find("loose files only"), std::string::npos) << err;
    }
    ClosePack();
  }
}

// A pack that is simply absent is a normal state and stays silent, unlike one that is there but
// damaged.
TEST_F(PackFixture, NoPackFileIsNoPackAndNoMessage) {
  testing::internal::CaptureStderr();
  EXPECT_FALSE(OpenPack("kp.dat"));
  EXPECT_FALSE(OpenPack(nullptr));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(file::GetStorage(), nullptr);
  EXPECT_EQ(FileOpen("data/config.xml", "rb"), nullptr);
}

TEST_F(PackFixture, EveryTruncationOfAPackIsRefused) {
  const std::string pack = SamplePack().Build();
  testing::internal::CaptureStderr();
  // The first 400 lengths are tried one by one, since small cuts fall among the header, tree and
  // records. After that every 97th length is enough to cut into the contents.
  for (std::size_t n = 0; n < pack.size(); n += (n < 400 ? 1 : 97)) {
    ASSERT_TRUE(testenv::WriteFile("kp.dat", pack.substr(0, n)));
    EXPECT_FALSE(OpenPack("kp.dat")) << n;
    ClosePack();
  }
  testing::internal::GetCapturedStderr();
  ASSERT_TRUE(testenv::WriteFile("kp.dat", pack));
  // The uncut pack opens, so the refusals above come from the missing bytes and not from the
  // sample itself.
  EXPECT_TRUE(OpenPack("kp.dat"));
}

TEST_F(PackFixture, CorruptedBytesNeverReadOutsideTheFile) {
  const PackWriter w = SamplePack();
  const std::string pack = w.Build();
  const std::size_t headerEnd = pack.find("<Config");  // contents start here or later
  ASSERT_NE(headerEnd, std::string::npos);
  testing::internal::CaptureStderr();
  int opened = 0;
  for (std::size_t i = 0; i < headerEnd; ++i) {
    // Where the byte belongs to the tree, 0x00 and 0x80 are the two kinds of leaf, with and
    // without a symbol byte, so the rest of the tree shifts against the records behind it.
    for (unsigned char value : {0x00, 0xFF, 0x80}) {
      std::string bad = pack;
      bad[i] = static_cast<char>(value);
      ASSERT_TRUE(testenv::WriteFile("kp.dat", bad));
      // Refusing the pack is a good outcome here; only packs that still open are read through.
      if (!OpenPack("kp.dat")) continue;
      ++opened;
      // Whatever the damaged tree made of the names, every entry reads safely.
      for (const testpack::PackWriter::Entry& e : w.entries()) {
        FileHandle f = FileOpen(e.path.c_str(), "rb");
        // Damage to the tree or a record can change a stored name, so an entry that is no longer
        // found is passed over.
        if (!f) continue;
        FileSeek(f, 0, 2);
        const std::int32_t size = FileTell(f);
        FileSeek(f, 0, 0);
        // The size learned by seeking to the end must be exactly what reading delivers, even when
        // the damage has altered the recorded size or the codes.
        EXPECT_EQ(static_cast<std::int32_t>(ReadRest(f, 256).size()), size);
        FileClose(f);
      }
      ClosePack();
    }
  }
  testing::internal::GetCapturedStderr();
  EXPECT_GT(opened, 0);  // damage in the reserved words and contents is harmless
}

// ---- The pack behind the marker ------------------------------------------

TEST_F(PackFixture, AnAppendedPackIsFoundBehindTheMarker) {
  PackWriter w;
  w.Add("data/config.xml", "appended");
  w.Add("data/coded.txt", Text(500, 3), true);
  const std::string marker = testpack::Marker();
  // The half marker row breaks off after seven matching characters, and the scan must still find
  // the whole marker later on. With no host the marker stands at the very start. A bare pack is
  // not accepted, since only the marker tells where a pack begins.
  struct Case {
    const char* what;
    std::string bytes;
    bool found;
  } cases[] = {
      {"plain host", w.AppendTo("\x7F" "ELF some program bytes"), true},
      {"a half marker first", w.AppendTo("xx" + marker.substr(0, 7) + "X and more"), true},
      {"no host at all", w.AppendTo(""), true},
      {"a 'P' right before the marker", w.AppendTo("abcP"), false},
      {"a marker cut at the end", "program" + marker.substr(0, 6), false},
      {"no marker", w.Build(), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(testenv::WriteFile("program", c.bytes));
    testing::internal::CaptureStderr();
    EXPECT_EQ(file::OpenAppendedPack("program"), c.found);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(file::GetStorage() != nullptr, c.found);
    if (c.found) {
      // A plain and a coded entry are both read, because the hosts differ in length and the
      // contents must be found behind each of them.
      EXPECT_EQ(Slurp("data/config.xml"), "appended");
      EXPECT_EQ(Slurp("Data/Coded.txt"), w.entries()[1].data);
    }
    ClosePack();
  }
}

TEST_F(PackFixture, AHostWithoutAPackOrAFileGivesNoStorage) {
  ASSERT_TRUE(testenv::WriteFile("program", "just a program, no marker here"));
  testing::internal::CaptureStderr();
  // A file without a marker, a missing file and a null name all end the same way: false, no
  // message and no storage.
  EXPECT_FALSE(file::OpenAppendedPack("program"));
  EXPECT_FALSE(file::OpenAppendedPack("no such program"));
  EXPECT_FALSE(file::OpenAppendedPack(nullptr));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(file::GetStorage(), nullptr);

  // A marker with rubbish behind it is a refused pack, said on standard error.
  ASSERT_TRUE(testenv::WriteFile("program", "program" + testpack::Marker() + "rubbish"));
  testing::internal::CaptureStderr();
  EXPECT_FALSE(file::OpenAppendedPack("program"));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("loose files only"), std::string::npos);
  EXPECT_EQ(file::GetStorage(), nullptr);
}

// A program that searches itself for the marker must not contain it as one string, or the scan
// would stop at its own constant and take the bytes behind it for a pack.
TEST_F(PackFixture, ProgramsNeverHoldTheMarkerInOnePiece) {
  for (const std::string& path : {testenv::ExePath(), std::string("/proc/self/exe")}) {
    SCOPED_TRACE(path);
    const std::string image = testenv::ReadFile(path);
    // A failed read could give an empty string, in which the marker is trivially absent, so the
    // size is checked first.
    ASSERT_GT(image.size(), 1000u);
    EXPECT_EQ(image.find(testpack::Marker()), std::string::npos);
  }
  // So the program's own scan finds no pack in a test binary.
  EXPECT_FALSE(OpenEmbeddedPack());
  EXPECT_EQ(file::GetStorage(), nullptr);
}
