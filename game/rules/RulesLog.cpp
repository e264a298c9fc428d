/*
 * Passes warnings to one process-wide sink, or to standard error when none is set.
 */
#include "game/rules/RulesLog.h"

#include <cstdio>
#include <string>

namespace qv::rules {
namespace {
RulesLog::Sink& sink() {
  static RulesLog::Sink s;
  return s;
}
}  // namespace

void RulesLog::setWarningSink(Sink s) {
  sink() = std::move(s);
}

void RulesLog::warning(std::string_view text) {
  if (const Sink& s = sink()) {
    s(text);
    return;
  }
  // A string_view need not end in a zero, hence the explicit length.
  std::fprintf(stderr, "warning: %.*s\n", int(text.size()), text.data());
}

}  // namespace qv::rules
