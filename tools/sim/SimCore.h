#pragma once

#include "SimBattle.h"
#include "game/rules/Battle.h"
#include "game/rules/Records.h"

// A campaign battle played by the rules core alone: no figures, no animation, no game time. The
// same options, the same event log (commands without times) and the same results and state
// hashes as the animated battle for the same seed and links.
class SimCore {
 public:
  SimCore() = delete;

  static SimResult Run(const SimOptions& options, const qv::rules::Records& records);
  // The battle's set-up for the options (party monsters 1 to 5 at the party level).
  static qv::rules::BattleSetup Setup(const SimOptions& options);
  // A board of the scenario's first board and walls.
  static qv::rules::Board StartBoard(const SimOptions& options);
};
