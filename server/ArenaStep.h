#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "protocol/Object.h"
#include "protocol/Result.h"

namespace qv::server {

// A device's word on its board after a link was eaten: the link's 1-based number in the match
// ("move") and its rules core's state hash then ("state_hash", 16 lowercase hex digits).
struct ArenaHash {
  std::int32_t move = 0;
  std::uint64_t hash = 0;

  // From "SendArenaDataHash", or from an eaten "SendArenaDataUp" that carries the keys (nothing
  // then when it carries neither).
  static proto::Result<std::optional<ArenaHash>> fromData(const std::string& text,
                                                          const proto::Object& data, bool required);
  static std::string hex(std::uint64_t hash);

  bool operator==(const ArenaHash&) const = default;
};

// One step of a drag on the arena board, as a private message carries it: the press on a cell,
// the link reaching a cell, and the release (eaten or cancelled).
struct ArenaStep {
  enum class Kind : std::uint8_t { Start, Drag, Up };

  static constexpr int kColumns = 9;

  Kind kind = Kind::Start;
  std::int8_t x = 0;   // column (Start, Drag)
  std::int8_t y = 0;   // row (Start, Drag)
  bool eaten = false;  // Up: the link had at least three tiles and is eaten
  // Up, eaten: the mover's board after the link, when the device said (not relayed).
  std::optional<ArenaHash> moverHash;

  // Reads a step from a private message's text and object: a known text, its keys with their
  // types, a cell on the board. Other keys are ignored (and not relayed).
  static proto::Result<ArenaStep> fromMessage(const std::string& text, const proto::Object& data);
  // 9 columns; even columns have 6 rows, odd columns 5.
  static bool onBoard(std::int32_t x, std::int32_t y);

  // The message text and the object relayed to the opponent: only the step's own keys.
  const char* text() const;
  proto::Object data() const;

  bool operator==(const ArenaStep&) const = default;
};

}  // namespace qv::server
