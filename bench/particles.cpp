// What particle effects and a cloth cost a frame: 20 effects held at their
// limit of 1,000 particles each (20,000 particles, each step emitting,
// ageing, moving, sorting and queueing them), and a cloth of 32 x 32 cells
// (1,089 particles, 2,112 springs), each alone and both in one frame, with
// the renderer's frame (walk, sort, batch, submit) on the recording device.
// There is no peer doing the same work; the yardstick is the frame budget of
// a 60 Hz display: "share_of_frame_budget" is the time per frame over
// 16.7 ms (0.10 = a tenth of the frame). The renderer takes at most 8,191
// quads a frame, so of the 20,000 particle quads the rest are refused at
// the queue (each effect stops queueing at its first refusal).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <memory>

#include "framework/Singleton.h"
#include "platform/D3D8Test.h"
#include "platform/Win32.h"
#include "render/device/Gfx.h"
#include "render/device/Gfx_DX8.h"
#include "render/morph/ClothMC.h"
#include "render/particles/ParticleDef.h"
#include "render/particles/ParticleEmitter.h"
#include "render/particles/ParticleManager.h"
#include "render/particles/ParticleSprite.h"
#include "render/scene/Model.h"
#include "render/scene/ModelDefinition.h"
#include "render/scene/SpriteMorph.h"
#include "tests/support/HeldMouse.h"

namespace {

constexpr int kWidth = 1024, kHeight = 768;
constexpr int kEffects = 20;
constexpr std::uint32_t kLimit = 1000;
constexpr float kFrame = 1.0f / 60.0f;
constexpr double kBudgetSeconds = 1.0 / 60.0;

class Scene {
 public:
  Scene(bool particles, bool cloth) {
    recorder_ = d3dtest::InstallRecorder();
    recorder_->keepCalls = false;
    recorder_->captureDraws = false;
    // Nobody holds the button: the cloth is not pulled.
    Singleton<Mouse>::Replace(new testenv::HeldMouse());
    gfx_ = new Gfx_DX8();
    Singleton<Gfx>::Replace(gfx_);
    gfx_->SetWindow(reinterpret_cast<HWND>(static_cast<std::uintptr_t>(0x1234)), nullptr, nullptr,
                    0, 0);
    if (!gfx_->Init(kWidth, kHeight, true, 32, false, true)) return;
    const std::uint32_t texture = gfx_->CreateTexture(8, 8, 0);
    if (texture == kNoTexture) return;
    if (particles) AddEffects(texture);
    if (cloth && !AddCloth()) return;
    ok_ = true;
  }
  ~Scene() {
    SingletonDestroyList::GetOrCreate()->DestroyAll();
    d3dtest::UninstallRecorder();
  }
  bool ok() const { return ok_; }

  void Frame() {
    ParticleManager::Instance()->Update(kFrame);
    if (cloth_) cloth_->Update(kFrame);
    gfx_->Render();
  }
  std::uint32_t LivingParticles() const {
    std::uint32_t n = 0;
    ParticleManager* m = ParticleManager::Instance();
    for (std::size_t i = 0; i < m->GetLiveCount(); ++i) n += m->GetLive(i)->GetCount();
    return n;
  }
  std::size_t Springs() const { return cloth_ ? cloth_->GetSprings().size() : 0; }

 private:
  // A fountain: 2,000 a second for half a second each keeps an effect at
  // its limit.
  void AddEffects(std::uint32_t texture) {
    ParticleDef d;
    d.SetDefaults();
    d.limit = kLimit;
    d.intensity = 2000.0f;
    d.texture = texture;
    d.blend = BLEND_ADDITIVE;
    d.lifeValue = 0.6f;
    d.lifeDelta = 0.1f;
    d.typeFlags = ParticleDef::VELOCITY_NORMAL;
    d.velocity = math::vector2(0.0f, -60.0f);
    d.minAngle = -0.5f;
    d.maxAngle = 0.5f;
    d.zoneSize = math::vector2(20.0f, 20.0f);
    ParticleManager::Instance()->AddDefinition("fountain", std::move(d));
    for (int i = 0; i < kEffects; ++i) {
      const float x = 50.0f + 45.0f * static_cast<float>(i % 10);
      const float y = 200.0f + 300.0f * static_cast<float>(i / 10);
      if (ParticleEmitter* e = ParticleManager::Instance()->Spawn(nullptr, "fountain", x, y))
        e->Prewarm(1.0f);
    }
  }
  bool AddCloth() {
    Model* model = Model::Create(nullptr);
    model->SetPosition(math::vector2(600.0f, 100.0f));
    auto* morph = static_cast<SpriteMorph*>(model->AddSprite(&CreateSpriteMorph));
    MorphRecord r;
    r.image.w = 320;
    r.image.h = 320;
    r.cellsX = r.cellsY = 32;
    morph->Setup(r);
    // Made here, not from the class name, so the figures do not depend on
    // how the sprite finds its controller.
    cloth_.reset(static_cast<ClothMC*>(CreateClothMC(nullptr)));
    cloth_->Attach(morph);
    return cloth_->GetParticleCount() == 33 * 33;
  }

  std::shared_ptr<d3dtest::Recorder> recorder_;
  Gfx_DX8* gfx_ = nullptr;
  std::unique_ptr<ClothMC> cloth_;
  bool ok_ = false;
};

void RunFrames(benchmark::State& state, bool particles, bool cloth) {
  Scene scene(particles, cloth);
  if (!scene.ok()) {
    state.SkipWithError("no renderer");
    return;
  }
  scene.Frame();  // the first frame makes what lasts
  double seconds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    scene.Frame();
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  const double perFrame = seconds / static_cast<double>(state.iterations());
  state.counters["share_of_frame_budget"] = perFrame / kBudgetSeconds;
  state.counters["particles"] = scene.LivingParticles();
  state.counters["springs"] = static_cast<double>(scene.Springs());
}

void BM_TwentyEffectsAtTheirLimit(benchmark::State& state) { RunFrames(state, true, false); }
void BM_Cloth32x32(benchmark::State& state) { RunFrames(state, false, true); }
void BM_EffectsAndCloth(benchmark::State& state) { RunFrames(state, true, true); }

BENCHMARK(BM_TwentyEffectsAtTheirLimit)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_Cloth32x32)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_EffectsAndCloth)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
