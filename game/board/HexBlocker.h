#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/ObjRef.h"

namespace qv {
class GameObject;
}

// Walls on the sides of one cell, each with its own count of turns left.
class HexBlocker : public qv::Component {
 public:
  int32_t GridX = 0, GridY = 0;
  bool BlockTop = false, BlockTopRight = false, BlockBotRight = false, BlockBot = false,
       BlockBotLeft = false, BlockTopLeft = false;
  // Wall pictures, one per side in the order of the flags above.
  std::array<qv::ObjRef<qv::GameObject>, 6> goBlocker;
  std::array<int32_t, 6> listCheckTurnBlocker{};

  // positionBlock: side numbers 1..6 joined by "_".
  void InitData(int32_t x, int32_t y, const std::string& positionBlock, int32_t turnBlocker);
  void UpdateBlockByIndex(int32_t index, int32_t turnBlocker);
  void CheckRemainTurn();

  // Side by DirectionHex value (0..5).
  bool IsBlocked(int32_t direction) const;
  bool HasAnyWall() const;
  // Opacity of a side's picture (1 visible, 0.7 last turn), 0 when hidden.
  float PictureAlpha(int32_t index) const;

 private:
  void setBlockByIndex(int32_t index, int32_t turnBlocker);
  bool& flag(int32_t index);
  void tintPicture(int32_t slot, float alpha);
};
