/*
 * Reads configuration values leniently, turning whatever JSON holds into text and then parsing
 * that text for the wanted type. The field readers chain these two steps, so a number and a string
 * with the same digits take one path. Failures come back as 0, empty text or an empty object, not
 * as exceptions. Only the object parser logs a warning; a bad number passes silently.
 */
#include "game/rules/ConfigValue.h"

#include <charconv>
#include <cmath>

#include "game/rules/RulesLog.h"

namespace {

// A leading '+' is accepted like any decimal reader does; std::from_chars alone refuses it.
std::string_view skipPlus(std::string_view text) {
  // The plus is dropped only when no second sign follows. "+5" reads as 5, but "+-5" keeps its
  // plus, is refused by from_chars and reads as 0; without this test it would read as -5.
  if (text.size() > 1 && text[0] == '+' && text[1] != '-' && text[1] != '+') text.remove_prefix(1);
  return text;
}

template <typename T>
T parseWhole(std::string_view text) {
  text = skipPlus(text);
  T value = 0;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  // The whole text must be used up: "12.5" stops at the point and gives 0. A number too large for
  // the type sets an error code, so "3000000000" read as 32 bits is 0, not a wrapped value.
  if (ec != std::errc() || ptr != end || text.empty()) return 0;
  return value;
}

}  // namespace

std::string ConfigValue::ToText(const nlohmann::json& value) {
  switch (value.type()) {
    case nlohmann::json::value_t::string:
      return value.get_ref<const std::string&>();
    case nlohmann::json::value_t::number_integer:
      return std::to_string(value.get<int64_t>());
    // Kept apart from the signed case because values above the signed 64-bit maximum would not
    // survive the conversion.
    case nlohmann::json::value_t::number_unsigned:
      return std::to_string(value.get<uint64_t>());
    case nlohmann::json::value_t::number_float: {
      // Shortest text that reads back as the same number: 1200.0 is "1200", 12.5 is "12.5".
      char buffer[64];
      auto [ptr, ec] = std::to_chars(buffer, buffer + sizeof buffer, value.get<double>());
      if (ec != std::errc()) return "";
      return std::string(buffer, ptr);
    }
    case nlohmann::json::value_t::boolean:
      return value.get<bool>() ? "true" : "false";
    case nlohmann::json::value_t::null:
    case nlohmann::json::value_t::discarded:
      return "";
    default:
      // Arrays and objects become their JSON text, so a field meant to hold JSON as a string can
      // also be given as a nested object and still be parsed later.
      return value.dump();
  }
}

int32_t ConfigValue::ParseInt(std::string_view text) {
  return parseWhole<int32_t>(text);
}

int64_t ConfigValue::ParseLong(std::string_view text) {
  return parseWhole<int64_t>(text);
}

float ConfigValue::ParseFloat(std::string_view text) {
  text = skipPlus(text);
  if (text.empty()) return 0.0f;
  // from_chars also takes "inf" and "nan"; neither is a usable figure here.
  const char first = text[0] == '-' && text.size() > 1 ? text[1] : text[0];
  // Looking past a minus also refuses "-inf", while "-.5" and ".5" go through.
  if (!(first >= '0' && first <= '9') && first != '.') return 0.0f;
  float value = 0.0f;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value, std::chars_format::general);
  // Text with a tail is refused as a whole: "1,5" stops at the comma and gives 0, not 1.
  if (ec != std::errc() || ptr != end || !std::isfinite(value)) return 0.0f;
  return value;
}

bool ConfigValue::Has(const nlohmann::json& object, std::string_view key) {
  if (!object.is_object()) return false;
  auto it = object.find(key);
  // A key holding null counts as absent, in line with the text reader, which gives empty text for
  // both.
  return it != object.end() && !it->is_null();
}

std::string ConfigValue::GetText(const nlohmann::json& object, std::string_view key) {
  if (!object.is_object()) return "";
  auto it = object.find(key);
  return it == object.end() ? std::string() : ToText(*it);
}

int32_t ConfigValue::GetInt(const nlohmann::json& object, std::string_view key) {
  return ParseInt(GetText(object, key));
}

int64_t ConfigValue::GetLong(const nlohmann::json& object, std::string_view key) {
  return ParseLong(GetText(object, key));
}

float ConfigValue::GetFloat(const nlohmann::json& object, std::string_view key) {
  return ParseFloat(GetText(object, key));
}

nlohmann::json ConfigValue::ParseObjectText(std::string_view text, std::string_view what) {
  if (text.empty()) {
    qv::rules::RulesLog::warning(std::string(what) + " is empty; read as {}");
    return nlohmann::json::object();
  }
  // The arguments mean no callback and no exceptions; broken text gives a discarded value, which
  // is tested next.
  nlohmann::json parsed = nlohmann::json::parse(text, nullptr, false);
  if (parsed.is_discarded() || !parsed.is_object()) {
    // Only the start of the text: a broken document can be long.
    qv::rules::RulesLog::warning(std::string(what) + " is not a JSON object; read as {}: " +
                                 std::string(text.substr(0, 120)));
    return nlohmann::json::object();
  }
  return parsed;
}
