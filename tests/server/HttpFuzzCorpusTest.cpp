#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace qv::server {
namespace {

// Every input the request reader's fuzzer keeps in the tree (seeds, and any input that once
// found a fault) runs through the same checks on every test run; a failed check aborts.
TEST(HttpFuzzCorpusTest, EveryKeptInputPassesTheFuzzersChecks) {
  std::size_t inputs = 0;
  for (const auto& entry : std::filesystem::directory_iterator(QV_HTTP_FUZZ_CORPUS)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    SCOPED_TRACE(entry.path().filename().string());
    LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    ++inputs;
  }
  EXPECT_GT(inputs, 0u);
}

}  // namespace
}  // namespace qv::server
