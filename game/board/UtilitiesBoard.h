#pragma once

#include <cstdint>

#include "engine/core/Math.h"

// Board geometry: cell centres inside the board container and the figures' row.
class UtilitiesBoard {
 public:
  UtilitiesBoard() = delete;

  // Odd columns hold one cell fewer (they sit half a cell lower).
  static int32_t GetMaxGridYByGridX(int32_t x);
  static float GetXByCol(int32_t col);
  // Rows outside the column are allowed: new tiles start above the board.
  static float GetYByRow(int32_t row, int32_t col);
  static qv::Vec3 GetScaleOne();
  static float GetRangeSizeTile(float scale);
  // x of figure col in a row of maxSize figures.
  static float GetXByCol(int32_t col, int32_t maxSize);
  static float GetRangeSizeHero(float scale);
  // The centre of (col, row) as a board-container point (z = 0).
  static qv::Vec3 GetCellPosition(int32_t col, int32_t row) {
    return {GetXByCol(col), GetYByRow(row, col), 0};
  }
};
