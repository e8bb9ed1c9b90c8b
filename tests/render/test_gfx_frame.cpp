// The frame on the recording device: its order of steps, the failures and
// the lost device, the brightness fade, the cursors, and the renderer's
// tables and texture, mesh and matrix operations.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "framework/Mouse.h"
#include "framework/SignalManager.h"
#include "framework/Timer.h"
#include "platform/TestHooks.h"
#include "render/device/CursorShapes.h"
#include "render/scene/TransformNode.h"
#include "render/text/gfxFont.h"
#include "tests/render/GfxFixture.h"

using d3dtest::Op;
using gfxtest::SpriteNode;
using gfxtest::TestSprite;

namespace {

// The reading of the stepped clock. FrameAfter alone moves it, so frames drawn by a direct call of
// gfx->Render pass in zero time. It is not set back between tests; it just goes on growing.
std::int64_t g_ticks = 0;
std::int64_t Ticks() { return g_ticks; }

// A mouse without buttons: a test writes `raw`, and both position getters hand out that same
// vector.
struct TestMouse : Mouse {
  math::vector2 raw{0.0f, 0.0f};
  void Init(HWND, int, int) override {}
  bool IsDown(int) override { return false; }
  bool WasReleased(int) override { return false; }
  bool WasDoubleClicked(int) override { return false; }
  bool IsUp(int) override { return true; }
  bool JustPressed(int) override { return false; }
  bool JustReleased(int) override { return false; }
  const math::vector2& GetPosition() override { return raw; }
  const math::vector2& GetRawPosition() override { return raw; }
  void SetPosition(const math::vector2& p) override { raw = p; }
  void Update() override {}
};

class GfxFrame : public gfxtest::GfxFixture {
 protected:
  // The fixture comes first, then the clock, and the timer last: its update takes in the jump from
  // the real clock to Ticks, which would otherwise land in the elapsed time of the first measured
  // frame.
  void SetUp() override {
    GfxFixture::SetUp();
    platformtest::SetClock(&Ticks, 1000);  // a tick a millisecond
    StartRecording();
    Timer::Instance()->Update();  // frames from now on see the hand-stepped time
  }
  // The clock hook is taken out last, so the fixture's own teardown still runs on the stepped
  // clock.
  void TearDown() override {
    GfxFixture::TearDown();
    platformtest::SetClock(nullptr, 0);
  }
  // The operations of the last frame, from the clear on, that tell its steps.
  std::vector<std::string> Steps() const {
    // Goes through everything still on the recorder, so a test that draws several frames calls
    // ClearCalls before the one it wants to see. Failed calls are listed as well: a refused clear
    // still shows as "Clear".
    std::vector<std::string> out;
    for (const d3dtest::Call& c : rec->Calls()) {
      switch (c.op) {
        case Op::Clear:
        case Op::BeginScene:
        case Op::EndScene:
        case Op::DrawIndexedPrimitive:
        case Op::DrawPrimitive:
        case Op::Present:
        case Op::Reset:
          out.push_back(d3dtest::OpName(c.op));
          break;
        default:
          break;
      }
    }
    return out;
  }
  // One frame after `ms` milliseconds of the hand-stepped clock.
  void FrameAfter(int ms) {
    // The order matters: the clock moves, the timer takes the step in, and the frame then sees
    // `ms` as its elapsed time. With 1000 ticks a second, 50 is 0.05 s.
    g_ticks += ms;
    Timer::Instance()->Update();
    gfx->Render();
  }
};

// Notes how many frames were presented when it is updated.
struct PresentProbe : TestSprite {
  std::shared_ptr<d3dtest::Recorder> rec;
  // Overwritten at each update. After one frame, 1 means the update came behind the present; 0
  // would mean it came before.
  std::size_t presentsSeen = 0;
  PresentProbe(TransformNode* owner, std::shared_ptr<d3dtest::Recorder> r)
      : TestSprite(owner, "probe", 0), rec(std::move(r)) {}
  void Update() override {
    TestSprite::Update();
    presentsSeen = rec->Count(Op::Present);
  }
};

// Puts the probe on the draw list ahead of the node's own sprites. The probe is not one of the
// sprites made by Add, so the node deletes it itself. Collect hands the pointer over unchecked, so
// a test sets it before the first frame.
struct ProbeNode : SpriteNode {
  PresentProbe* probe = nullptr;
  bool Collect(Gfx* gfx) override {
    gfx->AddToDrawList(probe);
    return SpriteNode::Collect(gfx);
  }
  ~ProbeNode() override { delete probe; }
};

TEST_F(GfxFrame, StepsOfAFrame) {
  gfx->SetClearColor(0xFF204060u);
  auto* node = new ProbeNode();
  node->log = &events;
  node->probe = new PresentProbe(node, rec);
  node->probe->log = &events;
  node->SetParent(gfx->GetRoot());
  // Added in the reverse of the expected order: the events below show the probe (0), then a (1),
  // then b (3), so the number decides and not the order of adding.
  node->Add("b", 3);
  node->Add("a", 1);
  gfx->AddLine(math::vector2(0, 0), math::vector2(5, 5), 0xFFFFFFFFu);
  gfx->Render();

  // The three sprites share a single indexed draw, and the line comes after them, still inside the
  // scene.
  EXPECT_EQ(Steps(), (std::vector<std::string>{"Clear", "BeginScene", "DrawIndexedPrimitive",
                                               "DrawPrimitive", "EndScene", "Present"}));
  const d3dtest::Call* clear = rec->LastOf(Op::Clear);
  // The arguments in Direct3D's order: no rectangles (count 0, null pointer), the flags, the
  // colour and the stencil value. The depth is a float, so the recorder keeps it apart and it is
  // checked on its own.
  EXPECT_EQ(clear->args, (std::vector<std::uint64_t>{0, 0, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER,
                                                     0xFF204060u, 0}));
  EXPECT_EQ(clear->floats, (std::vector<float>{1.0f}));
  // Depth writing is off for the quads.
  EXPECT_EQ(rec->LastOf(Op::DrawIndexedPrimitive)->draw->state.renderStates[D3DRS_ZWRITEENABLE],
            static_cast<DWORD>(FALSE));
  // Sprites update after the present, in the order they were drawn.
  EXPECT_EQ(node->probe->presentsSeen, 1u);
  EXPECT_EQ(events, (std::vector<std::string>{"D:probe", "D:a", "D:b", "U:probe", "U:a", "U:b"}));
  // The list is emptied by the end of the frame; otherwise these sprites would be drawn again on
  // top of what the next walk collects.
  EXPECT_EQ(gfx->GetDrawListCount(), 0u);
}

TEST_F(GfxFrame, AFailedClearEndsTheFrameBeforeTheWalk) {
  SpriteNode* node = AddNode();
  TestSprite& s = node->Add("s", 0);
  // The failure serves one call only: the second Render below gets through its clear without
  // anything being switched back.
  rec->Fail(Op::Clear, D3DERR_INVALIDCALL);
  gfx->Render();
  // The blank after the apostrophe belongs to the text that is looked for, so changing the logged
  // message means changing it here too.
  EXPECT_TRUE(Logged("Can' t clear")) << Log();
  EXPECT_EQ(Steps(), (std::vector<std::string>{"Clear"}));
  EXPECT_EQ(s.draws, 0);
  EXPECT_EQ(s.updates, 0);
  EXPECT_EQ(gfx->GetDrawListCount(), 0u);
  // The next frame is whole again.
  gfx->Render();
  // One and not two: the frame that ended at the clear gave the sprite no update.
  EXPECT_EQ(s.updates, 1);
}

TEST_F(GfxFrame, AFailedBeginSceneDrawsNothingButKeepsTheLines) {
  SpriteNode* node = AddNode();
  TestSprite& s = node->Add("s", 0);
  gfx->AddLine(math::vector2(0, 0), math::vector2(5, 5), 0xFFFFFFFFu);
  rec->Fail(Op::BeginScene, D3DERR_INVALIDCALL);
  gfx->Render();
  EXPECT_TRUE(Logged("Can' t begin")) << Log();
  EXPECT_EQ(s.draws, 0);
  EXPECT_EQ(rec->Count(Op::DrawIndexedPrimitive), 0u);
  EXPECT_EQ(rec->Count(Op::DrawPrimitive), 0u);
  // Still presented and updated.
  EXPECT_EQ(rec->Count(Op::Present), 1u);
  // Updates do not depend on the drawing, so the sprite moves on although it was not drawn in this
  // frame.
  EXPECT_EQ(s.updates, 1);
  rec->ClearCalls();
  gfx->AddLine(math::vector2(1, 1), math::vector2(6, 6), 0xFFFFFFFFu);
  gfx->Render();
  EXPECT_EQ(s.draws, 1);
  ASSERT_EQ(rec->CallsOf(Op::DrawPrimitive).size(), 1u);
  // The third argument of DrawPrimitive is the primitive count: the line kept from the failed
  // frame plus the new one make 2, drawn in one call.
  EXPECT_EQ(rec->CallsOf(Op::DrawPrimitive)[0]->args[2], 2u);
}

TEST_F(GfxFrame, ALostDeviceSkipsThePresentUntilItCanBeReset) {
  SpriteNode* node = AddNode();
  TestSprite& s = node->Add("s", 0);
  rec->LoseDevice();
  gfx->Render();
  EXPECT_EQ(rec->Count(Op::Present), 0u);
  EXPECT_EQ(s.updates, 1);
  // A device that is merely lost does not raise the flag. Only one that reports it can be reset
  // does, as the next frame shows.
  EXPECT_FALSE(gfx->NeedsReset());
  // Ready to be reset: still no present, and the next frame restores first.
  rec->MakeResettable();
  rec->ClearCalls();
  gfx->Render();
  EXPECT_EQ(rec->Count(Op::Present), 0u);
  EXPECT_EQ(s.updates, 2);
  // The flag is set by this frame but acted on at the start of the next, which is why a Reset
  // turns up only in the third frame's steps.
  EXPECT_TRUE(gfx->NeedsReset());
  rec->ClearCalls();
  gfx->Render();
  EXPECT_EQ(Steps(), (std::vector<std::string>{"Reset", "Clear", "BeginScene",
                                               "DrawIndexedPrimitive", "DrawPrimitive",
                                               "EndScene", "Present"}));
  EXPECT_FALSE(gfx->NeedsReset());
  EXPECT_EQ(s.updates, 3);
}

TEST_F(GfxFrame, WhileTheDeviceStaysLostTheRestoreIsTriedEachFrame) {
  SpriteNode* node = AddNode();
  TestSprite& s = node->Add("s", 0);
  rec->MakeResettable();
  gfx->Render();
  ASSERT_TRUE(gfx->NeedsReset());
  rec->LoseDevice();
  rec->ClearCalls();
  // The first frame left the reset pending, and the device has been lost again since, so each of
  // these frames tries the restore and gives up there.
  for (int i = 0; i < 3; ++i) gfx->Render();
  // The frame ends at the restore: no clear, no drawing, no update.
  EXPECT_EQ(Steps(), std::vector<std::string>{});
  // One question to the device per frame, 3 for 3 frames. No Reset is attempted while the answer
  // is "lost", or Steps would have listed it.
  EXPECT_EQ(rec->Count(Op::TestCooperativeLevel), 3u);
  EXPECT_EQ(s.updates, 1);
  // Lost during the reset itself.
  rec->MakeResettable();
  // The device says it is ready, so the restore gets as far as Reset and fails there. The flag has
  // to stay up, or the next Render would not try again; that one succeeds, as the failure is used
  // up.
  rec->Fail(Op::Reset, D3DERR_DEVICELOST);
  gfx->Render();
  EXPECT_TRUE(gfx->NeedsReset());
  EXPECT_EQ(s.updates, 1);
  gfx->Render();
  EXPECT_FALSE(gfx->NeedsReset());
  EXPECT_EQ(s.updates, 2);
}

TEST_F(GfxFrame, PauseDimsToExactly119AndResumeBringsBack255) {
  Signal* pause = GetSignal(SIGNAL_PAUSE_REQUEST);
  pause->Emit(ToSignalValue(true));
  EXPECT_EQ(gfx->GetBrightnessSpeed(), -255);
  float last = gfx->GetBrightness();
  int frames = 0;
  // The limit of 100 frames keeps the test from hanging if the speed never came to 0.
  while (gfx->GetBrightnessSpeed() != 0 && frames < 100) {
    FrameAfter(50);  // 12.75 a frame
    EXPECT_LT(gfx->GetBrightness(), last);
    last = gfx->GetBrightness();
    ++frames;
  }
  // An exact comparison works because the last step is cut off at the limit: ten frames take 255
  // down to 127.5, and the eleventh would reach 114.75 but stops at 119.
  EXPECT_EQ(gfx->GetBrightness(), 119.0f);
  EXPECT_EQ(frames, 11);  // 136 / 12.75 = 10.7
  FrameAfter(50);
  EXPECT_EQ(gfx->GetBrightness(), 119.0f);

  pause->Emit(ToSignalValue(false));
  for (int i = 0; i < 5; ++i) FrameAfter(50);
  // Five frames up from 119 give 182.75. This is a sum of rounded steps with no limit reached,
  // hence NEAR.
  EXPECT_NEAR(gfx->GetBrightness(), 119.0f + 5 * 12.75f, 1e-3);
  // A pause request half-way turns the fade round.
  pause->Emit(ToSignalValue(true));
  FrameAfter(50);
  // One step back down from 182.75 gives 170, so the turn starts at the current brightness and
  // does not jump to either end.
  EXPECT_NEAR(gfx->GetBrightness(), 119.0f + 4 * 12.75f, 1e-3);
  pause->Emit(ToSignalValue(false));
  // From 170 the way up is 85, or 6.7 steps, so the seventh frame reaches 255. The remaining
  // frames check that it stays there and that the speed has gone to 0.
  for (int i = 0; i < 20; ++i) FrameAfter(50);
  EXPECT_EQ(gfx->GetBrightness(), 255.0f);
  EXPECT_EQ(gfx->GetBrightnessSpeed(), 0);

  // These two set the end values at once, without a frame in between.
  gfx->SetBrightnessMin();
  EXPECT_EQ(gfx->GetBrightness(), 119.0f);
  gfx->SetBrightnessMax();
  EXPECT_EQ(gfx->GetBrightness(), 255.0f);
}

HCURSOR CurrentCursor() {
  // SetCursor returns the cursor it replaces, so the current one is read by swapping in none and
  // then putting it back.
  HCURSOR c = SetCursor(nullptr);
  SetCursor(c);
  return c;
}

TEST_F(GfxFrame, CursorHandles) {
  EXPECT_EQ(gfx->GetCursorHandle(0), LoadCursorA(nullptr, MAKEINTRESOURCEA(IDC_ARROW)));
  for (int i = 1; i < 5; ++i) {
    EXPECT_NE(gfx->GetCursorHandle(i), nullptr) << i;
    // The handles must differ pairwise, or the cursor tests below could not tell from the handle
    // which cursor is shown.
    for (int j = 0; j < i; ++j) EXPECT_NE(gfx->GetCursorHandle(i), gfx->GetCursorHandle(j));
  }
  // The valid indexes are 0 to 4; either side of that gives null.
  EXPECT_EQ(gfx->GetCursorHandle(5), nullptr);
  EXPECT_EQ(gfx->GetCursorHandle(-1), nullptr);
  EXPECT_EQ(gfx->GetShownCursor(), 0);
  EXPECT_TRUE(gfx->IsSystemCursor());
}

TEST_F(GfxFrame, BusyCursorsWinUntilTheBusySpellEnds) {
  // Starts from no cursor, so that the handle found next can only come from SelectCursor.
  SetCursor(nullptr);
  gfx->SelectCursor(1, false);
  EXPECT_EQ(CurrentCursor(), gfx->GetCursorHandle(1));
  // Indexes out of range change nothing: 1 stays the shown cursor.
  gfx->SelectCursor(7, false);
  gfx->SelectCursor(-1, false);
  EXPECT_EQ(gfx->GetShownCursor(), 1);
  // Not busy: 3 and 4 are noted but not shown.
  gfx->SelectCursor(4, false);
  EXPECT_EQ(CurrentCursor(), gfx->GetCursorHandle(1));
  // GetShownCursor reports the noted index, so outside a busy spell it can differ from what is on
  // the screen: here 4 is noted while cursor 1 is still up.
  EXPECT_EQ(gfx->GetShownCursor(), 4);
  gfx->SelectCursor(0, false);
  EXPECT_EQ(CurrentCursor(), gfx->GetCursorHandle(0));

  gfx->SetBusy(true);
  EXPECT_TRUE(gfx->IsBusy());
  EXPECT_EQ(CurrentCursor(), gfx->GetCursorHandle(3));
  // During a busy spell the request is remembered but not shown. Once the spell ends cursor 1
  // appears, not the 0 that was up before it, so the latest request wins over the earlier cursor.
  gfx->SelectCursor(1, false);
  EXPECT_EQ(CurrentCursor(), gfx->GetCursorHandle(3));
  EXPECT_EQ(gfx->GetShownCursor(), 3);
  gfx->SetBusy(false);
  EXPECT_FALSE(gfx->IsBusy());
  EXPECT_EQ(CurrentCursor(), gfx->GetCursorHandle(1));
  EXPECT_EQ(gfx->GetShownCursor(), 1);

  // A second way into the busy state, with cursor 4 in place of 3. Of the two requests made
  // meanwhile, the last one (0) is shown afterwards.
  gfx->SetWaitCursor();
  EXPECT_TRUE(gfx->IsBusy());
  EXPECT_EQ(CurrentCursor(), gfx->GetCursorHandle(4));
  gfx->SelectCursor(2, false);
  gfx->SelectCursor(0, false);
  EXPECT_EQ(CurrentCursor(), gfx->GetCursorHandle(4));
  gfx->EndBusy();
  EXPECT_EQ(CurrentCursor(), gfx->GetCursorHandle(0));
  gfx->EndBusy();  // not busy: nothing
  EXPECT_EQ(CurrentCursor(), gfx->GetCursorHandle(0));
}

// Keeps the layer of each SetLayer call that has `lowest` set. Nothing is passed on to Model, so
// the node's real layer stays as it was.
struct CursorNode : Model {
  std::vector<int> layers;
  explicit CursorNode(const char* name) : Model(name) {}
  void SetLayer(int layer, bool lowest, bool) override {
    if (lowest) layers.push_back(layer);
  }
};

TEST_F(GfxFrame, CursorNodesReplaceTheSystemCursor) {
  auto* hover = new CursorNode("hover");
  hover->SetParent(gfx->GetRoot());
  auto* press = new CursorNode("press");
  press->SetParent(gfx->GetRoot());
  gfx->SetCursorSprite(hover, 1);
  gfx->SetCursorSprite(press, 2);
  gfx->SetCursorSprite(hover, 9);  // ignored
  EXPECT_FALSE(gfx->IsSystemCursor());
  EXPECT_EQ(CurrentCursor(), nullptr);
  // A single entry also shows that the call with index 9 did nothing to the node; a second set-up
  // would have added another.
  EXPECT_EQ(hover->layers, (std::vector<int>{0x0FFFFFFF}));
  EXPECT_FALSE(hover->IsFadeable());
  EXPECT_FALSE(hover->IsActive());
  EXPECT_EQ(gfx->GetCursorSprite(1), hover);
  // Index 3 is valid but has no node, 5 is out of range; both answer null.
  EXPECT_EQ(gfx->GetCursorSprite(3), nullptr);
  EXPECT_EQ(gfx->GetCursorSprite(5), nullptr);

  gfx->SelectCursor(1, false);
  EXPECT_TRUE(hover->IsActive());
  EXPECT_FALSE(press->IsActive());
  EXPECT_EQ(CurrentCursor(), nullptr);
  gfx->SelectCursor(2, false);
  EXPECT_FALSE(hover->IsActive());
  EXPECT_TRUE(press->IsActive());

  // The shown cursor's node follows the mouse each frame.
  auto* mouse = new TestMouse();
  // From here the renderer finds this mouse through the singleton, so writing `raw` steers the
  // cursor.
  Singleton<Mouse>::Replace(mouse);
  mouse->raw = math::vector2(123.0f, 45.0f);
  gfx->Render();
  EXPECT_EQ(press->GetPosition(), math::vector2(123.0f, 45.0f));
  // The node of a cursor that is not shown is left where it was.
  EXPECT_EQ(hover->GetPosition(), math::vector2(0.0f, 0.0f));

  // Going back to the system cursor hides the nodes but keeps the selection: 2 was chosen last, so
  // its handle comes up.
  gfx->UseSystemCursor(true);
  EXPECT_TRUE(gfx->IsSystemCursor());
  EXPECT_FALSE(hover->IsActive());
  EXPECT_FALSE(press->IsActive());
  EXPECT_EQ(CurrentCursor(), gfx->GetCursorHandle(2));
}

TEST_F(GfxFrame, CursorModelIsANewModelUnderTheRoot) {
  // No model of this name is in the table. The node is still made and hung under the root, with
  // model id -1.
  gfx->SetCursorModel("arrowModel", 1);
  auto* model = dynamic_cast<Model*>(gfx->GetCursorSprite(1));
  ASSERT_NE(model, nullptr);
  EXPECT_EQ(model->GetParent(), gfx->GetRoot());
  EXPECT_FALSE(model->IsFadeable());
  EXPECT_EQ(model->GetModelId(), -1);  // no such model
}

TEST(CursorShapes, HandsWithTheirHotSpots) {
  for (int i = 1; i <= 4; ++i) {
    SCOPED_TRACE(i);
    const CursorShape s = MakeCursorShape(i);
    // The pressed hand has moved down from its hot spot.
    EXPECT_EQ(s.IsDrawn(s.hotX, s.hotY), i != 2);
    // White and black pixels are counted with generous lower limits, so the drawings can be
    // touched up without breaking the test. White is asked first, which leaves for black those
    // that are drawn but not white.
    int white = 0, black = 0;
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x) {
        if (s.IsWhite(x, y))
          ++white;
        else if (s.IsDrawn(x, y))
          ++black;
      }
    EXPECT_GT(white, 60);
    EXPECT_GT(black, 30);
  }
  const CursorShape hover = MakeCursorShape(1), pressed = MakeCursorShape(2);
  EXPECT_EQ(hover.hotX, 7);
  EXPECT_EQ(hover.hotY, 0);
  EXPECT_EQ(pressed.hotX, 7);
  EXPECT_EQ(pressed.hotY, 0);
  // The pressed hand is the hover hand two rows lower.
  EXPECT_EQ(std::memcmp(pressed.andMask + 2 * 4, hover.andMask, 30 * 4), 0);
  // A row is 32 one-bit pixels, or 4 bytes: the offset of 2 * 4 skips two rows and 30 * 4 covers
  // the rest. The hover hand's last two rows have no counterpart and are not compared.
  EXPECT_EQ(std::memcmp(pressed.xorMask + 2 * 4, hover.xorMask, 30 * 4), 0);
  EXPECT_FALSE(pressed.IsDrawn(7, 0));
  EXPECT_TRUE(pressed.IsDrawn(7, 2));
  for (int i : {3, 4}) {
    const CursorShape s = MakeCursorShape(i);
    EXPECT_EQ(s.hotX, 15);
    EXPECT_EQ(s.hotY, 15);
    EXPECT_TRUE(s.IsWhite(15, 15)) << "the palm";
  }
  // 128 bytes is a whole mask, 32 rows of 4 bytes, so the two busy hands must differ somewhere in
  // their outline.
  EXPECT_NE(std::memcmp(MakeCursorShape(3).andMask, MakeCursorShape(4).andMask, 128), 0);
  const CursorShape none = MakeCursorShape(0);
  EXPECT_FALSE(none.IsDrawn(15, 15));
}

// Definitions with heap parts, as the model files make them.
ModelDefinition MakeDefinition(int points) {
  // The parts are made with plain new and new[], and the caller gets raw pointers to them.
  // ModelTable moves the definition into the renderer's table, which then has to free each part in
  // the matching way.
  ModelDefinition d;
  d.imageCount = 1;
  d.images = new ImageRecord[1];
  d.images[0].texture = new char[8]{'a', '.', 'p', 'n', 'g', 0};
  // With 0 points the whole block is left out, which gives the table test a model without named
  // points.
  if (points > 0) {
    d.points = new NamedPoints;
    d.points->count = static_cast<std::uint32_t>(points);
    d.points->points = new math::vector2[points];
    d.points->values = new int[points];
    d.points->names = new char*[points];
    for (int i = 0; i < points; ++i) {
      d.points->points[i] = math::vector2(i, 2 * i);
      d.points->values[i] = i;
      // Only the first point has a name. The others are null, so whatever reads or frees the names
      // has to accept null entries.
      d.points->names[i] = i == 0 ? new char[3]{'p', '0', 0} : nullptr;
    }
  }
  d.animationCount = 1;
  d.animations = new AnimRecord[1];
  d.animations[0].imageCount = 2;
  d.animations[0].images = new ImageRecord[2];
  d.animations[0].frameCount = 1;
  // The sizes follow the counts set just above: one list for the one frame, with two entries for
  // the two images.
  d.animations[0].frameLists = new std::uint32_t*[1]{new std::uint32_t[2]{1, 0}};
  d.bounds = new math::rect(0, 0, 10, 10);
  return d;
}

TEST_F(GfxFrame, ModelTable) {
  gfx->models_.push_back(MakeDefinition(3));
  gfx->models_.push_back(MakeDefinition(0));
  gfx->modelNames_["btn"] = 0;
  // Two names for the same model, to see which one the lookup by id picks.
  gfx->modelNames_["alias"] = 0;
  gfx->modelNames_["chip"] = 1;
  // The addresses are compared only after both definitions are in: another push_back could move
  // the vector's elements and leave earlier pointers dangling.
  EXPECT_EQ(gfx->GetModelDef(0), &gfx->models_[0]);
  EXPECT_EQ(gfx->GetModelDef(1), &gfx->models_[1]);
  EXPECT_EQ(gfx->GetModelDef(2), nullptr);
  EXPECT_EQ(gfx->GetModelDef(-1), nullptr);
  EXPECT_EQ(gfx->FindModelId("chip"), 1);
  // Names are matched whole and with their case: neither "Chip" nor the beginning "chi" finds
  // "chip".
  EXPECT_EQ(gfx->FindModelId("Chip"), -1);
  EXPECT_EQ(gfx->FindModelId("chi"), -1);
  EXPECT_EQ(gfx->FindModelId(nullptr), -1);
  EXPECT_STREQ(gfx->GetModelName(0), "alias");  // the first in name order
  EXPECT_STREQ(gfx->GetModelName(1), "chip");
  // An unknown id gives the text "NULL", not a null pointer, so the result can be printed as it
  // is.
  EXPECT_STREQ(gfx->GetModelName(2), "NULL");
  EXPECT_STREQ(gfx->GetModelName(-1), "NULL");
  const auto points = gfx->GetModelPoints(0);
  ASSERT_EQ(points.size(), 3u);
  EXPECT_EQ(points[2], math::vector2(2, 4));
  EXPECT_TRUE(gfx->GetModelPoints(1).empty());
  // An unknown id and a model without points give the same empty list, so a caller cannot tell
  // them apart by this.
  EXPECT_TRUE(gfx->GetModelPoints(7).empty());
  // The definitions' heap parts go with the renderer (the leak check
  // watches).
}

TEST_F(GfxFrame, FontTable) {
  EXPECT_TRUE(gfx->IsFontTableEmpty());
  EXPECT_EQ(gfx->GetFont(-1), nullptr);
  // A null name stands for the first font: -1 while the table is empty, 0 as soon as there is one.
  // GetFont(-1) follows the same rule, while -2 is simply out of range.
  EXPECT_EQ(gfx->GetFontIndex(nullptr), -1);
  auto* text = new gfxFont();
  auto* title = new gfxFont();
  gfx->fonts_.push_back(FontEntry{"text", text});
  gfx->fonts_.push_back(FontEntry{"title", title});
  EXPECT_FALSE(gfx->IsFontTableEmpty());
  EXPECT_EQ(gfx->GetFontIndex(nullptr), 0);
  EXPECT_EQ(gfx->GetFontIndex("title"), 1);
  EXPECT_EQ(gfx->GetFontIndex("Title"), -1);
  EXPECT_EQ(gfx->GetFont(-1), text);
  EXPECT_EQ(gfx->GetFont(1), title);
  EXPECT_EQ(gfx->GetFont(2), nullptr);
  EXPECT_EQ(gfx->GetFont(-2), nullptr);
  // A font gives its texture back when it goes.
  auto* owned = new gfxFont();
  owned->texture = gfx->CreateTexture(16, 16, 0);
  ASSERT_NE(owned->texture, kNoTexture);
  // The id is copied out because the font is gone after the delete; asking for its size then shows
  // whether the texture went too.
  const std::uint32_t t = owned->texture;
  delete owned;
  EXPECT_EQ(gfx->GetTextureSize(t), math::vector2(-1.0f, -1.0f));
}

TEST_F(GfxFrame, TexturesThroughTheDevice) {
  const std::uint32_t t = gfx->CreateTexture(8, 4, 0);
  ASSERT_NE(t, kNoTexture);
  EXPECT_NE(t, 0u);
  const d3dtest::Call* create = rec->LastOf(Op::CreateTexture);
  // Width, height, one level, no usage flags, format and pool. Only these six are compared, since
  // what follows them in the call are pointers.
  EXPECT_EQ(std::vector<std::uint64_t>(create->args.begin(), create->args.begin() + 6),
            (std::vector<std::uint64_t>{8, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED}));
  EXPECT_EQ(gfx->GetTextureSize(t), math::vector2(8.0f, 4.0f));
  int pitch = 0;
  std::uint32_t* p = gfx->LockTexture(t, pitch);
  ASSERT_NE(p, nullptr);
  // The pitch is in bytes: 8 pixels of 4 bytes. It equals the row's width here, so the loop below
  // can fill all 32 pixels as one run; a padded row would need stepping by pitch.
  EXPECT_EQ(pitch, 32);
  for (int i = 0; i < 32; ++i) p[i] = 0xFF000000u | static_cast<std::uint32_t>(i);
  gfx->UnlockTexture(t);
  // A lock reads what is there.
  p = gfx->LockTexture(t, pitch);
  ASSERT_NE(p, nullptr);
  // Index 9 + 8 = 17 is the pixel at x 1, y 2, and the fill wrote 0xFF000011 there.
  EXPECT_EQ(p[9 + pitch / 4], 0xFF000000u + 9 + 8);
  gfx->UnlockTexture(t);

  const std::string dds = testenv::MakeTempDir("dds") + "/t.dds";
  EXPECT_TRUE(gfx->SaveTexture(t, dds.c_str()));
  // The DDS magic of 4 bytes, the header of 124 and 32 pixels of 4 bytes: 256 in all.
  EXPECT_EQ(testenv::ReadFile(dds).size(), 4u + 124u + 8u * 4u * 4u);
  EXPECT_FALSE(gfx->SaveTexture(kNoTexture, dds.c_str()));

  // Nothing for no texture; a reference held elsewhere keeps it alive.
  EXPECT_EQ(gfx->LockTexture(kNoTexture, pitch), nullptr);
  EXPECT_EQ(gfx->GetTextureSize(kNoTexture), math::vector2(-1.0f, -1.0f));
  gfx->UnlockTexture(kNoTexture);
  gfx->ReleaseTexture(kNoTexture);
  gfx->ReleaseTexture(0);
  // With this extra reference the first release takes the count from 2 to 1 and the id still
  // answers. The second drops the last one, and the size becomes (-1, -1).
  gfx->GetTextureObject(t)->AddRef();
  gfx->ReleaseTexture(t);
  EXPECT_EQ(gfx->GetTextureSize(t), math::vector2(8.0f, 4.0f));
  gfx->ReleaseTexture(t);
  EXPECT_EQ(gfx->GetTextureSize(t), math::vector2(-1.0f, -1.0f));
  // A refused texture is -1.
  EXPECT_EQ(gfx->CreateTexture(100000, 4, 0), kNoTexture);
  EXPECT_EQ(gfx->CreateTexture(0, 4, 0), kNoTexture);
}

TEST_F(GfxFrame, MeshesAndMatrices) {
  const std::vector<MeshVertex> verts = {{0, 0, 0, 0, 0, 1, 0, 0},
                                         {1, 0, 0, 0, 0, 1, 1, 0},
                                         {0, 1, 0, 0, 0, 1, 0, 1},
                                         {1, 1, 0, 0, 0, 1, 1, 1}};
  // The fourth number is the attribute that DrawMesh selects by. Indexes are cut to 16 bits, so
  // 0x10002 becomes 2 and the third face lies on the first.
  const std::vector<MeshFace> faces = {{0, 1, 2, 1}, {1, 3, 2, 0}, {0x10000, 0x10001, 0x10002, 1}};
  const std::uint32_t mesh = gfx->CreateMesh(verts, faces);
  ASSERT_NE(mesh, kNoMesh);
  // A mesh needs both lists; with either one empty nothing is created.
  EXPECT_EQ(gfx->CreateMesh({}, faces), kNoMesh);
  EXPECT_EQ(gfx->CreateMesh(verts, {}), kNoMesh);

  const std::uint32_t t = gfx->CreateTexture(4, 4, 0);
  gfx->SetTexture(3, t);  // always stage 0
  EXPECT_EQ(rec->State().textures[0], gfx->GetTextureObject(t));
  EXPECT_EQ(rec->State().textures[3], nullptr);
  gfx->SetTexture(0, kNoTexture);  // ignored
  EXPECT_EQ(rec->State().textures[0], gfx->GetTextureObject(t));

  math::matrix4 world(true);
  // Values on one side of the diagonal only, with their mirror entries left at 0, so that a swap
  // of rows and columns on the way to the device or back would show.
  world.m30 = 3;
  world.m01 = 0.5f;
  gfx->SetWorldMatrix(world);
  EXPECT_EQ(std::memcmp(&rec->State().world, &world, sizeof world), 0);
  const math::matrix4 back = gfx->GetWorldMatrix();
  EXPECT_EQ(back.m30, 3.0f);
  EXPECT_EQ(back.m01, 0.5f);
  math::matrix4 proj(true);
  proj.m11 = 7;
  gfx->SetProjectionMatrix(proj);
  EXPECT_EQ(gfx->GetProjectionMatrix().m11, 7.0f);

  rec->ClearCalls();
  // This draws without Render, so the test opens the scene itself: Direct3D accepts draw calls
  // only between BeginScene and EndScene.
  gfx->GetDevice()->BeginScene();
  gfx->DrawMesh(1, mesh);  // two faces of attribute 1 (the third's indexes wrap to 0, 1, 2)
  gfx->DrawMesh(0, kNoMesh);
  gfx->GetDevice()->EndScene();
  const auto draws = rec->CallsOf(Op::DrawIndexedPrimitive);
  // One call only: DrawMesh with kNoMesh sends nothing to the device.
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(draws[0]->args[4], 2u);
  EXPECT_EQ(draws[0]->result, D3D_OK);
  gfx->ReleaseMesh(mesh);
  // Releasing an id a second time, or kNoMesh, must be tolerated.
  gfx->ReleaseMesh(mesh);
  gfx->ReleaseMesh(kNoMesh);
  gfx->ReleaseTexture(t);
}

}  // namespace

namespace {
// Counts the finished loads. OnLoaded leaves its arguments unread and counts here directly; being
// global, the number is set back at the start of the test.
int g_loadsFinished = 0;
void OnLoaded(void*, int) { ++g_loadsFinished; }
}  // namespace

TEST_F(GfxFrame, TheLoadQueueWaitsWhileAResetIsPendingButNotWhileLost) {
  for (const char* name : {"a.tga", "b.tga", "c.tga"}) gfx->AddTextureName(name, 1);
  g_loadsFinished = 0;
  // Ready to be reset: the frame is not presented and the queue waits.
  gfx->BeginLoading(1, nullptr, &OnLoaded, &g_loadsFinished);
  rec->MakeResettable();
  gfx->Render();
  EXPECT_TRUE(gfx->NeedsReset());
  // The present failed in this frame and left the reset pending, and that pending flag is what
  // holds the queue back.
  EXPECT_EQ(g_loadsFinished, 0);
  // The next frame restores the device and then loads.
  gfx->Render();
  EXPECT_FALSE(gfx->NeedsReset());
  // One call for the whole load, although three names were added.
  EXPECT_EQ(g_loadsFinished, 1);
  // Lost: no present, yet the queue goes on.
  gfx->BeginLoading(1, nullptr, &OnLoaded, &g_loadsFinished);
  rec->LoseDevice();
  rec->ClearCalls();
  gfx->Render();
  EXPECT_EQ(rec->Count(Op::Present), 0u);
  // The counterpart to the first case: a lost device leaves NeedsReset unset, so the load finishes
  // in this very frame although nothing was presented.
  EXPECT_EQ(g_loadsFinished, 2);
}
