/*
 * Copies the strings that definition records hold and frees the records' memory. Releasing a model
 * definition works down through its images, animations, morphs and points, so one call on the
 * outermost record is enough. Each release ends by assigning a fresh record, so a second call on
 * the same object finds null pointers and frees nothing.
 */
#include "render/scene/ModelDefinition.h"

#include <cstring>

#include "framework/Senszone.h"

namespace {

// The records have no destructor, so each texture string must go before the array that holds its
// pointer.
void ReleaseImages(ImageRecord* images, std::uint32_t count) {
  if (!images) return;
  for (std::uint32_t i = 0; i < count; ++i) delete[] images[i].texture;
  delete[] images;
}

}  // namespace

char* CopyRecordString(const char* text) {
  if (!text) return nullptr;
  const std::size_t n = std::strlen(text) + 1;
  char* copy = new char[n];
  std::memcpy(copy, text, n);
  return copy;
}

void ReleaseAnimRecord(AnimRecord& a) {
  ReleaseImages(a.images, a.imageCount);
  if (a.frameLists) {
    for (std::uint32_t f = 0; f < a.frameCount; ++f) delete[] a.frameLists[f];
    delete[] a.frameLists;
  }
  a = AnimRecord{};
}

void ReleaseMorphRecord(MorphRecord& m) {
  delete[] m.image.texture;
  delete[] m.className;
  delete[] m.data;
  m = MorphRecord{};
}

// Other plain copies of this record still hold the old pointers afterwards and must not be used.
void ReleaseModelDefinition(ModelDefinition& d) {
  ReleaseImages(d.images, d.imageCount);
  if (d.animations) {
    for (std::uint32_t i = 0; i < d.animationCount; ++i) ReleaseAnimRecord(d.animations[i]);
    delete[] d.animations;
  }
  if (d.morphs) {
    for (std::uint32_t i = 0; i < d.morphCount; ++i) ReleaseMorphRecord(d.morphs[i]);
    delete[] d.morphs;
  }
  if (d.points) {
    if (d.points->names) {
      for (std::uint32_t i = 0; i < d.points->count; ++i) delete[] d.points->names[i];
      delete[] d.points->names;
    }
    delete[] d.points->points;
    delete[] d.points->values;
    delete d.points;
  }
  delete d.hitZone;
  delete d.bounds;
  d = ModelDefinition{};
}
