// Mud spreading and the boss's random picks on the board.
#include "game/rules/Board.h"
#include "game/rules/Rng.h"

namespace qv::rules {
namespace {

// The neighbours that hold a tile (walls ignored), in the board's order.
int32_t presentNeighbours(const Board& board, Cell c, std::array<Cell, 6>& out) {
  // Only the first n entries of the output are filled; the caller must not read past the returned
  // count.
  int32_t n = 0;
  for (Cell nb : board.neighbours(c, false))
    if (board.has(nb)) out[size_t(n++)] = nb;
  return n;
}

}  // namespace

// Draws a mud tile, then one of its neighbours, until that neighbour is a normal tile, which turns
// to mud. Returns its cell, or an invalid cell with the board unchanged when nothing can spread.
Cell Board::spreadMud(Rng& rng) {
  std::array<Cell, HexGrid::kCells> mud{};
  int32_t mudCount = 0;
  for (int32_t x = 0; x < HexGrid::kColumns; ++x)
    for (int32_t y = 0; y < HexGrid::height(x); ++y)
      if (has(x, y) && tile(x, y).state == Enums::TypeHexa::Mud) mud[size_t(mudCount++)] = {x, y};
  if (mudCount == 0 || mudCount >= HexGrid::kCells) return {};
  // Only mud with a normal neighbour can spread; without one the draws would never end.
  bool canSpread = false;
  // This check draws nothing, so a board where mud cannot spread leaves the generator untouched.
  for (int32_t i = 0; i < mudCount && !canSpread; ++i) {
    std::array<Cell, 6> n{};
    const int32_t count = presentNeighbours(*this, mud[size_t(i)], n);
    for (int32_t j = 0; j < count; ++j)
      if (tile(n[size_t(j)]).state == Enums::TypeHexa::Normal) canSpread = true;
  }
  if (!canSpread) return {};
  for (;;) {
    // The draw is even over mud tiles, not over targets, so a normal tile that touches several mud
    // tiles is likelier to be covered.
    const Cell m = mud[size_t(rng.rangeExclusive(0, mudCount))];
    std::array<Cell, 6> n{};
    const int32_t count = presentNeighbours(*this, m, n);
    // A mud tile with no tile around it offers nothing to draw from, so another one is drawn.
    if (count == 0) continue;
    const Cell pick = n[size_t(rng.rangeExclusive(0, count))];
    if (tile(pick).state == Enums::TypeHexa::Normal) {
      setState(pick, Enums::TypeHexa::Mud);
      return pick;
    }
  }
}

// Gives up after 201 tries and returns an invalid cell, so a failed draw does not prove that no
// normal tile is left. The column must be drawn first, because it sets the range of the row.
Cell Board::drawFreeTile(Rng& rng) const {
  for (int32_t i = 0; i < 201; ++i) {
    const int32_t x = rng.rangeExclusive(0, HexGrid::kColumns);
    const int32_t y = rng.rangeExclusive(0, HexGrid::height(x));
    if (has(x, y) && tile(x, y).state == Enums::TypeHexa::Normal) return {x, y};
  }
  return {};
}

// Makes a single try. All three draws come before the tests, so a call uses the same number of
// draws whether it succeeds or fails; the outputs are written only on success.
bool Board::drawWallPosition(Rng& rng, Cell* cell, Side* side) const {
  const int32_t x = rng.rangeExclusive(0, HexGrid::kColumns);
  const int32_t y = rng.rangeExclusive(0, HexGrid::height(x));
  const Side d = Side(rng.rangeExclusive(0, 6));
  const Cell c{x, y};
  const Cell n = HexGrid::cellNeighbour(c, d);
  // A side on the board's edge has no cell behind it and takes no wall.
  if (!n.valid()) return false;
  // A wall may be recorded on either of the two cells that share the side, so both are asked. The
  // top of (4,3), for example, is the bottom of (4,2).
  if (const Blocker* b = blockerAt(c); b && b->walled(d)) return false;
  if (const Blocker* b = blockerAt(n); b && b->walled(HexGrid::opposite(d))) return false;
  *cell = c;
  *side = d;
  return true;
}

CellList Board::drawHealTiles(Rng& rng) const {
  int32_t n = rng.rangeInclusive(3, 6);
  // Only uncovered tiles are taken; with fewer such tiles than n, all of them.
  int32_t available = 0;
  for (const Tile& t : tiles_)
    available += t.present && t.state == Enums::TypeHexa::Normal ? 1 : 0;
  // This cap lets the loop below end: with two normal tiles, a drawn 5 becomes 2.
  if (available < n) n = available;
  CellList picked;
  while (picked.size < n) {
    const int32_t x = rng.rangeExclusive(0, HexGrid::kColumns);
    const int32_t y = rng.rangeExclusive(0, HexGrid::height(x));
    const Cell c{x, y};
    // A covered, empty or already picked cell costs its two draws and is tried again, so the picks
    // are distinct.
    if (!has(c) || tile(c).state != Enums::TypeHexa::Normal || picked.contains(c)) continue;
    picked.push(c);
  }
  return picked;
}

}  // namespace qv::rules
