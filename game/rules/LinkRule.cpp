/*
 * Checks a drawn link cell by cell against the board and refuses at the first broken rule, then
 * rebuilds it without repeated cells. The order list is written only after every check has passed,
 * so a refused link leaves the caller's list as it was.
 */
#include "game/rules/LinkRule.h"

#include <string>

namespace qv::rules {
namespace {

std::string at(size_t i, Cell c) {
  return "cell " + std::to_string(i) + " (" + std::to_string(c.x) + "," + std::to_string(c.y) + ")";
}

}  // namespace

Result<bool> checkLinkCells(const Board& board, const Link& link, CellList* order) {
  using R = Result<bool>;
  if (link.empty()) return R::refused(RefusalCode::Empty, "the link has no cell");
  if (link.size() > 512) return R::refused(RefusalCode::Gap, "the link is longer than any drag");
  int32_t colour = 0;
  for (size_t i = 0; i < link.size(); ++i) {
    const Cell c = link[i];
    // The position is tested before the board is asked about the cell, and the presence of a tile
    // before its colour is read.
    if (!HexGrid::onBoard(c))
      return R::refused(RefusalCode::OffBoard, at(i, c) + " is outside the board");
    if (!board.has(c)) return R::refused(RefusalCode::EmptyCell, at(i, c) + " holds no tile");
    if (i == 0) {
      colour = board.tile(c).colour;
      if (!board.canLink(c))
        return R::refused(RefusalCode::CannotLink, "the link starts on a tile under mud");
      continue;
    }
    if (board.tile(c).colour != colour)
      return R::refused(RefusalCode::OtherColour,
                        at(i, c) + " is of colour " + std::to_string(board.tile(c).colour) +
                            ", the link of colour " + std::to_string(colour));
    if (c == link[i - 1])
      return R::refused(RefusalCode::Gap, at(i, c) + " repeats the cell before");
    // Adjacency is tested on the cells as drawn, before repeats are dropped: in A, B, A, C the
    // cell C must touch A.
    if (!board.linked(link[i - 1], c))
      return R::refused(RefusalCode::Gap, at(i, c) + " is not a neighbour of the cell before " +
                                              "(or a wall stands between them)");
  }
  if (!board.canLink(link.back()))
    return R::refused(RefusalCode::CannotLink, "the link ends on a tile under mud");
  // The link as the drag holds it: a cell visited again moves to the end.
  CellList& o = *order;
  o.size = 0;
  for (const Cell c : link) {
    // A, B, C, B becomes A, C, B: the old B is taken out, C moves down, and B is added at the end.
    // Cells side by side in the result therefore need not be neighbours on the board.
    for (int32_t i = 0; i < o.size; ++i)
      if (o.cells[size_t(i)] == c) {
        for (int32_t j = i; j + 1 < o.size; ++j)
          o.cells[size_t(j)] = o.cells[size_t(j + 1)];
        --o.size;
        break;
      }
    o.push(c);
  }
  return true;
}

}  // namespace qv::rules
