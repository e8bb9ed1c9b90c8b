// The string table: UTF-16 files of "key;text" lines, line breaks written as
// '|', replaced keys, misses showing the key.
#include <gtest/gtest.h>

#include <string>

#include "framework/StringTable.h"
#include "tests/support/TestEnv.h"

namespace {

// UTF-16LE bytes of the text, behind a byte-order mark.
std::string Utf16(const std::u16string& text, bool bom = true) {
  std::string out;
  if (bom) out += "\xFF\xFE";
  for (char16_t u : text) {
    out += static_cast<char>(u & 0xFF);
    out += static_cast<char>(u >> 8);
  }
  return out;
}

std::string Write(const std::string& name, const std::string& bytes) {
  const std::string path = testenv::MakeTempDir("strings") + "/" + name;
  testenv::WriteFile(path, bytes);
  return path;
}

}  // namespace

TEST(StringTable, LinesBarsAndLineEnds) {
  StringTable t;
  const std::string f = Write("en.txt", Utf16(u"ID_A;Hello|World\n"
                                              u"ID_B;Windows\r\n"
                                              u"ID_C;semi;colon\n"
                                              u"KEYONLY\n"
                                              u"\n"
                                              u"ID_\u0141X;wide \u00e9\tend\n"
                                              u"ID_LAST;no line feed"));
  ASSERT_TRUE(t.LoadLocalisation(f.c_str()));
  EXPECT_EQ(std::u16string(t.GetString("ID_A")), u"Hello\nWorld");
  EXPECT_EQ(std::u16string(t.GetString("ID_B")), u"Windows");
  EXPECT_EQ(std::u16string(t.GetString("ID_C")), u"semicolon");  // a ';' only switches to the text
  EXPECT_TRUE(t.Has("KEYONLY"));
  EXPECT_EQ(std::u16string(t.GetString("KEYONLY")), u"");
  EXPECT_TRUE(t.Has(""));  // an empty line stores the empty key
  EXPECT_EQ(std::u16string(t.GetString("ID_AX")), u"wide \u00e9end");  // low byte of the key unit
  // The last line lacks its line feed, yet its text is kept.
  EXPECT_EQ(std::u16string(t.GetString("ID_LAST")), u"no line feed");
}

TEST(StringTable, LaterEntriesReplaceEarlierOnes) {
  StringTable t;
  ASSERT_TRUE(t.LoadLocalisation(Write("a.txt", Utf16(u"K;one\nK;two\nJ;kept\n")).c_str()));
  EXPECT_EQ(std::u16string(t.GetString("K")), u"two");
  ASSERT_TRUE(t.LoadLocalisation(Write("b.txt", Utf16(u"K;three\n")).c_str()));
  EXPECT_EQ(std::u16string(t.GetString("K")), u"three");
  EXPECT_EQ(std::u16string(t.GetString("J")), u"kept");
}

TEST(StringTable, MissesShowTheKeyInOneSharedBuffer) {
  StringTable t;
  EXPECT_FALSE(t.LoadLocalisation((testenv::ScratchDir() + "/none.txt").c_str()));
  EXPECT_EQ(t.Count(), 0u);
  const char16_t* first = t.GetString("ID_MISSING");
  EXPECT_EQ(std::u16string(first), u"ID_MISSING");
  const char bytes[] = {'k', static_cast<char>(0xE9), 0};
  const char16_t* second = t.GetString(bytes);
  EXPECT_EQ(second[1], static_cast<char16_t>(0xFFE9));  // widened as a negative character
  EXPECT_EQ(std::u16string(first), std::u16string(second));  // the second miss overwrote the first
}

TEST(StringTable, TinyAndOddFilesReadNoStrayUnit) {
  for (const std::string& bytes : {std::string(), std::string("\xFF"), std::string("\xFF\xFE"),
                                   std::string("\xFF\xFE" "A")}) {
    StringTable t;
    EXPECT_TRUE(t.LoadLocalisation(Write("tiny.txt", bytes).c_str()));
    EXPECT_EQ(t.Count(), 0u) << bytes.size();
  }
  // An odd last byte is ignored.
  StringTable t;
  ASSERT_TRUE(t.LoadLocalisation(Write("odd.txt", Utf16(u"X;y\n") + "Z").c_str()));
  EXPECT_EQ(t.Count(), 1u);
  EXPECT_EQ(CopyReplacingBars("a|b||"), "a\nb\n\n");
  EXPECT_EQ(CopyReplacingBars(nullptr), "");
}
