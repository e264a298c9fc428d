// Gravity and refill: the grid settles at once; each moved tile keeps the cells it passed.
#include "game/rules/Board.h"

namespace qv::rules {

bool Board::canMove(Cell c, Side side, bool checkAbove) const {
  const Blocker* b = blockerAt(c);
  switch (side) {
    case Side::Bot: {
      const Blocker* n = blockerAt(HexGrid::slotNeighbour(c, Side::Bot));
      if (b && b->walled(Side::Bot)) return false;
      if (n && n->walled(Side::Top)) return false;
      if (c.y + 1 >= HexGrid::height(c.x)) return false;
      return !has(c.x, c.y + 1);
    }
    case Side::BotRight:
    case Side::BotLeft: {
      const bool right = side == Side::BotRight;
      const Cell t = HexGrid::cellNeighbour(c, side);
      if (!t.valid()) return false;
      const Blocker* n = blockerAt(t);
      if (b && b->walled(side)) return false;
      if (n && n->walled(right ? Side::TopLeft : Side::TopRight)) return false;
      if (has(t)) return false;
      if (!checkAbove) return true;
      // A tile slides sideways only into a cell walled off from above: when blockers stand
      // on the target and on the cell above it, or the target's top is walled, or (with no
      // blocker on the target) the cell above has its bottom walled.
      const Blocker* above = blockerAt({t.x, t.y - 1});
      if (n && above) return true;
      if (n) return n->walled(Side::Top);
      if (above) return above->walled(Side::Bot);
      return false;
    }
    case Side::Top:
    case Side::TopRight:
    case Side::TopLeft: {
      const Blocker* n = blockerAt(HexGrid::slotNeighbour(c, side));
      return !(b && b->walled(side)) && !(n && n->walled(HexGrid::opposite(side)));
    }
  }
  return true;
}

Cell Board::fall(Cell c, TilePath& path) {
  for (;;) {
    Cell next;
    if (canMove(c, Side::Bot, false))
      next = {c.x, c.y + 1};
    else if (canMove(c, Side::BotRight, true))
      next = HexGrid::cellNeighbour(c, Side::BotRight);
    else if (canMove(c, Side::BotLeft, true))
      next = HexGrid::cellNeighbour(c, Side::BotLeft);
    else
      return c;
    tiles_[size_t(HexGrid::slot(next))] = tiles_[size_t(HexGrid::slot(c))];
    tiles_[size_t(HexGrid::slot(c))] = Tile{};
    if (path.steps < TilePath::kMaxSteps) path.path[size_t(path.steps++)] = next;
    c = next;
  }
}

void Board::settle(std::vector<TilePath>* falls) {
  // Which recorded path the tile on each slot belongs to, so a tile that falls again later in
  // the same settle keeps one path.
  std::array<int16_t, HexGrid::kSlots> pathOf;
  pathOf.fill(-1);
  std::vector<TilePath> local;
  std::vector<TilePath>& out = falls ? *falls : local;
  const size_t first = out.size();
  int32_t x = 0;
  while (x < HexGrid::kColumns) {
    bool movedInColumn = false;
    int32_t y = 0;
    while (y < HexGrid::height(x)) {
      const Cell c{x, y};
      if (has(c)) {
        TilePath step;
        step.from = c;
        step.colour = tile(c).colour;
        const Cell end = fall(c, step);
        if (end != c) {
          int16_t& index = pathOf[size_t(HexGrid::slot(c))];
          if (index < 0) {
            index = int16_t(out.size() - first);
            out.push_back(step);
          } else {
            TilePath& p = out[first + size_t(index)];
            for (int32_t i = 0; i < step.steps && p.steps < TilePath::kMaxSteps; ++i)
              p.path[size_t(p.steps++)] = step.path[size_t(i)];
          }
          pathOf[size_t(HexGrid::slot(end))] = index;
          index = -1;
          movedInColumn = true;
          y = 0;
          continue;
        }
      }
      ++y;
    }
    x = movedInColumn ? 0 : x + 1;
  }
}

void Board::refill(ColourSource& colours, std::vector<TilePath>* added) {
  for (int32_t col = 0; col < HexGrid::kColumns; ++col) {
    // A tile that falls out of row 0 leaves it empty again; a column whose top cannot let
    // anything fall takes one tile.
    while (!has(col, 0)) {
      TilePath step;
      step.from = {col, -1};
      step.colour = colours.nextColour();
      put({col, 0}, step.colour);
      step.path[0] = {col, 0};
      step.steps = 1;
      fall({col, 0}, step);
      if (added) added->push_back(step);
    }
  }
}

}  // namespace qv::rules
