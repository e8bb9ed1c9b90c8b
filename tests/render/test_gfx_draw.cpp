// The draw list and the batched flush on the recording device: depth order,
// runs and their boundaries, the blend table, the frame's limits on quads
// and lines, faded quads and custom entries.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <type_traits>
#include <string>
#include <vector>

#include "framework/Senszone.h"
#include "framework/Matrix3.h"
#include "render/scene/TransformNode.h"
#include "tests/render/GfxFixture.h"

using d3dtest::Op;
using gfxtest::DrawnVertices;
using gfxtest::SpriteNode;
using gfxtest::TestSprite;

namespace {

// Starts every test with a running device, three textures of 8 x 8 and an empty call list, so the
// counts in a test come from its own drawing.
class GfxDraw : public gfxtest::GfxFixture {
 protected:
  void SetUp() override {
    GfxFixture::SetUp();
    StartRecording();
    // A failed ASSERT in StartRecording leaves that function but not this one. Without the check
    // the loop would go on to use a renderer that did not start.
    if (HasFatalFailure()) return;
    for (std::uint32_t& t : tex) {
      t = gfx->CreateTexture(8, 8, 0);
      ASSERT_NE(t, kNoTexture);
    }
    rec->ClearCalls();
  }
  // The device object behind a handle, for comparing with what the recorder saw bound to a stage.
  IDirect3DTexture8* Object(int i) const { return gfx->GetTextureObject(tex[i]); }
  std::uint32_t tex[3] = {};
};

TEST_F(GfxDraw, EqualKeysGoInTheOrderMadeAndOneRunDrawsThemAll) {
  SpriteNode* node = AddNode();
  TestSprite& a = node->Add("a", 5).Place(0, 0, 1, 1).Texture(tex[0]);
  TestSprite& b = node->Add("b", 5).Place(2, 0, 3, 1).Texture(tex[0]);
  TestSprite& c = node->Add("c", 2).Place(4, 0, 5, 1).Texture(tex[0]);
  gfx->Render();

  std::vector<std::string> drawn;
  // Draw events begin with D and a separator, so the sprite's name starts at the third character.
  // The other events are skipped.
  for (const std::string& e : events)
    if (e[0] == 'D') drawn.push_back(e.substr(2));
  EXPECT_EQ(drawn, (std::vector<std::string>{"c", "a", "b"}));
  (void)a;
  (void)b;

  const auto draws = Draws();
  ASSERT_EQ(draws.size(), 1u);
  // The arguments are primitive type, lowest vertex, vertex count, first index and triangle count.
  // Three quads give 3 x 4 = 12 vertices and 3 x 2 = 6 triangles.
  EXPECT_EQ(draws[0]->args, (std::vector<std::uint64_t>{D3DPT_TRIANGLELIST, 0, 12, 0, 6}));
  const auto v = DrawnVertices(draws[0]);
  ASSERT_EQ(v.size(), 12u);
  // Quad order in the buffer is the depth order.
  const float firstX[3] = {4, 0, 2};
  for (int q = 0; q < 3; ++q) EXPECT_EQ(v[4 * q].x, firstX[q]) << q;
  EXPECT_EQ(draws[0]->draw->state.textures[0], Object(0));
  // The sprite was updated exactly once in the frame.
  EXPECT_EQ(c.updates, 1);
}

TEST_F(GfxDraw, LongDrawListsKeepTheSameOrder) {
  // Long lists are sorted another way than short ones; the order must not
  // change: keys ascending, equal keys in the order made, whatever order the
  // sprites were collected in.
  for (int n : {5, 63, 64, 65, 700}) {
    SCOPED_TRACE(n);
    events.clear();
    SpriteNode* node = AddNode();
    // The keys are signed and include both ends of the range. Sorting them as raw bits would put
    // the negative ones last, and 0, 256 and 65536 are the same in their lowest byte, so a sort
    // that looks at part of the key would mix them up.
    const int keys[] = {3, -1, 0x7FFFFFFF, 3, -0x7FFFFFFF - 1, 256, 65536, 3, -256, 0, 70000};
    for (int i = 0; i < n; ++i) {
      // 7 and 11 have no common factor, so eleven sprites in a row use every entry once and longer
      // lists repeat them. The first five get 3, 3, 3, 70000 and 65536, which already has ties in
      // it.
      TestSprite& s = node->Add(std::to_string(i).c_str(), keys[(i * 7) % 11]);
      s.Texture(tex[0]);
    }
    // Collected in an order of their own.
    for (int i = 0; i < n; ++i) std::swap(node->sprites[i], node->sprites[(i * 13 + 5) % n]);
    std::vector<const TestSprite*> want;
    for (auto& sp : node->sprites) want.push_back(sp.get());
    // The serial number settles equal layers. No two sprites then compare equal, and std::sort,
    // which is not stable, still gives a single possible answer.
    std::sort(want.begin(), want.end(), [](const TestSprite* a, const TestSprite* b) {
      if (a->GetLayer(false) != b->GetLayer(false)) return a->GetLayer(false) < b->GetLayer(false);
      return a->GetSerial() < b->GetSerial();
    });
    gfx->Render();
    std::vector<std::string> drawn, expected;
    for (const std::string& e : events)
      if (e[0] == 'D') drawn.push_back(e.substr(2));
    for (const TestSprite* sp : want) expected.push_back(sp->name);
    EXPECT_EQ(drawn, expected);
    // Takes the node and its sprites out of the scene; left in, they would be drawn again with the
    // next list length.
    delete node;
  }
}

// Sprites made in one block of memory from its end to its start, so that
// each lies below the one made before it.
struct DescendingSprites : Model {
  // The storage gets its full size before the first sprite is built and does not grow later, so
  // the sprites' addresses stay valid. Filling it from the last slot down makes made[0] the
  // highest address. All share layer 4, which leaves the order to the tie-break.
  explicit DescendingSprites(int n) : Model("descending"), storage(static_cast<std::size_t>(n)) {
    for (int i = n - 1; i >= 0; --i)
      made.push_back(new (&storage[static_cast<std::size_t>(i)]) TestSprite(this, "", 4));
    for (std::size_t i = 0; i < made.size(); ++i) made[i]->name = std::to_string(i);
  }
  ~DescendingSprites() override {
    // The sprites were built in place, so their destructors must be called by hand. The raw memory
    // goes afterwards, when the vector itself is destroyed.
    for (TestSprite* s : made) s->~TestSprite();
  }
  bool Collect(Gfx* gfx) override {
    for (TestSprite* s : made) gfx->AddToDrawList(s);
    return true;
  }
  std::vector<std::aligned_storage_t<sizeof(TestSprite), alignof(TestSprite)>> storage;
  std::vector<TestSprite*> made;
};

TEST_F(GfxDraw, EqualKeysDrawInTheOrderMadeWhereverTheSpritesLie) {
  // An order by address would draw these last made first, and with it the
  // blend of overlapping sprites would hang on where the heap put them,
  // which differs from run to run.
  for (int n : {6, 80}) {
    SCOPED_TRACE(n);
    events.clear();
    auto* node = new DescendingSprites(n);
    node->SetParent(gfx->GetRoot());
    // These sprites did not come through SpriteNode::Add, so the event log is connected here.
    for (TestSprite* sp : node->made) sp->log = &events;
    // Checks the premise of the test: the sprite made last really lies below the one made first.
    ASSERT_LT(node->made.back(), node->made.front());
    gfx->Render();
    std::vector<std::string> drawn, expected;
    for (const std::string& e : events)
      if (e[0] == 'D') drawn.push_back(e.substr(2));
    for (int i = 0; i < n; ++i) expected.push_back(std::to_string(i));
    EXPECT_EQ(drawn, expected);
    delete node;
  }
}

// One entry of a frame: a quad (texture index, -1 for none) or a custom draw.
struct Entry {
  bool custom;
  int texture;
  std::uint32_t blend;
};
// One draw call as the device saw it: quads, bound texture (-1 none),
// source and destination factors.
struct Expected {
  UINT quads;
  int texture;
  DWORD source, destination;
};
// A frame's entries in order, the draw calls they must turn into, and how often the custom entry
// must be called.
struct RunCase {
  const char* name;
  std::vector<Entry> entries;
  std::vector<Expected> draws;
  std::size_t customCalls;
};

// Counts its calls and touches no state, so a split in the run around it is due to the entry
// alone.
class Custom : public ICustomDraw {
 public:
  void DrawCustom(Gfx*) override { ++calls; }
  int calls = 0;
};

// Neighbouring quads with the same texture and blend share one draw call. Order matters more than
// fewer calls: going from texture 0 to 1 and back to 0 makes three draws, since joining the first
// and third would change what overlaps what.
TEST_F(GfxDraw, RunsBreakAtEachChangeOfTextureBlendOrCustomEntry) {
  const DWORD SA = D3DBLEND_SRCALPHA, ISA = D3DBLEND_INVSRCALPHA, ONE = D3DBLEND_ONE;
  const RunCase cases[] = {
      {"one texture one blend", {{false, 0, 0}, {false, 0, 0}, {false, 0, 0}}, {{3, 0, SA, ISA}}, 0},
      {"blend change", {{false, 0, 0}, {false, 0, 1}}, {{1, 0, SA, ISA}, {1, 0, ONE, ONE}}, 0},
      {"texture change", {{false, 0, 0}, {false, 1, 0}, {false, 1, 0}},
       {{1, 0, SA, ISA}, {2, 1, SA, ISA}}, 0},
      {"custom splits equal quads", {{false, 0, 0}, {true, 0, 0}, {false, 0, 0}},
       {{1, 0, SA, ISA}, {1, 0, SA, ISA}}, 1},
      // No texture of its own: drawn with the one bound before.
      {"-1 inherits the bound texture", {{false, 1, 0}, {false, -1, 0}, {false, 0, 0}},
       {{1, 1, SA, ISA}, {1, 1, SA, ISA}, {1, 0, SA, ISA}}, 0},
      {"-1 first draws untextured", {{false, -1, 0}, {false, 2, 0}}, {{1, -1, SA, ISA}, {1, 2, SA, ISA}}, 0},
      {"back to an earlier texture", {{false, 0, 0}, {false, 1, 0}, {false, 0, 0}},
       {{1, 0, SA, ISA}, {1, 1, SA, ISA}, {1, 0, SA, ISA}}, 0},
  };
  for (const RunCase& k : cases) {
    SCOPED_TRACE(k.name);
    rec->ClearCalls();
    Custom custom;
    float x = 0;
    for (const Entry& e : k.entries) {
      if (e.custom) {
        gfx->AddCustomDraw(&custom);
        continue;
      }
      Quad q;
      q.texture = e.texture < 0 ? kNoTexture : tex[e.texture];
      q.blend = e.blend;
      for (QuadVertex& v : q.v) v.x = x;
      x += 1;
      ASSERT_NE(gfx->AddQuad(q), nullptr);
    }
    gfx->Render();
    EXPECT_EQ(static_cast<std::size_t>(custom.calls), k.customCalls);
    const auto draws = Draws();
    ASSERT_EQ(draws.size(), k.draws.size());
    // The slot of the run's first quad in the frame's buffer, carried forward by the length of the
    // runs before it.
    UINT first = 0;
    for (std::size_t i = 0; i < draws.size(); ++i) {
      SCOPED_TRACE(i);
      const Expected& want = k.draws[i];
      // Custom entries take a slot of their own.
      if (k.customCalls && i == 1) first += 1;
      EXPECT_EQ(draws[i]->args,
                (std::vector<std::uint64_t>{D3DPT_TRIANGLELIST, first * 4, want.quads * 4,
                                            first * 6, want.quads * 2}));
      EXPECT_EQ(draws[i]->result, D3D_OK);
      const d3dtest::DeviceState& s = draws[i]->draw->state;
      // A quad without a texture that comes first must find nothing bound, although earlier cases
      // ended with textured quads. This relies on the flush unbinding the texture at its end.
      EXPECT_EQ(s.textures[0], want.texture < 0 ? nullptr : Object(want.texture));
      EXPECT_EQ(s.renderStates[D3DRS_SRCBLEND], want.source);
      EXPECT_EQ(s.renderStates[D3DRS_DESTBLEND], want.destination);
      EXPECT_EQ(s.renderStates[D3DRS_CULLMODE], static_cast<DWORD>(D3DCULL_NONE));
      EXPECT_EQ(s.fvf, kQuadFvf);
      EXPECT_EQ(s.stride, sizeof(QuadVertex));
      first += want.quads;
    }
  }
}

// A blend value, the two factors it must set, and whether the alpha test is on and with which
// reference.
struct BlendCase {
  std::uint32_t blend;
  DWORD source, destination;
  bool alphaTest;
  DWORD reference;
};

// A low byte of 5 turns on the alpha test with the top byte as reference: 0x40000005 gives 0x40. A
// low byte of 8 carries its own factors, source in the top byte and destination in the next:
// 0x06050008 gives 6 and 5, the Direct3D values for INVSRCALPHA and SRCALPHA.
TEST_F(GfxDraw, BlendTable) {
  // Each case draws after an additive quad, so "unchanged" shows as one/one.
  const BlendCase cases[] = {
      {0, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, false, 0},
      {2, D3DBLEND_ONE, D3DBLEND_INVSRCCOLOR, false, 0},
      {3, D3DBLEND_SRCCOLOR, D3DBLEND_INVSRCCOLOR, false, 0},
      {4, D3DBLEND_ZERO, D3DBLEND_INVSRCCOLOR, false, 0},
      {5, D3DBLEND_ONE, D3DBLEND_ZERO, true, 0},
      {6, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, false, 0},
      {7, D3DBLEND_SRCALPHA, D3DBLEND_ONE, false, 0},
      {0x40000005, D3DBLEND_ONE, D3DBLEND_ZERO, true, 0x40},
      {0xFF000105, D3DBLEND_ONE, D3DBLEND_ZERO, true, 0xFF},
      {0x06050008, D3DBLEND_INVSRCALPHA, D3DBLEND_SRCALPHA, false, 0},
      {0x05060008, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, false, 0},
      {0x02020008, D3DBLEND_ONE, D3DBLEND_ONE, false, 0},
      // Above 7, only low bytes 5 and 8 mean something.
      {9, D3DBLEND_ONE, D3DBLEND_ONE, false, 0},
      {0x100, D3DBLEND_ONE, D3DBLEND_ONE, false, 0},
      {0x40000006, D3DBLEND_ONE, D3DBLEND_ONE, false, 0},
  };
  for (const BlendCase& k : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << k.blend);
    rec->ClearCalls();
    Quad q;
    q.texture = tex[0];
    // Blend 1 is the additive one. It is queued first in each case so that both factors are known
    // before the value under test is applied.
    q.blend = 1;
    ASSERT_NE(gfx->AddQuad(q), nullptr);
    q.blend = k.blend;
    ASSERT_NE(gfx->AddQuad(q), nullptr);
    gfx->Render();
    const auto draws = Draws();
    // Runs are split by the blend value, not by the factors it leads to. 0x02020008 and 9 both end
    // in one/one like the quad before them and still get a draw of their own.
    ASSERT_EQ(draws.size(), 2u);
    const DWORD* rs = draws[1]->draw->state.renderStates;
    EXPECT_EQ(rs[D3DRS_SRCBLEND], k.source);
    EXPECT_EQ(rs[D3DRS_DESTBLEND], k.destination);
    EXPECT_EQ(rs[D3DRS_ALPHATESTENABLE] != 0, k.alphaTest);
    // The reference and the comparison have no effect while the alpha test is off, so they are
    // checked only where it is on.
    if (k.alphaTest) {
      EXPECT_EQ(rs[D3DRS_ALPHAREF], k.reference);
      EXPECT_EQ(rs[D3DRS_ALPHAFUNC], static_cast<DWORD>(D3DCMP_LESSEQUAL));
    }
    EXPECT_EQ(rs[D3DRS_ALPHABLENDENABLE], static_cast<DWORD>(TRUE));
    EXPECT_EQ(rs[D3DRS_CULLMODE], static_cast<DWORD>(D3DCULL_NONE));
  }
}

TEST_F(GfxDraw, FlushEndsWithBlendZeroNoTextureAndNoIndices) {
  Quad q;
  q.texture = tex[1];
  // This blend turns the alpha test on and a texture is bound too, so the checks below can tell
  // whether the flush really put the states back.
  q.blend = MakeAlphaRefBlend(0x20);
  ASSERT_NE(gfx->AddQuad(q), nullptr);
  gfx->Render();
  const d3dtest::DeviceState& s = rec->State();
  EXPECT_EQ(s.renderStates[D3DRS_SRCBLEND], static_cast<DWORD>(D3DBLEND_SRCALPHA));
  EXPECT_EQ(s.renderStates[D3DRS_DESTBLEND], static_cast<DWORD>(D3DBLEND_INVSRCALPHA));
  EXPECT_EQ(s.renderStates[D3DRS_ALPHATESTENABLE], static_cast<DWORD>(FALSE));
  EXPECT_EQ(s.textures[0], nullptr);
  EXPECT_EQ(s.indices, nullptr);
  // The lines are drawn after the quads, so their vertex format and stride are what remains set
  // when the frame ends.
  EXPECT_EQ(s.fvf, kLineFvf);
  EXPECT_EQ(s.stride, sizeof(LineVertex));
  EXPECT_EQ(s.renderStates[D3DRS_ZWRITEENABLE], static_cast<DWORD>(FALSE));
  // The scene was closed and the frame presented.
  EXPECT_EQ(rec->Count(Op::BeginScene), 1u);
  EXPECT_EQ(rec->Count(Op::EndScene), 1u);
  EXPECT_EQ(rec->Count(Op::Present), 1u);
}

TEST_F(GfxDraw, AFrameTakes8191QuadsAndRefusesTheRest) {
  Quad q;
  q.texture = tex[0];
  q.blend = 0;
  std::vector<QuadVertex*> got;
  // Two more than fit, to show that a refusal does not make room and that the quad after it is
  // refused as well.
  for (int i = 0; i < 8193; ++i) got.push_back(gfx->AddQuad(q));
  for (int i = 0; i < 8191; ++i) ASSERT_NE(got[i], nullptr) << i;
  EXPECT_EQ(got[8191], nullptr);
  EXPECT_EQ(got[8192], nullptr);
  // Custom entries share the same limit.
  Custom custom;
  // AddCustomDraw is not asked for a result here. That the full frame dropped the entry shows only
  // in the call count staying at 0.
  gfx->AddCustomDraw(&custom);
  gfx->Render();
  EXPECT_EQ(custom.calls, 0);
  const auto draws = Draws();
  ASSERT_EQ(draws.size(), 1u);
  // The refused quads leave no trace in the draw: 8191 x 4 = 32764 vertices and 8191 x 2 = 16382
  // triangles.
  EXPECT_EQ(draws[0]->args, (std::vector<std::uint64_t>{D3DPT_TRIANGLELIST, 0, 8191 * 4, 0, 8191 * 2}));
  EXPECT_EQ(draws[0]->result, D3D_OK);
  // The next frame starts from the first quad again.
  rec->ClearCalls();
  // The same address as the very first quad: drawing the frame set the write position back to the
  // start of the buffer.
  EXPECT_EQ(gfx->AddQuad(q), got[0]);
  gfx->Render();
  ASSERT_EQ(Draws().size(), 1u);
  EXPECT_EQ(Draws()[0]->args[2], 4u);
}

TEST_F(GfxDraw, MoreSpritesThanTheDrawListHoldsGrowItAndAllAreUpdated) {
  SpriteNode* node = AddNode();
  // No event log here, since thousands of entries would be collected and not read.
  node->log = nullptr;
  // Eight more than the list's first capacity of 8192, which makes it double to 16384 while the
  // scene is being collected.
  const int n = 8200;
  for (int i = 0; i < n; ++i) node->Add("s", i % 7).Texture(tex[0]);
  EXPECT_EQ(gfx->GetDrawListCapacity(), 8192u);
  gfx->TraverseScene();
  EXPECT_EQ(gfx->GetDrawListCount(), static_cast<std::uint32_t>(n));
  EXPECT_EQ(gfx->GetDrawListCapacity(), 16384u);
  // Copied before the flush empties the list. Both sides are then sorted by address, because the
  // question is whether each sprite is listed exactly once, not in which order.
  std::vector<Sprite*> listed(gfx->GetDrawList(), gfx->GetDrawList() + n);
  std::sort(listed.begin(), listed.end());
  std::vector<Sprite*> made;
  for (auto& s : node->sprites) made.push_back(s.get());
  std::sort(made.begin(), made.end());
  EXPECT_EQ(listed, made);
  gfx->Flush();  // the sprites are drawn; not updated outside a frame
  // A frame: every sprite draws and updates, but only 8191 quads are taken.
  rec->ClearCalls();
  gfx->Render();
  int updated = 0, drawn = 0;
  for (auto& s : node->sprites) {
    updated += s->updates;
    drawn += s->draws;
  }
  EXPECT_EQ(updated, n);
  // One draw from the Flush above and one from Render. The updates stay at one per sprite because
  // Flush alone does not update.
  EXPECT_EQ(drawn, 2 * n);
  UINT quads = 0;
  // The fifth argument is the triangle count, two per quad. Adding up over all the runs makes the
  // result independent of how the frame was split.
  for (const auto* d : Draws()) quads += static_cast<UINT>(d->args[4] / 2);
  EXPECT_EQ(quads, 8191u);
  EXPECT_EQ(gfx->GetDrawListCount(), 0u);
}

struct FadeCase {
  bool dim;  // brightness 119, else 255
  std::uint32_t in, out;
};

// A colour channel is multiplied by the brightness and divided by 256, with the fraction dropped;
// alpha is left alone. Dividing by 256 and not 255 is why 255 x 255 gives 254.
TEST_F(GfxDraw, FadedQuadsTakeTheBrightnessFromTheFirstCorner) {
  const FadeCase cases[] = {
      {true, 0xFF808080u, 0xFF3B3B3Bu},   // 0x80 x 119 / 256 = 59
      {false, 0xFF808080u, 0xFF7F7F7Fu},  // 0x80 x 255 / 256 = 127
      {false, 0xFFFFFFFFu, 0xFFFEFEFEu},  // full brightness still takes one off
      {true, 0x40FF0010u, 0x40760007u},   // alpha kept: 255 -> 118, 16 -> 7
      {false, 0x00000000u, 0x00000000u},
  };
  for (const FadeCase& k : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << k.in);
    if (k.dim)
      gfx->SetBrightnessMin();
    else
      gfx->SetBrightnessMax();
    Quad q;
    q.texture = tex[0];
    q.blend = 0;
    q.v[0].color = k.in;
    // Black would stay black if corners were faded one by one, so the loop below also proves that
    // the first corner's result is copied to the other three.
    q.v[1].color = 0xFF000000u;  // only the first corner counts
    // The pointer leads to the vertices in the buffer, so the faded colours can be read before
    // anything is drawn.
    QuadVertex* p = gfx->AddQuadFaded(q);
    ASSERT_NE(p, nullptr);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(p[i].color, k.out) << i;
  }
  gfx->Render();
}

TEST_F(GfxDraw, FadeableModelsDrawFadedOthersDoNot) {
  gfx->SetBrightnessMin();
  SpriteNode* faded = AddNode("faded", true);
  faded->Add("f", 1).Place(0, 0, 1, 1, 0xFF808080u);
  SpriteNode* plain = AddNode("plain", false);
  plain->Add("p", 2).Place(0, 0, 1, 1, 0xFF808080u);
  gfx->Render();
  // Same texture state and same blend, so both sprites are in one draw. Layer 1 puts the faded one
  // in vertices 0 to 3 and layer 2 the plain one in 4 to 7.
  const auto v = DrawnVertices(Draws().at(0));
  ASSERT_EQ(v.size(), 8u);
  EXPECT_EQ(v[0].color, 0xFF3B3B3Bu);
  EXPECT_EQ(v[4].color, 0xFF808080u);
}

// One line more than fits is added. The last is dropped without a sign to the caller, and the 2047
// before it must be unharmed.
TEST_F(GfxDraw, LinesAfterTheQuadsUpTo2047AFrame) {
  for (int i = 0; i < 2048; ++i)
    gfx->AddLine(math::vector2(i, 1), math::vector2(i, 2), 0xFF00FF00u + static_cast<std::uint32_t>(i));
  gfx->Render();
  const auto lines = rec->CallsOf(Op::DrawPrimitive);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0]->args, (std::vector<std::uint64_t>{D3DPT_LINELIST, 0, 2047}));
  ASSERT_TRUE(lines[0]->draw);
  const auto& bytes = lines[0]->draw->vertices;
  // Two vertices a line, so 2 x 2047 = 4094. The check also keeps the copy below within its
  // target.
  ASSERT_EQ(bytes.size(), 4094u * sizeof(LineVertex));
  std::vector<LineVertex> v(4094);
  std::memcpy(v.data(), bytes.data(), bytes.size());
  // The first line, one from the middle and the last that fits. x and colour depend on i, so a
  // line written to the wrong place would be noticed.
  for (int i : {0, 1000, 2046}) {
    const LineVertex& a = v[2 * i];
    const LineVertex& b = v[2 * i + 1];
    EXPECT_EQ(a.x, static_cast<float>(i));
    EXPECT_EQ(a.y, 1.0f);
    EXPECT_EQ(b.y, 2.0f);
    EXPECT_EQ(a.z, 0.0f);
    EXPECT_EQ(a.rhw, 1.0f);
    EXPECT_EQ(b.color, 0xFF00FF00u + static_cast<std::uint32_t>(i));
  }
  EXPECT_EQ(lines[0]->draw->state.fvf, kLineFvf);
  // A frame without lines still draws the (empty) list.
  rec->ClearCalls();
  gfx->Render();
  ASSERT_EQ(rec->CallsOf(Op::DrawPrimitive).size(), 1u);
  // The call is made with a count of 0, which also shows that the lines of the frame before were
  // not kept.
  EXPECT_EQ(rec->CallsOf(Op::DrawPrimitive)[0]->args[2], 0u);
}

TEST_F(GfxDraw, CrossAndHitZoneOutlineAreLines) {
  gfx->DrawCross(math::vector2(10, 20), 0xFFFF0000u, 7);  // half 3
  Senszone zone;
  // The order matters: room for the points, the points, Finish, then the transform, and the
  // drawing last, since the outline is drawn at the transformed points.
  zone.Alloc(3);
  zone.SetPoint(0, math::vector2(0, 0));
  zone.SetPoint(1, math::vector2(10, 0));
  zone.SetPoint(2, math::vector2(10, 10));
  zone.Finish();
  math::matrix3 m(true);
  m.SetTranslation(math::vector2(100, 200));
  zone.Transform(m);
  zone.DebugDraw(0xFF0000FFu);
  gfx->Render();
  const auto lines = rec->CallsOf(Op::DrawPrimitive);
  ASSERT_EQ(lines.size(), 1u);
  // Two lines for the cross and three for the triangle, whose last edge goes back to its first
  // point.
  ASSERT_EQ(lines[0]->args[2], 5u);
  std::vector<LineVertex> v(10);
  std::memcpy(v.data(), lines[0]->draw->vertices.data(), v.size() * sizeof(LineVertex));
  // The arms of the cross reach 3 to both sides, so 10 becomes 13 and 7. The zone's corners are
  // moved by (100, 200), which takes (10, 10) to (110, 210).
  const float want[10][2] = {{13, 20},  {7, 20},   {10, 23},  {10, 17},  {100, 200},
                             {110, 200}, {110, 200}, {110, 210}, {110, 210}, {100, 200}};
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(v[i].x, want[i][0]) << i;
    EXPECT_EQ(v[i].y, want[i][1]) << i;
    EXPECT_EQ(v[i].color, i < 4 ? 0xFFFF0000u : 0xFF0000FFu) << i;
  }
}

// Records the states it draws in and leaves some behind.
class StateProbe : public ICustomDraw {
 public:
  explicit StateProbe(std::shared_ptr<d3dtest::Recorder> r) : rec(std::move(r)) {}
  void DrawCustom(Gfx* gfx) override {
    // A copy, because the recorder's state moves on with the calls that follow and the test looks
    // at it after the frame.
    during = rec->State();
    math::matrix4 moved(true);
    moved.m30 = 50;
    gfx->SetWorldMatrix(moved);
    // Goes straight to the device, past the renderer. Whatever the renderer remembers about the
    // blend is wrong from here on.
    static_cast<Gfx_DX8*>(gfx)->GetDevice()->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ZERO);
  }
  std::shared_ptr<d3dtest::Recorder> rec;
  d3dtest::DeviceState during{};
};

TEST_F(GfxDraw, CustomEntriesDrawWithDepthAndLeaveTheNextRunToBindItsOwn) {
  StateProbe probe(rec);
  Quad q;
  q.texture = tex[0];
  // Both quads have the same texture and blend. A renderer that compared the second with the first
  // and skipped the unchanged states would draw it with what the probe left behind.
  q.blend = 1;
  ASSERT_NE(gfx->AddQuad(q), nullptr);
  gfx->AddCustomDraw(&probe);
  ASSERT_NE(gfx->AddQuad(q), nullptr);
  gfx->Render();
  EXPECT_EQ(probe.during.renderStates[D3DRS_ZWRITEENABLE], static_cast<DWORD>(TRUE));
  EXPECT_EQ(probe.during.renderStates[D3DRS_ZENABLE], static_cast<DWORD>(D3DZB_TRUE));
  EXPECT_EQ(probe.during.renderStates[D3DRS_CULLMODE], static_cast<DWORD>(D3DCULL_CCW));

  const auto draws = Draws();
  ASSERT_EQ(draws.size(), 2u);
  const d3dtest::DeviceState& after = draws[1]->draw->state;
  EXPECT_EQ(after.renderStates[D3DRS_ZWRITEENABLE], static_cast<DWORD>(FALSE));
  EXPECT_EQ(after.renderStates[D3DRS_ZENABLE], static_cast<DWORD>(D3DZB_FALSE));
  EXPECT_EQ(after.renderStates[D3DRS_CULLMODE], static_cast<DWORD>(D3DCULL_NONE));
  EXPECT_EQ(after.renderStates[D3DRS_SRCBLEND], static_cast<DWORD>(D3DBLEND_ONE));
  EXPECT_EQ(after.renderStates[D3DRS_DESTBLEND], static_cast<DWORD>(D3DBLEND_ONE));
  // The probe moved the world by 50 in x; back at 0, the next quads land on their own pixels
  // again.
  EXPECT_EQ(after.world.m[3][0], 0.0f);
  EXPECT_EQ(after.textures[0], Object(0));
  EXPECT_EQ(draws[1]->args, (std::vector<std::uint64_t>{D3DPT_TRIANGLELIST, 8, 4, 12, 2}));
  // The texture was bound again after the custom draw, though it was the
  // same one.
  std::size_t binds = 0;
  // The recorder keeps the pointer as SetTexture received it, as a base texture. The cast makes
  // the same conversion before the addresses are compared.
  for (const auto* c : rec->CallsOf(Op::SetTexture))
    if (c->args[1] == d3dtest::Address(static_cast<IDirect3DBaseTexture8*>(Object(0)))) ++binds;
  EXPECT_EQ(binds, 2u);
}

TEST_F(GfxDraw, AFailedLockDropsThatQuadOrLineOnly) {
  // The failure applies to one lock. It is used up by the first AddQuad, so the next call for a
  // quad succeeds.
  rec->Fail(Op::Lock, D3DERR_INVALIDCALL);
  Quad q;
  q.texture = tex[0];
  EXPECT_EQ(gfx->AddQuad(q), nullptr);
  // The next quad tries the lock again.
  EXPECT_NE(gfx->AddQuadFaded(q), nullptr);
  // Set again only now, after the quad has had its lock, so that it strikes the first line and not
  // the quad.
  rec->Fail(Op::Lock, D3DERR_INVALIDCALL);
  gfx->AddLine(math::vector2(0, 0), math::vector2(1, 1), 0xFFFFFFFFu);
  gfx->AddLine(math::vector2(2, 2), math::vector2(3, 3), 0xFFFFFFFFu);
  gfx->Render();
  ASSERT_EQ(Draws().size(), 1u);
  // Four vertices are one quad: the refused one took no slot, and no gap is drawn in its place.
  // The same holds for the single line below.
  EXPECT_EQ(Draws()[0]->args[2], 4u);
  ASSERT_EQ(rec->CallsOf(Op::DrawPrimitive).size(), 1u);
  EXPECT_EQ(rec->CallsOf(Op::DrawPrimitive)[0]->args[2], 1u);
}

}  // namespace
