#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "game/battle/GameManager.h"
#include "protocol/Object.h"

namespace {

using qv::proto::ValueType;

// A figure's JSON data becomes the command's typed parameters through the protocol's reading:
// arrays of objects and nested objects keep their form, and what has no typed form is logged
// rather than left out in silence (or sent as an empty list).
TEST(ServerParamsTest, FigureDataKeepsItsFormsAndLogsWhatItLeavesOut) {
  qv::LogCapture log;
  const nlohmann::json data = {{"node", 3},
                               {"big", 5000000000LL},
                               {"rate", 0.5},
                               {"listMonsters", {1, 2}},
                               {"gains", {{{"id", 1}}}},
                               {"gift", {{"exp", 4}}},
                               {"fractions", {1.5, 2.5}},
                               {"nothing", nullptr}};
  const qv::proto::Object params = GameManager::ToParams(data);
  EXPECT_EQ(params.typeOf("node").value(), ValueType::Int);
  EXPECT_EQ(params.typeOf("big").value(), ValueType::Long);
  EXPECT_EQ(params.typeOf("rate").value(), ValueType::Double);
  EXPECT_EQ(params.getIntArray("listMonsters"), (std::vector<int32_t>{1, 2}));
  ASSERT_EQ(params.getObjectArray("gains").size(), 1u);
  EXPECT_EQ(params.getObjectArray("gains")[0].getInt("id"), 1);
  EXPECT_EQ(params.getObject("gift").getInt("exp"), 4);
  EXPECT_FALSE(params.has("fractions"));
  EXPECT_FALSE(params.has("nothing"));
  EXPECT_EQ(log.count(qv::LogLevel::Warning), 1);
  EXPECT_TRUE(log.contains("fractions")) << "the log names what was left out";
  EXPECT_TRUE(log.contains("nothing"));

  log.clear();
  EXPECT_TRUE(GameManager::ToParams(nlohmann::json::array({1, 2})).empty());
  EXPECT_EQ(log.count(qv::LogLevel::Error), 1) << "data that is not an object is an error";
}

}  // namespace
