#pragma once

#include <filesystem>
#include <iosfwd>
#include <string>

#include "game/rules/Records.h"
#include "game/rules/Replay.h"

// Replay files for the simulator: playing one back and writing one of a battle it played.
class SimReplay {
 public:
  SimReplay() = delete;

  // Plays the file back through the rules core and prints what it finds to `out`: the battle,
  // whether the records match, and where the state first differs (move, expected and actual
  // hash, the board there). Returns the exit status: 0 every hash matched, 1 a mismatch (or a
  // refused move, or other records), 2 the file cannot be read.
  static int Check(const std::filesystem::path& file, const qv::rules::Records& records,
                   std::ostream& out);
  // Writes a battle's replay file; false with a message when it cannot be written.
  static bool Write(const std::filesystem::path& file, const qv::rules::ReplayFile& replay,
                    std::string* error);
};
