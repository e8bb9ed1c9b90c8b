// What a long text costs: laying out a 2,000-character tagged text that
// wraps in its box (colour, scale and offset tags every few words), and one
// frame of the renderer when that text does not change. Layout happens only
// when a text is set; an unchanged text costs a frame its glyph placement
// and quad queueing alone ("layouts/frame" counts the layouts the frame
// did). The renderer runs on the recording device, so the figures are the
// engine's own CPU cost without a rasteriser.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "framework/Singleton.h"
#include "platform/D3D8Test.h"
#include "platform/Win32.h"
#include "render/device/Gfx.h"
#include "render/device/Gfx_DX8.h"
#include "render/scene/Model.h"
#include "render/text/SpriteText.h"
#include "render/text/gfxFont.h"
#include "tests/support/TestWindow.h"

namespace {

// A text sprite that counts its layouts.
struct CountingText : SpriteText {
  using SpriteText::SpriteText;
  using SpriteText::SetText;
  void SetText(const char16_t* text, int unused) override {
    ++layouts;
    SpriteText::SetText(text, unused);
  }
  long layouts = 0;
};

struct Host : Model {
  std::unique_ptr<CountingText> text;
  Host() : Model("bench") {
    SetFadeable(true);
    text = std::make_unique<CountingText>(this, 0);
  }
  ~Host() override { text.reset(); }
  bool Collect(Gfx* gfx) override {
    gfx->AddToDrawList(text.get());
    return true;
  }
};

// Words of 2 to 9 letters; every fifth word carries a tag.
std::u16string TaggedText(std::size_t printable) {
  static const char16_t* tags[] = {u"%cFF40C080%", u"%s1.5%", u"%px2%", u"%ua%", u"%cFFFFFFFF%"};
  std::u16string s;
  std::size_t glyphs = 0;
  unsigned seed = 12345;
  for (int word = 0; glyphs < printable; ++word) {
    if (word % 5 == 0) s += tags[(word / 5) % 5];
    seed = seed * 1103515245u + 12345u;
    const int len = 2 + static_cast<int>((seed >> 16) % 8);
    for (int i = 0; i < len && glyphs < printable; ++i, ++glyphs)
      s += static_cast<char16_t>(u'a' + (seed >> (i + 3)) % 26);
    if (glyphs < printable) {
      s += (word % 23 == 22) ? u'\n' : u' ';
      ++glyphs;
    }
  }
  return s;
}

class Scene {
 public:
  Scene() {
    recorder_ = d3dtest::InstallRecorder();
    recorder_->keepCalls = false;
    recorder_->captureDraws = false;
    window_ = testenv::OpenWindow("KesTextBench", 800, 600);
    windowed_ = RECT{0, 0, 800, 600};
    full_ = windowed_;
    gfx_ = new Gfx_DX8();
    Singleton<Gfx>::Replace(gfx_);
    gfx_->SetWindow(window_, &windowed_, &full_, WS_CAPTION, WS_POPUP);
    ok_ = window_ && gfx_->Init(800, 600, true, 32, false, true);
    if (!ok_) return;
    gfxFont* f = gfx_->GetFont(gfx_->AddFont("bench", nullptr));
    f->texture = gfx_->CreateTexture(256, 256, 0);
    for (char16_t c = 32; c < 127; ++c) {
      Letter& l = f->letters[static_cast<std::uint16_t>(c)];
      l.w = 7;
      l.h = 12;
      l.a = 1;
      l.c = 0;
      l.left = static_cast<float>(c % 16) / 16.0f;
      l.top = static_cast<float>(c / 16) / 16.0f;
      l.right = l.left + 7.0f / 256.0f;
      l.bottom = l.top + 12.0f / 256.0f;
    }
    f->lineHeight = 12;
    f->dy = 2;
    host_ = new Host();
    host_->SetLocalBounds(math::vector2(0.0f, 0.0f), math::vector2(600.0f, 560.0f));
    host_->SetParent(gfx_->GetRoot());
    host_->text->SetAlign(SpriteText::ALIGN_LEFT | SpriteText::ALIGN_TOP | SpriteText::ALIGN_EXPAND);
    text_ = TaggedText(2000);
  }
  ~Scene() {
    SingletonDestroyList::GetOrCreate()->DestroyAll();
    d3dtest::UninstallRecorder();
    testenv::CloseWindow(window_, "KesTextBench");
  }
  bool ok() const { return ok_; }
  void Layout() { host_->text->SetText(text_.c_str(), 0); }
  void Frame() { gfx_->Render(); }
  CountingText& Text() { return *host_->text; }
  std::size_t Length() const { return text_.size(); }

 private:
  std::shared_ptr<d3dtest::Recorder> recorder_;
  HWND window_ = nullptr;
  RECT windowed_{}, full_{};
  Gfx_DX8* gfx_ = nullptr;
  Host* host_ = nullptr;
  std::u16string text_;
  bool ok_ = false;
};

void BM_LayoutTaggedWrappedText(benchmark::State& state) {
  Scene scene;
  if (!scene.ok()) {
    state.SkipWithError("no renderer");
    return;
  }
  for (auto _ : state) scene.Layout();
  state.counters["glyphs"] = scene.Text().GetGlyphCount();
  state.counters["text_units"] = static_cast<double>(scene.Length());
}

void BM_FrameOfUnchangedText(benchmark::State& state) {
  Scene scene;
  if (!scene.ok()) {
    state.SkipWithError("no renderer");
    return;
  }
  scene.Layout();
  const long before = scene.Text().layouts;
  for (auto _ : state) scene.Frame();
  state.counters["glyphs"] = scene.Text().GetGlyphCount();
  state.counters["layouts/frame"] =
      static_cast<double>(scene.Text().layouts - before) / static_cast<double>(state.iterations());
}

// For comparison: a frame that sets the same text again before drawing.
void BM_FrameThatSetsTheTextAgain(benchmark::State& state) {
  Scene scene;
  if (!scene.ok()) {
    state.SkipWithError("no renderer");
    return;
  }
  for (auto _ : state) {
    scene.Layout();
    scene.Frame();
  }
  state.counters["glyphs"] = scene.Text().GetGlyphCount();
}

}  // namespace

BENCHMARK(BM_LayoutTaggedWrappedText)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameOfUnchangedText)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameThatSetsTheTextAgain)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
