/*
 * Converts a board to JSON rows and a wall list, and reads that same form back. The writing side
 * only looks at the board, and the plain text is built from the same rows. The reading side fills
 * a board of its own and assigns it to the caller's only after every row and wall has passed its
 * checks. A rejected picture therefore leaves the caller's board as it was.
 */
#include "game/rules/BoardPicture.h"

#include <sstream>

namespace qv::rules {
namespace {

// Returns false so that a check can set the message and leave the parser in one statement. The
// message is dropped when the caller passes no string.
bool fail(std::string* error, const std::string& message) {
  if (error) *error = message;
  return false;
}

}  // namespace

nlohmann::json BoardPicture::rows(const Board& board) {
  nlohmann::json out = nlohmann::json::array();
  for (int32_t y = 0; y < HexGrid::kRows; ++y) {
    std::string row;
    for (int32_t x = 0; x < HexGrid::kColumns; ++x) {
      if (x) row += ' ';
      // This test comes before the tile is read, since a short column has no cell in the last row.
      if (y >= HexGrid::height(x)) {
        row += '-';
        continue;
      }
      const Tile& t = board.tile(x, y);
      if (!t.present) {
        row += '.';
        continue;
      }
      // The colour comes first and the state letter after it, so a frozen tile of colour 3 is
      // written "3f" and a plain one "3".
      row += std::to_string(t.colour);
      if (t.state == Enums::TypeHexa::Freeze) row += 'f';
      if (t.state == Enums::TypeHexa::Mud) row += 'm';
    }
    out.push_back(row);
  }
  return out;
}

nlohmann::json BoardPicture::walls(const Board& board) {
  nlohmann::json out = nlohmann::json::array();
  for (int32_t x = 0; x < HexGrid::kColumns; ++x)
    for (int32_t y = 0; y < HexGrid::height(x); ++y) {
      const Blocker& b = board.blocker(x, y);
      if (!b.present) continue;
      // Sides count from 1 in the picture but from 0 in the array, so side 3 reads turns[2]. Sides
      // with no turns left are not listed.
      for (int32_t side = 1; side <= 6; ++side)
        if (b.turns[size_t(side - 1)] > 0)
          out.push_back({{"cell", {x, y}}, {"side", side}, {"turns", b.turns[size_t(side - 1)]}});
    }
  return out;
}

bool BoardPicture::parse(const nlohmann::json& rows, const nlohmann::json& walls, Board* board,
                         std::string* error) {
  Board b;
  if (!rows.is_array() || rows.size() != size_t(HexGrid::kRows))
    return fail(error, "a board is six rows of text");
  for (int32_t y = 0; y < HexGrid::kRows; ++y) {
    if (!rows[size_t(y)].is_string())
      return fail(error, "board row " + std::to_string(y) + " is not text");
    std::istringstream in(rows[size_t(y)].get<std::string>());
    std::string cell;
    int32_t x = 0;
    // Reading by word accepts any run of blanks between cells, and a word is never empty, so
    // digits.back() below has a character to look at.
    while (in >> cell) {
      const std::string at = "board row " + std::to_string(y) + ", column " + std::to_string(x);
      // Checked before the height is asked for, so a tenth cell is refused and never used as a
      // column number.
      if (x >= HexGrid::kColumns) return fail(error, at + ": a row has nine cells");
      if (y >= HexGrid::height(x)) {
        if (cell != "-") return fail(error, at + ": the missing cell of an odd column is \"-\"");
      } else if (cell != ".") {
        Enums::TypeHexa state = Enums::TypeHexa::Normal;
        std::string digits = cell;
        // For "12m" the state becomes Mud and "12" is left as the colour. A lone "f" leaves
        // nothing and is refused below.
        if (digits.back() == 'f' || digits.back() == 'm') {
          state = digits.back() == 'f' ? Enums::TypeHexa::Freeze : Enums::TypeHexa::Mud;
          digits.pop_back();
        }
        // With one or two digits and nothing else, std::stoi can neither throw nor overflow, and
        // colours stay within 0 to 99. A "-" on a cell that exists also ends here and is refused.
        if (digits.empty() || digits.size() > 2 ||
            digits.find_first_not_of("0123456789") != std::string::npos)
          return fail(error, at + " (\"" + cell + "\"): not a colour");
        b.put({x, y}, std::stoi(digits), state);
      }
      ++x;
    }
    // Catches rows that are too short; the loop above has already refused those that are too long.
    if (x != HexGrid::kColumns)
      return fail(error, "board row " + std::to_string(y) + " has " + std::to_string(x) +
                             " cells, a row has nine");
  }
  // JSON null stands for a board without walls, while an empty list is accepted too.
  if (!walls.is_null()) {
    if (!walls.is_array()) return fail(error, "walls must be a list");
    for (size_t i = 0; i < walls.size(); ++i) {
      const nlohmann::json& w = walls[i];
      const std::string at = "walls[" + std::to_string(i) + "]";
      // The order matters: the object test must precede the key lookups, and the size test the
      // indexing. A missing side or turns falls back to null, which fails the integer test.
      if (!w.is_object() || !w.contains("cell") || !w["cell"].is_array() || w["cell"].size() != 2 ||
          !w["cell"][0].is_number_integer() || !w["cell"][1].is_number_integer() ||
          !w.value("side", nlohmann::json()).is_number_integer() ||
          !w.value("turns", nlohmann::json()).is_number_integer())
        return fail(error, at + " must be {\"cell\": [c, r], \"side\": 1..6, \"turns\": n}");
      const Cell c{w["cell"][0].get<int32_t>(), w["cell"][1].get<int32_t>()};
      const int32_t side = w["side"].get<int32_t>();
      const int32_t turns = w["turns"].get<int32_t>();
      if (!HexGrid::onBoard(c)) return fail(error, at + ": the cell is outside the board");
      if (side < 1 || side > 6) return fail(error, at + ": side is 1 to 6");
      // Zero turns are accepted here, though the writer lists only sides with more than zero.
      if (turns < 0 || turns > 1000000) return fail(error, at + ": turns out of range");
      b.setWallTurns(c, side, turns);
    }
  }
  *board = b;
  return true;
}

std::string BoardPicture::text(const Board& board) {
  std::string out;
  for (const nlohmann::json& row : rows(board))
    out += row.get<std::string>() + "\n";
  return out;
}

}  // namespace qv::rules
