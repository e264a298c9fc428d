#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "SimBattle.h"

// Reads a scenario file into the simulator's options, checking everything against the board:
// every cell on the board, colours 1 to 8, walls between neighbours, six rows of nine cells.
// A bad scenario gives false and a message that names the place (key, row, column, index).
class SimScenario {
 public:
  SimScenario() = delete;

  static bool Read(const std::filesystem::path& file, SimOptions& options, std::string* error);
  // Values found in `scenario` replace those in `options`; on failure `options` is unchanged.
  static bool Parse(const nlohmann::json& scenario, SimOptions& options, std::string* error);

  // A first board written as six text rows of nine cells (the event log's form); none with a
  // message on a bad board.
  static std::optional<SimBoardGrid> ParseBoard(const nlohmann::json& rows, std::string* error);
  // The side (1 Top .. 6 TopLeft) of cell (x, y) facing (nx, ny); none when they are not
  // neighbours.
  static std::optional<int32_t> SideTowards(int32_t x, int32_t y, int32_t nx, int32_t ny);
  static bool OnBoard(int32_t x, int32_t y);
};
