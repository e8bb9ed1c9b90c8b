// The cloth: every vertex of a morph sprite's grid becomes a particle of a
// mass-spring cloth hanging from its top row, moved by Verlet integration in
// fixed steps with gravity and spring relaxation. Positions are simulated in
// units of 1/200 pixel and written back to the vertices in pixels. While the
// left button is held one particle is pulled toward the mouse.
#pragma once

#include <cstdint>
#include <vector>

#include "framework/Random.h"
#include "framework/Vector3.h"
#include "render/morph/MorphControl.h"

// One constraint: particles i and j held at the rest length. A weight of 0
// holds that end in place.
struct ClothSpring {
  std::int32_t i;
  std::int32_t j;
  float restLength;
  float weightI;
  float weightJ;
};

class ClothMC : public MorphControl {
 public:
  // Seconds of one step; a frame runs as many as its time covers.
  static constexpr float kStep = 0.007f;
  // Relaxation passes over the springs in each step.
  static constexpr int kRelaxPasses = 5;
  // Pixels per simulation unit.
  static constexpr float kScale = 200.0f;
  static constexpr float kDamping = 0.99f;

  // Directions of the neighbour lookups.
  enum Direction { RIGHT = 0, UP = 2, LEFT = 4, DOWN = 6 };

  explicit ClothMC(void* data);
  ~ClothMC() override;

  // One particle per vertex, springs to the right and the lower neighbours,
  // one log line "c r z" per particle. A grid without cells (no quads) is no
  // cloth: it is refused with a log line and never moves.
  void Setup() override;
  // Adds dt to the time owed; once a step's worth is owed, runs the steps
  // and writes the vertices.
  void Update(float dt) override;
  virtual void WriteVertices();

  // Null (or -1) outside the grid, and for a direction not listed above.
  math::vector3* GetParticle(int c, int r);
  math::vector3* GetNeighbour(int c, int r, int direction);
  int GetNeighbourIndex(int c, int r, int direction) const;
  // Whether a spring joins a and b, either way round.
  bool HasSpring(int a, int b) const;

  int GetColumns() const { return columns_; }
  int GetRows() const { return rows_; }
  int GetParticleCount() const { return columns_ * rows_; }
  const std::vector<ClothSpring>& GetSprings() const { return springs_; }
  const std::vector<math::vector3>& GetPositions() const { return positions_; }
  const std::vector<math::vector3>& GetForces() const { return forces_; }
  float GetAccumulator() const { return accumulator_; }
  int GetPulledParticle() const { return pulled_; }

 protected:
  // Columns, rows and the three arrays, all particles at rest at zero.
  void Allocate(int columns, int rows);
  void AddSpring(int i, int j, float weightI, float weightJ);
  // One step of h seconds.
  void Step(float h);
  // The generator the cloth and the rope share, seeded from the clock at
  // every setup.
  static math::random& SharedRandom();

  std::vector<math::vector3> previous_;
  std::vector<math::vector3> positions_;
  std::vector<math::vector3> forces_;
  math::vector3 gravity_{0.0f, 0.0f, 0.0f};
  int columns_ = 0;
  int rows_ = 0;
  std::vector<ClothSpring> springs_;
  float scale_ = kScale;
  float accumulator_ = 0.0f;
  float damping_ = kDamping;
  int pulled_ = 50;
};

// The creator of the class "cloth".
MorphControl* CreateClothMC(void* data);
