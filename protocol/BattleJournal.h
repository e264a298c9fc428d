#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "protocol/Commands.h"
#include "protocol/Object.h"
#include "protocol/Result.h"

namespace qv::proto {

// The journal of a campaign battle as the end-of-battle reports carry it, and the key of the
// battle seed the server issues: one definition for the game and the server.
//
// Wire form: "journal" is an array of objects, one per link in the order the links were played;
// each holds "cells", an int array of the cells the head of the drag visited, in order, a cell
// (column, row) written as column * 8 + row (column 0..8, row 0..5).
class BattleJournal {
 public:
  BattleJournal() = delete;

  // The keys, from the shared table: "journal", "cells", and in the "CallUpdatePower" answer
  // "battle_seed", the battle's seed (long, its 64 bits as signed).
  static constexpr const char* kJournal = key::kJournal;
  static constexpr const char* kCells = key::kCells;
  static constexpr const char* kBattleSeed = key::kBattleSeed;
  static constexpr std::int32_t kCellStride = 8;
  static constexpr std::int32_t kColumns = 9;

  struct Cell {
    std::int32_t column = 0;
    std::int32_t row = 0;
    friend bool operator==(Cell a, Cell b) { return a.column == b.column && a.row == b.row; }
  };
  using Link = std::vector<Cell>;

  static std::int32_t encodeCell(Cell cell) { return cell.column * kCellStride + cell.row; }
  // Puts the journal under "journal".
  static void put(Object& params, const std::vector<Link>& links);

  // The journal of a report: nothing when the report has none (an old client); an error with a
  // clear message when it is malformed or larger than the bounds. The counts are checked before
  // anything is allocated for the links.
  static Result<std::optional<std::vector<Link>>> read(const Object& params, std::size_t maxLinks,
                                                       std::size_t maxCellsPerLink);
};

}  // namespace qv::proto
