// What everything on screen is made of: textured quads in the quad buffer's
// vertex format, debug lines in the pre-transformed line format, the record
// the renderer keeps per queued quad, and the blend-mode numbers.
#pragma once

#include <cstdint>

// A texture handle that names no texture.
constexpr std::uint32_t kNoTexture = 0xFFFFFFFFu;

// Vertex format 0x142: position, diffuse colour, one 2D texture coordinate.
// x and y are back-buffer pixels from the top-left corner; z plays no part
// in the order of drawing.
struct QuadVertex {
  float x, y, z;
  std::uint32_t color;  // ARGB
  float u, v;
};
static_assert(sizeof(QuadVertex) == 24, "the quad buffer's stride");

// A sprite's quad: texture, blend mode and the corners top-left, top-right,
// bottom-left, bottom-right.
struct Quad {
  // z 0.5 and opaque white on every corner; texture and blend are the
  // owner's to set.
  Quad() : texture(kNoTexture), blend(0) {
    for (QuadVertex& c : v) c = QuadVertex{0.0f, 0.0f, 0.5f, 0xFFFFFFFFu, 0.0f, 0.0f};
  }

  std::uint32_t texture;
  std::uint32_t blend;
  QuadVertex v[4];
};
static_assert(sizeof(Quad) == 8 + 4 * sizeof(QuadVertex), "a quad is its header and corners");

// Vertex format 0x44: a position already in pixels (with its reciprocal w)
// and a colour.
struct LineVertex {
  float x, y, z, rhw;
  std::uint32_t color;
};
static_assert(sizeof(LineVertex) == 20, "the line buffer's stride");

// One queued quad as the batcher sees it. For a custom entry the texture
// field holds the id of the custom-draw object instead.
struct QuadEntry {
  QuadEntry() : texture(0), blend(0), custom(0) {}
  std::uint32_t texture;
  std::uint32_t blend;
  std::uint8_t custom;
};

constexpr std::uint32_t kQuadFvf = 0x142;
constexpr std::uint32_t kLineFvf = 0x44;

// Blend modes. 5 and 8 are recognised by their low byte: 5 carries its
// alpha-test reference in bits 24-31, 8 its source and destination factors
// (Direct3D blend-factor numbers) in bits 24-31 and 16-23.
enum BlendMode : std::uint32_t {
  BLEND_NORMAL = 0,       // source alpha / inverse source alpha
  BLEND_ADDITIVE = 1,     // one / one
  BLEND_WHITECOLOR = 2,   // one / inverse source colour
  BLEND_COLOR = 3,        // source colour / inverse source colour
  BLEND_BLACKCOLOR = 4,   // zero / inverse source colour
  BLEND_ALPHAREF = 5,     // no blending; alpha test: pass when alpha <= reference
  BLEND_LINE = 6,         // as 0
  BLEND_ADDALPHA = 7,     // source alpha / one
  BLEND_COMMON = 8,       // explicit factors
};

inline constexpr std::uint32_t MakeAlphaRefBlend(std::uint32_t reference) {
  return ((reference & 0xFFu) << 24) | BLEND_ALPHAREF;
}
inline constexpr std::uint32_t MakeCommonBlend(std::uint32_t source, std::uint32_t destination) {
  return ((source & 0xFFu) << 24) | ((destination & 0xFFu) << 16) | BLEND_COMMON;
}
