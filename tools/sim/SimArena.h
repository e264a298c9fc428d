#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>

namespace qv::sim {

// `quorvent-sim --arena`: arena matches between bots through a game server.
struct SimArenaOptions {
  std::string host;
  std::uint16_t port = 0;
  int matches = 1;
  std::uint64_t seed = 1;  // the bots' choices; the accounts are named after it
  // One bot playing as this account (against whoever the server pairs it with); empty: two
  // bots per match, "arena-SEED-N-a" and "-b".
  std::string user;
  std::string zone = "Quorvent";
  double timeoutSeconds = 120;  // per match
  int cancelEvery = 3;          // a cancelled two-tile drag every this many own turns (0: never)
  bool randomLinks = false;
  int wrongHashAtMove = 0;  // test fault of the first bot (or the one bot)
};

// Plays the matches and prints per match its moves, how many hashes the two boards agreed on,
// the result and the totals (one bot: every move and the result). 0 when every match ended with
// every hash agreed; 1 on any mismatch, refusal of a link, resynchronisation or failure.
int runArena(const SimArenaOptions& options, std::ostream& out, std::ostream& err);

}  // namespace qv::sim
