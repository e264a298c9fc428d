#pragma once

#include <cstdint>
#include <optional>

#include "game/rules/LinkRule.h"

namespace qv::rules {

// Turns the relayed steps of one player's drag (press, each cell the head reached, release)
// into the link the board records, so that every copy of an arena match (both devices and the
// server) feeds the same cells to ArenaBattle::apply.
class ArenaLinkBuilder {
 public:
  // The press: a new link begins at `cell` (a drag in progress is dropped).
  void start(Cell cell);
  // The head reached `cell`; false (and ignored) when no press came first.
  bool drag(Cell cell);
  // The release: the link when it is being eaten, nothing for a cancelled drag (or a release
  // with no press). The builder is empty afterwards.
  std::optional<Link> up(bool eaten);

  bool dragging() const { return dragging_; }
  const Link& link() const { return link_; }

 private:
  Link link_;
  bool dragging_ = false;
};

}  // namespace qv::rules
