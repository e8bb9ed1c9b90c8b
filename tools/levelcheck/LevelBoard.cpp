/*
 * Turns a level file into a board of chips that can be turned, shuffled and measured against the
 * screen. ReadLevel parses the XML into codes, tables and permutations and notes problems as it
 * goes; Build then makes the chips from the cell codes and works out which neighbours each chip
 * reaches. Turn and Shuffle act on those chips, so they need Build first, while FitsScreen needs
 * just the size and centre that ReadLevel stored. All of them share the one Level, whose chips
 * refer to each other by index into its chip list.
 */
#include "tools/levelcheck/LevelBoard.h"

#include <tinyxml.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

#include "framework/Random.h"

namespace levelcheck {

namespace {

// A cell code holds its value count in the low four bits and these flags above them, so an active
// chip of 3 values is 0x23. kPassiveTile includes the kNoChip bit, so a test for kNoChip catches
// both kinds of cell without a chip.
constexpr int kNoChip = 0x10;
constexpr int kActive = 0x20;
constexpr int kPassiveTile = 0x50;
constexpr int kPivot = -2;

// A missing attribute and one that is not a number both read as 0, so callers can't tell either
// from a written 0.
int IntAttribute(const TiXmlElement* e, const char* name) {
  int v = 0;
  if (e->QueryIntAttribute(name, &v) != TIXML_SUCCESS) return 0;
  return v;
}

// "moves: N" and "fall: K" anywhere in the file's comments.
void ReadComment(const char* text, Level& level) {
  // The first match of each key in a comment counts, and a later comment with the same key
  // overwrites the earlier number. A key with no number behind it gives 0.
  for (const char* key : {"moves:", "fall:"}) {
    if (const char* at = std::strstr(text, key)) {
      const int n = std::atoi(at + std::strlen(key));
      (key[0] == 'm' ? level.statedMoves : level.statedFall) = n;
    }
  }
}

// Place i takes the old value at place p[i]: with p = 1,2,0 the values 0,1,2 become 1,2,0. An
// orient without a permutation leaves the chip as it is.
void Rotate(Chip& chip, int orient) {
  const std::vector<int>& p = chip.perms[static_cast<std::size_t>(orient)];
  if (p.empty() || chip.count == 0) return;
  // The reads must come from a copy, since the loop overwrites places that later steps still need.
  const std::vector<int> copy = chip.values;
  for (int i = 0; i < chip.count; ++i) {
    int j = p[static_cast<std::size_t>(i)];
    // Act ids come from the file unchecked, so an index outside the chip's values is pulled to the
    // nearest end here.
    if (j >= chip.count) j = chip.count - 1;
    if (j < 0) j = 0;
    chip.values[static_cast<std::size_t>(i)] = copy[static_cast<std::size_t>(j)];
  }
}

// The flip-flop kind's own permutations for a chip of k values.
std::array<std::vector<int>, 4> FlipflopPerms(int k) {
  std::array<std::vector<int>, 4> p;
  for (auto& q : p) q.assign(static_cast<std::size_t>(k), 0);
  for (int i = 0; i < k; ++i) {
    // For k = 3, orient 0 gets 1,2,0 and orient 2 gets 2,0,1, so each undoes the other. Orients 1
    // and 3 keep every value in place.
    p[0][static_cast<std::size_t>(i)] = i + 1 < k ? i + 1 : 0;
    p[2][static_cast<std::size_t>(i)] = i == 0 ? k - 1 : i - 1;
    p[1][static_cast<std::size_t>(i)] = p[3][static_cast<std::size_t>(i)] = i;
  }
  return p;
}

// More zeros behind a file's bytes than the longest UTF-8 sequence: TinyXML
// steps over a sequence by the length its first byte gives, even across the
// terminator, so a file that ends inside one must still find zeros there.
// The game's file layer gives its parser the same.
constexpr std::size_t kParserPadding = 8;

// The whole file with the zeros behind it; false when it cannot be read.
bool ReadText(const std::string& path, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (in.bad()) return false;
  text.append(kParserPadding, '\0');
  return true;
}

// A length cut toward zero as the level cuts its corner, kept a float: a
// file's centre may lie past every int, or be no number. Adding 0 turns a
// cut -0.5 into 0, which prints as "0".
float Trunc(float v) { return std::trunc(v) + 0.0f; }

}  // namespace

int CellSize(int sizeIndex) {
  static const int kSizes[4] = {78, 70, 62, 54};
  return sizeIndex >= 0 && sizeIndex < 4 ? kSizes[sizeIndex] : 78;
}

bool FitsScreen(const Level& l, std::string& box) {
  const float cell = static_cast<float>(CellSize(l.size));
  // The centre becomes a top left corner: 8 cells of 78 around 512 start at 512 - 312 = 200 and
  // end at 824. The cut is made before the far edge is added, so both edges shift together.
  const float x0 = Trunc(l.centreX - 0.5f * cell * l.width);
  const float y0 = Trunc(l.centreY - 0.5f * cell * l.height);
  const float x1 = x0 + cell * l.width, y1 = y0 + cell * l.height;
  char text[200];
  // The box is written whether or not the board fits, so a caller can report it. Even four floats
  // of the largest size, with signs, stay within the 200 characters.
  std::snprintf(text, sizeof text, "%.0f,%.0f - %.0f,%.0f", x0, y0, x1, y1);
  box = text;
  // A NaN fails every comparison.
  return x0 >= 0 && y0 >= 0 && x1 <= 1024 && y1 <= 768;
}

// False means that reading stopped and the level is only partly filled. True can still come with
// entries in problems, so a caller has to look at both.
bool ReadLevel(const std::string& path, Level& level) {
  level = Level{};
  level.file = path;
  std::string text;
  if (!ReadText(path, text)) {
    level.problems.push_back("not readable as XML: Failed to open file");
    return false;
  }
  TiXmlDocument doc;
  doc.Parse(text.c_str(), nullptr, TIXML_ENCODING_UNKNOWN);
  if (doc.Error()) {
    level.problems.push_back("not readable as XML: " + std::string(doc.ErrorDesc()));
    return false;
  }
  // Comments beside the root element are read here; those directly inside it are read in the
  // element loop below, and so override these.
  for (const TiXmlNode* n = doc.FirstChild(); n; n = n->NextSibling())
    if (const TiXmlComment* c = n->ToComment()) ReadComment(c->Value(), level);
  const TiXmlElement* root = doc.RootElement();
  if (!root || std::strcmp(root->Value(), "Level") != 0) {
    level.problems.push_back("the root element is not Level");
    return false;
  }
  const char* type = root->Attribute("type");
  level.type = type ? type : "";
  // Any other type, a missing one included, counts as match-three.
  level.kind = level.type == "PUZZLE"     ? Kind::kPuzzle
               : level.type == "FLIPFLOP" ? Kind::kFlipflop
                                          : Kind::kMatchThree;
  level.width = IntAttribute(root, "x");
  level.height = IntAttribute(root, "y");
  level.num = IntAttribute(root, "num");
  level.size = IntAttribute(root, "size");
  // The limits also keep width * height small enough for an int in every index below.
  if (level.width <= 0 || level.height <= 0 || level.width > 64 || level.height > 64) {
    level.problems.push_back("a board of " + std::to_string(level.width) + " x " +
                             std::to_string(level.height));
    return false;
  }
  // A cell that no Array row reaches stays 0, which has no kNoChip bit, so Build makes a chip of
  // count 0 there.
  level.cells.assign(static_cast<std::size_t>(level.width * level.height), 0);

  bool sawCard = false;
  for (const TiXmlNode* n = root->FirstChild(); n; n = n->NextSibling()) {
    if (const TiXmlComment* c = n->ToComment()) ReadComment(c->Value(), level);
    const TiXmlElement* e = n->ToElement();
    if (!e) continue;
    const std::string name = e->Value();
    if (name == "Seed") {
      level.hasSeed = true;
      level.seed = IntAttribute(e, "val");
      level.seedTurns = IntAttribute(e, "seed_turns");
      level.timeTurns = IntAttribute(e, "time_turns");
      // Repeated digits are kept, so "0022" puts each of the two orients into Shuffle's bag twice.
      // Other characters are passed over; a list with no usable digit stays empty.
      if (const char* o = e->Attribute("orients")) {
        for (const char* p = o; *p; ++p)
          if (*p >= '0' && *p <= '3') level.orients.push_back(*p - '0');
      } else {
        for (int o = 0; o < 4; ++o) level.orients.push_back(o);
      }
    } else if (name == "Array" || name == "Activity") {
      int row = 0;
      for (const TiXmlElement* r = e->FirstChildElement("Row"); r; r = r->NextSiblingElement("Row"), ++row) {
        if (row >= level.height) continue;
        const char* text = r->Attribute("val");
        const std::string s = text ? text : "";
        for (int col = 0; col < level.width && col < static_cast<int>(s.size()); ++col) {
          // Bits are merged into the cell instead of replacing it. Array never touches kActive and
          // Activity touches nothing else, so the two elements may come in either order.
          int& code = level.cells[static_cast<std::size_t>(row * level.width + col)];
          const char ch = s[static_cast<std::size_t>(col)];
          if (name == "Array")
            code |= ch >= '0' && ch <= '9' ? ch - '0' : ch == '.' ? kPassiveTile : kNoChip;
          else if (ch == '.')
            code &= ~kActive;
          else
            code |= kActive;
        }
      }
    } else if (name == "Card") {
      const int orient = IntAttribute(e, "val"), w = IntAttribute(e, "x"), h = IntAttribute(e, "y");
      if (orient < 0 || orient > 3 || w < 0 || h < 0 || w > 16 || h > 16) {
        level.problems.push_back("a Card out of range");
        continue;
      }
      // The game lays every table out by the last Card's size; tables of
      // other sizes are no board the checker can stand for.
      if (sawCard && (w != level.cardWidth || h != level.cardHeight))
        level.problems.push_back("Cards of different sizes");
      sawCard = true;
      std::vector<int>& table = level.cards[static_cast<std::size_t>(orient)];
      // Places that the rows don't fill stay -1, no effect. A second Card for the same orient
      // replaces the first.
      table.assign(static_cast<std::size_t>(w * h), -1);
      level.cardWidth = w;
      level.cardHeight = h;
      int row = 0;
      for (const TiXmlElement* r = e->FirstChildElement("Row"); r; r = r->NextSiblingElement("Row"), ++row) {
        if (row >= h) continue;
        const char* text = r->Attribute("val");
        const std::string s = text ? text : "";
        for (int col = 0; col < w && col < static_cast<int>(s.size()); ++col) {
          const char ch = s[static_cast<std::size_t>(col)];
          // A digit is the orient by which the chip at that place gets turned, not a count.
          table[static_cast<std::size_t>(row * w + col)] =
              ch >= '0' && ch <= '3' ? ch - '0' : ch == 'X' ? kPivot : -1;
        }
      }
    } else if (name == "Policy") {
      const int orient = IntAttribute(e, "val"), n = IntAttribute(e, "num");
      // The num attribute of the root is the upper bound for n, so a stored permutation has an
      // entry for each of the n values that Rotate walks over.
      if (orient < 0 || orient > 3 || n < 1 || n > 10 || n > level.num) {
        level.problems.push_back("a Policy out of range");
        continue;
      }
      std::vector<int> perm(static_cast<std::size_t>(level.num), 0);
      int filled = 0;
      // With fewer Acts than n, the remaining places keep 0 and so take the chip's first value.
      for (const TiXmlElement* a = e->FirstChildElement("Act"); a && filled < n; a = a->NextSiblingElement("Act"))
        perm[static_cast<std::size_t>(filled++)] = IntAttribute(a, "id");
      level.policies[static_cast<std::size_t>(n - 1)][static_cast<std::size_t>(orient)] = perm;
    } else if (name == "Position") {
      double v = 0;
      level.centreX = e->QueryDoubleAttribute("x", &v) == TIXML_SUCCESS ? static_cast<float>(v) : 0;
      level.centreY = e->QueryDoubleAttribute("y", &v) == TIXML_SUCCESS ? static_cast<float>(v) : 0;
    } else if (name == "LevelText") {
      const char* text = e->Attribute("val");
      level.texts.push_back(text ? text : "");
    } else {
      level.problems.push_back("an element the level files do not have: " + name);
    }
  }
  if (level.cardWidth > 0 || level.cardHeight > 0)
    for (int o = 0; o < 4; ++o) {
      std::vector<int>& table = level.cards[static_cast<std::size_t>(o)];
      if (table.empty()) level.problems.push_back("no Card for orient " + std::to_string(o));
      // Every table as large as the size the board reads them by.
      if (table.size() != static_cast<std::size_t>(level.cardWidth * level.cardHeight))
        table.assign(static_cast<std::size_t>(level.cardWidth * level.cardHeight), -1);
    }
  return true;
}

// Cells, cards and policies are only read, so a second call gives back the unshuffled board.
void Build(Level& level) {
  level.chips.clear();
  std::vector<int> chipAt(level.cells.size(), -1);
  for (int y = 0; y < level.height; ++y) {
    for (int x = 0; x < level.width; ++x) {
      const int code = level.cells[static_cast<std::size_t>(y * level.width + x)];
      if (code & kNoChip) continue;
      Chip chip;
      chip.x = x;
      chip.y = y;
      chip.count = code & 15;
      chip.active = (code & kActive) != 0;
      if (chip.count == 0) {
        // A chip without a count shows one fixed value, which Rotate never moves.
        chip.values = {100};
      } else {
        for (int v = 0; v < chip.count; ++v) chip.values.push_back(v);
        if (level.kind == Kind::kFlipflop) {
          // A count above num leaves the permutations empty, and turning such a chip changes
          // nothing on it.
          if (chip.count <= level.num) chip.perms = FlipflopPerms(chip.count);
        } else if (static_cast<std::size_t>(chip.count) <= level.policies.size()) {
          // Two Array elements may add up to a count past the policy table,
          // which the game's chips then take no permutation from either.
          chip.perms = level.policies[static_cast<std::size_t>(chip.count - 1)];
        }
      }
      // The index is noted before the push, when the list's size is still the new chip's position.
      chipAt[static_cast<std::size_t>(y * level.width + x)] = static_cast<int>(level.chips.size());
      level.chips.push_back(chip);
    }
  }

  const int w = level.cardWidth, h = level.cardHeight;
  // Without a table the chips have no effects, and Turn moves just the chip it is given.
  if (w <= 0 || h <= 0) return;
  // The pivot: the first -2 of the orient-0 table, rows from the top.
  int pc = 0, pr = 0;
  for (int r = 0, found = 0; r < h && !found; ++r)
    for (int c = 0; c < w && !found; ++c)
      if (level.cards[0][static_cast<std::size_t>(r * w + c)] == kPivot) {
        pc = c;
        pr = r;
        found = 1;
      }
  for (Chip& chip : level.chips) {
    // The board cell under the table's top left corner: a chip at 3,2 with the pivot at 1,1 gives
    // 2,1, so table place 2,1 lies on board cell 4,2.
    const int ox = chip.x - pc, oy = chip.y - pr;
    for (int o = 0; o < 4; ++o) {
      // A copy, because the cuts below depend on where this chip stands.
      std::vector<int> table = level.cards[static_cast<std::size_t>(o)];
      auto at = [&](int c, int r) -> int& { return table[static_cast<std::size_t>(r * w + c)]; };
      for (int r = 0; r < h; ++r) {
        for (int c = 0; c < w; ++c) {
          const int bx = ox + c, by = oy + r;
          if (bx < 0 || by < 0 || bx >= level.width || by >= level.height) {
            // Clearing places off the board here is what lets the second pass index chipAt without
            // a bounds check.
            at(c, r) = -1;
            continue;
          }
          if (!(level.cells[static_cast<std::size_t>(by * level.width + bx)] & kNoChip)) continue;
          // An empty cell on the pivot's row or column cuts the line beyond it.
          if (c == pc && r < pr)
            for (int k = 0; k <= r; ++k) at(c, k) = -1;
          if (c == pc && r > pr)
            for (int k = r; k < h; ++k) at(c, k) = -1;
          if (r == pr && c < pc)
            for (int k = 0; k <= c; ++k) at(k, r) = -1;
          if (r == pr && c > pc)
            for (int k = c; k < w; ++k) at(k, r) = -1;
        }
      }
      // This needs a pass of its own: a gap above the pivot clears rows that the first pass has
      // already gone by, so effects can be gathered only after all cuts are made.
      for (int r = 0; r < h; ++r) {
        for (int c = 0; c < w; ++c) {
          const int d = at(c, r);
          // Skips the pivot as well as the blanks, both being negative.
          if (d < 0) continue;
          const int bx = ox + c, by = oy + r;
          const int other = chipAt[static_cast<std::size_t>(by * level.width + bx)];
          if (other >= 0) chip.effects[static_cast<std::size_t>(o)].push_back(Effect{other, d});
        }
      }
    }
  }
}

// Affected chips are rotated, not turned, so an effect never sets off further effects. Whether a
// chip is active isn't checked here, and an inactive one can change through a neighbour.
void Turn(Level& level, int chip, int orient) {
  Chip& c = level.chips[static_cast<std::size_t>(chip)];
  Rotate(c, orient);
  for (const Effect& e : c.effects[static_cast<std::size_t>(orient)])
    Rotate(level.chips[static_cast<std::size_t>(e.chip)], e.orient);
}

int Shuffle(Level& level) {
  std::vector<int> all;
  for (std::size_t i = 0; i < level.chips.size(); ++i)
    if (level.chips[i].active) all.push_back(static_cast<int>(i));
  // 0 means that no shuffle was asked for, -1 that one was but there is no active chip or no
  // orient to draw.
  if (level.seedTurns <= 0) return 0;
  if (all.empty() || level.orients.empty()) return -1;
  math::random random;
  random.Seed(static_cast<std::uint32_t>(level.seed));
  std::vector<int> chips, orients;
  for (int turn = 0; turn < level.seedTurns; ++turn) {
    // Chips and orients are drawn from bags without putting back, and each bag is refilled when it
    // runs out: with five active chips and four orients, the orients start afresh on the fifth
    // turn and the chips on the sixth.
    if (chips.empty()) chips = all;
    if (orients.empty()) orients = level.orients;
    // The order of the draws, orient, chip, then repeats, decides the board that a seed gives;
    // swapping them would change every seeded level.
    const std::size_t oi = (random.Next() >> 16) % orients.size();
    const int orient = orients[oi];
    const std::size_t ci = (random.Next() >> 16) % chips.size();
    const int chip = chips[ci];
    const int n = std::max(1, level.chips[static_cast<std::size_t>(chip)].count);
    // A chip of 4 values is turned 1 to 3 times. One with a single value or none is turned once
    // and takes no number from the generator, which shifts the draws after it.
    const int k = n == 1 ? 1 : static_cast<int>((random.Next() >> 16) % static_cast<std::uint32_t>(n - 1)) + 1;
    for (int i = 0; i < k; ++i) Turn(level, chip, orient);
    // Erasing keeps the rest in order, which the later draws by index rely on.
    chips.erase(chips.begin() + static_cast<std::ptrdiff_t>(ci));
    orients.erase(orients.begin() + static_cast<std::ptrdiff_t>(oi));
  }
  return level.seedTurns;
}

}  // namespace levelcheck
