// Tiles, walls and neighbours.
#include "game/rules/Board.h"

namespace qv::rules {

// Stores and queries tiles and walls in two arrays that share one slot index per cell. Writers
// index straight into the arrays and need a cell inside the grid, while blockerAt checks first and
// returns null. neighbours builds on blockerAt to drop walled-off cells, and linked builds on
// neighbours.
bool Blocker::any() const {
  for (int32_t t : turns)
    if (t > 0) return true;
  return false;
}

bool CellList::contains(Cell c) const {
  for (int32_t i = 0; i < size; ++i)
    if (cells[size_t(i)] == c) return true;
  return false;
}

void Board::put(Cell c, int32_t colour, Enums::TypeHexa state) {
  Tile& t = tiles_[size_t(HexGrid::slot(c))];
  t.present = true;
  t.colour = colour;
  t.state = state;
}

void Board::setState(Cell c, Enums::TypeHexa state) {
  tiles_[size_t(HexGrid::slot(c))].state = state;
}

void Board::remove(Cell c) {
  // Clears colour and state too, so read them first if they are still needed.
  tiles_[size_t(HexGrid::slot(c))] = Tile{};
}

bool Board::canLink(Cell c) const {
  return has(c) && tile(c).state != Enums::TypeHexa::Mud;
}

int32_t Board::tileCount() const {
  int32_t n = 0;
  for (const Tile& t : tiles_)
    n += t.present ? 1 : 0;
  return n;
}

const Blocker* Board::blockerAt(Cell c) const {
  // Callers rely on this check: neighbour lookups may pass an invalid cell, and gravity asks about
  // the row above row 0.
  if (!c.valid() || !HexGrid::inSlots(c.x, c.y)) return nullptr;
  const Blocker& b = blocker(c);
  return b.present ? &b : nullptr;
}

void Board::putWall(Cell c, int32_t side, int32_t turns) {
  Blocker& b = blockerSlot(c);
  if (b.present) {
    // Overwrites the count, so 0 takes down a wall already standing on that side.
    if (side >= 1 && side <= 6) b.turns[size_t(side - 1)] = turns;
    return;
  }
  b = Blocker{};
  // Set even when the side is out of range, which leaves a blocker without walls; gravity still
  // takes notice of it.
  b.present = true;
  if (side >= 1 && side <= 6) b.turns[size_t(side - 1)] = 2;
}

void Board::setWallTurns(Cell c, int32_t side, int32_t turns) {
  Blocker& b = blockerSlot(c);
  b.present = true;
  if (side >= 1 && side <= 6) b.turns[size_t(side - 1)] = turns;
}

void Board::countDownWalls(std::vector<WallCount>* counted) {
  for (int32_t x = 0; x < HexGrid::kColumns; ++x)
    for (int32_t y = 0; y < HexGrid::height(x); ++y) {
      Blocker& b = blockerSlot({x, y});
      if (!b.present) continue;
      for (int32_t i = 0; i < 6; ++i) {
        if (b.turns[size_t(i)] <= 0) continue;
        b.turns[size_t(i)] -= 1;
        // Reports the count after the step: a wall of 2 gives 1, then 0, and is skipped from then
        // on. The blocker itself stays present.
        if (counted) counted->push_back({{x, y}, Side(i), b.turns[size_t(i)]});
      }
    }
}

std::array<Cell, 6> Board::neighbours(Cell c, bool walls) const {
  std::array<Cell, 6> n{};
  for (size_t i = 0; i < 6; ++i) {
    const Side side = HexGrid::kNeighbourOrder[i];
    const Cell nb = HexGrid::slotNeighbour(c, side);
    // Skipped entries stay invalid instead of closing up, so each index keeps its direction and
    // callers must test the cells.
    if (!nb.valid()) continue;
    if (walls) {
      const Blocker* own = blockerAt(c);
      if (own && own->walled(side)) continue;
      // A wall recorded on the neighbour's side facing this cell separates them as well.
      const Blocker* other = blockerAt(nb);
      if (other && other->walled(HexGrid::opposite(side))) continue;
    }
    n[i] = nb;
  }
  return n;
}

bool Board::linked(Cell a, Cell b) const {
  for (Cell n : neighbours(a, true))
    if (n == b) return true;
  return false;
}

bool Board::operator==(const Board& other) const {
  for (size_t i = 0; i < tiles_.size(); ++i) {
    const Tile& a = tiles_[i];
    const Tile& b = other.tiles_[i];
    if (a.present != b.present) return false;
    // Colour and state count only where a tile is present; leftovers on an empty slot do not make
    // boards differ.
    if (a.present && (a.colour != b.colour || a.state != b.state)) return false;
    if (blockers_[i].present != other.blockers_[i].present) return false;
    if (blockers_[i].turns != other.blockers_[i].turns) return false;
  }
  return true;
}

}  // namespace qv::rules
