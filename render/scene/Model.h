// The node that draws: a list of sprites built from a model definition or
// added by code, a colour and alpha that pass down to child nodes, local and
// world bounds, an optional hit zone and hit mask, the named points of its
// definition, an optional text sprite and the layers that order its sprites
// in the draw list.
#pragma once

#include <cstdint>
#include <vector>

#include "framework/Rect.h"
#include "render/scene/Sprite.h"
#include "render/scene/TransformNode.h"

class Senszone;
class SpriteMorph;
class SpriteText;
struct ModelDefinition;

class Model : public TransformNode {
 public:
  // A panel's layer band is this many layers wide.
  static constexpr int kLayerBand = 2000;

  Model();
  explicit Model(const char* name);
  // Deletes the hit zone, every sprite (the text sprite too) and the hit
  // mask; then the node part goes.
  ~Model() override;

  // Under the parent, or under the renderer's root for null; a model made
  // under a dynamic node is dynamic too.
  static Model* Create(TransformNode* parent);

  // The definition of that name; an unknown name clears the model. False
  // for null.
  bool SetModelByName(const char* name);
  // False, with the model left as it was, for an id other than -1 that has
  // no definition or whose definition has no image, animation or bounds.
  bool SetModelById(int id);
  // Drops the sprites of the old definition (keeping the others, such as
  // the text sprite) and builds those of the new one; null clears.
  bool SetModel(ModelDefinition* definition, int id);
  int GetModelId() const { return modelId_; }

  Sprite* AddSprite(SpriteFactory factory);
  // Deletes the sprite; false when it is not one of this model's.
  bool RemoveSprite(Sprite* sprite);
  int GetSpriteCount() const { return static_cast<int>(sprites_.size()); }
  Sprite* GetSprite(int i) const;

  math::rect& GetLocalBounds() { return localBounds_; }
  const math::rect& GetLocalBounds() const { return localBounds_; }
  void SetLocalBounds(const math::vector2& min, const math::vector2& max);
  // Recomputed first when the node has moved.
  const math::rect& GetWorldBounds();
  Senszone* GetHitZone() const { return hitZone_; }
  // p in world coordinates (the pointer's position).
  bool HitTest(const math::vector2& p);
  // A mask of the opaque pixels of sprite 0 of the source (of this model
  // for null), at most 255 x 255; with a source this model takes its local
  // bounds too.
  bool BuildHitMask(Model* source);
  const std::uint8_t* GetHitMask() const { return hitMask_; }

  // The text sprite: made on first use, above every other layer of the
  // subtree. Defined with the text sprite.
  SpriteText* GetOrCreateText();
  // "$ID_..." is a key of the string table; any other text shows as it is.
  void SetText(const char* text);
  void SetWideText(const char16_t* text);
  void ClearText();
  // The text sprite as the sprite list holds it; null until made.
  Sprite* GetTextSprite() const { return text_; }

  // Adds delta to every sprite's layer, with recursive also in the child
  // models.
  void ShiftLayers(int delta, bool recursive);
  // A panel's band: band x 2000 layers up.
  void ShiftLayerBand(int band);
  // The colour multiplied by the model colour, channel by channel.
  std::uint32_t ModulateColor(std::uint32_t argb) const;
  // Each channel times the model colour's alpha / 256.
  std::uint32_t PremultiplyAlpha(std::uint32_t argb) const;
  // Sprites of a fadeable model are drawn with the screen brightness.
  void SetFadeable(bool fadeable) { fadeable_ = fadeable ? 1 : 0; }
  bool IsFadeable() const { return fadeable_ != 0; }
  float GetAlphaFactor() const { return alphaFactor_; }

  // Mode 0 takes the RGB bytes, 1 the alpha byte (and the alpha factor),
  // 2 both; other modes change nothing. The call goes on to every child
  // that inherits colour.
  void SetColor(std::uint32_t argb, int mode) override;
  std::uint32_t GetColor() const override { return color_; }
  // An alpha-test blend only reaches sprites that already test alpha.
  void SetBlend(std::uint32_t blend) override;
  const math::vector2& GetPoint(int index) const override;
  const math::vector2& GetPoint(const char* name) const override;
  int GetPointValue(int index) const override;
  int GetPointValue(const char* name) const override;
  int GetPointCount() const override;
  // The lowest (or highest) layer moves to the value, the others keep their
  // distance to it.
  void SetLayer(int layer, bool lowest, bool recursive) override;
  int GetLayer(bool lowest, bool recursive) const override;
  void BeginMorph(int count) override;
  // An index outside the morph sprite's vertices is ignored.
  void SetMorphPoint(int index, const math::vector2& value) override;
  void EndMorph() override;
  void Special(int kind, const void* value) override;
  // The own alpha factor times the parent's alpha.
  void UpdateInheritedAlpha() override;
  void OnTransformChanged() override;
  bool Update(Gfx* gfx) override;
  // Every sprite goes into the draw list, whatever its colour.
  bool Collect(Gfx* gfx) override;

 private:
  const NamedPoints* GetPointTable() const;
  void ForgetSprite(Sprite* sprite);

  // The text sprite, also held (and owned) by the sprite list.
  Sprite* text_ = nullptr;
  std::vector<Sprite*> sprites_;
  math::rect localBounds_{0.0f, 0.0f, 0.0f, 0.0f};
  math::rect worldBounds_{0.0f, 0.0f, 0.0f, 0.0f};
  int modelId_ = -1;
  std::uint32_t color_ = 0xFFFFFFFFu;
  float alphaFactor_ = 1.0f;
  std::uint8_t fadeable_ = 1;
  // Width, height, then width x height bytes; 255 is solid.
  std::uint8_t* hitMask_ = nullptr;
  Senszone* hitZone_ = nullptr;
  SpriteMorph* morph_ = nullptr;
};
