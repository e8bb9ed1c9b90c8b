// Fuzz target: a model file read through the model loaders; every model it
// defined is then put on a node, drawn and animated for a few frames on the
// recording device. Textures are one texture made here, found under any
// name, so no input opens a file of its own choosing.
#include <cstdint>
#include <cstdio>

#include "framework/XMLDocumentLoad.h"
#include "platform/TestHooks.h"
#include "render/device/Gfx_DX8.h"
#include "render/scene/Model.h"
#include "tests/fuzz/FuzzRenderer.h"

namespace {

class FuzzGfx : public fuzzrenderer::FuzzGfx {
 public:
  std::uint32_t FindTexture(const char* name) override {
    if (!name || texture == kNoTexture) return kNoTexture;
    if (IDirect3DTexture8* t = GetTextureObject(texture)) t->AddRef();
    return texture;
  }
  void RegisterTextureByName(std::uint32_t, const char*) override {}
  std::uint32_t LoadTextureTile(const char* name, int, int, math::rect& bounds) override {
    bounds.Set(0.0f, 0.0f, 16.0f, 16.0f);
    return FindTexture(name);
  }
  std::uint32_t texture = kNoTexture;
};

FuzzGfx* Start() {
  platformtest::SetClock(&fuzzrenderer::Ticks, 960);
  auto* gfx = new FuzzGfx();
  fuzzrenderer::Start(gfx);
  gfx->texture = gfx->CreateTexture(32, 32, 0);
  return gfx;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static FuzzGfx* gfx = Start();
  std::FILE* f = std::fopen("fuzz_models.xml", "wb");
  if (!f) return 0;
  if (size) std::fwrite(data, 1, size, f);
  std::fclose(f);
  {
    XMLDocumentLoad document(nullptr);
    document.Load("fuzz_models.xml");
  }
  const int count = gfx->CountModels();
  for (int id = 0; id < count && id < 16; ++id) {
    Model* m = Model::Create(nullptr);
    m->SetModelById(id);
    m->SetPosition(math::vector2(10.0f, 20.0f));
    m->HitTest(math::vector2(12.0f, 25.0f));
    m->BeginMorph(4);
    m->SetMorphPoint(3, math::vector2(1.0f, 2.0f));
    m->GetPoint("a");
    m->GetPointValue(1);
    m->SetLayer(5, true, true);
    for (int frame = 0; frame < 4; ++frame) {
      fuzzrenderer::Frame(gfx);
    }
    m->SetModelById(-1);
    delete m;
  }
  // Every input starts from an empty table.
  gfx->ClearTables();
  return 0;
}
