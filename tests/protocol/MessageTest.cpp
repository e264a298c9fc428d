/*
 * Checks the step between typed messages and the objects that carry them. A message goes through
 * encodeMessage into a frame, FrameDecoder takes the payload out, and decodeMessage rebuilds the
 * message; messageToObject and messageFromObject work on the envelope object without the bytes.
 * The type string in the envelope tells which kind of message it holds.
 */
#include <gtest/gtest.h>

#include "protocol/FrameDecoder.h"
#include "protocol/Message.h"

namespace qv::proto {
namespace {

TEST(MessageTest, EveryMessageRoundTripsThroughAFrame) {
  Object params;
  params.putString("fid", "").putBool("is_get_data_config", true);
  // Both outcomes of LoginResult are listed, as well as a message whose data object is empty.
  const std::vector<Message> messages = {
      LoginRequest{"dev_linux", "", "Quorvent", params},
      LoginResult{true, 42, ""},
      LoginResult{false, 0, "zone closed"},
      ExtensionRequest{"PingServer", Object{}.putInt("indexPing", 1)},
      ExtensionResponse{"LoginOk", Object{}.putInt("node", 1)},
      PrivateMessageSend{7, "SendArenaDataDrag", Object{}.putInt("hex_grid_x", 3)},
      PrivateMessage{8, "SendArenaDataUp", Object{}},
      Logout{},
      ServerError{"too many requests", true},
  };
  for (const Message& m : messages) {
    auto frameBytes = encodeMessage(m);
    ASSERT_TRUE(frameBytes) << messageTypeName(m);
    FrameDecoder decoder;
    ASSERT_TRUE(decoder.feed(*frameBytes));
    auto payload = decoder.next();
    ASSERT_TRUE(payload);
    auto back = decodeMessage(*payload);
    ASSERT_TRUE(back) << back.error().message;
    // The index tells which kind of message came back. It is checked first, since comparing
    // contents means little across kinds.
    ASSERT_EQ(back->index(), m.index());
    // Messages are compared in object form, where equality covers value types and key order too.
    EXPECT_EQ(messageToObject(*back), messageToObject(m)) << messageTypeName(m);
  }
}

TEST(MessageTest, EnvelopeKeysAreTheDocumentedOnes) {
  const Object o = messageToObject(PrivateMessageSend{7, "hi", Object{}});
  // The order is checked as well, since keys come back in the order they were put.
  EXPECT_EQ(o.keys(), (std::vector<std::string>{"type", "to", "message", "data"}));
  EXPECT_EQ(o.getString("type"), "pm_send");
}

TEST(MessageTest, BadEnvelopesAreRefused) {
  struct Case {
    const char* name;
    Object object;
  };
  // Each entry departs from a valid envelope in its own way. Values are not converted to fit: a
  // recipient given as the string "7" is refused, not read as a number.
  const std::vector<Case> cases = {
      {"no type", Object{}.putString("cmd", "x")},
      {"type of wrong kind", Object{}.putInt("type", 1)},
      {"unknown type", Object{}.putString("type", "teleport")},
      {"missing params", Object{}.putString("type", "ext_request").putString("cmd", "x")},
      {"params not an object",
       Object{}.putString("type", "ext_request").putString("cmd", "x").putInt("params", 1)},
      {"recipient not an int", Object{}
                                   .putString("type", "pm_send")
                                   .putString("to", "7")
                                   .putString("message", "m")
                                   .putObject("data", Object{})},
  };
  for (const Case& c : cases) {
    auto result = messageFromObject(c.object);
    ASSERT_FALSE(result) << c.name;
    EXPECT_EQ(result.error().code, ErrorCode::BadMessage) << c.name;
  }
  // Extra keys are tolerated.
  auto extra = messageFromObject(Object{}
                                     .putString("type", "ext_request")
                                     .putString("cmd", "x")
                                     .putObject("params", {})
                                     .putInt("future", 1));
  EXPECT_TRUE(extra);
}

}  // namespace
}  // namespace qv::proto
