/*
 * Runs the ConfigValue readers over tables of JSON values to fix what each kind of field accepts.
 * A value is wrapped in an object, read by its key and compared with the expected result; one that
 * a number reader cannot take whole gives zero. The last test covers JSON stored as text, where a
 * failure also leaves a warning in the log.
 */
#include "game/shared/ConfigValue.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "engine/core/Log.h"

namespace {

using nlohmann::json;

struct IntCase {
  const char* name;
  json value;
  int32_t expected;
};

TEST(ConfigValueTest, IntegerFieldsTakeOnlyWhole32BitNumbers) {
  // A string must be a number from end to end, so "12abc" gives 0, not 12. Range counts too:
  // 2147483647 passes, while 2147483648 gives 0 and does not wrap. A float passes if it has no
  // fraction, so 1200.0 is 1200 but 12.5 is 0.
  const IntCase cases[] = {
      {"number", 1200, 1200},
      {"string holding the number", "1200", 1200},
      {"negative number", -7, -7},
      {"negative string", "-7", -7},
      {"plus sign", "+5", 5},
      {"fraction as number", 12.5, 0},
      {"fraction as string", "12.5", 0},
      {"whole float number", 1200.0, 1200},
      {"largest int32", 2147483647, 2147483647},
      {"smallest int32", -2147483648LL, INT32_MIN},
      {"one past int32", 2147483648LL, 0},
      {"one past int32 as string", "2147483648", 0},
      {"below int32", -2147483649LL, 0},
      {"unsigned 64-bit", 18446744073709551615ULL, 0},
      {"exponent", 1e30, 0},
      {"empty string", "", 0},
      {"spaces around", " 12", 0},
      {"trailing text", "12abc", 0},
      {"comma decimal", "1,5", 0},
      {"boolean", true, 0},
      {"null", nullptr, 0},
      {"array", json::array({1}), 0},
      {"object", json::object({{"a", 1}}), 0},
      {"lone sign", "-", 0},
      {"double sign", "+-3", 0},
  };
  for (const IntCase& c : cases) {
    const json object = {{"k", c.value}};
    EXPECT_EQ(ConfigValue::GetInt(object, "k"), c.expected) << c.name;
  }
}

struct FloatCase {
  const char* name;
  json value;
  float expected;
};

TEST(ConfigValueTest, RealFieldsTake32BitFloatsWithPoint) {
  // The result must be finite in 32 bits: 1e39 fits a double but exceeds the largest float, about
  // 3.4e38, so it reads 0 and not infinity.
  const FloatCase cases[] = {
      {"number", 12.5, 12.5f},
      {"string with point", "1.5", 1.5f},
      {"string with comma", "1,5", 0.0f},
      {"whole number", 3, 3.0f},
      {"whole string", "3", 3.0f},
      {"negative string", "-0.25", -0.25f},
      {"leading point", ".5", 0.5f},
      {"exponent string", "1e2", 100.0f},
      {"too large for float", "1e39", 0.0f},
      {"too large as number", 1e300, 0.0f},
      {"infinity text", "inf", 0.0f},
      {"nan text", "nan", 0.0f},
      {"empty", "", 0.0f},
      {"trailing text", "1.5x", 0.0f},
      {"boolean", false, 0.0f},
      {"null", nullptr, 0.0f},
  };
  for (const FloatCase& c : cases) {
    const json object = {{"k", c.value}};
    // Exact comparison works because the expected values, such as 1.5 and -0.25, have exact binary
    // forms.
    EXPECT_EQ(ConfigValue::GetFloat(object, "k"), c.expected) << c.name;
  }
  // Narrowed to 32 bits, not kept as a double.
  EXPECT_EQ(ConfigValue::GetFloat(json{{"k", 0.1}}, "k"), 0.1f);
}

TEST(ConfigValueTest, LongFieldsCarry64Bits) {
  EXPECT_EQ(ConfigValue::GetLong(json{{"k", 5000000000LL}}, "k"), 5000000000LL);
  EXPECT_EQ(ConfigValue::GetLong(json{{"k", "5000000000"}}, "k"), 5000000000LL);
  // This is one past the largest signed 64-bit value, so it reads 0 instead of wrapping to a
  // negative number.
  EXPECT_EQ(ConfigValue::GetLong(json{{"k", "9223372036854775808"}}, "k"), 0);
  EXPECT_EQ(ConfigValue::GetLong(json{{"k", 1.5}}, "k"), 0);
}

TEST(ConfigValueTest, TextFieldsKeepTheirText) {
  const json object = {{"s", "12,7,3"}, {"n", 42}, {"f", 2.5}, {"null", nullptr}};
  EXPECT_EQ(ConfigValue::GetText(object, "s"), "12,7,3");
  // Numbers are written out as text, whereas null counts as missing and does not become the word
  // "null".
  EXPECT_EQ(ConfigValue::GetText(object, "n"), "42");
  EXPECT_EQ(ConfigValue::GetText(object, "f"), "2.5");
  EXPECT_EQ(ConfigValue::GetText(object, "null"), "");
  EXPECT_EQ(ConfigValue::GetText(object, "missing"), "");
  EXPECT_EQ(ConfigValue::GetInt(object, "missing"), 0);
  // Reading from something that is not an object is the same as a missing key.
  EXPECT_EQ(ConfigValue::GetInt(json::array({1, 2}), "n"), 0);
}

TEST(ConfigValueTest, EmbeddedObjectTextFallsBackToEmptyObjectWithWarning) {
  struct Case {
    const char* name;
    std::string text;
    bool warns;
  };
  // Valid JSON is not enough: [1,2] and 3 parse but are not objects, so they too end as an empty
  // object.
  const Case cases[] = {
      {"object", R"({"gold":5})", false}, {"empty object", "{}", false}, {"empty text", "", true},
      {"broken", R"({"gold":)", true},    {"array", "[1,2]", true},      {"number", "3", true},
  };
  for (const Case& c : cases) {
    qv::LogCapture log;
    // The second argument says where the text came from, and a warning has to carry it so that the
    // bad record can be found.
    const json parsed = ConfigValue::ParseObjectText(c.text, "gift of node 1");
    EXPECT_TRUE(parsed.is_object()) << c.name;
    EXPECT_EQ(log.count(qv::LogLevel::Warning), c.warns ? 1 : 0) << c.name;
    if (c.warns) {
      EXPECT_TRUE(parsed.empty()) << c.name;
      EXPECT_TRUE(log.contains("gift of node 1")) << c.name;
    }
  }
}

}  // namespace
