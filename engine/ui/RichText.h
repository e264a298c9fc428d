#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"

namespace qv {

// A piece of text drawn in one colour and style.
struct TextRun {
  std::string text;
  Color color;
  bool bold = false;
  bool italic = false;
  bool operator==(const TextRun&) const = default;
};

// Rich-text tags inside a Text's string: <color=#RRGGBB>, <color=#RRGGBBAA>, <color=#RGB>,
// <color=name> ... </color>, <b>...</b>, <i>...</i>. Tags nest. An unclosed tag lasts to the end;
// anything that is not a well-formed known tag (and a closing tag with nothing open) is shown as
// the plain text it is.
class RichText {
 public:
  // Runs in reading order; neighbours with the same look are merged, empty runs dropped.
  static std::vector<TextRun> parse(std::string_view text, Color base);
  // The text without its tags.
  static std::string stripTags(std::string_view text);
  // "#RRGGBB", "#RRGGBBAA", "#RGB", "#RGBA" or a colour name (red, yellow, ...).
  static bool parseColor(std::string_view value, Color& out);
};

}  // namespace qv
