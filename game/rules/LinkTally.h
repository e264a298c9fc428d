#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

#include "game/rules/Battle.h"
#include "game/rules/Board.h"

namespace qv::rules {

// The tiles a move counts, by colour in the order each colour was first counted: normal tiles
// only, each once.
struct TileTally {
  CellList cells;
  std::array<int32_t, 64> colour{};
  std::array<int32_t, 64> count{};
  int32_t colours = 0;

  void add(Cell c, int32_t tileColour) {
    if (cells.contains(c)) return;
    cells.push(c);
    for (int32_t i = 0; i < colours; ++i)
      if (colour[size_t(i)] == tileColour) {
        ++count[size_t(i)];
        return;
      }
    colour[size_t(colours)] = tileColour;
    count[size_t(colours)] = 1;
    ++colours;
  }
};

// A damage figure as the game truncates it: none below 0 (or NaN), the int range's top at most.
inline int32_t truncatedDamage(float v) {
  if (!(v > 0.0f)) return 0;
  if (v >= 2147483648.0f) return INT32_MAX;
  return int32_t(v);
}

// What the link `order` (its cells in drawing order, head last) would do on `board`, as the
// campaign and the arena both count it: the link's normal tiles, then its shape's, into `tally`;
// every counted colour that has a striker (`hasStriker(colour)`) valued at `linkedDamage`, the
// damage of the linked colour's striker.
template <class HasStriker>
LinkPreview previewLink(const Board& board, const CellList& order, float linkedDamage,
                        HasStriker hasStriker, TileTally& tally) {
  LinkPreview p;
  const Cell head = order[order.size - 1];
  p.shapeCells = board.shapeCells(head, order.size, &p.shape);
  auto count = [&](Cell cell) {
    const Tile& t = board.tile(cell);
    if (t.state == Enums::TypeHexa::Normal) tally.add(cell, t.colour);
  };
  for (const Cell cell : order)
    count(cell);
  for (const Cell cell : p.shapeCells)
    if (!order.contains(cell)) count(cell);
  int64_t total = 0;
  for (int32_t i = 0; i < tally.colours; ++i) {
    p.counted.push_back({tally.colour[size_t(i)], tally.count[size_t(i)]});
    if (!hasStriker(tally.colour[size_t(i)])) continue;
    total += truncatedDamage(float(tally.count[size_t(i)]) * 1.0f * linkedDamage);
  }
  p.damage = int32_t(std::min<int64_t>(total, INT32_MAX));
  return p;
}

}  // namespace qv::rules
