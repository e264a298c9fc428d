#pragma once

#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

#include "game/rules/Event.h"

// A move's outcome from the rules core as the board plays it out: the board takes its decisions
// (a new tile's colour, the move check, a reshuffle, the boss's picks) from it in order and
// passes over the events it plays by its own, equal, rules. Both battle managers play the rules
// core's moves through one of these.
class BoardScript {
 public:
  // Which events the board takes a decision from.
  using IsDecision = bool (*)(qv::rules::EventType);

  explicit BoardScript(IsDecision isDecision) : isDecision_(isDecision) {}

  void reset(qv::rules::MoveOutcome outcome = {});
  const qv::rules::MoveOutcome& outcome() const { return script_; }

  // The next decision, skipping the events the board plays on its own; null when none is left.
  const qv::rules::Event* next() const;
  // Consumes the next decision (and what was skipped before it).
  void take();
  bool left() const { return next() != nullptr; }
  // Drops every decision still left (the board takes the rules core's board instead).
  void skipAll() { cursor_ = script_.events.size(); }
  // The event right at the cursor when it is of `type` (nothing skipped), consumed; else null.
  const qv::rules::Event* takeIf(qv::rules::EventType type);

  // A new tile's colour when the next decision is a new tile (consumed); none otherwise.
  std::optional<int32_t> colour();
  // When the next decision is "no move": consumes it and the reshuffle after it, whose tile
  // moves (from, to) go to `moves`; false (nothing consumed) otherwise.
  bool reshuffle(std::vector<std::pair<qv::rules::Cell, qv::rules::Cell>>* moves);

 private:
  IsDecision isDecision_;
  qv::rules::MoveOutcome script_;
  size_t cursor_ = 0;
};
