/*
 * Finds neighbours on a hex grid stored as columns, where odd columns sit half a cell lower than
 * even ones. A neighbour that does not exist comes back as an invalid cell, which callers must
 * test for.
 */
#include "game/rules/HexGrid.h"

namespace qv::rules {

Cell HexGrid::slotNeighbour(Cell c, Side side) {
  // The parity decides the row of the four slanted sides: the top right of (2,3) is (3,2), but
  // that of (3,3) is (4,3).
  const bool even = c.x % 2 == 0;
  Cell n;
  switch (side) {
    case Side::Top:
      n = {c.x, c.y - 1};
      break;
    case Side::Bot:
      n = {c.x, c.y + 1};
      break;
    case Side::TopLeft:
      n = {c.x - 1, even ? c.y - 1 : c.y};
      break;
    case Side::TopRight:
      n = {c.x + 1, even ? c.y - 1 : c.y};
      break;
    case Side::BotLeft:
      n = {c.x - 1, even ? c.y : c.y + 1};
      break;
    case Side::BotRight:
      n = {c.x + 1, even ? c.y : c.y + 1};
      break;
  }
  return inSlots(n.x, n.y) ? n : Cell{};
}

Cell HexGrid::cellNeighbour(Cell c, Side side) {
  const Cell n = slotNeighbour(c, side);
  // Slots can reach beyond the playable cells, so the result is also checked against the board
  // itself.
  return n.valid() && onBoard(n) ? n : Cell{};
}

std::string HexGrid::name(Cell c) {
  return std::to_string(c.x) + "_" + std::to_string(c.y);
}

}  // namespace qv::rules
