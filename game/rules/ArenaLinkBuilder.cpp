#include "game/rules/ArenaLinkBuilder.h"

#include <utility>

namespace qv::rules {

void ArenaLinkBuilder::start(Cell cell) {
  link_.clear();
  link_.push_back(cell);
  dragging_ = true;
}

bool ArenaLinkBuilder::drag(Cell cell) {
  if (!dragging_) return false;
  // A drag longer than any board allows is cut here rather than growing without end; the
  // rules refuse such a link anyway.
  if (link_.size() < 513) link_.push_back(cell);
  return true;
}

std::optional<Link> ArenaLinkBuilder::up(bool eaten) {
  const bool had = dragging_;
  dragging_ = false;
  Link link = std::move(link_);
  link_.clear();
  if (!had || !eaten) return std::nullopt;
  return link;
}

}  // namespace qv::rules
