// A sprite whose image is cut into a grid of cells, each a quad of its own,
// with the grid's corner points free to move: the picture bends with them.
// Morph animation tracks move the points through Model::SetMorphPoint.
#pragma once

#include <cstdint>

#include "framework/Matrix3.h"
#include "framework/Vector2.h"
#include "render/scene/Sprite.h"

struct MorphRecord;

class SpriteMorph : public Sprite {
 public:
  explicit SpriteMorph(TransformNode* owner);
  ~SpriteMorph() override;

  void Draw() override;
  // The owner's world matrix, kept by value.
  void SetTransform(const math::matrix3& world) override;
  using Sprite::Setup;
  virtual void Setup(const MorphRecord& record);

  // (columns + 1) x (rows + 1) points in the owner's space, row by row from
  // the top: vertex (i, j) is at index j x (columns + 1) + i.
  math::vector2* GetVertices() { return vertices_; }
  int GetVertexCount() const { return vertexCount_; }
  int GetColumns() const { return columns_; }
  int GetRows() const { return rows_; }
  const math::matrix3& GetMatrix() const { return matrix_; }
  int CellIndex(int c, int r) const { return r * columns_ + c; }

 private:
  void Release();

  math::vector2* vertices_ = nullptr;
  Quad* quads_ = nullptr;
  int columns_ = 0;
  int rows_ = 0;
  int vertexCount_ = 0;
  math::matrix3 matrix_{true};
};

Sprite* CreateSpriteMorph(Model* owner);
