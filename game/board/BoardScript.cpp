/*
 * Steps through one move's events with a single cursor. Looking ahead with next leaves the cursor
 * alone, while taking a decision moves it past that event and the ones skipped before it. Returned
 * pointers lead into the stored outcome, so they must not be used after reset.
 */
#include "game/board/BoardScript.h"

using qv::rules::Event;
using qv::rules::EventType;

void BoardScript::reset(qv::rules::MoveOutcome outcome) {
  script_ = std::move(outcome);
  cursor_ = 0;
}

const Event* BoardScript::next() const {
  for (size_t i = cursor_; i < script_.events.size(); ++i)
    if (isDecision_(script_.events[i].type)) return &script_.events[i];
  return nullptr;
}

void BoardScript::take() {
  // With the cursor at 2 and the next decision at 4, the cursor ends at 5; with no decision left
  // it stops at the end.
  while (cursor_ < script_.events.size() && !isDecision_(script_.events[cursor_].type))
    ++cursor_;
  if (cursor_ < script_.events.size()) ++cursor_;
}

const Event* BoardScript::takeIf(EventType type) {
  if (cursor_ >= script_.events.size() || script_.events[cursor_].type != type) return nullptr;
  return &script_.events[cursor_++];
}

std::optional<int32_t> BoardScript::colour() {
  const Event* d = next();
  if (!d || d->type != EventType::TileAdded) return std::nullopt;
  const int32_t c = d->colour;
  take();
  return c;
}

bool BoardScript::reshuffle(std::vector<std::pair<qv::rules::Cell, qv::rules::Cell>>* moves) {
  const Event* d = next();
  if (!d || d->type != EventType::NoMove) return false;
  take();
  // Only an event directly after the "no move" counts; without one, moves stays untouched and the
  // result is still true. Cells are read in pairs, so a path of 5 gives two moves and the odd cell
  // is dropped.
  if (const Event* r = takeIf(EventType::Reshuffled))
    for (uint32_t i = 0; i + 1 < r->pathSize; i += 2)
      moves->push_back({script_.cells[r->pathBegin + i], script_.cells[r->pathBegin + i + 1]});
  return true;
}
