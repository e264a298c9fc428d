#pragma once

#include <cstddef>
#include <cstdint>

namespace qv::server::fuzz {

// One input of the battle verifier's fuzzer (libFuzzer's entry point calls it; the corpus test
// replays the kept inputs through it). Aborts when a check fails.
//
// Byte 0 picks what the rest is: a report object in the wire encoding (its "journal" read and
// replayed), links played on the board and then replayed (the replay must give exactly the
// battle that was played), or raw cell codes. Bytes 1-8 are the seed, byte 9 the node, byte 10
// the party.
void verifierInput(const std::uint8_t* data, std::size_t size);

}  // namespace qv::server::fuzz
