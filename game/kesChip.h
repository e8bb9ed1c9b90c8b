// One piece of the board: a short list of values of which the first is
// shown, turned by one of four permutations (the orients: 0 a drag right,
// 1 up, 2 left, 3 down). While it is dragged it plays a 21-frame animation
// of its shown value; running past either end turns it, and the animation
// goes on from the middle. A card pattern makes neighbouring chips turn
// with it. The chip draws through its child models: the value, the value
// coming in, four hints, and a background that carries the digits text.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "game/LevelTables.h"
#include "render/scene/TransformNode.h"

class Model;
class SpriteAnim;
class kesLevel;

class kesChip : public TransformNode {
 public:
  static constexpr float kRestFrame = 10.0f;
  static constexpr float kLastFrame = 20.0f;
  // A release short of these frames settles back to rest; at or past them
  // it runs on to the turn.
  static constexpr float kLowTurnFrame = 5.0f;
  static constexpr float kHighTurnFrame = 15.0f;
  // Settle states: at rest (or held), running to a turn at either end, and
  // running back to rest from either side. A turn at the low end goes on
  // back down to rest, one at the high end back up.
  enum SettleState : std::int32_t {
    SETTLE_REST = 0,
    SETTLE_TO_LOW_TURN = 1,
    SETTLE_BACK_UP = 2,
    SETTLE_BACK_DOWN = 3,
    SETTLE_TO_HIGH_TURN = 4,
  };
  // Drag units (pixels) a second while settling, and the fall's speed.
  static constexpr float kSettleSpeed = 70.0f;
  static constexpr float kFallSpeed = 356.0f;
  // The square the chip is hit in, around its position, unless its model
  // has a hit zone.
  static constexpr float kHitHalfSize = 34.0f;

  // Linked under the level's pane with its children made; count values,
  // all 0 until Init.
  kesChip(std::int32_t count, kesLevel* level);
  // The children and the card tables go with the node.
  ~kesChip() override;

  // The board cell, the card tables (copied from the level's, of
  // cardWidth x cardHeight, cut where the board has no chip), the
  // permutations (the level's, not copied; null for none) and the values.
  // Shows "%i_hor" of the first value.
  virtual void Init(std::int32_t x, std::int32_t y, const std::int32_t* values,
                    const OrientPermutations* perms, const CardTables& cards,
                    std::int32_t cardWidth, std::int32_t cardHeight);
  // Permutes the values; "hor" for orients 0 and 2, "vert" for 1 and 3.
  virtual const char* Rotate(std::int32_t orient);
  // The first value after that orient's permutation; nothing changes.
  virtual std::int32_t ValueAfter(std::int32_t orient) const;

  // A whole turn with the card's effects; a revealed chip shows it and
  // plays "rotate".
  void RotateWithEffects(std::int32_t orient);
  // Axis 1 horizontal, 2 vertical; amount in pixels (half a cell moves
  // the frame by 10). A lead drag also drags the card's chips.
  void Drag(std::int32_t axis, float amount, bool lead);
  // One frame of settling after a release; true once at rest.
  bool Settle(float dt);
  void Reveal();
  // An inactive chip shows "passive%i" behind it.
  void SetActive(bool active);
  bool IsActive() const { return active_ != 0; }
  bool IsRevealed() const { return revealed_ != 0; }
  std::int32_t GetValue() const { return values_[0]; }
  std::int32_t GetCount() const { return count_; }
  const std::vector<std::int32_t>& GetValues() const { return values_; }
  std::int32_t GetGroup() const { return group_; }
  void SetGroup(std::int32_t group) { group_ = group; }
  void UpdateHints();
  void UpdateDigits();
  // An animated fall by rows cells, from where the chip's move in progress
  // ends; the board cell moves at once.
  void MoveDown(std::int32_t rows);
  void QueueSettle();
  // Empties the chip's board cell and deletes the chip.
  void RemoveFromLevel();
  // The main node shows the model, at the current frame.
  void SetSpriteFrame(const char* name);
  // The incoming node shows the model.
  void SetSprite(const char* name);

  float GetFrame() const { return frame_; }
  std::int32_t GetAxis() const { return axis_; }
  std::int32_t GetSettleState() const { return settleState_; }
  const char* GetKind() const { return kind_; }
  std::int32_t GetBoardX() const { return boardX_; }
  std::int32_t GetBoardY() const { return boardY_; }
  std::int32_t GetCardOriginX() const { return cardOriginX_; }
  std::int32_t GetCardOriginY() const { return cardOriginY_; }
  // The chip's own card entry, kCardNothing outside its card.
  std::int32_t GetCardEntry(std::int32_t orient, std::int32_t column, std::int32_t row) const;
  Model* GetMainNode() const { return main_; }
  Model* GetIncomingNode() const { return incoming_; }
  Model* GetHintNode(int orient) const { return hints_[orient]; }
  Model* GetBackgroundNode() const { return background_; }
  SpriteAnim* GetMainSprite() const { return mainSprite_; }
  SpriteAnim* GetIncomingSprite() const { return incomingSprite_; }

 private:
  // Cuts the card's line beyond an empty cell, seen from the pivot.
  void ClearCardLine(int orient, int column, int row, int pivotColumn, int pivotRow);
  // Shows a turn's result on the main node (revealed) or records its kind.
  void ShowTurn(const char* kind);
  // Frame 10, no drag axis, nothing incoming.
  void PutAtRest();
  void ShowMainFrame();
  // The chip of the card cell (column, row) of the card's origin; null off
  // the board or for an empty cell.
  kesChip* CardChip(int column, int row) const;
  std::int32_t Pick(std::int32_t orient, std::int32_t i) const;

  std::vector<std::int32_t> values_;
  std::int32_t count_;
  kesLevel* level_;
  Model* main_ = nullptr;
  SpriteAnim* mainSprite_ = nullptr;
  float frame_ = kRestFrame;
  std::int32_t axis_ = 0;
  std::int32_t incomingValue_ = -1;
  Model* incoming_ = nullptr;
  SpriteAnim* incomingSprite_ = nullptr;
  float settleSpeed_ = 0.0f;
  std::int32_t settleState_ = SETTLE_REST;
  const OrientPermutations* perms_ = nullptr;
  // Per orient, column by column: entry c * cardHeight_ + r.
  std::array<std::vector<std::int32_t>, 4> cards_;
  std::int32_t boardX_ = 0, boardY_ = 0;
  std::int32_t cardWidth_ = 0, cardHeight_ = 0;
  std::int32_t cardOriginX_ = 0, cardOriginY_ = 0;
  std::array<Model*, 4> hints_{};
  std::array<std::int32_t, 4> hintValues_{-1, -1, -1, -1};
  Model* background_ = nullptr;
  std::int32_t group_ = -1;
  std::uint8_t active_ = 0;
  std::uint8_t revealed_ = 0;
  const char* kind_ = "vert";
};
