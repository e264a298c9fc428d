#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "game/rules/Enums.h"
#include "game/rules/HexGrid.h"

namespace qv::rules {

class Rng;

// One tile of the board: its colour and state. A slot without a tile has present == false.
struct Tile {
  bool present = false;
  int32_t colour = 0;
  Enums::TypeHexa state = Enums::TypeHexa::Normal;
};

// The walls standing on one cell: turns left per side (indexed by the DirectionHex value; a side
// is walled while its count is above 0). Once a cell has had a wall it keeps its blocker, walls
// or not, for the rest of the battle; a blocker that stands matters to sideways slides.
struct Blocker {
  bool present = false;
  std::array<int32_t, 6> turns{};

  bool walled(Enums::DirectionHex side) const { return turns[size_t(side)] > 0; }
  bool any() const;
};

// A tile's way down during a settle or a refill: the cell it left (row -1 for a new tile, which
// enters at the top of its column) and the cells it passed, in order; the last is where it lies.
struct TilePath {
  // A fall lowers a tile by at least half a cell a step and the board is six cells deep, so no
  // path has more than 11 waypoints.
  static constexpr int32_t kMaxSteps = 16;
  Cell from;
  int32_t colour = 0;
  int32_t steps = 0;
  std::array<Cell, kMaxSteps> path{};

  Cell to() const { return steps > 0 ? path[size_t(steps - 1)] : from; }
};

// A wall side counted down at the end of a turn: turns left now (0: it fell).
struct WallCount {
  Cell cell;
  Enums::DirectionHex side = Enums::DirectionHex::Top;
  int32_t turns = 0;
};

// Gives the colour of each new tile.
class ColourSource {
 public:
  virtual ~ColourSource() = default;
  virtual int32_t nextColour() = 0;
};

// A small list of cells with room for the whole board, so that hot paths never allocate.
struct CellList {
  std::array<Cell, 64> cells{};
  int32_t size = 0;

  void push(Cell c) { cells[size_t(size++)] = c; }
  bool contains(Cell c) const;
  const Cell* begin() const { return cells.data(); }
  const Cell* end() const { return cells.data() + size; }
  Cell operator[](int32_t i) const { return cells[size_t(i)]; }
  bool empty() const { return size == 0; }
};

// The board as plain data: 9 x 6 slots of tiles and blockers, and the board's rules on them.
// Every loop goes in board order; nothing here keeps or reads a clock.
class Board {
 public:
  using Side = Enums::DirectionHex;

  // ---- tiles ----
  const Tile& tile(int32_t x, int32_t y) const { return tiles_[size_t(HexGrid::slot(x, y))]; }
  const Tile& tile(Cell c) const { return tile(c.x, c.y); }
  // A tile on a slot of the 9 x 6 grid (false outside it).
  bool has(int32_t x, int32_t y) const { return HexGrid::inSlots(x, y) && tile(x, y).present; }
  bool has(Cell c) const { return c.valid() && has(c.x, c.y); }
  void put(Cell c, int32_t colour, Enums::TypeHexa state = Enums::TypeHexa::Normal);
  void setState(Cell c, Enums::TypeHexa state);
  void remove(Cell c);
  // A tile that can be linked: normal or frozen, not under mud.
  bool canLink(Cell c) const;
  int32_t tileCount() const;

  // ---- walls ----
  const Blocker& blocker(int32_t x, int32_t y) const {
    return blockers_[size_t(HexGrid::slot(x, y))];
  }
  const Blocker& blocker(Cell c) const { return blocker(c.x, c.y); }
  // The blocker standing on a slot, or null (also outside the slots).
  const Blocker* blockerAt(Cell c) const;
  // A wall on `side` (1 Top .. 6 TopLeft) of the cell. The cell's first wall lasts 2 turns
  // whatever is asked; another side of a cell that has a blocker lasts `turns` (0 puts up
  // nothing). Side numbers outside 1..6 are ignored.
  void putWall(Cell c, int32_t side, int32_t turns);
  // Sets the turns left of one side (1..6) of the cell's blocker, making one when there is none.
  void setWallTurns(Cell c, int32_t side, int32_t turns);
  // Every blocker, in board order, counts each walled side down by one turn.
  void countDownWalls(std::vector<WallCount>* counted);

  // ---- neighbours ----
  // The six neighbour slots of a cell in the board's order (top-left, top-right, bottom-left,
  // bottom-right, bottom, top); invalid where there is none. With `walls`, a wall on either
  // cell's facing side cuts the neighbour.
  std::array<Cell, 6> neighbours(Cell c, bool walls) const;
  // b is one of a's neighbours with walls applied.
  bool linked(Cell a, Cell b) const;

  // ---- shape skills ----
  // The cells a link of `length` tiles adds around its head: the head's column from 5 tiles,
  // its row band from 7, both from 9 (none below 5). Only cells holding a tile are listed.
  CellList shapeCells(Cell head, int32_t length, Enums::TypeShapeSkill* shape) const;

  // ---- gravity and refill ----
  // Every tile falls as far as it can (straight down first, then down-right, then down-left;
  // walls steer it), column 0 first and again from column 0 after any move. Appends one path
  // per moved tile in the order the tiles first moved.
  void settle(std::vector<TilePath>* falls);
  // Fills every column from the top until its top cell holds a tile, each new tile falling as
  // far as it can, column 0 first. Appends one path per new tile, in the order they were made.
  void refill(ColourSource& colours, std::vector<TilePath>* added);

  // ---- moves and reshuffle ----
  // Whether a link of three can be drawn: some linkable tile has two linkable neighbours of its
  // colour, walls applied.
  bool hasMove() const;
  // Deals the board's tiles (colour and state) again onto the cells in board order, each cell
  // taking a tile drawn uniformly from those left. Appends (from, to) per tile.
  void reshuffle(Rng& rng, std::vector<std::pair<Cell, Cell>>* moves);

  // ---- tile states and the boss's picks ----
  // One mud tile spreads onto one normal neighbour (walls ignored): a mud tile is drawn, then
  // one of its neighbours, until the neighbour is normal. Nothing when no mud tile has a normal
  // neighbour or every cell is mud. Returns the new mud cell.
  Cell spreadMud(Rng& rng);
  // A tile drawn on a random cell that is neither frozen nor under mud; at most 201 draws.
  Cell drawFreeTile(Rng& rng) const;
  // A random free wall position (cell, side as DirectionHex): one draw of column, row and side;
  // invalid when that side has no neighbour or is walled already on either cell.
  bool drawWallPosition(Rng& rng, Cell* cell, Side* side) const;
  // 3 to 6 different normal tiles drawn on random cells (all of them when fewer are left).
  CellList drawHealTiles(Rng& rng) const;

  bool operator==(const Board& other) const;

  // One step of a fall from c towards `side`, as the falling rule allows it (checkAbove: the
  // test of a sideways slide into a cell walled off from above).
  bool canMove(Cell c, Side side, bool checkAbove) const;
  // Lets the tile on c fall as far as it can; records its steps in `path`. Returns where it is.
  Cell fall(Cell c, TilePath& path);

 private:
  Blocker& blockerSlot(Cell c) { return blockers_[size_t(HexGrid::slot(c))]; }

  std::array<Tile, HexGrid::kSlots> tiles_{};
  std::array<Blocker, HexGrid::kSlots> blockers_{};
};

}  // namespace qv::rules
