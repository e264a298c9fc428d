#include "server/ArenaStep.h"

#include "protocol/ArenaProtocol.h"

namespace qv::server {
namespace arena = proto::arena;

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
  if (text == arena::kSendArenaDataUp) {
    auto eaten = data.tryGetBool(arena::kBoolActionHex);
    if (!eaten) return refuse(text + ": \"bool_action_hex\" must be a bool");
    step.kind = Kind::Up;
    step.eaten = *eaten;
    return step;
  }
  if (text == arena::kSendArenaDataStart) {
    step.kind = Kind::Start;
  } else if (text == arena::kSendArenaDataDrag) {
    step.kind = Kind::Drag;
  } else {
    return refuse("\"" + text.substr(0, 64) + "\" is not an arena step");
  }
  auto x = data.tryGetInt(arena::kHexGridX);
  auto y = data.tryGetInt(arena::kHexGridY);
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
      return arena::kSendArenaDataStart;
    case Kind::Drag:
      return arena::kSendArenaDataDrag;
    case Kind::Up:
      break;
  }
  return arena::kSendArenaDataUp;
}

proto::Object ArenaStep::data() const {
  proto::Object o;
  if (kind == Kind::Up) {
    o.putBool(arena::kBoolActionHex, eaten);
  } else {
    o.putInt(arena::kHexGridX, x).putInt(arena::kHexGridY, y);
  }
  return o;
}

}  // namespace qv::server
