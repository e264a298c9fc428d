// Throughput of the protocol layer on a profile-sized message: binary encode/decode, framing and
// JSON. Prints figures; never fails on time.
#include <chrono>
#include <cstdio>

#include "protocol/Codec.h"
#include "protocol/FrameDecoder.h"
#include "protocol/Message.h"

using namespace qv::proto;

namespace {

// Builds the message body used by all measurements: a few scalar fields, a string that itself
// holds JSON and an array of 30 nested objects. The values are fixed, so the byte counts do not
// change from run to run.
Object profile() {
  std::vector<Object> monsters;
  for (int i = 1; i <= 30; ++i) {
    monsters.push_back(Object{}.putInt("id", i).putLong("exp", 1000L * i).putInt("level", i % 15));
  }
  Object o;
  o.putInt("node", 12)
      .putInt("elo", 1000)
      .putInt("gold", 54321)
      .putInt("gem", 7)
      .putInt("power", 88)
      .putInt("timer_power", 120)
      .putInt("level", 9)
      .putInt("sfs_id", 4242)
      .putLong("exp_storage", 9999)
      .putString("user_config", "{\"mute\":0}")
      .putObjectArray("listMonsters", std::move(monsters));
  return o;
}

// Repeats `op` for at least half a second and prints the rates. `bytesPerOp` only feeds the MB/s
// figure: 200 bytes at 1,000,000 ops/s show as 200 MB/s.
template <typename F>
void measure(const char* name, std::size_t bytesPerOp, F&& op) {
  using Clock = std::chrono::steady_clock;
  int iterations = 0;
  const auto start = Clock::now();
  auto now = start;
  while (now - start < std::chrono::milliseconds(500)) {
    // Reading the clock once per 100 calls keeps its cost out of the result. The time may overrun
    // by up to one batch, so the rate uses the real elapsed time.
    for (int i = 0; i < 100; ++i)
      op();
    iterations += 100;
    now = Clock::now();
  }
  const double seconds = std::chrono::duration<double>(now - start).count();
  std::printf("%-28s %10.0f ops/s %8.1f MB/s  (%zu bytes/op)\n", name, iterations / seconds,
              static_cast<double>(bytesPerOp) * iterations / seconds / 1e6, bytesPerOp);
}

}  // namespace

int main() {
  const Object body = profile();
  const ExtensionResponse message{"LoginOk", body};
  const Bytes frameBytes = encodeMessage(message).value();
  // decodeMessage() is given the message without the frame's first four bytes.
  const Bytes payload(frameBytes.begin() + 4, frameBytes.end());
  const std::string json = body.toJson();
  // Each operation adds something from its result, and the sum is printed at the end, so the
  // compiler cannot drop the work as unused.
  std::size_t sink = 0;

  measure("encodeMessage (frame)", frameBytes.size(),
          [&] { sink += encodeMessage(message).value().size(); });
  measure("decodeMessage", payload.size(), [&] { sink += decodeMessage(payload).ok(); });
  Bytes stream;
  for (int i = 0; i < 64; ++i)
    stream.insert(stream.end(), frameBytes.begin(), frameBytes.end());
  measure("FrameDecoder 64 frames", stream.size(), [&] {
    FrameDecoder decoder;
    // Feeds pieces of at most 1500 bytes that ignore frame boundaries, so frames arrive split as
    // they would from a network; the last piece is shorter.
    for (std::size_t pos = 0; pos < stream.size(); pos += 1500) {
      decoder.feed(
          std::span(stream).subspan(pos, std::min<std::size_t>(1500, stream.size() - pos)));
      // One piece may complete several frames or none, so the decoder is emptied after each feed.
      while (auto p = decoder.next())
        sink += p->size();
    }
  });
  measure("toJson", json.size(), [&] { sink += body.toJson().size(); });
  measure("fromJson", json.size(), [&] { sink += Object::fromJson(json).ok(); });
  std::printf("(checksum %zu)\n", sink);
  return 0;
}
