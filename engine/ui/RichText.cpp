/*
 * Splits a tagged string into runs of uniform look in one pass from left to right. parse asks
 * readTag at each '<' and keeps a stack of styles, so a closing tag restores whatever look was in
 * force before its opening tag. Text gathers in a pending buffer that is flushed before each style
 * change. Whatever is not accepted as a tag falls through as ordinary characters.
 */
#include "engine/ui/RichText.h"

#include <cctype>

namespace qv {

namespace {

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

struct Style {
  Color color;
  bool bold = false;
  bool italic = false;
};

enum class TagKind { Color, Bold, Italic };

struct Tag {
  TagKind kind;
  bool closing = false;
  Color color;
};

// Reads a tag starting at text[0] == '<'. Returns its length, 0 when it is not a tag we know.
size_t readTag(std::string_view text, Tag& tag) {
  size_t end = text.find('>');
  if (end == std::string_view::npos) return 0;
  std::string_view body = text.substr(1, end - 1);
  // A second '<' means the first was plain text. In "a < b <i>c", only the first '<' is rejected
  // here, and the <i> is still found when the scan reaches it.
  if (body.find('<') != std::string_view::npos) return 0;
  tag.closing = !body.empty() && body[0] == '/';
  if (tag.closing) body.remove_prefix(1);
  if (body == "b") {
    tag.kind = TagKind::Bold;
  } else if (body == "i") {
    tag.kind = TagKind::Italic;
  } else if (tag.closing && body == "color") {
    tag.kind = TagKind::Color;
  } else if (!tag.closing && body.substr(0, 6) == "color=") {
    std::string_view value = body.substr(6);
    // Quotes are removed only as a matching pair; the length check stops a lone quote from
    // counting as both ends.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front()) {
      value = value.substr(1, value.size() - 2);
    }
    // An unknown colour rejects the whole tag, so it shows up as text.
    if (!RichText::parseColor(value, tag.color)) return 0;
    tag.kind = TagKind::Color;
  } else {
    return 0;
  }
  return end + 1;
}

}  // namespace

// Leaves `out` untouched on failure. Names must match exactly, in lower case.
bool RichText::parseColor(std::string_view value, Color& out) {
  if (!value.empty() && value[0] == '#') {
    std::string_view hex = value.substr(1);
    int digits[8];
    // Checked before the loop, which also keeps the writes within digits[8].
    if (hex.size() != 3 && hex.size() != 4 && hex.size() != 6 && hex.size() != 8) return false;
    for (size_t i = 0; i < hex.size(); ++i) {
      digits[i] = hexValue(hex[i]);
      if (digits[i] < 0) return false;
    }
    // Alpha stays 255 when the value has no alpha digits.
    uint8_t c[4] = {255, 255, 255, 255};
    // Short forms double each digit: 17 times 8 is 136 (0x88), and 17 times 15 is 255.
    if (hex.size() <= 4) {
      for (size_t i = 0; i < hex.size(); ++i)
        c[i] = static_cast<uint8_t>(digits[i] * 17);
    } else {
      for (size_t i = 0; i < hex.size() / 2; ++i) {
        c[i] = static_cast<uint8_t>(digits[2 * i] * 16 + digits[2 * i + 1]);
      }
    }
    out = Color::fromRgba8(c[0], c[1], c[2], c[3]);
    return true;
  }
  struct Named {
    const char* name;
    Color color;
  };
  static const Named kNames[] = {
      {"black", Color::fromRgba8(0, 0, 0)},       {"white", Color::fromRgba8(255, 255, 255)},
      {"red", Color::fromRgba8(255, 0, 0)},       {"green", Color::fromRgba8(0, 128, 0)},
      {"lime", Color::fromRgba8(0, 255, 0)},      {"blue", Color::fromRgba8(0, 0, 255)},
      {"yellow", Color::fromRgba8(255, 255, 0)},  {"cyan", Color::fromRgba8(0, 255, 255)},
      {"magenta", Color::fromRgba8(255, 0, 255)}, {"orange", Color::fromRgba8(255, 165, 0)},
      {"grey", Color::fromRgba8(128, 128, 128)},  {"gray", Color::fromRgba8(128, 128, 128)},
      {"purple", Color::fromRgba8(128, 0, 128)},  {"brown", Color::fromRgba8(165, 42, 42)},
  };
  for (const auto& n : kNames) {
    if (value == n.name) {
      out = n.color;
      return true;
    }
  }
  return false;
}

std::vector<TextRun> RichText::parse(std::string_view text, Color base) {
  std::vector<TextRun> runs;
  // The base style is never popped, so stack holds one entry more than open and back() is valid
  // throughout.
  std::vector<Style> stack{Style{base}};
  std::vector<TagKind> open;
  std::string pending;
  auto flush = [&] {
    if (pending.empty()) return;
    const Style& s = stack.back();
    // Joins text across tags that changed nothing: "a<b></b>c" becomes the single run "ac".
    if (!runs.empty() && runs.back().color == s.color && runs.back().bold == s.bold &&
        runs.back().italic == s.italic) {
      runs.back().text += pending;
    } else {
      runs.push_back({pending, s.color, s.bold, s.italic});
    }
    pending.clear();
  };
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] == '<') {
      Tag tag{};
      size_t len = readTag(text.substr(i), tag);
      if (len > 0) {
        if (!tag.closing) {
          flush();
          // Starts from the current style, so bold inside a colour keeps the colour.
          Style s = stack.back();
          if (tag.kind == TagKind::Color) s.color = tag.color;
          if (tag.kind == TagKind::Bold) s.bold = true;
          if (tag.kind == TagKind::Italic) s.italic = true;
          stack.push_back(s);
          open.push_back(tag.kind);
          i += len;
          continue;
        }
        if (!open.empty() && open.back() == tag.kind) {
          flush();
          stack.pop_back();
          open.pop_back();
          i += len;
          continue;
        }
        // A closing tag that does not match the innermost open one is plain text.
      }
    }
    // Only one character is consumed, so the rest of a rejected tag is scanned again and may
    // contain a real one.
    pending.push_back(text[i]);
    ++i;
  }
  flush();
  return runs;
}

std::string RichText::stripTags(std::string_view text) {
  std::string out;
  // Uses the same parser as drawing, so both agree on what counts as a tag; the colour passed has
  // no effect on the text.
  for (const auto& run : parse(text, Color::white()))
    out += run.text;
  return out;
}

}  // namespace qv
