#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

// The lenient reading rule of the configuration data. A value is first turned into text (a JSON
// string as it stands, a number as its decimal text), then parsed for the field's type; text that
// does not parse reads as 0. So 1200 and "1200" read the same, while 12.5 in an integer field and
// "1,5" in a real field read 0. A missing key or JSON null reads as 0 or empty text.
class ConfigValue {
 public:
  ConfigValue() = delete;

  static std::string ToText(const nlohmann::json& value);

  // Whole signed decimal numbers that fit the type; anything else is 0.
  static int32_t ParseInt(std::string_view text);
  static int64_t ParseLong(std::string_view text);
  // A finite 32-bit float written with "." as the decimal point; anything else is 0.
  static float ParseFloat(std::string_view text);

  // Field readers on one JSON object (a non-object reads as if the key were missing).
  static bool Has(const nlohmann::json& object, std::string_view key);
  static std::string GetText(const nlohmann::json& object, std::string_view key);
  static int32_t GetInt(const nlohmann::json& object, std::string_view key);
  static int64_t GetLong(const nlohmann::json& object, std::string_view key);
  static float GetFloat(const nlohmann::json& object, std::string_view key);

  // Parses text that must hold a JSON object. Empty, broken or non-object text gives an empty
  // object and a warning naming `what`, so one bad record never stops the rest of the data.
  static nlohmann::json ParseObjectText(std::string_view text, std::string_view what);
};
