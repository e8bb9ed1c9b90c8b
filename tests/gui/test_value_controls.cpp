// The slider, the progress bar (its blend words and a half-full bar drawn
// on the GL device) and the logos.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/LogoObject.h"
#include "gui/PaneObject.h"
#include "gui/PanelControlButtonLogo.h"
#include "gui/PanelControlProgress.h"
#include "gui/PanelControlSliderHor.h"
#include "gui/PanelManager.h"
#include "render/scene/ModelDefinition.h"
#include "render/scene/Sprite.h"
#include "tests/gui/GuiFixture.h"
#include "tests/render/FrameReadBack.h"

namespace {

using guitest::GuiTest;
using guitest::SignalLog;

// Moves a scripted mouse and clock through sliders, a progress bar and logos, and compares values,
// colours, signals and timing step by step. SetUp() provides a 20 by 10 thumb and three panels
// that use it, and OpenSlider() opens one of them and returns its slider. For controls in panels a
// test sets the mouse first and then runs Frame(), which is when they react. The progress bar and
// the logos made by hand stand outside the panel manager, so their tests call them directly.
class ValueTest : public GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    AddBoxModel("thumb", 20, 10);
    // Panel S gets a track of 200 through offset; Flat leaves offset out and has a track of length
    // 0.
    ASSERT_TRUE(LoadXml("p.xml", R"(<Panels>
      <Panel name="S"><PanelControl type="Sliderhor" name="snd_volume" mdl_idx="thumb" offset="200" x="100" y="100"/></Panel>
      <Panel name="Flat"><PanelControl type="Sliderhor" name="mus_volume" mdl_idx="thumb" x="100" y="100"/></Panel>
      <Panel name="Top"><PanelControl type="Button" name="grab" mdl_idx="thumb" x="0" y="0"/></Panel>
    </Panels>)"));
  }
  PanelControlSliderHor* OpenSlider(const char* panel) {
    PaneObject* pane = Panels()->NewPanel(panel, nullptr);
    Frame();
    return dynamic_cast<PanelControlSliderHor*>(pane->FindChild("", false)
                                                     ? pane->GetFirstChild()
                                                     : nullptr);
  }
};

}  // namespace

TEST_F(ValueTest, ASliderPreviewsWhileDraggedAndCommitsOnRelease) {
  PanelControlSliderHor* slider = OpenSlider("S");
  ASSERT_NE(slider, nullptr);
  EXPECT_FLOAT_EQ(slider->GetTrackLength(), 200.0f);
  EXPECT_STREQ(slider->GetThumb()->GetName(), "sldr");
  // The track runs from the thumb's centre, x 110, over 200 pixels.
  const math::rect& track = slider->GetWorldBounds();
  EXPECT_FLOAT_EQ(track.min.x, 110.0f);
  EXPECT_FLOAT_EQ(track.max.x, 310.0f);

  SignalLog signals{SIGNAL_SLIDER_CHANGING, SIGNAL_SLIDER_COMMITTED};
  // Each step is one frame, with the signals of that frame alone. The value is the distance from x
  // 110 over the track's 200: 160 gives 50 / 200 = 0.25, and 360 gives 1.25, held at 1. The
  // committed value moves on a release; leaving the snap zone while dragging puts the value back
  // to the committed one, so 0.5 returns to 1.
  struct Step {
    float x, y;
    bool down;
    float value, committed;
    std::vector<std::string> signals;
  } steps[] = {
      {160, 105, true, 0.25f, 0.0f, {"6 snd_volume"}},
      {160, 105, false, 0.25f, 0.25f, {"6 snd_volume", "5 snd_volume"}},
      {200, 105, true, 0.45f, 0.25f, {"6 snd_volume"}},
      {360, 150, true, 1.0f, 0.25f, {"6 snd_volume"}},          // the snap zone, 50 below
      {360, 150, false, 1.0f, 1.0f, {"6 snd_volume", "5 snd_volume"}},
      {210, 105, true, 0.5f, 1.0f, {"6 snd_volume"}},
      {210, 170, true, 1.0f, 1.0f, {"6 snd_volume", "5 snd_volume"}},  // 60 above: springs back
      {210, 170, true, 1.0f, 1.0f, {"6 snd_volume", "5 snd_volume"}},  // every frame
      {210, 170, false, 1.0f, 1.0f, {}},
  };
  // The steps build on each other, since the committed value is carried from one to the next.
  for (const Step& s : steps) {
    SCOPED_TRACE(std::to_string(s.x) + "," + std::to_string(s.y) + (s.down ? " down" : " up"));
    MoveMouse(s.x, s.y);
    mouse->down = s.down;
    Frame();
    EXPECT_FLOAT_EQ(slider->GetValue(), s.value);
    EXPECT_FLOAT_EQ(slider->GetCommittedValue(), s.committed);
    EXPECT_EQ(signals.Take(), s.signals);
  }
  EXPECT_EQ(GetCapturedControl(), nullptr);
}

TEST_F(ValueTest, ASliderWithoutATrackGivesNoValue) {
  PanelControlSliderHor* slider = OpenSlider("Flat");
  ASSERT_NE(slider, nullptr);
  EXPECT_FLOAT_EQ(slider->GetTrackLength(), 0.0f);
  SignalLog signals{SIGNAL_SLIDER_CHANGING, SIGNAL_SLIDER_COMMITTED};
  // The press lands on the thumb, yet a track of length 0 gives nothing to divide the distance by,
  // so the value must stay as it was.
  MoveMouse(110, 105);
  mouse->down = true;
  Frame();
  mouse->down = false;
  Frame();
  EXPECT_TRUE(signals.Take().empty());
  EXPECT_FLOAT_EQ(slider->GetValue(), 0.0f);
  EXPECT_EQ(GetCapturedControl(), nullptr);
}

TEST_F(ValueTest, AButtonThatTookTheMouseFirstKeepsTheSliderStill) {
  PanelControlSliderHor* slider = OpenSlider("S");
  // AddPanel() keeps S open beside the new panel, where NewPanel() would replace it.
  PaneObject* top = Panels()->AddPanel("Top", nullptr);
  Frame();
  auto* grab = top->FindChild("grab", true);
  MoveMouse(5, 5);
  Frame();
  // Resting on the button is enough to capture the mouse, before any press. The later move to x
  // 160 would otherwise give the slider 0.25.
  ASSERT_EQ(GetCapturedControl(), grab);
  mouse->down = true;
  Frame();
  MoveMouse(160, 105);
  Frame();
  EXPECT_FLOAT_EQ(slider->GetValue(), 0.0f);
}

TEST_F(ValueTest, TheProgressBarClampsAndSetsItsAlphaReference) {
  PanelControlProgress bar("progress");
  SignalLog signals{SIGNAL_PROGRESS_SET};
  // The top byte of the blend is the value times 253 without its fraction: 0.5 gives 126.5, so 126
  // or 0x7E. The low bits keep the 5 that is set below.
  struct Case {
    float value, stored;
    std::uint32_t blend;
  } cases[] = {{1.5f, 1.0f, 0xFD000005u}, {0.5f, 0.5f, 0x7E000005u}, {-2.0f, 0.0f, 0x00000005u}};
  // One sprite already tests alpha; the blend reaches only it.
  Sprite* tested = bar.AddSprite([](Model* owner) -> Sprite* {
    struct Plain : Sprite {
      using Sprite::Sprite;
      void Draw() override {}
      void SetTransform(const math::matrix3&) override {}
    };
    return new Plain(owner);
  });
  tested->SetBlend(5);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    bar.SetValue(c.value);
    EXPECT_FLOAT_EQ(bar.GetValue(), c.stored);
    EXPECT_EQ(tested->GetQuad().blend, c.blend);
    EXPECT_EQ(signals.Take(), (std::vector<std::string>{"8 progress"}));
  }
}

TEST_F(ValueTest, LogoTimesAndAlpha) {
  LogoObject* logo = LogoObject::Create();
  logo->CreateSkipButton("logo.png");
  // What the hold leaves of the total is split evenly between the fades: (4 - 2) / 2 = 1 s in and
  // 1 s out.
  logo->SetTimes(4, 2);
  EXPECT_FLOAT_EQ(logo->GetFadeInEnd(), 1.0f);
  EXPECT_FLOAT_EQ(logo->GetFadeOutStart(), 3.0f);
  EXPECT_FLOAT_EQ(logo->GetEnd(), 4.0f);
  logo->SetTimes(1.5f, 0.5f);  // a 0.5 s fade-in
  // Four steps of 1/16 s: 0.25 s, half-way, alpha 127.
  for (int i = 0; i < 4; ++i) {
    clock.Tick();
    logo->Update();
  }
  EXPECT_EQ(logo->GetSkipButton()->GetColor() >> 24, 127u);
  EXPECT_EQ(logo->GetSkipButton()->GetColor() & 0xFFFFFFu, 0xFFFFFFu);
  // The panel manager does not hold this logo, so the test releases it.
  logo->Release();

  // Total equal to hold: shown fully from the first frame.
  LogoObject* hard = LogoObject::Create();
  hard->CreateSkipButton("logo.png");
  hard->SetTimes(1, 1);
  clock.Tick();
  hard->Update();
  EXPECT_EQ(hard->GetSkipButton()->GetColor(), 0xFFFFFFFFu);
  hard->Release();
}

TEST_F(ValueTest, AClickDuringTheHoldGoesToTheFadeOut) {
  // The fades take (2.5 - 1.5) / 2 = 0.5 s each, so the hold runs from 0.5 s to 2 s and the click
  // at 1.2 s falls inside it.
  Panels()->AddLogo("logo.png", 2.5f, 1.5f);
  auto* logo = dynamic_cast<LogoObject*>(Panels()->GetStack().back().pane);
  ASSERT_NE(logo, nullptr);
  MoveMouse(400, 300);
  int frames = 0;
  while (logo->GetClock() < 1.2f) {
    Frame();
    ++frames;
  }
  mouse->down = true;
  Frame();
  mouse->down = false;
  Frame();
  EXPECT_FLOAT_EQ(logo->GetClock(), logo->GetFadeOutStart());
  // Gone (end - fade-out start) later: 0.5 s, 8 steps.
  Frames(7);
  // Seven steps are 0.4375 s, still short of the 0.5 s; the eighth reaches it.
  ASSERT_FALSE(Panels()->GetStack().empty());
  Frame();
  EXPECT_TRUE(Panels()->GetStack().empty());
}
