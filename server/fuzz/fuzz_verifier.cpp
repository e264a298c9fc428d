// Coverage-guided fuzzer for the server's battle verifier: journals (in the wire form, played on
// the board, or as raw cell codes) with seeds, nodes and parties, read and replayed as a report.
#include <cstddef>
#include <cstdint>

#include "server/fuzz/VerifierFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  qv::server::fuzz::verifierInput(data, size);
  return 0;
}
