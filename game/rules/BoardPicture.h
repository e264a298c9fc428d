#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/rules/Board.h"

namespace qv::rules {

// The board as text, in the form of the simulator's logs: six rows (row 0 first) of nine cells
// for columns 0 to 8, separated by spaces. A cell is its colour, followed by "f" when frozen or
// "m" under mud; "." is an empty cell and "-" the missing last cell of an odd column. Walls are
// a list of {"cell": [c, r], "side": 1 to 6, "turns": turns left}.
class BoardPicture {
 public:
  BoardPicture() = delete;

  static nlohmann::json rows(const Board& board);
  static nlohmann::json walls(const Board& board);
  // The rows and walls into a board; false with a message naming the place on a bad picture.
  static bool parse(const nlohmann::json& rows, const nlohmann::json& walls, Board* board,
                    std::string* error);
  // Rows joined by new lines, for people.
  static std::string text(const Board& board);
};

}  // namespace qv::rules
