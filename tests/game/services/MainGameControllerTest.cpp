// Version texts as start-up compares them, and the names it derives for bundles.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "game/services/ConstantUrl.h"
#include "game/services/InitScene.h"
#include "game/services/MainGameController.h"

namespace {

// The whole text has to be a number: "1.2x" and "1.0.3" give 0 instead of their leading part, and
// even a leading space is refused. JSON numbers pass through as they are, while null and arrays
// count as 0.
TEST(MainGameControllerVersion, ReadsDecimalNumbersAndCountsAnythingElseAsZero) {
  struct Case {
    nlohmann::ordered_json value;
    double expected;
  };
  const Case cases[] = {
      {"1.2", 1.2}, {"1.10", 1.1}, {1.5, 1.5},  {2, 2.0},     {"1.0.3", 0},
      {"", 0},      {"abc", 0},    {"1.2x", 0}, {nullptr, 0}, {nlohmann::ordered_json::array(), 0},
      {"0", 0},     {" 1", 0},
  };
  for (const auto& c : cases)
    EXPECT_DOUBLE_EQ(MainGameController::ParseVersion(c.value), c.expected) << c.value.dump();
  // As decimal numbers 1.10 is older than 1.2.
  EXPECT_LT(MainGameController::ParseVersion("1.10"), MainGameController::ParseVersion("1.2"));
}

// An address without a closing slash gets one, and an empty address falls back to the default.
TEST(MainGameControllerVersion, ContentAddressAndBundleSettingName) {
  ConstantUrl::UrlPath = InitScene::NormalizeUrl("http://host:81");
  EXPECT_EQ(ConstantUrl::UrlPath, "http://host:81/");
  EXPECT_EQ(InitScene::NormalizeUrl(""), InitScene::kDefaultUrlPath);
  EXPECT_EQ(MainGameController::getCacheAsset("boss3"), "Asset_boss3");
}

}  // namespace
