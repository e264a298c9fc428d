/*
 * Finds chains of same-coloured tiles, by a bounded depth-first search from each linkable cell or
 * by a random walk. Both step through linkNeighbours, so they obey the same colour and wall rules.
 * The random walk falls back on the full search when its tries run out or no tile can be linked.
 */
#include "game/rules/LinkFinder.h"

#include "game/rules/Rng.h"

namespace qv::rules {
namespace {

// The linkable same-colour neighbours of a cell, walls applied, in the board's order.
int32_t linkNeighbours(const Board& board, Cell c, std::array<Cell, 6>& out) {
  int32_t n = 0;
  const int32_t colour = board.tile(c).colour;
  for (const Cell nb : board.neighbours(c, true))
    if (board.canLink(nb) && board.tile(nb).colour == colour) out[size_t(n++)] = nb;
  return n;
}

// State of one depth-first search. path and inPath describe the same cells and must change
// together; the 54 slots fit in the 64 bits.
struct Search {
  const Board& board;
  CellList path;
  CellList best;
  uint64_t inPath = 0;  // slot bits
  int32_t budget = LinkFinder::kBudget;

  void grow() {
    if (path.size > best.size) best = path;
    // The budget counts calls of grow() across the whole recursion. The path is recorded before
    // this test, so running out still keeps the best chain so far.
    if (--budget <= 0) return;
    std::array<Cell, 6> n{};
    const int32_t count = linkNeighbours(board, path[path.size - 1], n);
    for (int32_t i = 0; i < count; ++i) {
      const uint64_t bit = uint64_t(1) << HexGrid::slot(n[size_t(i)]);
      if (inPath & bit) continue;
      path.push(n[size_t(i)]);
      inPath |= bit;
      grow();
      // The cell is freed again so that another branch may pass through it.
      inPath &= ~bit;
      --path.size;
      if (budget <= 0) return;
    }
  }
};

Link toLink(const CellList& cells) {
  return Link(cells.begin(), cells.end());
}

}  // namespace

Link LinkFinder::longest(const Board& board) {
  CellList best;
  for (int32_t x = 0; x < HexGrid::kColumns; ++x)
    for (int32_t y = 0; y < HexGrid::height(x); ++y) {
      const Cell c{x, y};
      if (!board.canLink(c)) continue;
      Search s{board, {}, {}};
      s.path.push(c);
      s.inPath = uint64_t(1) << HexGrid::slot(c);
      s.grow();
      // Strictly longer, so on a tie the earlier start cell wins.
      if (s.best.size > best.size) best = s.best;
    }
  if (best.size < 3) return {};
  return toLink(best);
}

Link LinkFinder::random(const Board& board, Rng& rng) {
  CellList tiles;
  for (int32_t x = 0; x < HexGrid::kColumns; ++x)
    for (int32_t y = 0; y < HexGrid::height(x); ++y)
      if (board.canLink({x, y})) tiles.push({x, y});
  for (int32_t attempt = 0; attempt < 200 && !tiles.empty(); ++attempt) {
    CellList path;
    path.push(tiles[rng.rangeExclusive(0, tiles.size)]);
    for (;;) {
      std::array<Cell, 6> n{};
      const int32_t count = linkNeighbours(board, path[path.size - 1], n);
      CellList next;
      for (int32_t i = 0; i < count; ++i)
        if (!path.contains(n[size_t(i)])) next.push(n[size_t(i)]);
      if (next.empty()) break;
      path.push(next[rng.rangeExclusive(0, next.size)]);
      // From the third cell on, each step ends the walk when the draw from 0, 1, 2 is 0.
      if (path.size >= 3 && rng.rangeExclusive(0, 3) == 0) break;
    }
    if (path.size >= 3) return toLink(path);
  }
  return longest(board);
}

}  // namespace qv::rules
