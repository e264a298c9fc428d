/*
 * Turns a refusal code into a lower-case text name through a switch. The names are string
 * literals, so the returned pointer stays valid for the whole run and must not be freed.
 */
#include "game/rules/Result.h"

namespace qv::rules {

const char* refusalCodeName(RefusalCode code) {
  switch (code) {
    case RefusalCode::BadSetup:
      return "bad_setup";
    case RefusalCode::BattleOver:
      return "battle_over";
    case RefusalCode::JournalTooLong:
      return "journal_too_long";
    case RefusalCode::Empty:
      return "empty";
    case RefusalCode::OffBoard:
      return "off_board";
    case RefusalCode::EmptyCell:
      return "empty_cell";
    case RefusalCode::OtherColour:
      return "other_colour";
    case RefusalCode::Gap:
      return "gap";
    case RefusalCode::CannotLink:
      return "cannot_link";
    case RefusalCode::TooShort:
      return "too_short";
    case RefusalCode::Tutorial:
      return "tutorial";
    case RefusalCode::BadFile:
      return "bad_file";
    case RefusalCode::Mismatch:
      return "mismatch";
  }
  // Reached by a value that matches no case, such as an integer cast to the enum, so the caller
  // still gets a printable name and not a null pointer.
  return "unknown";
}

}  // namespace qv::rules
