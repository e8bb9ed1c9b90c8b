// The "Model" element: at its end the images, frame animations, morphs,
// named points, hit polygon and bounds of its children become one model
// definition, registered with the renderer under the model's "id".
#pragma once

#include <string>
#include <vector>

#include "framework/ILoadable.h"
#include "framework/Vector2.h"

class AnimationLoad;
class MorphLoad;
class RectLoad;
class SenszoneLoad;
class SpriteLoad;
struct ModelDefinition;

class ModelLoad : public ILoadable {
 public:
  static ILoadable* Create();
  void Load(IData* parent, IElementLoad* element) override;
  // Keeps Sprite, Animation, Morph, Vector, Senszone and Rect children.
  void AddChild(IData* child) override;
  void End(IData* parent) override;

  // One named point, in the order points reach the model; "" is no name.
  void AddPoint(const math::vector2& point, int sort, const std::string& id);

  // The definition the children describe; the children give up what it
  // points to.
  ModelDefinition BuildDefinition();

 private:
  struct Point {
    math::vector2 position;
    int sort;
    std::string id;
  };

  std::string name_;
  std::uint8_t fadeable_ = 0;
  std::vector<SpriteLoad*> images_;
  std::vector<AnimationLoad*> animations_;
  std::vector<MorphLoad*> morphs_;
  std::vector<Point> points_;
  SenszoneLoad* zone_ = nullptr;
  RectLoad* rect_ = nullptr;
};
