#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "protocol/Object.h"

namespace qv::proto {
namespace {

TEST(JsonTest, RoundTripKeepsTypes) {
  Object monster;
  monster.putInt("id", 4).putLong("exp", 5000000000LL).putInt("level", 3);
  Object o;
  o.putInt("node", 7)
      .putLong("big", std::numeric_limits<std::int64_t>::max())
      .putBool("is_win", true)
      .putDouble("whole", 2.0)
      .putDouble("frac", 0.1)
      .putString("name", "say \"hi\"\n\\ \xc3\xa9")
      .putIntArray("listMonsters", {1, 2, 3})
      .putObjectArray("list", {monster})
      .putObject("user_config", Object{}.putInt("mute", 0));
  const std::string text = o.toJson();
  auto back = Object::fromJson(text);
  ASSERT_TRUE(back) << back.error().message << "\n" << text;
  EXPECT_EQ(*back, o) << text;
  EXPECT_EQ(back->typeOf("whole").value(), ValueType::Double) << "2.0 must stay a fraction";
}

TEST(JsonTest, NarrowTypesComeBackAsTheirWiderKin) {
  Object o;
  o.putLong("small_long", 12).putFloat("f", 0.1f).putFloat("g", 3.0f);
  const std::string text = o.toJson();
  EXPECT_EQ(text, R"({"small_long":12,"f":0.1,"g":3.0})");
  auto back = Object::fromJson(text).value();
  EXPECT_EQ(back.typeOf("small_long").value(), ValueType::Int);
  EXPECT_EQ(back.getLong("small_long"), 12);
  EXPECT_EQ(back.typeOf("f").value(), ValueType::Double);
  EXPECT_EQ(back.getFloat("f"), 0.1f);  // exactly the float that was written
  EXPECT_EQ(back.getFloat("g"), 3.0f);
}

TEST(JsonTest, ReadsTypedFormOfPlainJson) {
  auto o = Object::fromJson(R"({"a":2147483647,"b":2147483648,"c":-2147483649,"d":1e2,
                                 "e":[],"f":[{"x":1}],"g":false,"h":{}})")
               .value();
  EXPECT_EQ(o.typeOf("a").value(), ValueType::Int);
  EXPECT_EQ(o.typeOf("b").value(), ValueType::Long);
  EXPECT_EQ(o.typeOf("c").value(), ValueType::Long);
  EXPECT_EQ(o.typeOf("d").value(), ValueType::Double);
  EXPECT_EQ(o.typeOf("e").value(), ValueType::IntArray);
  EXPECT_EQ(o.typeOf("f").value(), ValueType::ObjectArray);
  EXPECT_EQ(o.typeOf("g").value(), ValueType::Bool);
  EXPECT_EQ(o.typeOf("h").value(), ValueType::Object);
  EXPECT_EQ(o.getLong("b"), 2147483648LL);
}

TEST(JsonTest, ObjectArraysTravelAsJsonLists) {
  std::vector<Object> records = {Object{}.putInt("id", 1).putString("name", "slime"),
                                 Object{}.putInt("id", 2).putDouble("damage", 1.5)};
  const std::string text = Object::arrayToJson(records);
  EXPECT_EQ(text, R"([{"id":1,"name":"slime"},{"id":2,"damage":1.5}])");
  EXPECT_EQ(Object::arrayFromJson(text).value(), records);
  EXPECT_TRUE(Object::arrayFromJson("[]").value().empty());
  EXPECT_FALSE(Object::arrayFromJson("[1,2]"));
  EXPECT_FALSE(Object::arrayFromJson("{}"));
}

TEST(JsonTest, UntypeableOrBrokenJsonIsAnError) {
  struct Case {
    const char* name;
    std::string text;
    ErrorCode code;
  };
  std::string tooDeep;
  for (int i = 0; i < 33; ++i)
    tooDeep += "{\"a\":";
  tooDeep += "{}";
  tooDeep += std::string(33, '}');
  const std::vector<Case> cases = {
      {"syntax", R"({"a":)", ErrorCode::BadJson},
      {"trailing garbage", R"({} x)", ErrorCode::BadJson},
      {"null", R"({"a":null})", ErrorCode::BadJson},
      {"mixed array", R"({"a":[1,{}]})", ErrorCode::BadJson},
      {"objects then ints", R"({"a":[{},1]})", ErrorCode::BadJson},
      {"nested array", R"({"a":[[1]]})", ErrorCode::BadJson},
      {"string array", R"({"a":["x"]})", ErrorCode::BadJson},
      {"array element beyond 32 bits", R"({"a":[4294967296]})", ErrorCode::BadJson},
      {"integer beyond 64 bits", R"({"a":99999999999999999999})", ErrorCode::BadJson},
      {"unsigned beyond int64", R"({"a":18446744073709551615})", ErrorCode::BadJson},
      {"number out of range", R"({"a":1e999})", ErrorCode::BadJson},
      {"duplicate key", R"({"a":1,"a":2})", ErrorCode::BadJson},
      {"top level array", R"([{}])", ErrorCode::BadJson},
      {"top level number", R"(5)", ErrorCode::BadJson},
      {"too deep", tooDeep, ErrorCode::TooDeep},
      {"deep unclosed", std::string(100000, '['), ErrorCode::BadJson},
  };
  for (const Case& c : cases) {
    auto result = Object::fromJson(c.text);
    ASSERT_FALSE(result) << c.name;
    EXPECT_EQ(result.error().code, c.code) << c.name << ": " << result.error().message;
  }
}

}  // namespace
}  // namespace qv::proto
