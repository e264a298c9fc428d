// The cells a long link adds: the head's column, its row band, or both.
#include "game/rules/Board.h"

namespace qv::rules {

CellList Board::shapeCells(Cell head, int32_t length, Enums::TypeShapeSkill* shape) const {
  CellList list;
  Enums::TypeShapeSkill type = Enums::TypeShapeSkill::None;
  if (length >= 9)
    type = Enums::TypeShapeSkill::HorAndVer;
  else if (length >= 7)
    type = Enums::TypeShapeSkill::Horizontal;
  else if (length >= 5)
    type = Enums::TypeShapeSkill::Vertial;
  if (shape) *shape = type;
  if (type == Enums::TypeShapeSkill::None) return list;
  if (type != Enums::TypeShapeSkill::Vertial) {
    // The row band: in the head's column parity the cell of its row, in the other parity the
    // cells just above and below its height.
    const int32_t y = head.y;
    const bool headOdd = head.x % 2 != 0;
    for (int32_t i = 0; i < HexGrid::kColumns; ++i) {
      if (has(i, y)) list.push({i, y});
      if (headOdd && i % 2 == 0) {
        if (has(i, y + 1)) list.push({i, y + 1});
      } else if (!headOdd && i % 2 != 0 && y > 0) {
        if (has(i, y - 1)) list.push({i, y - 1});
      }
    }
  }
  if (type != Enums::TypeShapeSkill::Horizontal) {
    for (int32_t y = 0; y < HexGrid::kRows; ++y) {
      const Cell c{head.x, y};
      if (has(c) && !list.contains(c)) list.push(c);
    }
  }
  return list;
}

}  // namespace qv::rules
