/*
 * Turns a JSON scenario into SimOptions, refusing it at the first fault with a message that names
 * the place. Read loads the text and hands the JSON to Parse, which gives each key it finds to a
 * reader of its own and collects the values in a copy of the options. The copy replaces the
 * caller's options only after the last key has passed. Wall and move cells go through readCell, so
 * they share one board check, OnBoard, with the first board.
 */
#include "SimScenario.h"

#include <fstream>
#include <set>
#include <sstream>
#include <vector>

#include "game/board/UtilitiesBoard.h"

namespace {

// Bounds both the new colours and the digits of the first board. ParseBoard reads a colour as one
// character, so this must stay below 10; the messages spell out the 8 by hand.
constexpr int32_t kColours = 8;

std::string cellText(int32_t x, int32_t y) {
  return std::to_string(x) + "," + std::to_string(y);
}

// Returns false in every case, so a caller can refuse and leave in one statement. A null `error`
// just drops the message.
bool fail(std::string* error, const std::string& message) {
  if (error) *error = message;
  return false;
}

// An int that fits int32; `what` names the place for the message.
bool readInt(const nlohmann::json& v, const std::string& what, int64_t min, int64_t max,
             int64_t& out, std::string* error) {
  // A number with a fraction part, even 3.0, is held as floating point and refused here.
  if (!v.is_number_integer()) return fail(error, what + " must be a whole number, not " + v.dump());
  // Must come before the conversion: 9223372036854775808 would turn negative as an int64_t and the
  // range message would show the wrong number.
  if (v.is_number_unsigned() && v.get<uint64_t>() > uint64_t(INT64_MAX))
    return fail(error, what + " is out of range (" + std::to_string(min) + " to " +
                           std::to_string(max) + ")");
  // `out` is written before the range test, so it means something to the caller only when the
  // result is true.
  out = v.get<int64_t>();
  if (out < min || out > max)
    return fail(error, what + " is " + std::to_string(out) + ", it must be " + std::to_string(min) +
                           " to " + std::to_string(max));
  return true;
}

// A cell written [column, row], which must lie on the board.
bool readCell(const nlohmann::json& v, const std::string& what, int32_t& x, int32_t& y,
              std::string* error) {
  if (!v.is_array() || v.size() != 2 || !v[0].is_number_integer() || !v[1].is_number_integer())
    return fail(error, what + " must be a cell [column, row], not " + v.dump());
  const int64_t cx = v[0].get<int64_t>(), cy = v[1].get<int64_t>();
  // The limits are tested on the 64-bit values, before the casts: 4294967296 cut to 32 bits would
  // pass as column 0. OnBoard then adds the shorter odd columns, so [1, 5] is refused although it
  // is inside the grid.
  if (cx < 0 || cx >= GameStatic::GridSizeX || cy < 0 || cy >= GameStatic::GridSizeY ||
      !SimScenario::OnBoard(int32_t(cx), int32_t(cy)))
    return fail(error, what + ": cell " + std::to_string(cx) + "," + std::to_string(cy) +
                           " is outside the board (columns 0 to 8; rows 0 to 5, 0 to 4 in odd "
                           "columns)");
  x = int32_t(cx);
  y = int32_t(cy);
  return true;
}

// Appends to `out` and may leave part of the list there on failure; Parse empties the list first
// and drops its copy when this returns false.
bool readWalls(const nlohmann::json& list, std::vector<SimWall>& out, std::string* error) {
  if (!list.is_array()) return fail(error, "\"walls\" must be a list");
  for (size_t i = 0; i < list.size(); ++i) {
    const std::string at = "walls[" + std::to_string(i) + "]";
    const nlohmann::json& w = list[i];
    if (!w.is_object() || !w.contains("between"))
      return fail(error,
                  at + " must be {\"between\": [[column, row], [column, row]], \"turns\": n}");
    // Refusing unknown keys keeps a misspelt "turns" from quietly giving a wall with the default
    // length.
    for (auto it = w.begin(); it != w.end(); ++it)
      if (it.key() != "between" && it.key() != "turns")
        return fail(error, at + ": unknown key \"" + it.key() + "\" (keys: between, turns)");
    const nlohmann::json& between = w["between"];
    if (!between.is_array() || between.size() != 2)
      return fail(error, at + ".between must be two cells, not " + between.dump());
    SimWall wall;
    int32_t nx = 0, ny = 0;
    if (!readCell(between[0], at + ".between[0]", wall.column, wall.row, error) ||
        !readCell(between[1], at + ".between[1]", nx, ny, error))
      return false;
    // The wall is stored on the first cell, as a side seen from there. Between [2, 3] and [3, 3]
    // it is side 3 of cell 2,3; with the cells swapped it is side 6 of cell 3,3.
    auto side = SimScenario::SideTowards(wall.column, wall.row, nx, ny);
    if (!side)
      return fail(error, at + ": cells " + cellText(wall.column, wall.row) + " and " +
                             cellText(nx, ny) + " are not neighbours");
    wall.side = *side;
    // Without the key the wall keeps the default that SimWall sets.
    if (w.contains("turns")) {
      int64_t turns = 0;
      if (!readInt(w["turns"], at + ".turns", 1, 1000000, turns, error)) return false;
      wall.turns = int32_t(turns);
    }
    out.push_back(wall);
  }
  return true;
}

// Each link keeps its cells in the order written. Only their place on the board is checked here,
// not whether they touch or how many there are.
bool readMoves(const nlohmann::json& list,
               std::vector<std::vector<std::pair<int32_t, int32_t>>>& out, std::string* error) {
  if (!list.is_array()) return fail(error, "\"moves\" must be a list of links");
  for (size_t i = 0; i < list.size(); ++i) {
    const std::string at = "moves[" + std::to_string(i) + "]";
    if (!list[i].is_array()) return fail(error, at + " must be a list of cells [column, row]");
    std::vector<std::pair<int32_t, int32_t>> link;
    for (size_t k = 0; k < list[i].size(); ++k) {
      int32_t x = 0, y = 0;
      if (!readCell(list[i][k], at + "[" + std::to_string(k) + "]", x, y, error)) return false;
      link.emplace_back(x, y);
    }
    out.push_back(std::move(link));
  }
  return true;
}

// The order of the list is kept, and repeated colours are allowed.
bool readColours(const nlohmann::json& list, std::vector<int32_t>& out, std::string* error) {
  if (!list.is_array()) return fail(error, "\"new_colours\" must be a list of colours");
  for (size_t i = 0; i < list.size(); ++i) {
    const std::string at = "new_colours[" + std::to_string(i) + "]";
    if (!list[i].is_number_integer())
      return fail(error, at + " must be a colour (1 to 8), not " + list[i].dump());
    const int64_t c = list[i].get<int64_t>();
    if (c < 1 || c > kColours)
      return fail(error, at + ": " + std::to_string(c) + " is not a colour (1 to 8)");
    out.push_back(int32_t(c));
  }
  return true;
}

}  // namespace

// The column is tested first, so the row limit is looked up only for columns that exist.
bool SimScenario::OnBoard(int32_t x, int32_t y) {
  return x >= 0 && x < GameStatic::GridSizeX && y >= 0 && y < UtilitiesBoard::GetMaxGridYByGridX(x);
}

// Works on coordinates alone and does not ask whether either cell is on the board; readWalls has
// checked both by then. A cell paired with itself gives none.
std::optional<int32_t> SimScenario::SideTowards(int32_t x, int32_t y, int32_t nx, int32_t ny) {
  // Odd columns sit half a cell lower: their side neighbours are one row further down.
  const int32_t upper = (x % 2 == 0) ? y - 1 : y;
  // For cell 2,3 the right-hand neighbours are 3,2 (side 2) and 3,3 (side 3); for cell 3,3 they
  // are 4,3 and 4,4.
  const int32_t lower = upper + 1;
  if (nx == x && ny == y - 1) return 1;
  if (nx == x + 1 && ny == upper) return 2;
  if (nx == x + 1 && ny == lower) return 3;
  if (nx == x && ny == y + 1) return 4;
  if (nx == x - 1 && ny == lower) return 5;
  if (nx == x - 1 && ny == upper) return 6;
  return std::nullopt;
}

// The text is row by row but the grid is indexed column first, so row y, token x lands in
// grid[x][y].
std::optional<SimBoardGrid> SimScenario::ParseBoard(const nlohmann::json& rows,
                                                    std::string* error) {
  if (!rows.is_array() || rows.size() != size_t(GameStatic::GridSizeY)) {
    fail(error, "\"first_board\" must be a list of 6 rows (top row first), not " +
                    (rows.is_array() ? std::to_string(rows.size()) + " rows" : rows.dump()));
    return std::nullopt;
  }
  // Cells written "." and the places outside the board are skipped below and keep the value set
  // here.
  SimBoardGrid grid{};
  for (int32_t y = 0; y < GameStatic::GridSizeY; ++y) {
    const std::string at = "first_board row " + std::to_string(y);
    if (!rows[size_t(y)].is_string()) {
      fail(error, at + " must be a text of 9 cells, not " + rows[size_t(y)].dump());
      return std::nullopt;
    }
    std::istringstream in(rows[size_t(y)].get<std::string>());
    std::vector<std::string> cells;
    // Splits on any run of white space, so a row may be padded to line up its columns.
    for (std::string token; in >> token;)
      cells.push_back(token);
    // Tokens are matched to columns by position, so a missing one would shift the rest of the row.
    // This is why the absent cells need a "-": the last row reads like "1 - 2 - 3 - 4 - 5".
    if (cells.size() != size_t(GameStatic::GridSizeX)) {
      fail(error, at + " has " + std::to_string(cells.size()) + " cells, a row has 9");
      return std::nullopt;
    }
    for (int32_t x = 0; x < GameStatic::GridSizeX; ++x) {
      const std::string& token = cells[size_t(x)];
      const std::string place = at + ", column " + std::to_string(x) + " (\"" + token + "\")";
      if (!OnBoard(x, y)) {
        if (token != "-") {
          fail(error, place + ": cell " + cellText(x, y) +
                          " is outside the board (odd columns have 5 rows); write \"-\"");
          return std::nullopt;
        }
        continue;
      }
      if (token == "-") {
        fail(error, place + ": \"-\" marks only the missing last cell of an odd column");
        return std::nullopt;
      }
      if (token == ".") continue;  // left empty
      SimCell& cell = grid[size_t(x)][size_t(y)];
      const char c = token[0];
      // Without this, "12" would be taken as colour 1 with an unknown state "2"; it is reported as
      // a bad colour instead.
      const bool twoDigits = token.size() > 1 && token[1] >= '0' && token[1] <= '9';
      if (c < '1' || c > '0' + kColours || twoDigits) {
        fail(error, place + ": not a colour (1 to 8)");
        return std::nullopt;
      }
      cell.colour = c - '0';
      // What follows the digit is the state: "3f" gives colour 3 and "f", frozen, while a plain
      // "3" leaves an empty state and the cell's default.
      const std::string state = token.substr(1);
      if (state == "f") {
        cell.state = Enums::TypeHexa::Freeze;
      } else if (state == "m") {
        cell.state = Enums::TypeHexa::Mud;
      } else if (!state.empty()) {
        fail(error, place + ": unknown state \"" + state + "\" (f frozen, m mud, none normal)");
        return std::nullopt;
      }
    }
  }
  return grid;
}

bool SimScenario::Parse(const nlohmann::json& j, SimOptions& options, std::string* error) {
  if (!j.is_object()) return fail(error, "a scenario is a JSON object");
  static const std::set<std::string> kKeys = {"node",  "seed",        "party_level", "bot",
                                              "moves", "first_board", "walls",       "new_colours"};
  // The keys are checked before any value is read, so an unknown key is reported ahead of a bad
  // value.
  for (auto it = j.begin(); it != j.end(); ++it)
    if (!kKeys.count(it.key()))
      return fail(error, "unknown key \"" + it.key() +
                             "\" (keys: node, seed, party_level, bot, moves, first_board, walls, "
                             "new_colours)");
  // The readers work on this copy, so a fault in a late key leaves the caller's options as they
  // were.
  SimOptions o = options;
  int64_t n = 0;
  if (j.contains("node")) {
    if (!readInt(j["node"], "\"node\"", 1, INT32_MAX, n, error)) return false;
    o.node = int32_t(n);
  }
  if (j.contains("seed")) {
    // The upper limit is that of int64_t because readInt works in signed numbers; with 0 as the
    // lower one the cast to uint64_t loses nothing.
    if (!readInt(j["seed"], "\"seed\"", 0, INT64_MAX, n, error)) return false;
    o.seed = uint64_t(n);
  }
  if (j.contains("party_level")) {
    if (!readInt(j["party_level"], "\"party_level\"", 1, INT32_MAX, n, error)) return false;
    o.partyLevel = int32_t(n);
  }
  if (j.contains("bot")) {
    if (!j["bot"].is_string() || (j["bot"] != "longest" && j["bot"] != "random"))
      return fail(error, "\"bot\" is \"longest\" or \"random\", not " + j["bot"].dump());
    o.bot = j["bot"].get<std::string>();
  }
  if (j.contains("moves")) {
    // A list in the scenario replaces the earlier one and is not added to it, so an empty list
    // clears the moves. The walls and new colours work the same way.
    o.moves.clear();
    if (!readMoves(j["moves"], o.moves, error)) return false;
  }
  if (j.contains("first_board")) {
    o.firstBoard = ParseBoard(j["first_board"], error);
    if (!o.firstBoard) return false;
  }
  if (j.contains("walls")) {
    o.walls.clear();
    if (!readWalls(j["walls"], o.walls, error)) return false;
  }
  if (j.contains("new_colours")) {
    o.newColours.clear();
    if (!readColours(j["new_colours"], o.newColours, error)) return false;
  }
  options = std::move(o);
  return true;
}

bool SimScenario::Read(const std::filesystem::path& file, SimOptions& options, std::string* error) {
  std::ifstream in(file);
  if (!in) return fail(error, "cannot read " + file.string());
  std::stringstream text;
  text << in.rdbuf();
  auto j = nlohmann::json::parse(text.str(), nullptr, false);
  if (j.is_discarded()) return fail(error, file.string() + " is not JSON");
  // Parse knows only the JSON, so the file's name is put in front of its message here.
  if (!Parse(j, options, error)) {
    if (error) *error = file.string() + ": " + *error;
    return false;
  }
  return true;
}
