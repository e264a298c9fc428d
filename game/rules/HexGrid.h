#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "game/rules/Enums.h"

namespace qv::rules {

// A board cell (column, row); rows count from the top. An invalid cell has x == -1.
struct Cell {
  int32_t x = -1;
  int32_t y = -1;

  constexpr bool valid() const { return x >= 0; }
  friend constexpr bool operator==(Cell a, Cell b) { return a.x == b.x && a.y == b.y; }
  friend constexpr bool operator!=(Cell a, Cell b) { return !(a == b); }
};

// The board's geometry: 9 columns; even columns have 6 cells, odd columns 5 and sit half a cell
// lower; 50 cells in 9 x 6 slots (the last slot of an odd column is never a cell). Board order
// is column by column from 0, each column from row 0 down.
class HexGrid {
 public:
  using Side = Enums::DirectionHex;

  static constexpr int32_t kColumns = 9;
  static constexpr int32_t kRows = 6;
  static constexpr int32_t kSlots = kColumns * kRows;
  static constexpr int32_t kCells = 50;

  HexGrid() = delete;

  static constexpr int32_t height(int32_t x) { return (x % 2 != 0) ? kRows - 1 : kRows; }
  static constexpr bool inSlots(int32_t x, int32_t y) {
    return x >= 0 && x < kColumns && y >= 0 && y < kRows;
  }
  static constexpr bool onBoard(int32_t x, int32_t y) { return inSlots(x, y) && y < height(x); }
  static constexpr bool onBoard(Cell c) { return onBoard(c.x, c.y); }
  static constexpr int32_t slot(int32_t x, int32_t y) { return x * kRows + y; }
  static constexpr int32_t slot(Cell c) { return slot(c.x, c.y); }

  // The neighbour slot on a side, as a lookup over any 9 x 6 grid gives it: invalid outside the
  // 9 x 6 slots, and possibly the unused last slot of an odd column.
  static Cell slotNeighbour(Cell c, Side side);
  // The neighbour on a side when it is a cell of the board; invalid otherwise.
  static Cell cellNeighbour(Cell c, Side side);
  static constexpr Side opposite(Side side) { return Side((int32_t(side) + 3) % 6); }
  // The six sides in the order the board looks at neighbours: top-left, top-right, bottom-left,
  // bottom-right, bottom, top.
  static constexpr std::array<Side, 6> kNeighbourOrder = {
      Side::TopLeft, Side::TopRight, Side::BotLeft, Side::BotRight, Side::Bot, Side::Top};
  // "x_y", as the game names cells.
  static std::string name(Cell c);
};

}  // namespace qv::rules
