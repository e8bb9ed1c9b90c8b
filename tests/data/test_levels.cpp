// The forty level files: each is a level of one of the three kinds whose
// board fits the screen at its cell size, with a text for the player; the
// puzzle kinds shuffle from the file's seed alone and state the moves their
// solution takes.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

#include "tests/data/DataSetFixture.h"

namespace {

using namespace datatest;

using Levels = InDataTree;

int Int(const TiXmlElement* e, const char* name) {
  int v = 0;
  return e->QueryIntAttribute(name, &v) == TIXML_SUCCESS ? v : 0;
}

// The rows of an element's Row children.
std::vector<std::string> Rows(const TiXmlElement* e) {
  std::vector<std::string> out;
  for (const TiXmlElement* r = e ? e->FirstChildElement("Row") : nullptr; r; r = r->NextSiblingElement("Row"))
    out.push_back(Attribute(r, "val"));
  return out;
}

TEST_F(Levels, FortyLevelsOfTheThreeKindsThatFitTheScreen) {
  std::map<std::string, int> kinds;
  int previousMoves = -1;
  for (int n = 1; n <= 40; ++n) {
    char name[16];
    std::snprintf(name, sizeof name, "level%03i.xml", n);
    SCOPED_TRACE(name);
    auto doc = ReadXml(name);
    const TiXmlElement* level = doc->RootElement();
    ASSERT_NE(level, nullptr);
    ASSERT_STREQ(level->Value(), "Level");
    const std::string type = Attribute(level, "type");
    const bool puzzle = type == "PUZZLE" || type == "FLIPFLOP";
    ++kinds[puzzle ? type : "match-three"];

    const int w = Int(level, "x"), h = Int(level, "y"), size = Int(level, "size");
    ASSERT_GT(w, 0);
    ASSERT_GT(h, 0);
    ASSERT_GE(size, 0);
    ASSERT_LE(size, 3);
    static const int kCells[4] = {78, 70, 62, 54};
    const int cell = kCells[size];
    const TiXmlElement* position = level->FirstChildElement("Position");
    ASSERT_NE(position, nullptr);
    double cx = 0, cy = 0;
    position->QueryDoubleAttribute("x", &cx);
    position->QueryDoubleAttribute("y", &cy);
    // On the play background's table, clear of the text banner and buttons.
    EXPECT_GE(cx - 0.5 * cell * w, 182);
    EXPECT_LE(cx + 0.5 * cell * w, 842);
    EXPECT_GE(cy - 0.5 * cell * h, 128);
    EXPECT_LE(cy + 0.5 * cell * h, 668);

    const std::vector<std::string> cells = Rows(level->FirstChildElement("Array"));
    ASSERT_EQ(cells.size(), static_cast<std::size_t>(h));
    int chips = 0, largest = 0;
    for (const std::string& row : cells) {
      EXPECT_EQ(row.size(), static_cast<std::size_t>(w));
      for (char c : row) {
        if (!std::isdigit(static_cast<unsigned char>(c))) continue;
        // A count of 0 makes a chip that shows 100, which no puzzle can win.
        if (puzzle) {
          EXPECT_NE(c, '0');
        }
        largest = std::max(largest, c - '0');
        ++chips;
      }
    }
    EXPECT_GT(chips, 0);
    EXPECT_GE(Int(level, "num"), largest);
    const std::vector<std::string> activity = Rows(level->FirstChildElement("Activity"));
    EXPECT_EQ(activity.size(), static_cast<std::size_t>(h));

    const TiXmlElement* text = level->FirstChildElement("LevelText");
    ASSERT_NE(text, nullptr);
    const std::string words = Attribute(text, "val");
    EXPECT_GT(words.size(), 20u);
    EXPECT_LE(words.size(), 140u);  // two lines of the banner
    for (char c : words) EXPECT_TRUE(c >= 32 && c < 127) << "not plain ASCII: " << words;

    if (!puzzle) continue;
    const TiXmlElement* seed = level->FirstChildElement("Seed");
    ASSERT_NE(seed, nullptr);
    EXPECT_GT(Int(seed, "seed_turns"), 0);
    EXPECT_EQ(Int(seed, "time_turns"), 0);  // the same board on every play
    int moves = -1, fall = 0;
    for (const TiXmlNode* c = doc->FirstChild(); c; c = c->NextSibling()) {
      if (!c->ToComment()) continue;
      if (const char* at = std::strstr(c->Value(), "moves:")) moves = std::atoi(at + 6);
      if (const char* at = std::strstr(c->Value(), "fall:")) fall = std::atoi(at + 5);
    }
    ASSERT_GT(moves, 0) << "no \"moves: N\" comment";
    if (previousMoves >= 0) {
      EXPECT_GE(moves, previousMoves - fall);
    }
    previousMoves = moves;
  }
  EXPECT_GE(kinds["PUZZLE"], 20);
  EXPECT_GE(kinds["FLIPFLOP"], 5);
  EXPECT_GE(kinds["match-three"], 1);
  EXPECT_EQ(kinds["PUZZLE"] + kinds["FLIPFLOP"] + kinds["match-three"], 40);
}

}  // namespace
