#include "server/ArenaStep.h"

#include "protocol/Commands.h"

namespace qv::server {
namespace cmd = proto::cmd;
namespace key = proto::key;
namespace reason = proto::reason;

bool ArenaStep::onBoard(std::int32_t x, std::int32_t y) {
  if (x < 0 || x >= kColumns || y < 0) return false;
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
    return step;
  }
  if (text == cmd::kSendArenaDataStart) {
    step.kind = Kind::Start;
  } else if (text == cmd::kSendArenaDataDrag) {
    step.kind = Kind::Drag;
  } else {
    return refuse("\"" + text.substr(0, 64) + "\" is not an arena step");
  }
  auto x = data.tryGetInt(key::kHexGridX);
  auto y = data.tryGetInt(key::kHexGridY);
  if (!x || !y) return refuse(text + ": \"hex_grid_x\" and \"hex_grid_y\" must be ints");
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
    o.putBool(key::kBoolActionHex, eaten);
  } else {
    o.putInt(key::kHexGridX, x).putInt(key::kHexGridY, y);
  }
  return o;
}

}  // namespace qv::server
