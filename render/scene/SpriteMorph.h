// A sprite whose image is cut into a grid of cells, each a quad of its own,
// with the grid's corner points free to move: the picture bends with them.
// Morph animation tracks move the points through Model::SetMorphPoint, and a
// morph controller made from the record's class name moves them once a
// frame.
#pragma once

#include <cstdint>

#include "framework/Matrix3.h"
#include "framework/Vector2.h"
#include "render/scene/Sprite.h"

class MorphControl;
struct MorphRecord;

class SpriteMorph : public Sprite {
 public:
  explicit SpriteMorph(TransformNode* owner);
  // Deletes the controller, which leaves the update list.
  ~SpriteMorph() override;

  void Draw() override;
  // The owner's world matrix, kept by value.
  void SetTransform(const math::matrix3& world) override;
  using Sprite::Setup;
  // The grid, its texture coordinates and one log line "x:i y:j  x y" per
  // vertex; then the controller of the record's class, attached at once
  // (none, and a log line, for a class that is not registered). A texture
  // without a size leaves the texture coordinates at 0.
  virtual void Setup(const MorphRecord& record);

  // (columns + 1) x (rows + 1) points in the owner's space, row by row from
  // the top: vertex (i, j) is at index j x (columns + 1) + i.
  math::vector2* GetVertices() { return vertices_; }
  int GetVertexCount() const { return vertexCount_; }
  int GetColumns() const { return columns_; }
  int GetRows() const { return rows_; }
  const math::matrix3& GetMatrix() const { return matrix_; }
  int CellIndex(int c, int r) const { return r * columns_ + c; }
  // Null when the record named no class that could be made.
  MorphControl* GetControl() const { return control_; }

 private:
  void Release();

  math::vector2* vertices_ = nullptr;
  Quad* quads_ = nullptr;
  int columns_ = 0;
  int rows_ = 0;
  int vertexCount_ = 0;
  math::matrix3 matrix_{true};
  MorphControl* control_ = nullptr;
};

Sprite* CreateSpriteMorph(Model* owner);
