/*
 * Translates between private messages and the arena's typed steps and board hashes. `fromMessage`
 * checks key types and cell range before it builds a step, and hands an eaten release's hash to
 * `fromData`; `text` and `data` turn the step back into what is relayed. Bad input comes back as a
 * BadValue failure naming the message, not as an exception.
 */
#include "server/ArenaStep.h"

#include "protocol/Commands.h"

namespace qv::server {
namespace cmd = proto::cmd;
namespace key = proto::key;
namespace reason = proto::reason;

proto::Result<std::optional<ArenaHash>> ArenaHash::fromData(const std::string& text,
                                                            const proto::Object& data,
                                                            bool required) {
  using Out = proto::Result<std::optional<ArenaHash>>;
  auto refuse = [&](const std::string& why) {
    return Out::failure(proto::ErrorCode::BadValue, text + ": " + why);
  };
  // Only a message with neither key passes as having no hash. If one is present, both must be
  // there and valid.
  if (!required && !data.has(key::kMove) && !data.has(key::kStateHash)) {
    return Out(std::optional<ArenaHash>());
  }
  auto move = data.tryGetInt(key::kMove);
  if (!move || *move < 1) return refuse("\"move\" must be an int of at least 1");
  auto text16 = data.tryGetString(key::kStateHash);
  if (!text16) return refuse("\"state_hash\" must be a text of 16 hex digits");
  const std::string& h = *text16;
  std::uint64_t value = 0;
  bool ok = h.size() == 16;
  for (std::size_t i = 0; ok && i < h.size(); ++i) {
    const char c = h[i];
    // Uppercase letters give -1 and are refused, so a hash has a single spelling, the one `hex`
    // writes.
    const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
    ok = digit >= 0;
    // The first digit ends up in the highest four bits: "00000000000000ff" reads as 255. The loop
    // stops after a bad digit, and the value is then dropped.
    value = value << 4 | static_cast<std::uint64_t>(digit < 0 ? 0 : digit);
  }
  if (!ok) return refuse("\"state_hash\" must be 16 lowercase hex digits");
  return Out(std::optional<ArenaHash>(ArenaHash{*move, value}));
}

std::string ArenaHash::hex(std::uint64_t hash) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out(16, '0');
  // Fills from the last digit back, so small values keep their leading zeros and the text is 16
  // digits long, as `fromData` demands.
  for (int i = 15; i >= 0; --i, hash >>= 4)
    out[static_cast<std::size_t>(i)] = kDigits[hash & 15];
  return out;
}

bool ArenaStep::onBoard(std::int32_t x, std::int32_t y) {
  if (x < 0 || x >= kColumns || y < 0) return false;
  // Five even columns of 6 and four odd ones of 5 make 50 cells.
  return y < (x % 2 == 0 ? 6 : 5);
}

proto::Result<ArenaStep> ArenaStep::fromMessage(const std::string& text,
                                                const proto::Object& data) {
  auto refuse = [](std::string why) {
    return proto::Result<ArenaStep>::failure(proto::ErrorCode::BadValue, std::move(why));
  };
  ArenaStep step;
  if (text == cmd::kSendArenaDataUp) {
    auto eaten = data.tryGetBool(key::kBoolActionHex);
    if (!eaten) return refuse(text + ": \"bool_action_hex\" must be a bool");
    step.kind = Kind::Up;
    step.eaten = *eaten;
    // A cancelled release changes no board, so hash keys sent with it are not even read.
    if (step.eaten) {
      auto hash = ArenaHash::fromData(text, data, false);
      if (!hash) return refuse(hash.error().message);
      step.moverHash = *hash;
    }
    return step;
  }
  if (text == cmd::kSendArenaDataStart) {
    step.kind = Kind::Start;
  } else if (text == cmd::kSendArenaDataDrag) {
    step.kind = Kind::Drag;
  } else {
    // The unknown text comes from the client, so the error quotes at most 64 characters of it.
    return refuse("\"" + text.substr(0, 64) + "\" is not an arena step");
  }
  auto x = data.tryGetInt(key::kHexGridX);
  auto y = data.tryGetInt(key::kHexGridY);
  if (!x || !y) return refuse(text + ": \"hex_grid_x\" and \"hex_grid_y\" must be ints");
  // Must come before the int8 casts: a column of 256 would otherwise narrow to 0 and pass as a
  // real cell.
  if (!onBoard(*x, *y)) {
    return refuse(text + ": cell " + std::to_string(*x) + "_" + std::to_string(*y) +
                  " is off the board (9 columns; even columns have 6 rows, odd columns 5)");
  }
  step.x = static_cast<std::int8_t>(*x);
  step.y = static_cast<std::int8_t>(*y);
  return step;
}

const char* ArenaStep::text() const {
  switch (kind) {
    case Kind::Start:
      return cmd::kSendArenaDataStart;
    case Kind::Drag:
      return cmd::kSendArenaDataDrag;
    case Kind::Up:
      break;
  }
  return cmd::kSendArenaDataUp;
}

proto::Object ArenaStep::data() const {
  proto::Object o;
  if (kind == Kind::Up) {
    // The mover's hash is left out here, which is what keeps it from the opponent.
    o.putBool(key::kBoolActionHex, eaten);
  } else {
    o.putInt(key::kHexGridX, x).putInt(key::kHexGridY, y);
  }
  return o;
}

}  // namespace qv::server
