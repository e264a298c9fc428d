#pragma once

#include <cassert>
#include <string>
#include <utility>
#include <variant>

namespace qv::rules {

// Why the rules refused something: a move, a battle's set-up, a journal or a replay file.
enum class RefusalCode {
  BadSetup,        // the battle cannot start: unknown node, no bosses, no party
  BattleOver,      // a move after the battle has ended
  JournalTooLong,  // more moves than the battle could ever take
  Empty,           // a link with no cell
  OffBoard,        // a cell outside the board
  EmptyCell,       // a cell without a tile
  OtherColour,     // a cell of another colour than the link's first
  Gap,             // two cells in a row that are not neighbours (or a wall stands between them)
  CannotLink,      // the link starts or ends on a tile under mud
  TooShort,        // fewer than three different tiles
  Tutorial,        // the guided first moves of the first node ask for another link
  BadFile,         // a replay file that cannot be read
  Mismatch,        // a replay whose state differs from the recorded one
};

const char* refusalCodeName(RefusalCode code);

struct Refusal {
  RefusalCode code;
  std::string message;
};

// A value or the reason it could not be made. Like the protocol's Result, a small stand-in for
// std::expected (which g++ 12 lacks).
template <typename T>
class [[nodiscard]] Result {
 public:
  Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
  Result(Refusal refusal) : state_(std::in_place_index<1>, std::move(refusal)) {}

  static Result refused(RefusalCode code, std::string message) {
    return Result(Refusal{code, std::move(message)});
  }

  bool ok() const { return state_.index() == 0; }
  explicit operator bool() const { return ok(); }

  T& value() & {
    assert(ok() && "value() of a refused Result");
    return std::get<0>(state_);
  }
  const T& value() const& {
    assert(ok() && "value() of a refused Result");
    return std::get<0>(state_);
  }
  T&& value() && {
    assert(ok() && "value() of a refused Result");
    return std::get<0>(std::move(state_));
  }
  const Refusal& refusal() const {
    assert(!ok() && "refusal() of a successful Result");
    return std::get<1>(state_);
  }

  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }

 private:
  std::variant<T, Refusal> state_;
};

}  // namespace qv::rules
