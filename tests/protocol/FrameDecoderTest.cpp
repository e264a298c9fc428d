/*
 * Checks that FrameDecoder turns a byte stream, cut at arbitrary points, back into whole payloads.
 * Bytes go in through feed, and next hands out one payload at a time until none is complete; drain
 * runs this loop and decodes each payload to its n. Once a header is over the limit the decoder
 * stays failed, so the result of feed has to be checked.
 */
#include <gtest/gtest.h>

#include "protocol/Codec.h"
#include "protocol/FrameDecoder.h"

namespace qv::proto {
namespace {

// The padding grows with n, so frames differ in length and a wrong boundary shows up.
Bytes frameOf(int n) {
  Object o;
  o.putInt("n", n).putString("pad", std::string(static_cast<std::size_t>(n) * 7, 'p'));
  return encodeFrame(o).value();
}

std::vector<int> drain(FrameDecoder& decoder) {
  std::vector<int> out;
  while (auto payload = decoder.next())
    out.push_back(decodeObject(*payload).value().getInt("n"));
  return out;
}

TEST(FrameDecoderTest, ReassemblesFramesSplitAtEveryByte) {
  Bytes stream;
  for (int n = 0; n < 4; ++n) {
    Bytes f = frameOf(n);
    stream.insert(stream.end(), f.begin(), f.end());
  }
  // One byte at a time: every split point, header and payload.
  FrameDecoder decoder;
  std::vector<int> seen;
  for (std::uint8_t b : stream) {
    // The span points at the loop variable, so the decoder has to keep its own copy of the byte.
    ASSERT_TRUE(decoder.feed(std::span(&b, 1)));
    for (int n : drain(decoder))
      seen.push_back(n);
  }
  EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 3}));
  EXPECT_EQ(decoder.buffered(), 0u);
}

TEST(FrameDecoderTest, SplitsMergedReadsAndKeepsPartialTail) {
  Bytes a = frameOf(1), b = frameOf(2), c = frameOf(3);
  Bytes chunk = a;
  chunk.insert(chunk.end(), b.begin(), b.end());
  // Five bytes of the third frame: the whole four-byte header and one byte of payload.
  chunk.insert(chunk.end(), c.begin(), c.begin() + 5);
  FrameDecoder decoder;
  ASSERT_TRUE(decoder.feed(chunk));
  EXPECT_EQ(drain(decoder), (std::vector<int>{1, 2}));
  EXPECT_EQ(decoder.buffered(), 5u);
  ASSERT_TRUE(decoder.feed(std::span(c).subspan(5)));
  EXPECT_EQ(drain(decoder), (std::vector<int>{3}));
}

TEST(FrameDecoderTest, ZeroLengthFrameIsAnEmptyPayload) {
  FrameDecoder decoder;
  const Bytes empty = {0, 0, 0, 0};
  ASSERT_TRUE(decoder.feed(empty));
  auto payload = decoder.next();
  ASSERT_TRUE(payload);
  EXPECT_TRUE(payload->empty());
  // An empty payload and no payload are different answers, and the empty frame is handed out once.
  EXPECT_FALSE(decoder.next());
}

TEST(FrameDecoderTest, OversizedHeaderFailsAtOnceAndStaysFailed) {
  Limits limits;
  limits.maxFrameBytes = 100;
  FrameDecoder decoder(limits);
  Bytes good = frameOf(1);
  Bytes stream = good;
  const Bytes huge = {0, 0, 0, 101};  // its payload never needs to arrive
  stream.insert(stream.end(), huge.begin(), huge.end());
  EXPECT_FALSE(decoder.feed(stream));
  ASSERT_TRUE(decoder.failed());
  EXPECT_EQ(decoder.error()->code, ErrorCode::TooLarge);
  // Sticky: nothing more comes out, even the good frame before it, and new input is refused.
  EXPECT_FALSE(decoder.next());
  EXPECT_FALSE(decoder.feed(good));
  EXPECT_EQ(decoder.buffered(), 0u);
}

TEST(FrameDecoderTest, DefaultLimitIsOneMebibyte) {
  FrameDecoder decoder;
  // 0x00100000 is 1048576. Only the header is fed, so the limit is judged from the announced
  // length alone.
  const Bytes atLimit = {0x00, 0x10, 0x00, 0x00};
  EXPECT_TRUE(decoder.feed(atLimit));
  FrameDecoder other;
  const Bytes above = {0x00, 0x10, 0x00, 0x01};
  EXPECT_FALSE(other.feed(above));
}

}  // namespace
}  // namespace qv::proto
