/*
 * Pins down the exact text of coloured log lines and timing lines, and how the resource loader
 * fills its output arguments. The loader reads from a static folder setting, so its fixture points
 * that at a temporary folder for the length of a test and clears it afterwards. Template files
 * come from the shared helper, while pictures and damaged files are written by hand.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "engine/assets/ContentBundle.h"
#include "engine/assets/ObjectTemplate.h"
#include "engine/assets/ResourceFolder.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "game/services/PerfomanceHelper.h"
#include "game/services/ResourceLoader.h"
#include "game/services/UtilitiesLog.h"
#include "tests/game/services/PoolTestContent.h"

namespace {

TEST(UtilitiesLogTest, EachColourWritesItsExactTag) {
  struct Case {
    void (*print)(std::string_view);
    std::string line;
  };
  // The tags are compared letter by letter, including "yello" for yellow and "rose" for pink, so
  // correcting a spelling in the code breaks this test.
  const Case cases[] = {
      {UtilitiesLog::PrintYellow, "<color=yello>hi</color>"},
      {UtilitiesLog::PrintGreen, "<color=green>hi</color>"},
      {UtilitiesLog::PrintOrange, "<color=orange>hi</color>"},
      {UtilitiesLog::PrintPink, "<color=rose>hi</color>"},
      {UtilitiesLog::PrintBlue, "<color=blue>hi</color>"},
  };
  for (const Case& c : cases) {
    // A fresh capture per case keeps the count at one line.
    qv::LogCapture log;
    c.print("hi");
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].text, c.line);
  }
}

TEST(PerfomanceHelperTest, LineNamesTheStepAndItsSeconds) {
  struct Case {
    double seconds;
    std::string line;
  };
  for (const Case& c :
       {Case{0, "[ Step] Time Run: 0"}, Case{0.5, "[ Step] Time Run: 0.5"},
        Case{1.25, "[ Step] Time Run: 1.25"}, Case{0.00001, "[ Step] Time Run: 0.00001"}})
    EXPECT_EQ(PerfomanceHelper::FormatLine("Step", c.seconds), c.line);
}

TEST(PerfomanceHelperTest, TimesTheActionOnTheEnginesRealClock) {
  qv::Engine engine;
  qv::LogCapture log;
  std::string seen;
  PerfomanceHelper::CheckPerformance(
      "LoadAllPrefabGamePlay",
      [&](const std::string& param) {
        seen = param;
        // The action itself moves the engine's clock by 3 x 0.25 = 0.75 s. Quarters are exact in
        // binary, so the printed sum has no stray digits.
        engine.runFrames(3, 0.25);
      },
      "Prefabs/GamePlay");
  EXPECT_EQ(seen, "Prefabs/GamePlay");
  EXPECT_TRUE(log.contains("<color=yello>[ LoadAllPrefabGamePlay] Time Run: 0.75</color>"));
}

class ResourceLoaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResourceLoader::SetFolder(std::make_shared<qv::ResourceFolder>(resources.root()));
  }
  void TearDown() override { ResourceLoader::SetFolder(nullptr); }
  // Opening a file for writing does not create its folders, so they are made first.
  void writeFile(const std::string& relative, const std::string& text) {
    std::filesystem::create_directories(
        std::filesystem::path(resources.path(relative)).parent_path());
    std::ofstream(resources.path(relative)) << text;
  }
  TempResourceFolder resources;
};

TEST_F(ResourceLoaderTest, EmptyPathsYieldNothing) {
  // The list starts with one null entry to show that loading empties it even when nothing is
  // found.
  std::vector<std::shared_ptr<const qv::ObjectTemplate>> templates{nullptr};
  ResourceLoader::LoadAllPrefabGamePlay(templates);
  EXPECT_TRUE(templates.empty());
  std::shared_ptr<const qv::ObjectTemplate> one;
  ResourceLoader::LoadPrefab("Prefabs/Campaign/SpinScrollMonster", one);
  EXPECT_EQ(one, nullptr);
  std::vector<std::shared_ptr<const qv::Asset>> sprites;
  ResourceLoader::LoadAllSprite("Sprites/None", sprites);
  EXPECT_TRUE(sprites.empty());
}

TEST_F(ResourceLoaderTest, DamagedTemplateIsSkippedAndTheRestLoad) {
  resources.addTemplate("Prefabs/GamePlay", "HexaTile");
  resources.addTemplate("Prefabs/GamePlay/Zones", "HexagonZone3");
  // The JSON stops after the first key, so parsing must fail. The two good templates still arrive,
  // one of them from the Zones subfolder, which shows that the search goes down into subfolders.
  writeFile("Prefabs/GamePlay/Broken.template.json", "{\"name\": ");
  qv::LogCapture log;
  std::vector<std::shared_ptr<const qv::ObjectTemplate>> templates;
  ResourceLoader::LoadAllPrefabGamePlay(templates);
  ASSERT_EQ(templates.size(), 2u);
  EXPECT_TRUE(log.contains("Broken"));
  EXPECT_TRUE(log.contains("output ["));

  std::shared_ptr<const qv::ObjectTemplate> zone;
  // Single templates are named by their path under the root, without the ".template.json" ending.
  ResourceLoader::LoadPrefab("Prefabs/GamePlay/Zones/HexagonZone3", zone);
  ASSERT_NE(zone, nullptr);
  EXPECT_EQ(zone->name(), "HexagonZone3");
}

TEST_F(ResourceLoaderTest, PicturesLoadOneOrAllUnderAPath) {
  writeFile("Sprites/Icons/a.png", "A");
  writeFile("Sprites/Icons/b.png", "B");
  std::vector<std::shared_ptr<const qv::Asset>> all;
  qv::LogCapture log;
  ResourceLoader::LoadAllSprite("Sprites/Icons", all);
  EXPECT_TRUE(log.contains("url Sprites/Icons"));
  ASSERT_EQ(all.size(), 2u);
  std::shared_ptr<const qv::Asset> one;
  ResourceLoader::LoadTexture("Sprites/Icons/b", one);
  ASSERT_NE(one, nullptr);
  EXPECT_EQ(one->text(), "B");
  // `one` still holds picture b at this point, so the null result proves that a failed load clears
  // the old value.
  ResourceLoader::LoadSprite("Sprites/Icons/missing", one);
  EXPECT_EQ(one, nullptr);
}

}  // namespace
