// The named data a Model node draws from: images, frame animations, morphs,
// named points, a hit polygon and a bounds rectangle with a layer. The
// records are plain values copied from hand to hand; the arrays and strings
// they point to belong to whoever holds the record last, in the end the
// renderer's model table, which frees them with ReleaseModelDefinition.
// Arrays are allocated with new[], strings are new[] copies.
#pragma once

#include <cstdint>

#include "framework/Rect.h"
#include "render/scene/NamedPoints.h"

class Senszone;

struct ImageRecord {
  std::uint32_t flags = 0;
  std::uint32_t blend = 0;
  int tx = 0, ty = 0;
  int w = 1, h = 1;
  int dx = 0, dy = 0;
  int sort = 0;
  char* texture = nullptr;
  std::uint32_t colour = 0xFFFFFFFFu;
  std::uint8_t flipx = 0, flipy = 0;
};

struct AnimRecord {
  ImageRecord* images = nullptr;
  std::uint32_t imageCount = 0;
  // Each list: its entry count n, then n image indexes. Null: image i is
  // frame i.
  std::uint32_t** frameLists = nullptr;
  std::uint32_t frameCount = 0;
  float fps = 16.0f;
};

struct MorphRecord {
  ImageRecord image;
  int cellsX = 0, cellsY = 0;
  char* className = nullptr;
  char* data = nullptr;
};

// A new definition is all zero.
struct ModelDefinition {
  ImageRecord* images = nullptr;
  std::uint32_t imageCount = 0;
  AnimRecord* animations = nullptr;
  std::uint32_t animationCount = 0;
  MorphRecord* morphs = nullptr;
  std::uint32_t morphCount = 0;
  NamedPoints* points = nullptr;
  Senszone* hitZone = nullptr;
  math::rect* bounds = nullptr;
  int layer = 0;
  std::uint8_t fadeable = 0;
};

// A new[] copy of the text, as the records keep their strings; null for null.
char* CopyRecordString(const char* text);

// Free everything the record points to and leave it as a new record.
void ReleaseModelDefinition(ModelDefinition& definition);
void ReleaseAnimRecord(AnimRecord& record);
void ReleaseMorphRecord(MorphRecord& record);
