/*
 * Checks the binary codec from both ends: objects go through encodeObject and back, and byte
 * strings built by hand go into decodeObject to see which error code comes out. The small builders
 * write the same layout as the encoder, so a case can be a valid beginning with one broken tail.
 * Limits can be passed in either direction, and the defaults apply where none is given.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>

#include "protocol/Codec.h"

namespace qv::proto {
namespace {

// Covers the scalar types, strings, both array kinds and nested objects, with the extremes of int
// and long, an empty string, an empty int array and an empty object inside an object array. The
// put calls return the object, which is what lets them be chained.
Object everyType() {
  Object monster;
  monster.putInt("id", 3).putLong("exp", 1234567890123LL).putInt("level", 2);
  Object config;
  config.putInt("mute", 1);
  Object o;
  o.putInt("int", std::numeric_limits<std::int32_t>::min())
      .putInt("int_max", std::numeric_limits<std::int32_t>::max())
      .putLong("long", std::numeric_limits<std::int64_t>::min())
      .putBool("yes", true)
      .putBool("no", false)
      .putFloat("float", -1.5e-20f)
      .putDouble("double", 6.02214076e23)
      .putString("text", "h\xc3\xa9llo, \xe4\xb8\x96\xe7\x95\x8c")
      .putString("empty", "")
      .putIntArray("ints", {0, -1, 7, std::numeric_limits<std::int32_t>::max()})
      .putIntArray("no_ints", {})
      .putObjectArray("listMonsters", {monster, monster, Object{}})
      .putObject("user_config", config)
      .putObject("nested", Object{}.putObject("deeper", Object{}.putObjectArray("a", {config})));
  return o;
}

TEST(CodecTest, RoundTripsEveryTypeAndNesting) {
  const Object original = everyType();
  auto bytes = encodeObject(original);
  ASSERT_TRUE(bytes) << bytes.error().message;
  auto decoded = decodeObject(*bytes);
  ASSERT_TRUE(decoded) << decoded.error().message;
  EXPECT_EQ(*decoded, original);
  EXPECT_EQ(decoded->keys(), original.keys());
  EXPECT_EQ(decoded->getObjectArray("listMonsters")[1].getLong("exp"), 1234567890123LL);
  // Deterministic: encoding the decoded object gives the same bytes.
  EXPECT_EQ(encodeObject(*decoded).value(), *bytes);

  Object wide;  // enough keys for the decoder's large-object path
  for (int i = 0; i < 40; ++i)
    wide.putInt("k" + std::to_string(i), i);
  EXPECT_EQ(decodeObject(encodeObject(wide).value()).value(), wide);
}

TEST(CodecTest, EncodingIsBigEndianWithTypeTags) {
  Object o;
  o.putInt("a", 0x01020304);
  // Count 1 in four bytes, key length 1 in two, the key, tag 1 for int, then the value high byte
  // first: 12 bytes.
  const Bytes expected = {0, 0, 0, 1, 0, 1, 'a', 1, 1, 2, 3, 4};
  EXPECT_EQ(encodeObject(o).value(), expected);
  const Bytes framed = encodeFrame(o).value();
  ASSERT_EQ(framed.size(), 4 + expected.size());
  // The frame header is four bytes and counts only the payload, so its last byte is 12.
  EXPECT_EQ(framed[3], expected.size());
}

TEST(CodecTest, EncoderRefusesWhatTheDecoderWouldRefuse) {
  Limits small;
  small.maxFrameBytes = 64;
  small.maxDepth = 3;
  Object big;
  big.putString("s", std::string(100, 'x'));
  EXPECT_EQ(encodeObject(big, small).error().code, ErrorCode::TooLarge);
  Object deep;
  // Four objects deep counting the outer one, against a limit of 3.
  deep.putObject("a", Object{}.putObject("b", Object{}.putObject("c", Object{})));
  EXPECT_EQ(encodeObject(deep, small).error().code, ErrorCode::TooDeep);
  Object nan;
  nan.putDouble("d", std::numeric_limits<double>::quiet_NaN());
  EXPECT_EQ(encodeObject(nan).error().code, ErrorCode::BadValue);
  Object badText;
  badText.putString("s", "\xff");
  EXPECT_EQ(encodeObject(badText).error().code, ErrorCode::BadValue);
}

// Builders for hand-made malformed payloads.
void u8(Bytes& b, std::uint8_t v) {
  b.push_back(v);
}
void u16(Bytes& b, std::uint16_t v) {
  b.push_back(static_cast<std::uint8_t>(v >> 8));
  b.push_back(static_cast<std::uint8_t>(v));
}
void u32(Bytes& b, std::uint32_t v) {
  for (int s = 24; s >= 0; s -= 8)
    b.push_back(static_cast<std::uint8_t>(v >> s));
}
void key(Bytes& b, const std::string& k) {
  u16(b, static_cast<std::uint16_t>(k.size()));
  b.insert(b.end(), k.begin(), k.end());
}
// One-entry object header: count 1, key, tag.
Bytes entry(std::uint8_t tag, const std::string& k = "k") {
  Bytes b;
  u32(b, 1);
  key(b, k);
  u8(b, tag);
  return b;
}
// Takes b by value, so the caller's bytes stay as they were and can be reused in other cases.
Bytes withTail(Bytes b, const Bytes& tail) {
  b.insert(b.end(), tail.begin(), tail.end());
  return b;
}
// Depth counts the outermost object, so 1 gives just an empty object. For 3, two entries with tag
// 9 each open an inner object, and the final zero count makes the innermost one empty.
Bytes nestedObjects(int depth) {
  Bytes b;
  for (int i = 1; i < depth; ++i)
    b = withTail(b, entry(9));
  u32(b, 0);
  return b;
}

// count int entries named k0, k1, ... with the last one repeating k0.
Bytes manyKeysLastRepeated(std::uint32_t count) {
  Bytes b;
  u32(b, count);
  for (std::uint32_t i = 0; i < count; ++i) {
    // For a count of 40 the keys run k0 to k38 and the last entry is k0 again.
    key(b, "k" + std::to_string(i + 1 == count ? 0 : i));
    u8(b, 1);
    u32(b, i);
  }
  return b;
}

struct MalformedCase {
  const char* name;
  Bytes bytes;
  ErrorCode code;
};

TEST(CodecTest, MalformedPayloadsAreRejected) {
  const Bytes validInt = withTail(entry(1), {0, 0, 0, 5});
  const Bytes intBody(validInt.begin() + 4, validInt.end());  // the entry without the count
  // Where two checks could fail, the expected code shows which comes first. A string length of
  // 0x7fffffff is over the limit as well as over the bytes left, and gives TooLarge; a length of
  // 10 with two bytes left gives Truncated. The object array count 0x00040001 is 262145. An outer
  // entry count of 0xffffffff with nothing after it is Truncated, not TooLarge. The 256-byte key
  // is complete, so it is refused for its length and not for missing bytes.
  const std::vector<MalformedCase> cases = {
      {"empty input", {}, ErrorCode::Truncated},
      {"count cut short", {0, 0}, ErrorCode::Truncated},
      {"value cut short", withTail(entry(1), {0, 0}), ErrorCode::Truncated},
      {"key cut short", {0, 0, 0, 1, 0, 5, 'a', 'b'}, ErrorCode::Truncated},
      {"unknown tag 0", withTail(entry(0), {0}), ErrorCode::BadTag},
      {"unknown tag 10", withTail(entry(10), {0, 0, 0, 0}), ErrorCode::BadTag},
      {"bool byte 2", withTail(entry(3), {2}), ErrorCode::BadValue},
      {"float NaN", withTail(entry(4), {0x7f, 0xc0, 0, 0}), ErrorCode::BadValue},
      {"double infinity", withTail(entry(5), {0x7f, 0xf0, 0, 0, 0, 0, 0, 0}), ErrorCode::BadValue},
      {"string longer than the bytes left", withTail(entry(6), {0, 0, 0, 10, 'a', 'b'}),
       ErrorCode::Truncated},
      {"string above the limit", withTail(entry(6), {0x7f, 0xff, 0xff, 0xff}), ErrorCode::TooLarge},
      {"string not UTF-8", withTail(entry(6), {0, 0, 0, 2, 0xc3, 0x28}), ErrorCode::BadValue},
      {"string with overlong UTF-8", withTail(entry(6), {0, 0, 0, 2, 0xc0, 0xaf}),
       ErrorCode::BadValue},
      {"string with a surrogate", withTail(entry(6), {0, 0, 0, 3, 0xed, 0xa0, 0x80}),
       ErrorCode::BadValue},
      {"key not UTF-8", withTail(entry(1, "\xff"), {0, 0, 0, 1}), ErrorCode::BadValue},
      {"int array longer than the bytes left", withTail(entry(7), {0, 0, 0, 3, 0, 0, 0, 1}),
       ErrorCode::Truncated},
      {"huge int array count", withTail(entry(7), {0xff, 0xff, 0xff, 0xff}), ErrorCode::TooLarge},
      {"huge object array count", withTail(entry(8), {0x00, 0x04, 0x00, 0x01}),
       ErrorCode::TooLarge},
      {"object array longer than the bytes left", withTail(entry(8), {0, 0, 0, 9, 0, 0, 0, 0}),
       ErrorCode::Truncated},
      {"huge entry count", {0xff, 0xff, 0xff, 0xff}, ErrorCode::Truncated},
      {"key above the limit", withTail({0, 0, 0, 1, 0x01, 0x00}, Bytes(256, 'k')),
       ErrorCode::TooLarge},
      {"duplicate key", withTail(withTail({0, 0, 0, 2}, intBody), intBody), ErrorCode::BadValue},
      {"duplicate key in a large object", manyKeysLastRepeated(40), ErrorCode::BadValue},
      {"too deep", nestedObjects(33), ErrorCode::TooDeep},
      {"trailing bytes", withTail(validInt, {0}), ErrorCode::TrailingData},
  };
  for (const MalformedCase& c : cases) {
    auto result = decodeObject(c.bytes);
    ASSERT_FALSE(result) << c.name;
    EXPECT_EQ(result.error().code, c.code) << c.name << ": " << result.error().message;
    EXPECT_FALSE(result.error().message.empty()) << c.name;
  }
  // The limits themselves are accepted.
  EXPECT_TRUE(decodeObject(nestedObjects(32))) << "depth 32";
  // The duplicate key and trailing bytes cases are built from these bytes, which are good by
  // themselves.
  EXPECT_TRUE(decodeObject(validInt));
}

TEST(CodecTest, ManySmallValuesHitTheValueLimit) {
  // 300000 empty objects in an array cost 1.2 MB of input but far more in memory.
  Limits limits;
  limits.maxFrameBytes = 4 * 1024 * 1024;
  limits.maxArrayCount = 1 << 20;
  Bytes b = entry(8);
  u32(b, 300000);
  // Four zero bytes are the entry count of an empty object, so this appends 300000 of them. Both
  // the size of about 1.2 million bytes and the array count are under the raised limits, which
  // leaves the number of values as the check that fires.
  b.resize(b.size() + 300000 * 4, 0);
  auto result = decodeObject(b, limits);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().code, ErrorCode::TooLarge);
}

TEST(CodecTest, FramingRefusesOversizedPayloads) {
  Limits limits;
  limits.maxFrameBytes = 8;
  const Bytes payload(9, 0);
  EXPECT_EQ(frame(payload, limits).error().code, ErrorCode::TooLarge);
  // Size is checked before content: read as an object, nine zero bytes would be an empty one
  // followed by five spare bytes and give TrailingData.
  EXPECT_EQ(decodeObject(payload, limits).error().code, ErrorCode::TooLarge);
}

}  // namespace
}  // namespace qv::proto
