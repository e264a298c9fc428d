// The battle verifier's fuzz inputs, replayed in every build: each kept input (found by
// scripts/fuzz, or written to reach a part of the verifier) runs through the fuzzer's checks,
// which abort on a fault.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "server/fuzz/VerifierFuzz.h"

namespace qv::server::test {
namespace {

TEST(VerifierCorpusTest, EveryKeptInputPassesTheFuzzersChecks) {
  const std::filesystem::path corpus = std::filesystem::path(QV_SOURCE_DIR) / "server/fuzz/corpus";
  ASSERT_TRUE(std::filesystem::is_directory(corpus));
  int inputs = 0;
  for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
    std::ifstream in(entry.path(), std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                    std::istreambuf_iterator<char>());
    SCOPED_TRACE(entry.path().filename().string());
    fuzz::verifierInput(bytes.data(), bytes.size());
    ++inputs;
  }
  EXPECT_GT(inputs, 0);
}

}  // namespace
}  // namespace qv::server::test
