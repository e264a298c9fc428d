/*
 * MD5 results are compared with known digests, and hashing in pieces with hashing at once. Block
 * edges get the most attention, because MD5 works on blocks of 64 bytes.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/assets/Md5.h"

TEST(Md5, KnownDigests) {
  struct Case {
    std::string input;
    const char* digest;
  };
  // Padding adds at least 9 bytes: 55 bytes fill exactly one block, while 56 need a second.
  const Case cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
      // 55, 56 and 64 bytes straddle the padding boundary.
      {std::string(55, 'x'), "04364420e25c512fd958a70738aa8f72"},
      {std::string(56, 'x'), "668a72d5ba17f08e62dabcafad6db14b"},
      {std::string(64, 'x'), "c1bb4f81d892b2d57947682aeb252456"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(qv::Md5::hex(c.input), c.digest) << c.input;
  }
}

TEST(Md5, StreamingMatchesOneShotAcrossBlockBoundaries) {
  std::string data;
  for (int i = 0; i < 300; ++i)
    data.push_back(static_cast<char>(i * 7 + 3));
  // 0 makes the first update empty, 63 to 65 surround a full block, and 299 leaves one byte for
  // the second update.
  for (size_t split : {0u, 1u, 55u, 56u, 63u, 64u, 65u, 128u, 299u}) {
    qv::Md5 md5;
    md5.update(data.data(), split);
    md5.update(data.data() + split, data.size() - split);
    EXPECT_EQ(md5.finishHex(), qv::Md5::hex(data)) << split;
  }
}

// A hash is 32 hex digits in either case. The rejected ones have 31 digits, a letter beyond f, or
// are a plain version number.
TEST(Md5, RecognisesHashes) {
  EXPECT_TRUE(qv::Md5::isHash("d41d8cd98f00b204e9800998ecf8427e"));
  EXPECT_TRUE(qv::Md5::isHash("D41D8CD98F00B204E9800998ECF8427E"));
  EXPECT_FALSE(qv::Md5::isHash("d41d8cd98f00b204e9800998ecf8427"));
  EXPECT_FALSE(qv::Md5::isHash("g41d8cd98f00b204e9800998ecf8427e"));
  EXPECT_FALSE(qv::Md5::isHash("0"));
}
