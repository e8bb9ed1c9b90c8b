// The drawable piece of a model: one or more quads in the owner's space.
// The renderer sorts the frame's sprites by their depth key, calls Draw on
// each (which queues quads) and, once the frame is presented, Update.
// This is the base every sprite kind builds on, with the quad helpers they
// share.
#pragma once

#include <cstdint>

#include "framework/Matrix3.h"
#include "framework/Rect.h"
#include "render/device/Quad.h"

class Model;
class Sprite;
class TransformNode;
struct ImageRecord;

// What Model::AddSprite and Model::SetModel build sprites with.
using SpriteFactory = Sprite* (*)(Model* owner);

// Texture coordinates of the corners: top-left (left, top), top-right
// (right, top), bottom-left (left, bottom), bottom-right (right, bottom).
void QuadSetUV(Quad& quad, float left, float top, float right, float bottom);
// The rect's corners as they stand, moved by half a pixel so that texels
// meet pixel centres.
void QuadSetRect(Quad& quad, const math::rect& r);
// The corners carried through the matrix, then moved by half a pixel.
void QuadTransformRect(Quad& quad, const math::rect& r, const math::matrix3& m);
// As QuadTransformRect, each coordinate first cut to a whole number (toward
// zero), so the picture lands on whole pixels.
void QuadTransformRectSnapped(Quad& quad, const math::rect& r, const math::matrix3& m);
void QuadSetColor(Quad& quad, std::uint32_t argb);
void QuadSetZ(Quad& quad, float z);

class Sprite {
 public:
  // Sprite flags besides the sort flag are the GUI states a sprite shows in.
  enum Flags : std::uint32_t {
    FLAG_SORT_BY_Y = 0x10,
    B_NORMAL = 0x100,
    B_ACTIVE = 0x200,
    B_PRESSED = 0x400,
    B_DISABLED = 0x800,
    B_CHECKED = 0x1000,
    B_UNCHECKED = 0x2000,
  };

  explicit Sprite(TransformNode* owner);
  virtual ~Sprite();
  Sprite(const Sprite&) = delete;
  Sprite& operator=(const Sprite&) = delete;

  virtual void Setup(const ImageRecord& record);
  // Queues the sprite's quads (Gfx::AddQuad or AddQuadFaded).
  virtual void Draw() = 0;
  // Once per drawn frame, after the frame was presented.
  virtual void Update();
  virtual void SetTransform(const math::matrix3& world) = 0;
  virtual void SetFps(float fps);
  // Built from a model definition (a model drops these when its definition
  // changes).
  virtual bool IsModelSprite() const;
  virtual void Special(int kind, const void* value);

  // Layer and depth key both take the value; the owner is marked dirty.
  void SetLayer(int layer);
  // The layer when true, the depth key (the draw order) when false.
  int GetLayer(bool layer) const { return layer ? layer_ : depthKey_; }
  void SetFlags(std::uint32_t mask) { flags_ |= mask; }
  void ClearFlags(std::uint32_t mask) { flags_ &= ~mask; }
  std::uint32_t GetFlags() const { return flags_; }
  void SetColor(std::uint32_t argb) { color_ = argb; }
  std::uint32_t GetColor() const { return color_; }
  void SetOwner(TransformNode* owner);
  // The sprite's place in the order sprites are made, program-wide: what
  // orders sprites of one depth key. Heap addresses would do for a total
  // order too, but they differ from run to run, and two runs of one game
  // would then blend overlapping sprites in different orders.
  std::uint64_t GetSerial() const { return serial_; }
  TransformNode* GetOwner() const { return owner_; }
  void SetBlend(std::uint32_t blend) { quad_.blend = blend; }
  std::uint32_t GetTexture() const { return quad_.texture; }
  Quad& GetQuad() { return quad_; }
  const Quad& GetQuad() const { return quad_; }
  const math::rect& GetRect() const { return rect_; }

  // Sprites of a dynamic owner, and those flagged to sort by y, draw in the
  // order of their world y: the depth key becomes that y (cut to a whole
  // number) plus the layer. Then the quad is placed through the matrix.
  void UpdateVertices(const math::matrix3& world);
  // Queues the quad, dimmed by the screen brightness when the owner is a
  // fadeable model.
  void DrawQuad();
  // The texture rectangle in pixels (left, top, right, bottom) and back.
  void GetTexturePixelRect(int out[4]) const;
  void SetTexturePixelRect(std::uint32_t texture, const int pixels[4]);

 protected:
  // The owner when it is a model, else null.
  Model* GetOwnerModel() const { return ownerModel_; }
  // The sprite colour through the owner model's colour.
  std::uint32_t ModulatedColor() const;
  // Queues one quad the way DrawQuad does.
  void QueueQuad(const Quad& quad) const;
  // The depth key from the world matrix, for sprites that sort by y.
  void UpdateDepthKey(const math::matrix3& world);
  // The owner model's local bounds take in the rectangle's two corners.
  void ExtendOwnerBounds(float x0, float y0, float x1, float y1) const;

  math::rect rect_{0.0f, 0.0f, 0.0f, 0.0f};
  Quad quad_;
  TransformNode* owner_;
  // The owner when it is a model (the one that may fade), found once.
  Model* ownerModel_;
  int depthKey_ = 0;
  int layer_ = 0;
  std::uint32_t color_ = 0xFFFFFFFFu;
  std::uint32_t flags_ = 0;
  std::uint64_t serial_;
};

// Deletes through the virtual destructor; null is ignored.
void DeleteSprite(Sprite* sprite);
