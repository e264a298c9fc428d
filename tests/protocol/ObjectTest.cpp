/*
 * Checks Object as an ordered map of typed values. Writes go through put calls that can be
 * chained; reads come in two kinds, tryGet calls that can return an error code and get calls that
 * return a plain value. Order and value type are part of an object's content, so both count in
 * comparisons.
 */
#include <gtest/gtest.h>

#include "protocol/Object.h"

namespace qv::proto {
namespace {

TEST(ObjectTest, KeepsInsertionOrderAndReplacesInPlace) {
  Object o;
  o.putInt("b", 1).putString("a", "x").putBool("c", true);
  o.putLong("a", 7);  // replaced: new type, same position
  EXPECT_EQ(o.keys(), (std::vector<std::string>{"b", "a", "c"}));
  EXPECT_EQ(o.size(), 3u);
  EXPECT_EQ(o.typeOf("a").value(), ValueType::Long);
  EXPECT_EQ(o.getLong("a"), 7);
  EXPECT_TRUE(o.remove("b"));
  // Removing a missing key is no error; the result just tells whether something was removed.
  EXPECT_FALSE(o.remove("b"));
  EXPECT_EQ(o.keys(), (std::vector<std::string>{"a", "c"}));
}

TEST(ObjectTest, CheckedReadsTellMissingFromWrongType) {
  Object o;
  o.putString("name", "boss").putInt("hp", 10);
  EXPECT_EQ(o.tryGetInt("nope").error().code, ErrorCode::Missing);
  EXPECT_EQ(o.tryGetInt("name").error().code, ErrorCode::WrongType);
  EXPECT_EQ(o.tryGetString("hp").error().code, ErrorCode::WrongType);
  EXPECT_EQ(o.tryGetObject("hp").error().code, ErrorCode::WrongType);
  EXPECT_EQ(o.typeOf("nope").error().code, ErrorCode::Missing);
  // The get calls report no error: a wrong type gives the fallback, or an empty value in the reads
  // below that pass none.
  EXPECT_EQ(o.getInt("name", -5), -5);
  EXPECT_EQ(o.getString("hp", "fallback"), "fallback");
  EXPECT_TRUE(o.getIntArray("hp").empty());
  EXPECT_TRUE(o.getObject("name").empty());
}

TEST(ObjectTest, WideningReadsAreLosslessOnly) {
  Object o;
  o.putInt("i", -3).putFloat("f", 0.25f).putDouble("d", 0.1).putDouble("huge", 1e300);
  EXPECT_EQ(o.tryGetLong("i").value(), -3);
  EXPECT_EQ(o.tryGetDouble("f").value(), 0.25);
  // Rounding to the nearest float is allowed here, while 1e300 below is out of range.
  EXPECT_EQ(o.tryGetFloat("d").value(), 0.1f);
  // A long does not narrow to int, and a double beyond float range is not a float.
  o.putLong("l", 5);
  EXPECT_EQ(o.tryGetInt("l").error().code, ErrorCode::WrongType);
  EXPECT_EQ(o.tryGetFloat("huge").error().code, ErrorCode::WrongType);
}

TEST(ObjectTest, EqualityIsDeepAndOrderSensitive) {
  Object inner;
  inner.putIntArray("ids", {1, 2});
  Object a;
  a.putObject("in", inner).putInt("x", 1);
  Object b = a;  // deep copy
  EXPECT_EQ(a, b);
  // a must hold its own copy of inner, or this change would reach it and the two objects would
  // still be equal.
  inner.putIntArray("ids", {1, 3});
  b.putObject("in", inner);
  EXPECT_NE(a, b);
  Object c;
  c.putInt("x", 1).putObject("in", a.getObject("in"));
  EXPECT_NE(a, c);  // same content, other order
  Object d;
  d.putLong("x", 1);
  Object e;
  e.putInt("x", 1);
  EXPECT_NE(d, e);  // types matter
}

}  // namespace
}  // namespace qv::proto
