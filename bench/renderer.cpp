// What a frame of sprites costs the renderer: walk the tree, sort the draw
// list by depth key, batch the quads into runs and submit them, present.
// 1,000 and 8,000 sprites of 32 x 32 pixels with two textures on sixteen
// interleaved layers (the texture follows the layer, so the depth order
// holds sixteen runs). On the recording device this is the renderer's own
// CPU cost. On GL (headless, Mesa's software rasteriser, which draws on
// threads of its own) every frame is finished with glFinish, so a frame is a
// drawn frame and not only its commands.
//
// The peer: the same quads, layer by layer in the same sixteen runs, through
// SDL_RenderGeometry on an SDL renderer, converted from our vertices each
// frame as the renderer copies its quads each frame, textures filtered
// linearly as ours are, each frame finished the same way. Both draw on a
// window of the same size; ours is also asked by the renderer to clear and
// test its depth buffer, as a frame of the game is.
#include <GL/gl.h>
#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "bench/Summary.h"
#include "framework/Singleton.h"
#include "platform/D3D8Test.h"
#include "platform/Win32.h"
#include "render/device/Gfx.h"
#include "render/device/Gfx_DX8.h"
#include "render/scene/Model.h"
#include "render/scene/Sprite.h"
#include "tests/support/TestWindow.h"

namespace {

constexpr int kWidth = 1024, kHeight = 768, kSize = 32, kLayers = 16;

struct BenchSprite : Sprite {
  using Sprite::Sprite;
  void Draw() override { DrawQuad(); }
  void SetTransform(const math::matrix3&) override {}
};

struct SpriteField : Model {
  std::vector<std::unique_ptr<BenchSprite>> sprites;
  SpriteField() : Model("field") { SetFadeable(false); }
  bool Collect(Gfx* gfx) override {
    for (auto& s : sprites) gfx->AddToDrawList(s.get());
    return true;
  }
};

// Sprite i: layer i mod 16, texture by the layer's parity, a place of its
// own spread over the screen.
void Fill(SpriteField& field, int n, const std::uint32_t textures[2]) {
  for (int i = 0; i < n; ++i) {
    auto s = std::make_unique<BenchSprite>(&field);
    const int layer = i % kLayers;
    s->SetLayer(layer);
    Quad& q = s->GetQuad();
    q.texture = textures[layer & 1];
    q.blend = 0;
    const float x = static_cast<float>((i * 37) % (kWidth - kSize)) + 0.5f;
    const float y = static_cast<float>((i * 53) % (kHeight - kSize)) + 0.5f;
    const float xs[4] = {x, x + kSize, x, x + kSize}, ys[4] = {y, y, y + kSize, y + kSize};
    const float us[4] = {0, 1, 0, 1}, vs[4] = {0, 0, 1, 1};
    for (int c = 0; c < 4; ++c) q.v[c] = QuadVertex{xs[c], ys[c], 0.5f, 0xE0FFFFFFu, us[c], vs[c]};
    field.sprites.push_back(std::move(s));
  }
}

// Runs of equal texture and blend in depth order: the fewest draw calls the
// frame can be drawn with.
int CountRuns(const SpriteField& field) {
  std::vector<const Sprite*> order;
  for (auto& s : field.sprites) order.push_back(s.get());
  std::sort(order.begin(), order.end(), [](const Sprite* a, const Sprite* b) {
    return a->GetLayer(false) != b->GetLayer(false) ? a->GetLayer(false) < b->GetLayer(false)
                                                    : std::less<const Sprite*>()(a, b);
  });
  int runs = 0;
  std::uint32_t texture = 0, blend = 0;
  for (const Sprite* s : order) {
    if (runs == 0 || s->GetQuad().texture != texture || s->GetQuad().blend != blend) ++runs;
    texture = s->GetQuad().texture;
    blend = s->GetQuad().blend;
  }
  return runs;
}

// The renderer singleton on the device chosen, with a field of sprites under
// its root.
class Scene {
 public:
  Scene(bool gl, int n) {
    HWND window = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(0x1234));
    if (gl) {
      window_ = testenv::OpenWindow("KesRendererBench", kWidth, kHeight);
      window = window_;
    } else {
      recorder_ = d3dtest::InstallRecorder();
      recorder_->keepCalls = false;
      recorder_->captureDraws = false;
    }
    gfx_ = new Gfx_DX8();
    Singleton<Gfx>::Replace(gfx_);
    gfx_->SetWindow(window, nullptr, nullptr, 0, 0);
    if (!window || !gfx_->Init(kWidth, kHeight, true, 32, false, true)) return;
    std::uint32_t textures[2];
    for (int t = 0; t < 2; ++t) {
      textures[t] = gfx_->CreateTexture(kSize, kSize, 0);
      int pitch = 0;
      std::uint32_t* p = gfx_->LockTexture(textures[t], pitch);
      if (!p) return;
      for (int i = 0; i < kSize * kSize; ++i) p[i] = t ? 0xC040A0E0u : 0xFFE0A040u;
      gfx_->UnlockTexture(textures[t]);
    }
    field_ = new SpriteField();
    field_->SetParent(gfx_->GetRoot());
    Fill(*field_, n, textures);
    runs_ = CountRuns(*field_);
    ok_ = true;
  }
  ~Scene() {
    Singleton<Gfx>::Destroy();  // the tree and the sprites with it
    d3dtest::UninstallRecorder();
    if (window_) testenv::CloseWindow(window_, "KesRendererBench");
  }
  bool ok() const { return ok_; }
  // On GL the device leaves its own context current when it presents.
  void Frame() {
    gfx_->Render();
    if (window_) glFinish();
  }
  int runs() const { return runs_; }
  std::size_t Draws() const {
    return recorder_ ? recorder_->Count(d3dtest::Op::DrawIndexedPrimitive) : 0;
  }
  const SpriteField& field() const { return *field_; }

 private:
  HWND window_ = nullptr;
  std::shared_ptr<d3dtest::Recorder> recorder_;
  Gfx_DX8* gfx_ = nullptr;
  SpriteField* field_ = nullptr;
  int runs_ = 0;
  bool ok_ = false;
};

void BenchRenderer(benchmark::State& state, bool gl) {
  const int n = static_cast<int>(state.range(0));
  Scene scene(gl, n);
  if (!scene.ok()) {
    state.SkipWithError("no renderer");
    return;
  }
  scene.Frame();  // the first frame makes what lasts
  const std::size_t before = scene.Draws();
  for (auto _ : state) scene.Frame();
  state.counters["runs"] = scene.runs();
  if (!gl)
    state.counters["draws/frame"] =
        static_cast<double>(scene.Draws() - before) / static_cast<double>(state.iterations());
  state.counters["sprites"] = n;
}

void BM_RendererRecorder(benchmark::State& state) { BenchRenderer(state, false); }
void BM_RendererGl(benchmark::State& state) { BenchRenderer(state, true); }

// The same quads through an SDL renderer: one SDL_RenderGeometry a run, in
// depth order, with the vertices converted each frame as the renderer
// copies its quads each frame.
class SdlScene {
 public:
  explicit SdlScene(int n) : n_(n) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return;
    video_ = true;
    window_ = SDL_CreateWindow("sdl", 0, 0, kWidth, kHeight, SDL_WINDOW_OPENGL);
    renderer_ = window_ ? SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED) : nullptr;
    if (!renderer_) return;
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(renderer_, &info);
    name_ = info.name ? info.name : "?";
    std::vector<std::uint32_t> pixels(kSize * kSize);
    for (int t = 0; t < 2; ++t) {
      textures_[t] = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                       SDL_TEXTUREACCESS_STATIC, kSize, kSize);
      std::fill(pixels.begin(), pixels.end(), t ? 0xC040A0E0u : 0xFFE0A040u);
      SDL_UpdateTexture(textures_[t], nullptr, pixels.data(), kSize * 4);
      SDL_SetTextureBlendMode(textures_[t], SDL_BLENDMODE_BLEND);
      SDL_SetTextureScaleMode(textures_[t], SDL_ScaleModeLinear);
    }
    // The field's quads in depth order; texture ids 1 and 2 stand for the two.
    const std::uint32_t ids[2] = {1, 2};
    Fill(field_, n, ids);
    for (auto& s : field_.sprites) order_.push_back(s.get());
    std::stable_sort(order_.begin(), order_.end(), [](const Sprite* a, const Sprite* b) {
      return a->GetLayer(false) < b->GetLayer(false);
    });
    vertices_.resize(static_cast<std::size_t>(n) * 4);
    indices_.resize(static_cast<std::size_t>(n) * 6);
    for (int q = 0; q < n; ++q) {
      const int b = 4 * q;
      const int six[6] = {b, b + 1, b + 2, b + 1, b + 3, b + 2};
      std::copy(six, six + 6, indices_.begin() + 6 * q);
    }
  }
  ~SdlScene() {
    for (SDL_Texture* t : textures_)
      if (t) SDL_DestroyTexture(t);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    if (video_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
  bool ok() const { return renderer_ != nullptr; }
  const char* name() const { return name_; }
  int draws() const { return draws_; }

  void Frame() {
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    draws_ = 0;
    int first = 0;
    for (int i = 0; i <= n_; ++i) {
      const bool ends =
          i == n_ || (i > first && order_[i]->GetTexture() != order_[first]->GetTexture());
      if (ends && i > first) {
        // Indexes are relative to the run's own vertices.
        SDL_RenderGeometry(renderer_, textures_[order_[first]->GetTexture() - 1],
                           &vertices_[4 * first], 4 * (i - first), indices_.data(),
                           6 * (i - first));
        ++draws_;
        first = i;
      }
      if (i == n_) break;
      const Quad& quad = order_[i]->GetQuad();
      for (int c = 0; c < 4; ++c) {
        const QuadVertex& v = quad.v[c];
        SDL_Vertex& o = vertices_[4 * i + c];
        o.position = SDL_FPoint{v.x, v.y};
        o.color = SDL_Color{static_cast<Uint8>(v.color >> 16), static_cast<Uint8>(v.color >> 8),
                            static_cast<Uint8>(v.color), static_cast<Uint8>(v.color >> 24)};
        o.tex_coord = SDL_FPoint{v.u, v.v};
      }
    }
    SDL_RenderPresent(renderer_);
    // SDL's renderer leaves its context current after the present.
    glFinish();
  }

 private:
  int n_;
  bool video_ = false;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* textures_[2] = {nullptr, nullptr};
  const char* name_ = "";
  SpriteField field_;
  std::vector<const Sprite*> order_;
  std::vector<SDL_Vertex> vertices_;
  std::vector<int> indices_;
  int draws_ = 0;
};

void BM_SdlRenderGeometry(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  SdlScene scene(n);
  if (!scene.ok()) {
    state.SkipWithError("no SDL renderer");
    return;
  }
  state.SetLabel(scene.name());
  scene.Frame();
  for (auto _ : state) scene.Frame();
  state.counters["draws/frame"] = scene.draws();
  state.counters["sprites"] = n;
}

// Our GL frame and SDL's, both drawn, one after the other in each iteration
// and in turns which goes first, so that a machine whose load changes during
// the run, and whatever one frame leaves in the caches, weigh on both alike.
// The ratios (ours over SDL's) are medians of the iterations' own, of the
// whole process's CPU time (the rasteriser's threads included) and of the
// wall time.
void BM_GlOverSdl(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  Scene ours(true, n);
  SdlScene sdl(n);
  if (!ours.ok() || !sdl.ok()) {
    state.SkipWithError("no renderer");
    return;
  }
  state.SetLabel(sdl.name());
  ours.Frame();
  sdl.Frame();
  benchsummary::Pairs cpu, wall;
  bool oursFirst = true;
  for (auto _ : state) {
    double oursCpu = 0, oursWall = 0, sdlCpu = 0, sdlWall = 0;
    for (int side = 0; side < 2; ++side) {
      const bool isOurs = (side == 0) == oursFirst;
      const double c0 = benchsummary::ProcessSeconds(), w0 = benchsummary::WallSeconds();
      if (isOurs)
        ours.Frame();
      else
        sdl.Frame();
      const double c = benchsummary::ProcessSeconds() - c0, w = benchsummary::WallSeconds() - w0;
      (isOurs ? oursCpu : sdlCpu) = c;
      (isOurs ? oursWall : sdlWall) = w;
    }
    oursFirst = !oursFirst;
    cpu.Add(oursCpu, sdlCpu);
    wall.Add(oursWall, sdlWall);
  }
  cpu.Report(state, "cpu");
  wall.Report(state, "wall");
  state.counters["runs"] = ours.runs();
  state.counters["sdl_draws"] = sdl.draws();
}

}  // namespace

BENCHMARK(BM_RendererRecorder)->Arg(1000)->Arg(8000);
BENCHMARK(BM_RendererGl)->Arg(1000)->Arg(8000);
BENCHMARK(BM_SdlRenderGeometry)->Arg(1000)->Arg(8000);
BENCHMARK(BM_GlOverSdl)->Arg(1000)->Arg(8000)->Repetitions(5)->ReportAggregatesOnly(true);

int main(int argc, char** argv) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchsummary::Reporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  for (const char* n : {"1000", "8000"}) {
    const std::string name = std::string("BM_GlOverSdl/") + n;
    benchsummary::PairRow(reporter, std::string("GL frame / SDL, CPU, ") + n + " sprites", name,
                          "cpu", 1.0);
    benchsummary::PairRow(reporter, std::string("GL frame / SDL, wall, ") + n + " sprites", name,
                          "wall", 1.0);
    const std::string recorded = std::string("BM_RendererRecorder/") + n;
    benchsummary::Row(std::string("draws a frame / runs, ") + n + " sprites",
                      reporter.Counter(recorded, "draws/frame"), reporter.Counter(recorded, "runs"),
                      "", 1.0, benchsummary::Goal::kEqual);
  }
  benchmark::Shutdown();
  return 0;
}
