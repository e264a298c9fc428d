#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "SimServer.h"
#include "game/rules/Battle.h"
#include "game/rules/Records.h"
#include "game/rules/Replay.h"
#include "game/shared/Enums.h"
#include "game/shared/GameStatic.h"

// One cell of a given first board; colour 0 leaves the cell empty.
struct SimCell {
  int32_t colour = 0;
  Enums::TypeHexa state = Enums::TypeHexa::Normal;
};
// [column][row], as the board holds its grid.
using SimBoardGrid = std::array<std::array<SimCell, GameStatic::GridSizeY>, GameStatic::GridSizeX>;
// A wall on side `side` (1 Top .. 6 TopLeft) of cell (column, row), with its turn counter.
struct SimWall {
  int32_t column = 0, row = 0, side = 1, turns = 2;
};

// One campaign battle run headless at full speed through the real battle manager: virtual
// clock, no window, figures built from a small skeleton, moves from scripted cell paths or a bot.
// Offline the commands the battle sends are logged, not sent; online they go to a real game
// server and its answers are logged too.
struct SimOptions {
  int32_t node = 1;
  uint64_t seed = 1;
  std::string bot = "longest";  // "longest" or "random"
  int32_t partyLevel = 1;
  // Scripted moves (column, row paths) played before the bot takes over.
  std::vector<std::vector<std::pair<int32_t, int32_t>>> moves;
  // Battles give up after this many moves without an ending (a stuck board).
  int32_t maxMoves = 200;
  // The first board (none: the board fills itself from the seed), walls standing from the start,
  // and the colours of new tiles, used in order before the board's own choice takes over.
  std::optional<SimBoardGrid> firstBoard;
  std::vector<SimWall> walls;
  std::vector<int32_t> newColours;
  // Play against this game server (none: offline, commands are logged and not sent).
  std::optional<SimServerOptions> server;
  // The real battle manager on the virtual clock (figures, animation, game time); false: the
  // rules core alone (SimCore), which gives the same results and state hashes much faster.
  // Playing against a server needs the animated battle.
  bool animated = true;
  // Core mode: every move's events go into the log too.
  bool logEvents = false;
};

struct SimResult {
  bool finished = false;
  bool win = false;
  int32_t turnsUsed = 0;
  nlohmann::json log;  // the event log of the battle
  // Online: what went wrong with the server (no login, no answer in time, connection lost), and
  // the commands it refused with its reasons.
  std::string error;
  std::vector<std::string> refusals;
  // The state hash at the start and after every move, and the links played.
  std::vector<uint64_t> hashes;
  std::vector<qv::rules::Link> journal;
  qv::rules::BattleResult outcome;
};

class SimBattle {
 public:
  // Reads mapconfig, bossconfig, monsterconfig and skillconfig from dir/configs; false with a
  // message when one is missing or unreadable.
  static bool LoadContent(const std::filesystem::path& dir, std::string* error);
  // Runs the battle in the mode the options ask for.
  static SimResult Run(const SimOptions& options);
  // The replay file of a battle that ran (its set-up, journal, hashes and result).
  static qv::rules::ReplayFile ReplayOf(const SimOptions& options, const SimResult& result);
  // The records LoadContent read, for the rules core.
  static const qv::rules::Records& Records();
  // The stand-in figure: one slot, skins lvl1..lvl5 and every animation the battle plays, with
  // the attack's hit event.
  static std::string SkeletonJson();
};
