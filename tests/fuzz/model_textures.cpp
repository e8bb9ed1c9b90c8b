// Fuzz target: the texture step of a model file. The model loaders read the
// input; its textures come from a folder of small pictures of every kind the
// cache reads (a JPEG with its GIF mask, one wider than a texture, which is
// cut into tiles), decoded and made textures through CreateTextureFromPixels
// on the recording device: all at once, then progressively, and again as each
// model is put on a node, hit-tested on its pixels and drawn.
#include <cstdint>
#include <string>

#include "framework/XMLDocumentLoad.h"
#include "render/scene/Model.h"
#include "tests/fuzz/FuzzFiles.h"
#include "tests/fuzz/FuzzRenderer.h"

// After the platform's headers (see the JPEG writer).
#include "tests/render/ImageFiles.h"

namespace {

using imagefiles::Pattern;

// Models beyond these are not put on nodes: a few already reach every sprite
// kind, and each is drawn for some frames.
constexpr int kMaxModelsShown = 16;
constexpr int kMaxLoadFrames = 64;

void WritePictures() {
  fuzzfiles::Write("a.tga", imagefiles::Tga(8, 8, Pattern(8, 8, 0x80)));
  fuzzfiles::Write("b.dds", imagefiles::Dds(4, 4, Pattern(4, 4)));
  fuzzfiles::Write("c.png", imagefiles::Png(5, 3, Pattern(5, 3, 0x40)));
  fuzzfiles::Write("d.jpg", imagefiles::Jpeg(16, 8, Pattern(16, 8)));
  imagetest::Gif mask;
  mask.screenWidth = 16;
  mask.screenHeight = 8;
  mask.global = {0x400000u, 0xC00000u, 0x000000u, 0x000000u};
  mask.extensions = imagetest::TransparentIndex(2);
  for (int i = 0; i < 16 * 8; ++i) mask.indexes.push_back(static_cast<std::uint8_t>(i % 3));
  fuzzfiles::Write("d.gif", mask.File());
  fuzzfiles::Write("e.psd", imagefiles::Psd(3, 3, Pattern(3, 3)));
  fuzzfiles::Write("wide.tga", imagefiles::Tga(1100, 3, Pattern(1100, 3)));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool written = [] {
    WritePictures();
    return true;
  }();
  (void)written;
  if (!fuzzfiles::TakeXmlInput(data, size, 0)) return 0;
  fuzzrenderer::FuzzGfx* gfx = fuzzrenderer::Shared();

  {
    XMLDocumentLoad document(nullptr);
    document.Load("input.xml");
  }
  gfx->LoadRegisteredTextures();
  gfx->BeginLoading(0xFFFFFFFFu, nullptr, nullptr, nullptr);
  for (int frame = 0; frame < kMaxLoadFrames && gfx->IsLoading(); ++frame) {
    fuzzrenderer::Frame(gfx);
  }
  const int count = gfx->CountModels();
  for (int id = 0; id < count && id < kMaxModelsShown; ++id) {
    Model* m = Model::Create(nullptr);
    m->SetModelById(id);
    m->SetPosition(math::vector2(20.0f, 10.0f));
    for (float x : {0.0f, 21.0f, 24.5f, 1100.0f}) m->HitTest(math::vector2(x, 12.0f));
    for (int frame = 0; frame < 3; ++frame) {
      fuzzrenderer::Frame(gfx);
    }
    delete m;
  }
  fuzzrenderer::EndInput();
  return 0;
}
