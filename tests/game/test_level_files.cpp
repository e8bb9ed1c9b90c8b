// Level files: the kinds, the flags, rows of every parent, cards, orients,
// policies and their limits, the level text, and files that are refused.
#include <gtest/gtest.h>

#include <typeinfo>

#include "game/LevelLoad.h"
#include "game/kesChip.h"
#include "game/kesLevelFlipflop.h"
#include "game/kesLevelPuzzle.h"
#include "gui/PanelControl.h"
#include "render/text/SpriteText.h"
#include "tests/game/GameFixture.h"
#include "tests/game/LevelFiles.h"

namespace {

using gametest::GameFixture;
using gametest::LevelOf;
using gametest::SolvedPuzzle;

class LevelFiles : public GameFixture {
 protected:
  // Gives an empty string when the log holds no lines, so a missing message shows up as a mismatch
  // instead of a call to back() on an empty list.
  std::string LastLog() {
    const auto lines = testenv::ReadLines(logPath);
    return lines.empty() ? "" : lines.back();
  }
};

}  // namespace

// The type is matched whole and case-sensitively: "puzzle" and "MATCH" still load, but as the
// plain kesLevel. The typeid of the dereferenced pointer is the object's own class, so a derived
// level can't pass for the base as it would with dynamic_cast.
TEST_F(LevelFiles, TheTypeChoosesTheKindExactly) {
  struct Case {
    const char* type;
    const std::type_info& kind;
  } cases[] = {{"PUZZLE", typeid(kesLevelPuzzle)},
               {"FLIPFLOP", typeid(kesLevelFlipflop)},
               {"puzzle", typeid(kesLevel)},
               {"", typeid(kesLevel)},
               {"MATCH", typeid(kesLevel)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    kesLevel* level = LoadLevel(LevelOf(c.type, {"5"}, ""));
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(typeid(*level), c.kind);
  }
  // A file with no type attribute at all ends in the same plain kind as an empty one.
  kesLevel* untyped = LoadLevel("<Level x=\"1\" y=\"1\"><Array><Row val=\"5\"/></Array></Level>");
  ASSERT_NE(untyped, nullptr);
  EXPECT_EQ(typeid(*untyped), typeid(kesLevel));
}

// The two flags differ in their default: without the attribute, help is on and digits are off.
// When the attribute is there, "TRUE" and "True" count as true, while "1" and "yes" count as
// false, so help="1" turns help off.
TEST_F(LevelFiles, HelpIsOnUnlessTheFileTurnsItOff) {
  struct Case {
    const char* attributes;
    bool help, digits;
  } cases[] = {{"", true, false},
               {"help=\"false\"", false, false},
               {"help=\"TRUE\" digits=\"True\"", true, true},
               {"help=\"1\" digits=\"yes\"", false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.attributes);
    kesLevel* level = LoadLevel(LevelOf("PUZZLE", {"5"}, "", c.attributes));
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->IsHelp(), c.help);
    EXPECT_EQ(level->IsDigits(), c.digits);
  }
}

// Row numbers start again at 0 in each parent block, and the blocks add to the same cells. The
// second Activity passes two empty rows to reach y = 2, where its '#' marks cell (3, 2). The first
// Activity row has nine characters for five cells; the surplus must not run on into row 1, whose
// cells all stay inactive.
TEST_F(LevelFiles, RowsSetTheCellCodesCharacterByCharacter) {
  kesLevel* level = LoadLevel(R"(<Level type="PUZZLE" x="5" y="3">
      <Activity><Row val="#.#.#####"/><Row/></Activity>
      <Array><Row val="12.4"/><Row val="9x0#"/><Row val="5"/><Row val="555"/></Array>
      <Activity><Row/><Row/><Row val="...#"/></Activity>
    </Level>)");
  ASSERT_NE(level, nullptr);
  const std::int32_t a = kesLevel::CELL_ACTIVE, none = kesLevel::CELL_NO_CHIP;
  // Listed row by row, so cell (x, y) is entry y * 5 + x: the '#' at (3, 2) is entry 13. The '.'
  // in the Array row gives 0x50, and its cell has no chip either.
  const std::vector<std::int32_t> expected = {
      1 | a, 2,    0x50 | a, 4,    0 | a,  // the row is four long; the fifth cell stays 0
      9,     none, 0,        none, 0,      // 'x' and '#' have no chip
      5,     0,    0,        a,    0};     // the fourth row is past the board
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) {
      SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
      EXPECT_EQ(level->GetCellCode(x, y), expected[y * 5 + x]);
    }
  // A cell whose code has count 0 still gets a chip, here with the special value; an empty cell is
  // one for which ChipAt gives null.
  EXPECT_EQ(level->ChipAt(4, 0)->GetValue(), kesLevel::kSpecialValue);
  EXPECT_EQ(level->ChipAt(1, 1), nullptr);
  EXPECT_EQ(level->ChipAt(2, 0), nullptr);
  EXPECT_TRUE(level->ChipAt(4, 0)->IsActive());
  EXPECT_FALSE(level->ChipAt(1, 0)->IsActive());
}

// The 'X' is the place of the turned chip in its card, and a digit is the orient in which the chip
// at that place turns along. With the pivot at (1, 0) and the 'X' in column 1, row 0, the card's
// corner falls on (1 - 1, 0 - 0) = (0, 0). Its second row, "020", then covers the three lower
// chips, and the '.' places leave the upper neighbours at 0.
TEST_F(LevelFiles, TheCardExampleTurnsTheThreeChipsBelow) {
  kesLevel* level = LoadLevel(SolvedPuzzle(
      {"555", "555"}, R"(<Card val="0" x="3" y="2"><Row val=".X."/><Row val="020"/></Card>)"));
  ASSERT_NE(level, nullptr);
  EXPECT_EQ(level->GetCardWidth(), 3);
  EXPECT_EQ(level->GetCardHeight(), 2);
  kesChip* pivot = level->ChipAt(1, 0);
  EXPECT_EQ(pivot->GetCardOriginX(), 0);
  EXPECT_EQ(pivot->GetCardOriginY(), 0);
  pivot->RotateWithEffects(0);
  // Orient 0 shows 1, orient 2 shows 3.
  EXPECT_EQ(Values(level), (std::vector<int>{0, 1, 0, 1, 3, 1}));
}

// The level's card width is that of the widest card, 3, even though the last card is 2 wide.
// Entries read -2 for the 'X' and -1 for no effect, so orient 0's card of one column must give -1
// in columns 1 and 2, as must orients 2 and 3, which have no card.
TEST_F(LevelFiles, CardsOfDifferentSizesReadNothingOutsideTheirOwn) {
  kesLevel* level =
      LoadLevel(SolvedPuzzle({"555"}, R"(<Card val="0" x="1" y="1"><Row val="X"/></Card>
      <Card val="1" x="3" y="1"><Row val="1X1"/></Card><Card val="7" x="2" y="2"/>)"));
  ASSERT_NE(level, nullptr);
  EXPECT_EQ(level->GetCardWidth(), 3);
  kesChip* chip = level->ChipAt(0, 0);
  const int orient0[3] = {-2, -1, -1}, orient1[3] = {1, -2, 1};
  for (int c = 0; c < 3; ++c) {
    EXPECT_EQ(chip->GetCardEntry(0, c, 0), orient0[c]);
    EXPECT_EQ(chip->GetCardEntry(1, c, 0), orient1[c]);
    EXPECT_EQ(chip->GetCardEntry(2, c, 0), -1);
    EXPECT_EQ(chip->GetCardEntry(3, c, 0), -1);
  }
}

// An empty orients attribute leaves no orients, while a missing one gives all four. Several Seed
// elements append their orients, so "31" and "3" make {3, 1, 3}, but the last val wins. A Seed
// without val gives 0; 1234 is the seed of a file with no Seed element.
TEST_F(LevelFiles, OrientsAndTheSeedsDefaults) {
  struct Case {
    const char* seeds;
    int seed, seedTurns, timeTurns;
    std::vector<int> orients;
  } cases[] = {
      {"<Seed val=\"9\" seed_turns=\"0\" orients=\"0x2\"/>", 9, 0, 0, {0, 2}},
      {"<Seed val=\"9\" seed_turns=\"0\" orients=\"\"/>", 9, 0, 0, {}},
      {"<Seed seed_turns=\"0\" time_turns=\"0\"/>", 0, 0, 0, {0, 1, 2, 3}},
      {"<Seed val=\"2\" seed_turns=\"0\" orients=\"31\"/><Seed val=\"3\" seed_turns=\"0\" "
       "orients=\"3\"/>",
       3,
       0,
       0,
       {3, 1, 3}},
      {"", 1234, 1, 0, {0, 1, 2, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seeds);
    auto* level = dynamic_cast<kesLevelPuzzle*>(LoadLevel(LevelOf("PUZZLE", {"5"}, c.seeds)));
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->GetSeed(), c.seed);
    EXPECT_EQ(level->GetSeedTurns(), c.seedTurns);
    EXPECT_EQ(level->GetTimeTurns(), c.timeTurns);
    EXPECT_EQ(level->GetOrients(), c.orients);
  }
}

// Policies that don't fit leave their table entry empty: num 5 on a level whose num is 4 is one.
// Within a policy the Acts past num are dropped, so the id 3 isn't stored, and -4 is stored as 0.
TEST_F(LevelFiles, PoliciesKeepWhatFitsTheirTable) {
  kesLevel* level =
      LoadLevel(R"(<Level type="PUZZLE" x="1" y="1" num="4"><Array><Row val="3"/></Array>
      <Policy val="0" num="3"><Act id="2"/><Act id="0"/><Act id="1"/><Act id="3"/></Policy>
      <Policy val="1" num="3"><Act id="-4"/><Act id="9"/></Policy>
      <Policy val="4" num="3"><Act id="1"/></Policy>
      <Policy val="2" num="5"><Act id="1"/></Policy>
      <Policy val="2" num="0"><Act id="1"/></Policy>
      <Act id="1"/>
    </Level>)");
  ASSERT_NE(level, nullptr);
  // The first index is num - 1 and the second is val, so num="3" val="0" is found at table[2][0].
  const PolicyTable& table = level->GetPolicies();
  ASSERT_EQ(table.size(), 10u);
  EXPECT_EQ(table[2][0], (Permutation{2, 0, 1, 0}));
  EXPECT_EQ(table[2][1], (Permutation{0, 9, 0, 0}));
  EXPECT_TRUE(table[2][2].empty());
  EXPECT_TRUE(table[4][2].empty());
  // An index past the list takes the last value; a negative one the first.
  kesChip* chip = level->ChipAt(0, 0);
  EXPECT_EQ(chip->GetValues(), (std::vector<int>{0, 1, 2}));
  // Each new value is the old one at the index the policy names. Policy {0, 9, 0} on {0, 1, 2}
  // takes entries 0, 2 (9 held to the end) and 0, which gives {0, 2, 0}; policy {2, 0, 1} then
  // turns that into {0, 0, 2}.
  chip->Rotate(1);
  EXPECT_EQ(chip->GetValues(), (std::vector<int>{0, 2, 0}));
  chip->Rotate(0);
  EXPECT_EQ(chip->GetValues(), (std::vector<int>{0, 0, 2}));
}

// The cells get 7 with 8 and 9 with 7, and both read 15, the second not 16. The policy table has
// ten rows, so a count of 15 has none: both ways of turning must leave the value at 0 without
// reading past the table.
TEST_F(LevelFiles, TwoArraysAddUpToValueCountsWithoutPermutations) {
  kesLevel* level = LoadLevel(R"(<Level type="PUZZLE" x="2" y="1" num="20">
      <Array><Row val="79"/></Array><Array><Row val="87"/></Array>
      <Activity><Row val="##"/></Activity><Seed seed_turns="3"/>
      <Policy val="0" num="10"><Act id="1"/></Policy></Level>)");
  ASSERT_NE(level, nullptr);
  EXPECT_EQ(level->GetCellCode(0, 0) & kesLevel::CELL_COUNT, 15);
  kesChip* chip = level->ChipAt(0, 0);
  EXPECT_EQ(chip->GetCount(), 15);
  chip->Rotate(0);
  chip->RotateWithEffects(2);
  EXPECT_EQ(chip->GetValue(), 0);
  EXPECT_EQ(level->ChipAt(1, 0)->GetCount(), 15);
}

// A board side may be 1 to 32, and a card side at most 16. The sides have to be checked before
// they are multiplied: 2000000000 fits a 32-bit int, but its square doesn't. A card with val 9 is
// held to the size limits too, although it names no orient.
TEST_F(LevelFiles, BoardsAndCardsOutsideTheirLimitsAreRefused) {
  struct Case {
    std::string file;
    bool built;
    const char* line;
  } cases[] = {
      {"<Level x=\"0\" y=\"3\"/>", false, "Level refused: board 0 x 3"},
      {"<Level x=\"33\" y=\"1\"/>", false, "Level refused: board 33 x 1"},
      {"<Level x=\"4\" y=\"-1\"/>", false, "Level refused: board 4 x -1"},
      {"<Level x=\"2000000000\" y=\"2000000000\"/>", false,
       "Level refused: board 2000000000 x 2000000000"},
      {"<Level x=\"32\" y=\"32\"/>", true, nullptr},
      {"<Level x=\"1\" y=\"1\"><Card val=\"0\" x=\"17\" y=\"1\"/></Level>", false,
       "Level refused: card 17 x 1"},
      {"<Level x=\"1\" y=\"1\"><Card val=\"9\" x=\"1\" y=\"-2\"/></Level>", false,
       "Level refused: card 1 x -2"},
      {"<Level x=\"1\" y=\"1\"><Card val=\"0\" x=\"16\" y=\"16\"/></Level>", true, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    // Emptied before each load, so that the last line can't be left over from the case before.
    testenv::WriteFile(logPath, "");
    kesLevel* level = LoadLevel(c.file);
    EXPECT_EQ(level != nullptr, c.built);
    // A level that is built logs only its loading.
    if (c.line)
      EXPECT_EQ(LastLog(), c.line);
    else
      EXPECT_EQ(LastLog().rfind("Loading:", 0), 0u);
  }
}

TEST_F(LevelFiles, APositionThatIsNoNumberOrPutsTheBoardOffTheScreenIsRefused) {
  // A board of one 78-pixel cell: its box meets the 1024 x 768 screen while
  // its centre lies less than 39 pixels beyond an edge.
  struct Case {
    const char* position;
    const char* line;  // null: built
  } cases[] = {
      {"x=\"512\" y=\"398\"", nullptr},
      {"x=\"1e39\" y=\"384\"", "Level refused: position inf, 384"},
      {"x=\"512\" y=\"-1e39\"", "Level refused: position 512, -inf"},
      {"x=\"3e9\" y=\"384\"", "Level refused: position 3e+09, 384"},
      {"x=\"-3e9\" y=\"384\"", "Level refused: position -3e+09, 384"},
      {"x=\"2147483648\" y=\"384\"", "Level refused: position 2.14748e+09, 384"},
      {"x=\"nan\" y=\"384\"", "Level refused: position nan, 384"},
      {"x=\"512\" y=\"nan\"", "Level refused: position 512, nan"},
      {"x=\"-39\" y=\"384\"", "Level refused: position -39, 384"},
      {"x=\"-38.5\" y=\"384\"", nullptr},
      {"x=\"1063\" y=\"384\"", "Level refused: position 1063, 384"},
      {"x=\"1062.5\" y=\"384\"", nullptr},
      {"x=\"512\" y=\"-39\"", "Level refused: position 512, -39"},
      {"x=\"512\" y=\"806.5\"", nullptr},
      {"x=\"512\" y=\"807\"", "Level refused: position 512, 807"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.position);
    testenv::WriteFile(logPath, "");
    kesLevel* level = LoadLevel(SolvedPuzzle({"5"}, std::string("<Position ") + c.position + "/>"));
    EXPECT_EQ(level != nullptr, c.line == nullptr);
    if (c.line) {
      EXPECT_EQ(LastLog(), c.line);
      // A refused level is null, so the chip below can't be asked for.
      continue;
    }
    EXPECT_EQ(LastLog().rfind("Loading:", 0), 0u);
    // The chip stands on the screen.
    const math::vector2 at = level->ChipAt(0, 0)->GetWorldPosition();
    EXPECT_GT(at.x + 39.0f, 0.0f);
    EXPECT_LT(at.x - 39.0f, 1024.0f);
    EXPECT_GT(at.y + 39.0f, 0.0f);
    EXPECT_LT(at.y - 39.0f, 768.0f);
  }
  // The edge is the board's own: 32 cells of 54 pixels stand out 864 pixels.
  testenv::WriteFile(logPath, "");
  // At -863 the board's right edge is at 1, one pixel on the screen; at -864 it is at 0. A limit
  // fixed at 39 pixels would refuse both.
  EXPECT_NE(LoadLevel("<Level x=\"32\" y=\"1\" size=\"3\"><Position x=\"-863\" y=\"384\"/></Level>"),
            nullptr);
  EXPECT_EQ(LoadLevel("<Level x=\"32\" y=\"1\" size=\"3\"><Position x=\"-864\" y=\"384\"/></Level>"),
            nullptr);
  EXPECT_EQ(LastLog(), "Level refused: position -864, 384");
}

// The document has no user data here. Load still returns true, as the XML itself is good, so the
// log line is the sign that no level was made.
TEST_F(LevelFiles, ALevelWithoutAHolderIsNotBuilt) {
  const std::string path = Write("level.xml", SolvedPuzzle({"5"}));
  XMLDocumentLoad document(nullptr);
  EXPECT_TRUE(document.Load(path.c_str()));
  EXPECT_EQ(LastLog(), "Level not built: no level holder");
}

TEST_F(LevelFiles, TheLevelTextGoesToThePanesTextControl) {
  const std::string path =
      Write("level.xml", SolvedPuzzle({"5"}, "<LevelText val=\"Turn them all to n\xC3\xBAll\"/>"));
  pane = CreatePane(nullptr);
  auto* other = new PanelControl("texture");
  other->SetParent(pane);
  auto* text = new PanelControl("caption");
  text->SetParent(pane);
  holder = new kesLevelHolder(pane);
  pane->SetCustomData(holder);
  XMLDocumentLoad document(nullptr);
  // The holder has to be set before Load, or the level isn't built. The controls are put on the
  // pane earlier still, so that the level text finds them.
  document.SetUserData(holder);
  ASSERT_TRUE(document.Load(path.c_str()));
  ASSERT_NE(holder->GetLevel(), nullptr);
  // The first match, newest child first.
  ASSERT_EQ(text->GetTextSprite(), nullptr);
  // "texture" takes the text although it isn't a text control by name: its beginning is enough for
  // a match, and "caption" doesn't match at all. Once renamed "text_1", the newer child is found
  // first on the second load.
  ASSERT_NE(other->GetTextSprite(), nullptr);
  text->SetName("text_1");
  ASSERT_TRUE(document.Load(path.c_str()));
  ASSERT_NE(text->GetTextSprite(), nullptr);
}
