#pragma once

#include <vector>

#include "game/rules/Board.h"
#include "game/rules/Result.h"

namespace qv::rules {

// A link as it was drawn: the cells the head visited, in order (a cell visited again moves to
// the end of the link, as the game's drag does).
using Link = std::vector<Cell>;

// The board's part of a link's check, shared by the campaign and the arena: every cell on the
// board and holding a tile, one colour, each a neighbour of the one before with no wall between,
// neither end under mud. On success `order` holds the link as the drag keeps it (a cell visited
// again moved to the end). The length is left to the caller (each mode has its own rules first).
Result<bool> checkLinkCells(const Board& board, const Link& link, CellList* order);

}  // namespace qv::rules
