/*
 * Checks how objects are written as JSON text and read back, singly and as arrays. JSON has one
 * number type, so the reader goes by the form and size of a number to choose between int, long and
 * double. The strict reading refuses a text with a value it cannot type; the reading with
 * dropUntyped leaves such values out and fills a list of JsonDrop with their paths. Text that is
 * not valid JSON, or that nests too deep, fails in both.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "protocol/Object.h"

namespace qv::proto {
namespace {

TEST(JsonTest, RoundTripKeepsTypes) {
  Object monster;
  monster.putInt("id", 4).putLong("exp", 5000000000LL).putInt("level", 3);
  Object o;
  // Each value is chosen so that its text leads back to the same type: the long does not fit an
  // int, and there is no float, which would return as a double.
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
  // The float is written with the few digits that identify it as a float, 0.1, and not with the
  // longer expansion of its value as a double.
  EXPECT_EQ(text, R"({"small_long":12,"f":0.1,"g":3.0})");
  auto back = Object::fromJson(text).value();
  // 12 fits an int, so the text cannot show that it was a long. getLong still works because an int
  // widens on reading.
  EXPECT_EQ(back.typeOf("small_long").value(), ValueType::Int);
  EXPECT_EQ(back.getLong("small_long"), 12);
  EXPECT_EQ(back.typeOf("f").value(), ValueType::Double);
  EXPECT_EQ(back.getFloat("f"), 0.1f);  // exactly the float that was written
  EXPECT_EQ(back.getFloat("g"), 3.0f);
}

TEST(JsonTest, ReadsTypedFormOfPlainJson) {
  // a is the largest int, and b and c lie one step outside the range on either side. The exponent
  // makes d a double though 1e2 is whole. An empty list has no element to go by and reads as an
  // int array.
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
  // Elements must be objects, and a single object is not taken as a list of one.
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
  // 33 wrappers around an empty object make 34 levels.
  for (int i = 0; i < 33; ++i)
    tooDeep += "{\"a\":";
  tooDeep += "{}";
  tooDeep += std::string(33, '}');
  // An array needs one kind of element, int or object, so mixed, nested and string arrays are
  // refused whichever element comes first. 4294967296 is 2 to the power 32, and
  // 18446744073709551615 is 2 to the power 64 less 1; neither fits the signed type it would need.
  // The 100000 open brackets must give an error and not exhaust the stack.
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

// The dropping reading, for records written by other tools: each value with no typed form is
// left out and reported with its path; everything else reads exactly as in the strict reading.
TEST(JsonTest, DroppingReadLeavesOutAndReportsUntypedValues) {
  struct Case {
    const char* name;
    std::string text;
    std::string kept;                // the object read, as JSON
    std::vector<std::string> paths;  // what was reported, in order
  };
  // A value is dropped whole: [1,null,2] loses the entire array, not just the null. A null under a
  // repeated key cannot replace the earlier value, so the 1 stays, and the path is reported twice.
  // An object inside an array is kept even when nothing in it survives, so list[1] becomes {}.
  // Indexes in paths count from zero.
  const std::vector<Case> cases = {
      {"null", R"({"a":null,"b":1})", R"({"b":1})", {"a"}},
      {"mixed array", R"({"a":[1,{}],"b":2})", R"({"b":2})", {"a"}},
      {"objects then ints", R"({"a":[{},1]})", "{}", {"a"}},
      {"nested array", R"({"a":[[1],2],"b":[3]})", R"({"b":[3]})", {"a"}},
      {"string array", R"({"a":["x"]})", "{}", {"a"}},
      {"bool array", R"({"a":[true]})", "{}", {"a"}},
      {"array with null", R"({"a":[1,null,2]})", "{}", {"a"}},
      {"array element beyond 32 bits", R"({"a":[1,4294967296]})", "{}", {"a"}},
      {"integer beyond 64 bits", R"({"a":99999999999999999999,"b":true})", R"({"b":true})", {"a"}},
      {"unsigned beyond int64", R"({"a":18446744073709551615})", "{}", {"a"}},
      {"repeated key keeps the later value in the first place",
       R"({"a":1,"b":2,"a":3})",
       R"({"a":3,"b":2})",
       {"a"}},
      {"repeated key whose later value is null", R"({"a":1,"a":null})", R"({"a":1})", {"a", "a"}},
      {"inside objects and object arrays",
       R"({"gift":{"exp":1,"x":null},"list":[{"id":1},{"id":null,"n":[[]]}]})",
       R"({"gift":{"exp":1},"list":[{"id":1},{}]})",
       {"gift.x", "list[1].id", "list[1].n"}},
      {"inside a dropped array nothing more is reported",
       R"({"a":[[[{"b":null}]],1],"c":1})",
       R"({"c":1})",
       {"a"}},
      {"typed values are untouched",
       R"({"i":1,"l":5000000000,"d":2.0,"s":"x","e":[],"n":[1,2],"o":[{}],"h":{"k":false}})",
       R"({"i":1,"l":5000000000,"d":2.0,"s":"x","e":[],"n":[1,2],"o":[{}],"h":{"k":false}})",
       {}},
  };
  for (const Case& c : cases) {
    std::vector<JsonDrop> dropped;
    auto read = Object::fromJson(c.text, JsonReadOptions{.dropUntyped = true}, dropped);
    ASSERT_TRUE(read) << c.name << ": " << read.error().message;
    // Comparing the text also checks the order of keys and the number forms, such as 2.0.
    EXPECT_EQ(read->toJson(), c.kept) << c.name;
    std::vector<std::string> paths;
    for (const JsonDrop& d : dropped) {
      EXPECT_FALSE(d.reason.empty()) << c.name;
      paths.push_back(d.path);
    }
    EXPECT_EQ(paths, c.paths) << c.name << ": " << describeDrops(dropped);
    // The strict reading refuses exactly the texts that needed a drop.
    EXPECT_EQ(Object::fromJson(c.text).ok(), c.paths.empty()) << c.name;
  }
}

TEST(JsonTest, DroppingReadStillRefusesBrokenText) {
  // A nested array is normally just dropped, but 100000 levels end the reading with TooDeep
  // instead.
  std::string deepBrackets = R"({"a":)" + std::string(100000, '[');
  std::string deepObjects;
  for (int i = 0; i < 33; ++i)
    deepObjects += "{\"a\":";
  deepObjects += "{}" + std::string(33, '}');
  const std::pair<std::string, ErrorCode> cases[] = {
      {R"({"a":)", ErrorCode::BadJson},
      {R"([{}])", ErrorCode::BadJson},
      {"5", ErrorCode::BadJson},
      {R"({"a":1e999})", ErrorCode::BadJson},  // the parser refuses a number out of range {"null",
                                               // ErrorCode::BadJson},
      {deepObjects, ErrorCode::TooDeep},
      {deepBrackets, ErrorCode::TooDeep},
  };
  for (const auto& [text, code] : cases) {
    std::vector<JsonDrop> dropped;
    auto read = Object::fromJson(text, JsonReadOptions{.dropUntyped = true}, dropped);
    // Only the first 40 characters are shown, as one of the texts is over 100000 long.
    ASSERT_FALSE(read) << text.substr(0, 40);
    EXPECT_EQ(read.error().code, code) << text.substr(0, 40) << ": " << read.error().message;
  }
}

TEST(JsonTest, DroppingArrayReadLeavesOutElementsThatAreNotObjects) {
  std::vector<JsonDrop> dropped;
  auto read = Object::arrayFromJson(R"([{"id":1},5,null,[1],"x",{"id":2,"x":null}])",
                                    JsonReadOptions{.dropUntyped = true}, dropped);
  ASSERT_TRUE(read) << read.error().message;
  EXPECT_EQ(Object::arrayToJson(*read), R"([{"id":1},{"id":2}])");
  std::vector<std::string> paths;
  for (const JsonDrop& d : dropped)
    paths.push_back(d.path);
  // The second object kept was sixth in the text, so its dropped null is reported as [5].x: paths
  // give positions in the input, not in the result.
  EXPECT_EQ(paths, (std::vector<std::string>{"[1]", "[2]", "[3]", "[4]", "[5].x"}));
  EXPECT_EQ(dropped[0].text(), "[1]: expected an array of objects");
  EXPECT_FALSE(Object::arrayFromJson(R"([{"id":1},5])"));
}

}  // namespace
}  // namespace qv::proto
