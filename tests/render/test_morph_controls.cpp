// Morph sprites with their controllers, the cloth and the rope: the grid and
// its log lines, bending with texture coordinates kept, the controller made
// from the class name (and running in the frame it is made), the fixed
// steps, the springs and their weights, the pull toward the mouse, and the
// grids that make no cloth or rope.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "framework/Functors.h"
#include "render/morph/ClothMC.h"
#include "render/morph/MorphControl.h"
#include "render/morph/TugMC.h"
#include "tests/render/ParticleFixture.h"

using math::vector2;

namespace {

// Builds morph sprites through the fixture, steps their cloth or rope controllers, and compares
// vertices, particles, springs, forces and log text with values worked out from the grid. A grid
// of x by y cells has (x + 1) by (y + 1) vertices stored row by row, so a vertex's index is column
// + row * (x + 1). The controllers simulate in units of 200 pixels and write their particles back
// to the sprite's vertices, which is why several checks scale by 200. The mouse is set before
// Update, and the lines of a pull are looked for in the recorded draw calls after the next Render.
class MorphControls : public particletest::ParticleFixture {
 protected:
  void SetUp() override {
    ParticleFixture::SetUp();
    Open();
    MakeTexture("cloth.png", 128, 64);
  }
  // The log from the first line that starts with the text on.
  std::vector<std::string> LogFrom(const std::string& start) const {
    std::istringstream in(Log());
    std::vector<std::string> lines;
    // Searching backward from position 0 can match only at the start, so rfind is a prefix test
    // here. Once one line is kept the list is no longer empty, and the lines after it are kept
    // whatever they say.
    for (std::string line; std::getline(in, line);)
      if (!lines.empty() || line.rfind(start, 0) == 0) lines.push_back(line);
    return lines;
  }
  // The lines the last frame drew, as pairs of vertices.
  std::vector<LineVertex> DrawnLines() const {
    std::vector<LineVertex> out;
    for (const d3dtest::Call* c : rec->CallsOf(d3dtest::Op::DrawPrimitive)) {
      // The first argument is the primitive type; sprites are drawn through the same call, so
      // anything but a line list is passed over.
      if (!c->draw || c->args.empty() || c->args[0] != D3DPT_LINELIST) continue;
      const std::size_t n = c->draw->vertices.size() / sizeof(LineVertex);
      if (n == 0) continue;
      // The recorded vertices are plain bytes, so they are copied behind the lines already
      // gathered instead of being read through a cast pointer.
      const std::size_t at = out.size();
      out.resize(at + n);
      std::memcpy(out.data() + at, c->draw->vertices.data(), n * sizeof(LineVertex));
    }
    return out;
  }
  // Gives null when the sprite has no controller or one of another kind. A rope passes too, since
  // TugMC is a ClothMC, so the rope tests use this as well.
  static ClothMC* ClothOf(SpriteMorph* morph) {
    return dynamic_cast<ClothMC*>(morph->GetControl());
  }
  // The comparison converts c to its IUpdate base first, so it holds even if that base does not
  // lie at the start of the object.
  bool Registered(MorphControl* c) const {
    for (IUpdate* u : app.GetUpdateObjects())
      if (u == c) return true;
    return false;
  }
};

// NaN spreads through a simulation without failing most comparisons in an obvious way, so the long
// runs check for it before they compare positions.
bool Finite(const vector2* v, int n) {
  for (int i = 0; i < n; ++i)
    if (!std::isfinite(v[i].x) || !std::isfinite(v[i].y)) return false;
  return true;
}

// --- the sprite -------------------------------------------------------------------

TEST_F(MorphControls, AGridLogsEachVertexColumnByColumnAndAsksForItsClass) {
  // Two cells by one make 3 x 2 = 6 vertices. Starting at (-50, -25) with cells of 50 x 50, the
  // columns are at -50, 0 and 50 and the rows at -25 and 25.
  SpriteMorph* morph = MakeMorph(nullptr, 2, 1, 100, 50, -50, -25);
  ASSERT_EQ(morph->GetVertexCount(), 6);
  // The log runs down a column before it goes to the next, while the vertices are stored along the
  // rows: the second line, x:0 y:1, is vertex 3. A null class name is looked up like any other and
  // fails with a line of its own.
  EXPECT_EQ(
      LogFrom("x:0 y:0"),
      (std::vector<std::string>{"x:0 y:0  -50.000000 -25.000000", "x:0 y:1  -50.000000 25.000000",
                                "x:1 y:0  0.000000 -25.000000", "x:1 y:1  0.000000 25.000000",
                                "x:2 y:0  50.000000 -25.000000", "x:2 y:1  50.000000 25.000000",
                                "Can't create morph_class:(null)"}));
  EXPECT_EQ(morph->GetControl(), nullptr);
  MakeMorph("flag", 1, 1, 10, 10);
  EXPECT_TRUE(Logged("Can't create morph_class:flag"));
  EXPECT_TRUE(app.GetUpdateObjects().empty());
}

TEST_F(MorphControls, AMovedSharedVertexBendsBothCellsAndKeepsTheirTextureCoordinates) {
  const struct {
    const char* what;
    const char* texture;
    // A cell of 50 pixels on a texture 128 wide ends at u = 50 / 128 = 0.390625, the second at 100
    // / 128 = 0.78125. The height of 50 out of 64 gives v = 0.78125.
    float u1, u2, v1;  // the cells' right edges and their bottom
  } cases[] = {{"a 128 x 64 texture", "cloth.png", 50.0f / 128.0f, 100.0f / 128.0f, 50.0f / 64.0f},
               {"no texture: no coordinates", nullptr, 0.0f, 0.0f, 0.0f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Model* m = Model::Create(nullptr);
    m->SetFadeable(false);
    auto* morph = static_cast<SpriteMorph*>(m->AddSprite(&CreateSpriteMorph));
    MorphRecord r;
    r.image.w = 100;
    r.image.h = 50;
    r.image.texture = CopyRecordString(c.texture);
    r.cellsX = 2;
    r.cellsY = 1;
    morph->Setup(r);
    // Released before the sprite is used, so the checks below rest on what Setup took over from
    // the record.
    ReleaseMorphRecord(r);
    // Six is the vertex count of the grid: three columns by two rows. Point 1 is then the middle
    // of the top row, at (50, 0) before it is moved.
    m->BeginMorph(6);
    m->SetMorphPoint(1, vector2(60.0f, -10.0f));  // top middle, shared
    m->EndMorph();
    gfx->queued.clear();
    gfx->Render();
    // One quad a cell. Corner 1 of the left one and corner 0 of the right one come from the same
    // vertex, so both must show the move.
    ASSERT_EQ(gfx->queued.size(), 2u);
    const Quad& left = gfx->queued[0];
    const Quad& right = gfx->queued[1];
    EXPECT_EQ(left.v[1].x, 60.0f);  // top-right of the left cell
    EXPECT_EQ(left.v[1].y, -10.0f);
    EXPECT_EQ(right.v[0].x, 60.0f);  // top-left of the right cell
    EXPECT_EQ(right.v[0].y, -10.0f);
    EXPECT_EQ(right.v[1].x, 100.0f);
    // The coordinates stay those of the flat grid. Had they followed the moved vertex, the shared
    // edge would have u = 60 / 128 instead of 50 / 128. Corner 3 is the bottom right, so it gives
    // both the right edge and the bottom.
    EXPECT_FLOAT_EQ(left.v[0].u, 0.0f);
    EXPECT_FLOAT_EQ(left.v[1].u, c.u1);
    EXPECT_FLOAT_EQ(right.v[0].u, c.u1);
    EXPECT_FLOAT_EQ(right.v[3].u, c.u2);
    EXPECT_FLOAT_EQ(right.v[3].v, c.v1);
    m->Release();
  }
}

TEST_F(MorphControls, AClothFromAModelFileMovesInTheFrameItIsMade) {
  ASSERT_TRUE(LoadXml(R"(<Models><Model id="flag"><Rect xmax="1"/>
    <Morph class="cloth" data="anything" x="2" y="2"><Sprite texture="cloth.png" w="40" h="40"/></Morph>
  </Model></Models>)"));
  Model* m = Model::Create(nullptr);
  ASSERT_TRUE(m->SetModelByName("flag"));
  // The morph is the last sprite of the model; the cast also proves that the file made a
  // SpriteMorph of it.
  auto* morph = dynamic_cast<SpriteMorph*>(m->GetSprite(m->GetSpriteCount() - 1));
  ASSERT_NE(morph, nullptr);
  ClothMC* cloth = ClothOf(morph);
  ASSERT_NE(cloth, nullptr);
  EXPECT_EQ(cloth->GetSprite(), morph);
  EXPECT_EQ(cloth->GetData(), nullptr);  // no morph data is registered
  EXPECT_TRUE(Registered(cloth));
  // Two cells a side make three vertices a row: 1 is the middle of the held top row and 7 the
  // middle of the free bottom row.
  const vector2 top = morph->GetVertices()[1], bottom = morph->GetVertices()[7];
  // Longer than the 7 ms step, so at least one step runs. The cloth is reached through the
  // application's update list here, not by a direct call.
  app.frameTime = 0.02f;
  app.Update();
  EXPECT_EQ(morph->GetVertices()[1], top);
  EXPECT_GT(morph->GetVertices()[7].y, bottom.y);
  // The controller goes with its sprite.
  m->Release();
  EXPECT_TRUE(app.GetUpdateObjects().empty());
}

// --- the cloth --------------------------------------------------------------------

TEST_F(MorphControls, TheClothStepsEverySevenMillisecondsAndCarriesTheRest) {
  // Three equal cloths get the same or different time in different portions: 5 + 5 ms, 7.1 ms at
  // once, and 14.1 ms at once.
  ClothMC* halves = ClothOf(MakeMorph("cloth", 3, 3, 30, 30));
  ClothMC* once = ClothOf(MakeMorph("cloth", 3, 3, 30, 30));
  ClothMC* twice = ClothOf(MakeMorph("cloth", 3, 3, 30, 30));
  ASSERT_TRUE(halves && once && twice);
  const std::vector<math::vector3> rest = halves->GetPositions();
  // 5 ms is less than a step, so nothing moves and the time is kept. The next 5 ms make 10, which
  // pays for one step of 7 and leaves 3.
  halves->Update(0.005f);
  EXPECT_EQ(halves->GetPositions(), rest);
  EXPECT_FLOAT_EQ(halves->GetAccumulator(), 0.005f);
  halves->Update(0.005f);
  EXPECT_NEAR(halves->GetAccumulator(), 0.003f, 1e-6f);
  // Just past one and two steps, so that rounding in the sum cannot lose a step.
  once->Update(0.0071f);
  twice->Update(0.0141f);
  EXPECT_NE(halves->GetPositions(), rest);
  // Exact equality is meant: a step has a fixed length, so one step gives the same bits however
  // the frames were cut. A step that took the frame's time would fail here.
  EXPECT_EQ(halves->GetPositions(), once->GetPositions());
  EXPECT_NE(twice->GetPositions(), once->GetPositions());
  // The vertices are the particles in pixels.
  SpriteMorph* morph = halves->GetSprite();
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(morph->GetVertices()[i].x, halves->GetPositions()[i].x * 200.0f) << i;
    EXPECT_EQ(morph->GetVertices()[i].y, halves->GetPositions()[i].y * 200.0f) << i;
  }
}

TEST_F(MorphControls, AThreeByTwoClothHasItsSpringsRightThenDown) {
  // 60 x 40 pixels in 3 x 2 cells puts the particles 20 pixels apart, which is 20 / 200 = 0.1 in
  // simulation units.
  ClothMC* cloth = ClothOf(MakeMorph("cloth", 3, 2, 60, 40));
  ASSERT_NE(cloth, nullptr);
  EXPECT_EQ(cloth->GetColumns(), 4);
  EXPECT_EQ(cloth->GetRows(), 3);
  // One line a particle, after the sprite's twelve vertex lines.
  std::vector<std::string> lines = LogFrom("0 0 ");
  // Checked before the cut to twelve, because resize would fill a shorter list with empty strings.
  ASSERT_GE(lines.size(), 12u);
  lines.resize(12);
  // Unlike the sprite's vertex lines, these go along a row before the next row, with the column
  // first.
  std::vector<std::string> want;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c)
      want.push_back(std::to_string(c) + " " + std::to_string(r) + " 0.000000");
  EXPECT_EQ(lines, want);

  const std::vector<ClothSpring>& springs = cloth->GetSprings();
  // Three rows of 3 springs across and two gaps of 4 springs down: 9 + 8 = 17. Sides and diagonals
  // have no others.
  ASSERT_EQ(springs.size(), 17u);
  int across = 0, down = 0;
  for (const ClothSpring& s : springs) {
    if (s.j == s.i + 1) ++across;
    if (s.j == s.i + 4) ++down;
  }
  EXPECT_EQ(across, 9);
  EXPECT_EQ(down, 8);
  // Springs are made particle by particle, the right one before the down one. Particles 0 to 2
  // give springs 0 to 5, particle 3 has no right neighbour and gives only 6, and particle 4 starts
  // the middle row at 7. In the rows listed, weightI is 0 where the spring starts in the held top
  // row, while weightJ stays 1 even there; the across springs of the bottom row have a weightJ of
  // 5.
  const struct {
    int index, i, j;
    float rest, weightI, weightJ;
  } expect[] = {
      {0, 0, 1, 0.1f, 0, 1},  {1, 0, 4, 0.1f, 0, 1},     // top row: held
      {6, 3, 7, 0.1f, 0, 1},                             // the top row's last: down only
      {7, 4, 5, 0.1f, 1, 1},  {8, 4, 8, 0.1f, 1, 1},     // middle row
      {14, 8, 9, 0.1f, 1, 5}, {16, 10, 11, 0.1f, 1, 5},  // bottom row
  };
  for (const auto& e : expect) {
    SCOPED_TRACE(e.index);
    const ClothSpring& s = springs[static_cast<std::size_t>(e.index)];
    EXPECT_EQ(s.i, e.i);
    EXPECT_EQ(s.j, e.j);
    EXPECT_FLOAT_EQ(s.restLength, e.rest);
    EXPECT_EQ(s.weightI, e.weightI);
    EXPECT_EQ(s.weightJ, e.weightJ);
  }
  // The order of the two ends does not matter. 0 and 5 lie on a diagonal, which has no spring.
  EXPECT_TRUE(cloth->HasSpring(5, 1));
  EXPECT_TRUE(cloth->HasSpring(1, 5));
  EXPECT_FALSE(cloth->HasSpring(0, 5));

  // Cell (1, 1) is particle 1 + 1 * 4 = 5, with 6, 1, 4 and 9 around it. Steps off the grid give
  // -1, and so does a direction that is none of the four. So does (4, 0) going left: the starting
  // cell must be in the grid, though column 3 beside it exists.
  const struct {
    int c, r, direction, index;
  } neighbours[] = {{1, 1, ClothMC::RIGHT, 6},  {1, 1, ClothMC::UP, 1},
                    {1, 1, ClothMC::LEFT, 4},   {1, 1, ClothMC::DOWN, 9},
                    {3, 0, ClothMC::RIGHT, -1}, {0, 0, ClothMC::UP, -1},
                    {0, 2, ClothMC::DOWN, -1},  {1, 1, 1, -1},
                    {4, 0, ClothMC::LEFT, -1}};
  for (const auto& n : neighbours) {
    SCOPED_TRACE(std::to_string(n.c) + "," + std::to_string(n.r) + " " +
                 std::to_string(n.direction));
    EXPECT_EQ(cloth->GetNeighbourIndex(n.c, n.r, n.direction), n.index);
    // The pointer must be the very particle the index names, found again by column = index % 4 and
    // row = index / 4.
    math::vector3* p = cloth->GetNeighbour(n.c, n.r, n.direction);
    EXPECT_EQ(p, n.index < 0 ? nullptr : cloth->GetParticle(n.index % 4, n.index / 4));
  }
  EXPECT_EQ(cloth->GetParticle(4, 0), nullptr);
  EXPECT_EQ(cloth->GetParticle(0, -1), nullptr);
}

TEST_F(MorphControls, TheClothHangsFromItsTopRow) {
  SpriteMorph* morph = MakeMorph("cloth", 4, 4, 40, 40, 0, 0, 50.0f, 20.0f);
  ClothMC* cloth = ClothOf(morph);
  ASSERT_NE(cloth, nullptr);
  const std::vector<vector2> start(morph->GetVertices(), morph->GetVertices() + 25);
  // Two seconds of frames, long enough for the cloth to stretch under its weight and for an
  // unstable relaxation to show.
  for (int frame = 0; frame < 120; ++frame) cloth->Update(1.0f / 60.0f);
  const vector2* v = morph->GetVertices();
  ASSERT_TRUE(Finite(v, 25));
  // Held, though a pixel taken to simulation units and back may come back
  // a rounding away.
  for (int c = 0; c < 5; ++c) {
    EXPECT_NEAR(v[c].x, start[static_cast<std::size_t>(c)].x, 1e-4f) << c;
    EXPECT_NEAR(v[c].y, start[static_cast<std::size_t>(c)].y, 1e-4f) << c;
  }
  // Gravity draws every lower row down; the bottom sags below where it was.
  for (int i = 5; i < 25; ++i) EXPECT_GE(v[i].y, start[static_cast<std::size_t>(i)].y - 1e-3f) << i;
  EXPECT_GT(v[22].y, start[22].y);
  for (int i = 0; i < 25; ++i) EXPECT_FLOAT_EQ(cloth->GetForces()[i].x, 0.0f) << i;
  // Particle 0 is held and gets no force; particle 5 is the first of the second row and gets
  // gravity.
  EXPECT_FLOAT_EQ(cloth->GetForces()[0].y, 0.0f);
  EXPECT_FLOAT_EQ(cloth->GetForces()[5].y, 9.8f);
}

TEST_F(MorphControls, HoldingTheButtonPullsParticleFiftyTowardTheMouse) {
  // 11 x 5 particles: particle 50 is column 6 of the bottom row.
  SpriteMorph* morph = MakeMorph("cloth", 10, 4, 100, 40, 0, 0, 20.0f, 30.0f);
  ClothMC* cloth = ClothOf(morph);
  ASSERT_NE(cloth, nullptr);
  EXPECT_EQ(cloth->GetPulledParticle(), 50);
  gfx->Render();  // the sprite learns its world matrix
  const vector2 before = morph->GetVertices()[50];
  ASSERT_EQ(before, vector2(60.0f, 40.0f));
  mouse->down = true;
  mouse->position = vector2(200.0f, 70.0f);
  // Drops the calls of the render above, so that the count of lines below covers this frame alone.
  rec->ClearCalls();
  cloth->Update(1.0f / 60.0f);
  // On the screen the particle is at its vertex moved by the model's place.
  const math::vector3 force = cloth->GetForces()[50];
  // The particle stands at (60, 40) in a model at (20, 30), so at (80, 70) on the screen, and the
  // force is the mouse minus that: (120, 0). A y of 0 instead of 9.8 shows that the pull takes the
  // place of gravity and is not added to it.
  EXPECT_FLOAT_EQ(force.x, 200.0f - 80.0f);
  EXPECT_FLOAT_EQ(force.y, 70.0f - 70.0f);
  gfx->Render();
  const std::vector<LineVertex> lines = DrawnLines();
  ASSERT_EQ(lines.size(), 6u);  // the cross's two lines and the pull
  for (const LineVertex& l : lines) EXPECT_EQ(l.color, 0xFFFFFFFFu);
  // The cross reaches 5 pixels to either side of the particle at x = 80. The last pair of vertices
  // runs from the particle to the mouse.
  EXPECT_FLOAT_EQ(lines[0].x, 85.0f);
  EXPECT_FLOAT_EQ(lines[1].x, 75.0f);
  EXPECT_FLOAT_EQ(lines[4].x, 80.0f);
  EXPECT_FLOAT_EQ(lines[4].y, 70.0f);
  EXPECT_FLOAT_EQ(lines[5].x, 200.0f);
  EXPECT_FLOAT_EQ(lines[5].y, 70.0f);
  // With the frame above this makes eleven, the number the untouched cloth gets below; the
  // comparison needs equal time.
  for (int frame = 0; frame < 10; ++frame) cloth->Update(1.0f / 60.0f);
  gfx->Render();
  // The same cloth left alone for as long: the pull has moved particle 50
  // and, through the springs, its neighbour toward the mouse.
  mouse->down = false;
  SpriteMorph* alone = MakeMorph("cloth", 10, 4, 100, 40, 0, 0, 20.0f, 30.0f);
  for (int frame = 0; frame < 11; ++frame) ClothOf(alone)->Update(1.0f / 60.0f);
  // Particle 49 is the left neighbour in the same row. The mouse does not pull it directly, so a
  // shift there has come through the springs.
  EXPECT_GT(morph->GetVertices()[50].x, alone->GetVertices()[50].x + 0.01f);
  EXPECT_GT(morph->GetVertices()[49].x, alone->GetVertices()[49].x + 0.01f);
  EXPECT_NEAR(alone->GetVertices()[50].x, before.x, 1e-3f);
  // Let go: gravity again, and nothing drawn.
  cloth->Update(1.0f / 60.0f);
  EXPECT_FLOAT_EQ(cloth->GetForces()[50].x, 0.0f);
  EXPECT_FLOAT_EQ(cloth->GetForces()[50].y, 9.8f);
  rec->ClearCalls();
  gfx->Render();
  EXPECT_TRUE(DrawnLines().empty());
}

TEST_F(MorphControls, APullOfATopRowParticleEndsWithTheButton) {
  // 61 x 2 particles: particle 50 is held in the top row.
  SpriteMorph* morph = MakeMorph("cloth", 60, 1, 600, 10);
  ClothMC* cloth = ClothOf(morph);
  ASSERT_NE(cloth, nullptr);
  mouse->down = true;
  // Columns are 10 pixels apart and the model is at the origin, so particle 50 is at (500, 0) and
  // the mouse straight below it gives a pull of (0, 100).
  mouse->position = vector2(500.0f, 100.0f);
  cloth->Update(0.01f);
  EXPECT_FLOAT_EQ(cloth->GetForces()[50].x, 0.0f);
  EXPECT_FLOAT_EQ(cloth->GetForces()[50].y, 100.0f);
  mouse->down = false;
  cloth->Update(0.01f);
  // A held particle gets no gravity to overwrite the old pull, so the force has to be set back to
  // zero when the button is released.
  EXPECT_EQ(cloth->GetForces()[50], math::vector3(0.0f, 0.0f, 0.0f));
}

TEST_F(MorphControls, GridsTooSmallForThePulledParticleAreNotPulled) {
  mouse->down = true;
  mouse->position = vector2(300.0f, 300.0f);
  // The pulled index is 50 for a cloth and 15 for a rope. 24 x 1 cells make 25 * 2 = 50 particles,
  // the last being 49, and a rope of 14 cells has 15, the last being 14: both are one short, which
  // catches a bound off by one.
  const struct {
    const char* className;
    int x, y;
  } cases[] = {{"cloth", 3, 2}, {"cloth", 24, 1}, {"tug", 1, 3}, {"tug", 1, 14}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.className) + " " + std::to_string(c.x) + "x" + std::to_string(c.y));
    ClothMC* cloth = ClothOf(MakeMorph(c.className, c.x, c.y, 10 * c.x, 10 * c.y));
    ASSERT_NE(cloth, nullptr);
    ASSERT_LE(cloth->GetParticleCount(), cloth->GetPulledParticle());
    rec->ClearCalls();
    cloth->Update(0.02f);
    gfx->Render();
    EXPECT_TRUE(DrawnLines().empty());
  }
}

TEST_F(MorphControls, SpringsOfNoLengthAreLeftOutOfTheRelaxation) {
  // An image of no width: every vertex of a row is in one place.
  SpriteMorph* morph = MakeMorph("cloth", 3, 3, 0, 30);
  ClothMC* cloth = ClothOf(morph);
  ASSERT_NE(cloth, nullptr);
  // A spring of no length has no direction, and dividing by its length would give NaN that spreads
  // to the other particles. The springs going down still have length, so the bottom row from
  // particle 12 on must fall below its 30 pixels.
  EXPECT_EQ(cloth->GetSprings()[0].restLength, 0.0f);
  for (int frame = 0; frame < 20; ++frame) cloth->Update(1.0f / 60.0f);
  EXPECT_TRUE(Finite(morph->GetVertices(), 16));
  EXPECT_GT(morph->GetVertices()[12].y, 30.0f);
}

TEST_F(MorphControls, GridsWithoutCellsMakeNoClothAndNoRope) {
  // A rope needs exactly one cell across and at least one down. A negative count turns the grid
  // into 0 x 0 as a whole, so the 3 of the other side is gone from the log line too.
  const struct {
    const char* className;
    int x, y;
    const char* line;
  } cases[] = {{"cloth", 0, 3, "Cloth refused:0 x 3"},  {"cloth", 4, 0, "Cloth refused:4 x 0"},
               {"cloth", -2, 3, "Cloth refused:0 x 0"}, {"tug", 1, 0, "Rope refused:1 x 0"},
               {"tug", 2, 3, "Rope refused:2 x 3"},     {"tug", 0, 3, "Rope refused:0 x 3"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    SpriteMorph* morph = MakeMorph(c.className, c.x, c.y, 20, 20);
    // The refusal leaves a controller in place, only without particles. Update must then leave the
    // sprite's vertices alone, which the copy taken below checks.
    ClothMC* cloth = ClothOf(morph);
    ASSERT_NE(cloth, nullptr);
    EXPECT_TRUE(Logged(c.line));
    EXPECT_EQ(cloth->GetParticleCount(), 0);
    const std::vector<vector2> start(morph->GetVertices(),
                                     morph->GetVertices() + morph->GetVertexCount());
    cloth->Update(0.05f);
    EXPECT_EQ(
        std::vector<vector2>(morph->GetVertices(), morph->GetVertices() + morph->GetVertexCount()),
        start);
  }
}

// --- the rope ---------------------------------------------------------------------

TEST_F(MorphControls, ARopeOfFourRowsHasThreeSpringsHeldAtTheTop) {
  SpriteMorph* morph = MakeMorph("tug", 1, 3, 20, 60, -10, 0);
  auto* rope = dynamic_cast<TugMC*>(morph->GetControl());
  ASSERT_NE(rope, nullptr);
  EXPECT_EQ(rope->GetPulledParticle(), 15);
  EXPECT_EQ(rope->GetColumns(), 1);
  EXPECT_EQ(rope->GetRows(), 4);
  // The top corners are at -10 and 10, so the rope runs down the middle at x = 0 with 10 pixels to
  // either side. Four rows of two vertices become four particles.
  EXPECT_FLOAT_EQ(rope->GetHalfWidth(), 10.0f);
  for (int r = 0; r < 4; ++r) {
    EXPECT_FLOAT_EQ(rope->GetPositions()[static_cast<std::size_t>(r)].x, 0.0f) << r;
    EXPECT_FLOAT_EQ(rope->GetPositions()[static_cast<std::size_t>(r)].y, r * 20.0f / 200.0f) << r;
  }
  const std::vector<ClothSpring>& springs = rope->GetSprings();
  ASSERT_EQ(springs.size(), 3u);
  for (int k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(springs[static_cast<std::size_t>(k)].i, k);
    EXPECT_EQ(springs[static_cast<std::size_t>(k)].j, k + 1);
    EXPECT_FLOAT_EQ(springs[static_cast<std::size_t>(k)].restLength, 0.1f);
    // Only the first spring starts at the held particle. The last one keeps a weightJ of 1,
    // without the 5 of a cloth's bottom row.
    EXPECT_EQ(springs[static_cast<std::size_t>(k)].weightI, k == 0 ? 0.0f : 1.0f);
    EXPECT_EQ(springs[static_cast<std::size_t>(k)].weightJ, 1.0f);
  }
}

TEST_F(MorphControls, AHangingRopeIsARibbonWithItsEvenVertexOnTheLeft) {
  SpriteMorph* morph = MakeMorph("tug", 1, 5, 16, 100, -8, 0, 100.0f, 10.0f);
  ClothMC* rope = ClothOf(morph);
  ASSERT_NE(rope, nullptr);
  const vector2 topLeft = morph->GetVertices()[0], topRight = morph->GetVertices()[1];
  for (int frame = 0; frame < 60; ++frame) rope->Update(1.0f / 60.0f);
  const vector2* v = morph->GetVertices();
  ASSERT_TRUE(Finite(v, 12));
  EXPECT_EQ(v[0], topLeft);
  EXPECT_EQ(v[1], topRight);
  // Row k owns vertices 2k and 2k + 1, set on either side of particle k. Their distance stays at
  // the full width of 16 and their middle is the particle in pixels. Row 0 is left to the exact
  // checks above, because it must not move.
  for (int k = 1; k < 6; ++k) {
    SCOPED_TRACE(k);
    const vector2 left = v[2 * k], right = v[2 * k + 1];
    EXPECT_LT(left.x, right.x);
    EXPECT_NEAR(left.y, right.y, 1e-3f);
    EXPECT_NEAR((right - left).Length(), 16.0f, 1e-3f);
    const math::vector3& p = rope->GetPositions()[static_cast<std::size_t>(k)];
    EXPECT_NEAR((left.x + right.x) / 2.0f, p.x * 200.0f, 1e-3f);
    EXPECT_GE(left.y, k * 20.0f - 1e-3f);  // hanging, a little stretched
  }
}

TEST_F(MorphControls, TheCreatorsMakeControllersThatWaitForTheirSprite) {
  int data = 7;
  std::unique_ptr<MorphControl> cloth(CreateClothMC(&data));
  std::unique_ptr<MorphControl> rope(CreateTugMC(&data));
  // The same pointer comes back, not a copy of what it points at.
  EXPECT_EQ(cloth->GetData(), &data);
  EXPECT_EQ(cloth->GetSprite(), nullptr);
  EXPECT_EQ(dynamic_cast<ClothMC*>(cloth.get())->GetPulledParticle(), 50);
  EXPECT_EQ(dynamic_cast<TugMC*>(rope.get())->GetPulledParticle(), 15);
  // Nothing to move before setup.
  cloth->Update(1.0f);
  rope->Update(1.0f);
  // Making a controller does not put it on the update list, so one that has no sprite is not
  // stepped by the application.
  EXPECT_TRUE(app.GetUpdateObjects().empty());
}

TEST_F(MorphControls, TheEngineRegistersTheClothAndTheRopeByName) {
  // The fixture's start-up has run Functors::Initialize, as the
  // application's does.
  Functors* f = Functors::Instance();
  EXPECT_EQ(f->GetMorphClassCount(), 2u);
  std::unique_ptr<MorphControl> cloth(f->CreateMorph("cloth", "anything"));
  std::unique_ptr<MorphControl> rope(f->CreateMorph("tug", nullptr));
  EXPECT_NE(dynamic_cast<ClothMC*>(cloth.get()), nullptr);
  // The cast to ClothMC alone would also pass for a rope, so this rules out that the two names
  // were swapped.
  EXPECT_EQ(dynamic_cast<TugMC*>(cloth.get()), nullptr);
  EXPECT_NE(dynamic_cast<TugMC*>(rope.get()), nullptr);
  EXPECT_EQ(cloth->GetData(), nullptr);                  // no morph data is registered
  EXPECT_EQ(f->CreateMorph("Cloth", nullptr), nullptr);  // names are exact
  EXPECT_TRUE(Logged("Can't create morph_class:Cloth"));
  // A name already taken is logged and its first creator stays. Had the null one replaced it, the
  // creation below could not give a cloth.
  f->AddMorphClass("cloth", nullptr);
  EXPECT_TRUE(Logged("Morph class exist:cloth"));
  std::unique_ptr<MorphControl> still(f->CreateMorph("cloth", nullptr));
  EXPECT_NE(dynamic_cast<ClothMC*>(still.get()), nullptr);
}

}  // namespace
