// The rope: a morph one cell wide becomes a chain of one particle per vertex
// row, simulated as the cloth is, and drawn as a ribbon of constant width
// along the chain. Its top row stays where the model file put it.
#pragma once

#include "render/morph/ClothMC.h"

class TugMC : public ClothMC {
 public:
  explicit TugMC(void* data);
  ~TugMC() override;

  // A particle midway between each row's two vertices, a spring between
  // neighbours, the top one held. A grid not one cell wide, or of fewer
  // than two vertex rows, is no rope: it is refused with a log line and
  // never moves.
  void Setup() override;
  // Each row's two vertices either side of its particle, half the width
  // away along the chain's normal; the top row is not written.
  void WriteVertices() override;

  float GetHalfWidth() const { return halfWidth_; }

 private:
  float halfWidth_ = 0.0f;
};

// The creator of the class "tug".
MorphControl* CreateTugMC(void* data);
