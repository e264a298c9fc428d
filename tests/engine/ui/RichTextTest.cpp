#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "engine/ui/RichText.h"
#include "engine/ui/TextEditBuffer.h"

namespace qv {
// Readable failures: the run's text and colour.
void PrintTo(const TextRun& r, std::ostream* os) {
  *os << "{\"" << r.text << "\" " << r.color.r << "," << r.color.g << "," << r.color.b << ","
      << r.color.a << (r.bold ? " b" : "") << (r.italic ? " i" : "") << "}";
}
}  // namespace qv

namespace {

using qv::Color;
using qv::RichText;
using qv::TextRun;

const Color kBase = Color::white();
const Color kYellow = Color::fromRgba8(255, 255, 0);
const Color kRed = Color::fromRgba8(255, 0, 0);

TEST(RichTextTest, ColourTagsSplitIntoRuns) {
  struct Case {
    const char* text;
    std::vector<TextRun> runs;
  } cases[] = {
      {"plain", {{"plain", kBase}}},
      {"<color=#FFFF00>Your Turn</color>", {{"Your Turn", kYellow}}},
      {"Hit <color=#FF0000>12</color> now", {{"Hit ", kBase}, {"12", kRed}, {" now", kBase}}},
      // Nested: the inner colour wins, the outer comes back after it.
      {"<color=#FF0000>a<color=yellow>b</color>c</color>",
       {{"a", kRed}, {"b", kYellow}, {"c", kRed}}},
      // Unclosed: lasts to the end.
      {"x<color=#FF0000>rest", {{"x", kBase}, {"rest", kRed}}},
      // Alpha and the short form.
      {"<color=#FF000080>h</color>", {{"h", Color::fromRgba8(255, 0, 0, 128)}}},
      {"<color=#F00>s</color>", {{"s", kRed}}},
      {"<color=\"#FFFF00\">q</color>", {{"q", kYellow}}},
      // Malformed or unknown tags are shown as written.
      {"<color=#GGGGGG>bad</color>", {{"<color=#GGGGGG>bad</color>", kBase}}},
      {"<color=#FF000>odd</color>", {{"<color=#FF000>odd</color>", kBase}}},
      {"<color>none</color>", {{"<color>none</color>", kBase}}},
      {"<colour=red>uk</colour>", {{"<colour=red>uk</colour>", kBase}}},
      {"a < b and c > d", {{"a < b and c > d", kBase}}},
      {"<color=#FF0000", {{"<color=#FF0000", kBase}}},
      {"stray</color>", {{"stray</color>", kBase}}},
      // A colour closed by the wrong tag keeps going; the stray close shows.
      {"<color=red>r</b>", {{"r</b>", kRed}}},
      {"<color=red></color>", {}},
      {"", {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RichText::parse(c.text, kBase), c.runs) << c.text;
  }
}

TEST(RichTextTest, BoldItalicAndStripping) {
  auto runs = RichText::parse("<b>big <i>and</i></b> small", kBase);
  ASSERT_EQ(runs.size(), 3u);
  EXPECT_TRUE(runs[0].bold);
  EXPECT_FALSE(runs[0].italic);
  EXPECT_TRUE(runs[1].bold && runs[1].italic);
  EXPECT_FALSE(runs[2].bold);
  EXPECT_EQ(RichText::stripTags("<color=#FFFF00>Your Turn</color>!"), "Your Turn!");
}

using qv::TextEditBuffer;
using Type = TextEditBuffer::ContentType;

TEST(TextEditBufferTest, ContentTypesFilterWhatIsTyped) {
  struct Case {
    Type type;
    const char* typed;
    const char* result;
  } cases[] = {
      {Type::Standard, "Ana 3.5 -x", "Ana 3.5 -x"},
      {Type::Standard, "tab\there\n", "tabhere"},
      {Type::IntegerNumber, "-12a3", "-123"},
      {Type::IntegerNumber, "12-3", "123"},
      {Type::IntegerNumber, "--5", "-5"},
      {Type::IntegerNumber, "1.5", "15"},
      {Type::DecimalNumber, "-3.1.4", "-3.14"},
      {Type::DecimalNumber, ".5", ".5"},
      {Type::DecimalNumber, "1e5", "15"},
      {Type::IntegerNumber, "\xD9\xA3", ""},  // a non-Latin digit is not a digit here
  };
  for (const auto& c : cases) {
    TextEditBuffer buf;
    buf.setContentType(c.type);
    for (const char* p = c.typed; *p;) {
      // Type one whole UTF-8 character at a time, like SDL text input does.
      size_t len = 1;
      while ((p[len] & 0xC0) == 0x80)
        ++len;
      buf.insert(std::string(p, len));
      p += len;
    }
    EXPECT_EQ(buf.text(), c.result) << c.typed;
  }
  // Nothing may go in front of a minus sign.
  TextEditBuffer buf;
  buf.setContentType(Type::IntegerNumber);
  buf.insert("-5");
  buf.moveHome(false);
  EXPECT_FALSE(buf.insert("7"));
  EXPECT_EQ(buf.text(), "-5");
}

TEST(TextEditBufferTest, CaretSelectionAndMultiByteText) {
  TextEditBuffer buf;
  buf.insert("héllo");
  EXPECT_EQ(buf.caret(), 6u);
  buf.moveLeft(false);
  buf.moveLeft(false);
  buf.moveLeft(false);
  buf.moveLeft(true);  // selects "é"
  EXPECT_EQ(buf.selectedText(), "é");
  buf.insert("e");
  EXPECT_EQ(buf.text(), "hello");
  buf.selectAll();
  EXPECT_EQ(buf.selectedText(), "hello");
  buf.moveRight(false);  // collapses at the end
  EXPECT_FALSE(buf.hasSelection());
  EXPECT_TRUE(buf.backspace());
  EXPECT_EQ(buf.text(), "hell");
  buf.moveHome(false);
  EXPECT_TRUE(buf.deleteForward());
  EXPECT_EQ(buf.text(), "ell");
  buf.setCaret(1, false);
  buf.setCaret(3, true);
  EXPECT_TRUE(buf.backspace());
  EXPECT_EQ(buf.text(), "e");

  TextEditBuffer limited;
  limited.setCharacterLimit(3);
  limited.insert("ab");
  limited.insert("çde");
  EXPECT_EQ(limited.text(), "abç");
  // Broken UTF-8 from outside is skipped rather than stored.
  TextEditBuffer broken;
  broken.insert("a\xC3z");
  EXPECT_EQ(broken.text(), "az");
}

}  // namespace
