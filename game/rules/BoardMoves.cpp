// Move search and reshuffle.
#include "game/rules/Board.h"
#include "game/rules/Rng.h"

namespace qv::rules {

// Counts, for each linkable tile, the linkable neighbours of its colour. Two are enough, because
// the tile is then the middle of a link of three, so the search stops at the first such tile.
bool Board::hasMove() const {
  for (int32_t x = 0; x < HexGrid::kColumns; ++x)
    for (int32_t y = 0; y < HexGrid::height(x); ++y) {
      const Cell c{x, y};
      if (!has(c)) continue;
      const bool self = canLink(c);
      int32_t same = 0;
      for (Cell n : neighbours(c, true))
        if (has(n) && tile(n).colour == tile(c).colour && self && canLink(n)) ++same;
      if (same >= 2) return true;
    }
  return false;
}

void Board::reshuffle(Rng& rng, std::vector<std::pair<Cell, Cell>>* moves) {
  struct Taken {
    Tile tile;
    Cell from;
  };
  std::array<Taken, HexGrid::kSlots> left{};
  int32_t count = 0;
  for (int32_t x = 0; x < HexGrid::kColumns; ++x)
    for (int32_t y = 0; y < HexGrid::height(x); ++y)
      if (has(x, y)) left[size_t(count++)] = {tile(x, y), {x, y}};
  for (int32_t x = 0; x < HexGrid::kColumns; ++x)
    for (int32_t y = 0; y < HexGrid::height(x); ++y) {
      // Cells are cleared and refilled in one pass, which works only because the tiles were all
      // copied into the list beforehand. Once the list runs out, the remaining cells are just
      // cleared, so gaps collect at the end of the scan: 50 tiles fill the first 50 cells, column
      // by column.
      remove({x, y});
      if (count == 0) continue;
      // One draw per tile, even for the last one, where the range holds only 0. Changing the
      // number or order of draws changes the outcome for a given generator state.
      const int32_t i = rng.rangeExclusive(0, count);
      const Taken taken = left[size_t(i)];
      // The rest keep their order, as a list that loses one element does.
      for (int32_t j = i; j + 1 < count; ++j)
        left[size_t(j)] = left[size_t(j + 1)];
      --count;
      tiles_[size_t(HexGrid::slot(x, y))] = taken.tile;
      if (moves) moves->push_back({taken.from, {x, y}});
    }
}

}  // namespace qv::rules
