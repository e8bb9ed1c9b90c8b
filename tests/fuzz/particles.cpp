// Fuzz target: a particle file read as a data file through the particle
// loaders; the effects it defined (up to seven of them, by name) are then
// spawned, prewarmed, stepped, faded, stopped and drawn on the recording
// device until they end or forty frames have passed. Inputs that name a file
// other than the target's own (itself, an inner file that includes it back,
// a mask picture, a file that is not there) are skipped, so no input opens a
// file of its own choosing; the loaders read the same parse the check walked.
#include <tinyxml.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "framework/Application.h"
#include "framework/Singleton.h"
#include "framework/XMLDocumentLoad.h"
#include "platform/D3D8Test.h"
#include "platform/Win32.h"
#include "render/device/Gfx_DX8.h"
#include "render/particles/ParticleEmitter.h"
#include "render/particles/ParticleLoad.h"
#include "render/particles/ParticleManager.h"
#include "render/scene/TransformNode.h"
#include "tests/fuzz/FuzzFiles.h"

namespace {

const char kFile[] = "fuzz_particles.xml";
const char* const kAllowed[] = {kFile, "fuzz_inner.xml", "fuzz_mask.tga", "fuzz_missing.png"};

void WriteBytes(const char* name, const void* data, std::size_t size) {
  if (std::FILE* f = std::fopen(name, "wb")) {
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
}

// A mask of 4 x 2 texels, two of them lit, and an inner particle file that
// names the outer one again.
void WriteFixtures() {
  std::uint8_t tga[18 + 4 * 2 * 4] = {0, 0, 2};
  tga[12] = 4;
  tga[14] = 2;
  tga[16] = 32;
  tga[17] = 0x28;
  for (int i = 0; i < 8; ++i) tga[18 + 4 * i + 3] = 0xFF;
  tga[18 + 4 * 1] = tga[18 + 4 * 6 + 2] = 0xFF;
  WriteBytes("fuzz_mask.tga", tga, sizeof tga);
  const char inner[] =
      "<Particles><Particle name=\"inner\" limit=\"20\" intensity=\"50\">"
      "<zone texture=\"fuzz_mask.tga\"/></Particle>"
      "<Particle filename=\"fuzz_particles.xml\" name=\"back\"/></Particles>";
  WriteBytes("fuzz_inner.xml", inner, sizeof inner - 1);
}

Gfx_DX8* Start() {
  // The recording device draws into no window.
  d3dtest::InstallRecorder()->keepCalls = false;
  static RECT rect{0, 0, 64, 64};
  auto* gfx = new Gfx_DX8();
  Singleton<Gfx>::Replace(gfx);
  gfx->SetWindow(reinterpret_cast<HWND>(static_cast<std::uintptr_t>(0x1234)), &rect, &rect,
                 WS_POPUP, WS_POPUP);
  gfx->Init(64, 64, true, 32, false, false);
  WriteFixtures();
  // Every singleton goes at exit, so what leaks is an input's own doing.
  std::atexit([] { SingletonDestroyList::GetOrCreate()->DestroyAll(); });
  return gfx;
}

bool Allowed(const char* name) {
  for (const char* a : kAllowed)
    if (std::strcmp(a, name) == 0) return true;
  return false;
}

// Whether every file the text names is one of the target's own; the names
// of its Particle elements go into names.
bool Check(const std::string& text, std::vector<std::string>& names) {
  return fuzzfiles::WalkXml(text, [&names](const TiXmlElement& e) {
    for (const char* attribute : {"filename", "texture"})
      if (const char* value = e.Attribute(attribute))
        if (!Allowed(value)) return false;
    if (const char* name = e.Attribute("name"))
      if (std::strcmp(e.Value(), "Particle") == 0 && names.size() < 4) names.push_back(name);
    return true;
  });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Gfx_DX8* gfx = Start();
  static Application* app = new Application();
  std::vector<std::string> names;
  if (!Check(std::string(reinterpret_cast<const char*>(data), size), names)) return 0;
  WriteBytes(kFile, data, size);
  app->LoadDataFile(kFile, nullptr);
  // The inner file's own definitions, and whatever name was set last.
  names.push_back("inner");
  names.push_back("back");
  names.push_back(ParticleLoad::GetCurrentName());

  ParticleManager* particles = ParticleManager::Instance();
  float x = 8.0f;
  for (const std::string& name : names) {
    if (ParticleEmitter* e = particles->Spawn(nullptr, name.c_str(), x, 32.0f)) {
      e->Prewarm(0.1f);
      e->SetLayer(3, true, true);
    }
    x += 12.0f;
  }
  for (int frame = 0; frame < 40 && particles->GetLiveCount() > 0; ++frame) {
    if (frame == 10)
      for (TransformNode* c = gfx->GetRoot()->GetFirstChild(); c; c = c->GetNextSibling())
        if (auto* e = dynamic_cast<ParticleEmitter*>(c)) e->SetColor(0x80FFFFFFu, 1);
    if (frame == 20)
      for (TransformNode* c = gfx->GetRoot()->GetFirstChild(); c; c = c->GetNextSibling())
        if (auto* e = dynamic_cast<ParticleEmitter*>(c)) e->Stop();
    particles->Update(1.0f / 30.0f);
    gfx->Render();
  }
  // Every input starts from no definitions and no effects.
  Singleton<ParticleManager>::Destroy();
  while (TransformNode* c = gfx->GetRoot()->GetFirstChild()) delete c;
  ParticleLoad::SetCurrentName(nullptr);
  app->SetError(nullptr);
  return 0;
}
