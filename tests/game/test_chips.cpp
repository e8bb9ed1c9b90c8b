// Chips: the drag's frame arithmetic and its turns at both ends, settling
// after a release, permutations, card patterns and their cut lines, the
// pictures of revealed and unrevealed chips, hints, digits and falls.
#include <gtest/gtest.h>

#include "audio/SoundManager.h"
#include "game/kesChip.h"
#include "platform/DSoundTestHooks.h"
#include "render/motion/UpdateList.h"
#include "render/text/SpriteText.h"
#include "tests/game/GameFixture.h"
#include "tests/game/LevelFiles.h"

namespace {

using gametest::GameFixture;
using gametest::SolvedPuzzle;

class Chips : public GameFixture {
 protected:
  // One chip of values 0 to 4 on a board of its own.
  kesChip* OneChip() {
    level = LoadLevel(SolvedPuzzle({"5"}));
    return level ? level->ChipAt(0, 0) : nullptr;
  }
  kesLevel* level = nullptr;
};

}  // namespace

TEST_F(Chips, HalfACellReachesTheLastFrameAndOnlyMoreTurns) {
  kesChip* chip = OneChip();
  ASSERT_NE(chip, nullptr);
  EXPECT_EQ(Shown(chip->GetMainNode()), "0_vert");
  chip->Drag(1, 39.0f, true);  // half of a 78-pixel cell
  EXPECT_FLOAT_EQ(chip->GetFrame(), 20.0f);
  EXPECT_EQ(chip->GetValue(), 0);
  EXPECT_EQ(Shown(chip->GetMainNode()), "0_hor");
  EXPECT_EQ(FrameOf(chip), 20);
  // What comes in is what a turn right would show, half a turn ahead.
  EXPECT_EQ(Shown(chip->GetIncomingNode()), "1_hor");
  EXPECT_EQ(chip->GetIncomingSprite()->GetCurrentFrame(), 10);

  chip->Drag(1, 0.78f, true);
  EXPECT_NEAR(chip->GetFrame(), 10.2f, 1e-4);
  EXPECT_EQ(chip->GetValues(), (std::vector<int>{1, 2, 3, 4, 0}));
  EXPECT_EQ(Shown(chip->GetMainNode()), "1_hor");
  EXPECT_STREQ(chip->GetKind(), "hor");
  EXPECT_EQ(FrameOf(chip), 10);
  EXPECT_EQ(Shown(chip->GetIncomingNode()), "2_hor");

  // Back past the start turns the other way: left, orient 2.
  chip->Drag(1, -39.0f * 1.02f - 0.78f, true);
  EXPECT_EQ(chip->GetValues(), (std::vector<int>{4, 0, 1, 2, 3}));
  EXPECT_NEAR(chip->GetFrame(), 9.8f, 1e-3);
}

TEST_F(Chips, AReleaseSettlesBackOrRunsOnToATurn) {
  struct Case {
    const char* what;
    int axis;
    float frame;  // where the release leaves the chip
    int value;    // shown once at rest
  } cases[] = {
      {"5 across goes back", 1, 5.0f, 0},    {"15 across turns right", 1, 15.0f, 1},
      {"4.9 across turns left", 1, 4.9f, 3}, {"5 down goes back", 2, 5.0f, 0},
      {"15 down turns down", 2, 15.0f, 4},   {"14.9 down goes back", 2, 14.9f, 0},
      {"4 up turns up", 2, 4.0f, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    kesChip* chip = OneChip();
    ASSERT_NE(chip, nullptr);
    chip->Drag(c.axis, (c.frame - 10.0f) * 78.0f / 20.0f, true);
    ASSERT_NEAR(chip->GetFrame(), c.frame, 1e-4);
    EXPECT_GT(SettleFully(chip), 1);
    EXPECT_EQ(chip->GetValue(), c.value);
    EXPECT_FLOAT_EQ(chip->GetFrame(), 10.0f);
    EXPECT_EQ(chip->GetSettleState(), 0);
    EXPECT_EQ(chip->GetAxis(), 0);
    EXPECT_EQ(FrameOf(chip), 10);
    EXPECT_EQ(Shown(chip->GetIncomingNode()), "");
    EXPECT_EQ(chip->GetIncomingSprite(), nullptr);
    delete pane;
  }
}

TEST_F(Chips, AChipReleasedAtRestSettlesInOneFrameAndStillsItsCard) {
  level = LoadLevel(SolvedPuzzle({"555"}, R"(<Card val="0" x="3" y="1"><Row val="0X0"/></Card>)"));
  ASSERT_NE(level, nullptr);
  kesChip* left = level->ChipAt(0, 0);
  kesChip* middle = level->ChipAt(1, 0);
  kesChip* right = level->ChipAt(2, 0);
  // The card's chips run with the lead chip, in lock-step.
  middle->Drag(1, 19.5f, true);
  EXPECT_FLOAT_EQ(left->GetFrame(), 15.0f);
  EXPECT_FLOAT_EQ(right->GetFrame(), 15.0f);
  EXPECT_EQ(left->GetAxis(), 1);
  middle->Drag(1, -19.5f, true);
  // A drag left has no card (only orient 0 has one): the others stay.
  EXPECT_FLOAT_EQ(middle->GetFrame(), 10.0f);
  EXPECT_FLOAT_EQ(left->GetFrame(), 15.0f);
  EXPECT_EQ(middle->Settle(1.0f / 60.0f), true);
  EXPECT_FLOAT_EQ(left->GetFrame(), 10.0f);
  EXPECT_EQ(left->GetAxis(), 0);
  EXPECT_EQ(FrameOf(right), 10);
  EXPECT_EQ(Values(level), (std::vector<int>{0, 0, 0}));
}

TEST_F(Chips, ACardTurnsItsChipsAtTheSameEndWithoutTheirOwnCards) {
  level = LoadLevel(SolvedPuzzle({"555"}, R"(<Card val="0" x="3" y="1"><Row val="2X0"/></Card>)"));
  ASSERT_NE(level, nullptr);
  kesChip* middle = level->ChipAt(1, 0);
  middle->Drag(1, 39.0f, true);
  // The left chip runs towards its orient-2 end, the right one to orient 0.
  EXPECT_FLOAT_EQ(level->ChipAt(0, 0)->GetFrame(), 0.0f);
  EXPECT_FLOAT_EQ(level->ChipAt(2, 0)->GetFrame(), 20.0f);
  middle->Drag(1, 1.0f, true);
  EXPECT_EQ(Values(level), (std::vector<int>{3, 1, 1}));
  EXPECT_EQ(SettleFully(middle), 1);
}

TEST_F(Chips, RotatingWithoutPermutationsChangesNoValue) {
  level = LoadLevel(gametest::LevelOf("PUZZLE", {"5"}, R"(<Seed seed_turns="0"/>)"));
  ASSERT_NE(level, nullptr);
  kesChip* chip = level->ChipAt(0, 0);
  chip->Drag(1, 20.0f, true);
  ASSERT_EQ(Shown(chip->GetIncomingNode()), "0_hor");
  for (int o = 0; o < 4; ++o) {
    SCOPED_TRACE(o);
    EXPECT_STREQ(chip->Rotate(o), o % 2 ? "vert" : "hor");
    EXPECT_EQ(chip->GetValues(), (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(chip->ValueAfter(o), 0);
  }
  // The incoming value was forgotten: the next drag shows it again.
  chip->GetIncomingNode()->SetModelById(-1);
  chip->Drag(1, 1.0f, true);
  EXPECT_EQ(Shown(chip->GetIncomingNode()), "0_hor");
}

TEST_F(Chips, EmptyCellsOnThePivotsLinesCutTheCardBeyondThem) {
  // The card covers the whole board around the middle chip; cells (0, 0)
  // and (1, 1) hold no chip.
  level = LoadLevel(SolvedPuzzle({".5555", "5.555", "55555"},
                                 R"(<Card val="0" x="5" y="3"><Row val="00000"/><Row val="00X00"/>
                                    <Row val="00000"/></Card>)"));
  ASSERT_NE(level, nullptr);
  kesChip* chip = level->ChipAt(2, 1);
  EXPECT_EQ(chip->GetCardOriginX(), 0);
  EXPECT_EQ(chip->GetCardOriginY(), 0);
  const int expected[3][5] = {{0, 0, 0, 0, 0}, {-1, -1, -2, 0, 0}, {0, 0, 0, 0, 0}};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 5; ++c) {
      SCOPED_TRACE(std::to_string(c) + "," + std::to_string(r));
      EXPECT_EQ(chip->GetCardEntry(0, c, r), expected[r][c]);
    }
  // Off the board nothing is left; the other orients have no card.
  kesChip* corner = level->ChipAt(4, 2);
  EXPECT_EQ(corner->GetCardOriginX(), 2);
  EXPECT_EQ(corner->GetCardOriginY(), 1);
  EXPECT_EQ(corner->GetCardEntry(0, 3, 0), -1);
  EXPECT_EQ(corner->GetCardEntry(0, 2, 0), 0);
  EXPECT_EQ(corner->GetCardEntry(0, 1, 1), 0);
  EXPECT_EQ(corner->GetCardEntry(0, 2, 1), -2);
  EXPECT_EQ(corner->GetCardEntry(0, 2, 2), -1);
  for (int c = 0; c < 5; ++c) EXPECT_EQ(chip->GetCardEntry(1, c, 0), -1);
}

TEST_F(Chips, AnUnrevealedChipRecordsItsTurnsAndShowsThemWhenRevealed) {
  level = LoadLevel(SolvedPuzzle({"55"}));
  ASSERT_NE(level, nullptr);
  auto* fresh = new kesChip(5, level);
  const int values[5] = {0, 1, 2, 3, 4};
  fresh->Init(0, 0, values, &level->GetPolicies()[4], level->GetCards(), 0, 0);
  EXPECT_FALSE(fresh->IsRevealed());
  EXPECT_EQ(Shown(fresh->GetMainNode()), "0_hor");
  fresh->RotateWithEffects(1);
  EXPECT_EQ(fresh->GetValue(), 2);
  EXPECT_EQ(Shown(fresh->GetMainNode()), "0_hor");
  EXPECT_STREQ(fresh->GetKind(), "vert");
  fresh->Reveal();
  EXPECT_EQ(Shown(fresh->GetMainNode()), "2_vert");

  auto* still = new kesChip(5, level);
  still->Init(1, 0, values, nullptr, level->GetCards(), 0, 0);
  still->RotateWithEffects(0);
  still->Reveal();
  EXPECT_EQ(Shown(still->GetMainNode()), "0_hor");
  auto* never = new kesChip(5, level);
  never->Init(1, 0, values, nullptr, level->GetCards(), 0, 0);
  never->Reveal();
  EXPECT_EQ(Shown(never->GetMainNode()), "0_vert");
}

TEST_F(Chips, AValueWithoutAModelLeavesTheChipWithoutSprites) {
  kesChip* chip = OneChip();
  ASSERT_NE(chip, nullptr);
  auto* odd = new kesChip(1, level);
  const int eleven[1] = {11};
  odd->Init(0, 0, eleven, nullptr, level->GetCards(), 0, 0);
  odd->Reveal();
  EXPECT_EQ(odd->GetMainSprite(), nullptr);
  odd->Drag(1, 30.0f, true);
  odd->Drag(2, -100.0f, true);
  EXPECT_EQ(odd->GetIncomingSprite(), nullptr);
  EXPECT_GT(SettleFully(odd), 0);
  EXPECT_EQ(odd->GetValue(), 11);
}

TEST_F(Chips, HintsDigitsAndThePassiveBackground) {
  level = LoadLevel(SolvedPuzzle({"55"}, "", "help=\"true\" digits=\"true\""));
  ASSERT_NE(level, nullptr);
  kesChip* chip = level->ChipAt(0, 0);
  for (int o = 0; o < 4; ++o)
    EXPECT_EQ(Shown(chip->GetHintNode(o)), std::to_string(o + 1) + "_h" + std::to_string(o));
  // A level that starts with digits shows them at once.
  auto* text = static_cast<SpriteText*>(chip->GetBackgroundNode()->GetTextSprite());
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->GetColor(), 0xFF000000u);
  EXPECT_EQ(text->GetLayer(true), 10);
  EXPECT_EQ(text->GetOffset(), math::vector2(5.0f, 5.0f));
  EXPECT_EQ(Shown(chip->GetBackgroundNode()), "back_chip0");
  level->SetHelp(false);
  for (int o = 0; o < 4; ++o) EXPECT_EQ(Shown(chip->GetHintNode(o)), "");
  chip->SetActive(false);
  EXPECT_FALSE(chip->IsActive());
  EXPECT_EQ(Shown(chip->GetBackgroundNode()), "passive0");
}

TEST_F(Chips, AFallMovesTheChipAndItsCellAtOnce) {
  kesChip* chip = OneChip();
  ASSERT_NE(chip, nullptr);
  const math::vector2 start = chip->GetPosition();
  chip->MoveDown(2);
  EXPECT_EQ(chip->GetBoardY(), 2);
  EXPECT_EQ(chip->GetCardOriginY(), 2);
  for (int i = 0; i < 60; ++i) UpdateList::Instance()->Update(0.1f);
  EXPECT_EQ(chip->GetPosition(), start + math::vector2(0.0f, 156.0f));

  // A second fall while the first is under way ends a cell below the
  // first one's end, where the board has the chip.
  chip->MoveDown(1);
  UpdateList::Instance()->Update(0.1f);
  ASSERT_LT(chip->GetPosition().y, start.y + 234.0f);
  chip->MoveDown(2);
  EXPECT_EQ(chip->GetBoardY(), 5);
  for (int i = 0; i < 60; ++i) UpdateList::Instance()->Update(0.1f);
  EXPECT_EQ(chip->GetPosition(), start + math::vector2(0.0f, 390.0f));
}

namespace {

// A short silent WAV: 16-bit mono at 22,050 Hz.
std::string SilentWav() {
  auto u32 = [](std::uint32_t v) {
    return std::string{static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
                       static_cast<char>(v >> 24)};
  };
  const std::string samples(4410, '\0');
  const std::string fmt = std::string("\x01\x00\x01\x00", 4) + u32(22050) + u32(44100) +
                          std::string("\x02\x00\x10\x00", 4);
  const std::string body = "WAVEfmt " + u32(16) + fmt + "data" + u32(samples.size()) + samples;
  return "RIFF" + u32(static_cast<std::uint32_t>(body.size())) + body;
}

class ChipSounds : public Chips {
 protected:
  void SetUp() override {
    Chips::SetUp();
    platformtest::SetManualMixing(true);
    ASSERT_TRUE(SoundManager::Instance()->InitDirectSound());
    const std::string wav = Write("silence.wav", SilentWav());
    for (const char* name : {"rotate", "click", "win"}) {
      SoundDef def;
      def.name = name;
      ASSERT_TRUE(SoundManager::Instance()->AddSound(def, wav.c_str()));
    }
  }
  void TearDown() override {
    Chips::TearDown();
    platformtest::SetManualMixing(false);
  }
  // Whether the sound's one copy plays; it is stopped for the next look.
  bool Played(const char* name) {
    SoundManager* sounds = SoundManager::Instance();
    const SoundHandle h = sounds->FindSound(name)->buffers[0];
    const bool playing = sounds->IsPlaying(h);
    sounds->Stop(h);
    return playing;
  }
};

}  // namespace

TEST_F(ChipSounds, OnlyARevealedChipThatTheDragLeadsPlaysItsTurns) {
  level = LoadLevel(SolvedPuzzle({"55"}, R"(<Card val="0" x="2" y="1"><Row val="X0"/></Card>)"));
  ASSERT_NE(level, nullptr);
  kesChip* lead = level->ChipAt(0, 0);
  kesChip* card = level->ChipAt(1, 0);
  lead->Drag(1, 40.0f, true);
  EXPECT_EQ(card->GetValue(), 1);
  EXPECT_TRUE(Played("rotate"));
  card->Drag(1, 40.0f, false);
  EXPECT_EQ(card->GetValue(), 2);
  EXPECT_FALSE(Played("rotate"));
  card->RotateWithEffects(0);
  EXPECT_TRUE(Played("rotate"));
  auto* hidden = new kesChip(5, level);
  const int values[5] = {0, 1, 2, 3, 4};
  hidden->Init(0, 0, values, &level->GetPolicies()[4], level->GetCards(), 0, 0);
  hidden->RotateWithEffects(0);
  hidden->Drag(1, 40.0f, true);
  EXPECT_FALSE(Played("rotate"));

  // A press on an active chip clicks; a solved board wins once.
  mouse->position = At(lead);
  mouse->down = true;
  Frame(level);
  EXPECT_TRUE(Played("click"));
  mouse->down = false;
  Frame(level);
  EXPECT_FALSE(Played("win"));
  lead->Rotate(0);
  lead->Rotate(0);
  lead->Rotate(0);
  lead->Rotate(0);
  card->Rotate(0);
  card->Rotate(0);
  lead->QueueSettle();
  Frame(level);
  EXPECT_TRUE(Played("win"));
  EXPECT_FLOAT_EQ(level->GetWinCountdown(), 1.5f);
}
