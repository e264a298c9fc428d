// The roster drawn by the headless renderer with the parts it makes in code: the selected icon
// framed, the others plain, the experience bar filled to the monster's share.
#include <gtest/gtest.h>

#include <unistd.h>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>

#include <nlohmann/json.hpp>

#include "engine/app/AppRunner.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/PixelImage.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/screens/MonsterIcon.h"
#include "game/screens/MonstersController.h"
#include "game/services/UserInfo.h"
#include "game/shared/GameStatic.h"
#include "game/shared/HeroData.h"
#include "game/shared/MonsterConfig.h"

namespace {

// Sets up the static game data and player state for the roster, and empties it again in the
// destructor, which also runs when a failed ASSERT leaves the test early.
struct StateGuard {
  StateGuard() {
    GameStatic::GameConfig = nlohmann::json::parse(R"({"upgrade_monster":[0,50,100,150]})");
    UserInfo::ListMonster.emplace();
    // Only monster 1 has experience, 25, which against the 50 in the upgrade table gives the
    // half-filled bar.
    for (int id = 1; id <= 6; ++id)
      (*UserInfo::ListMonster)[id] = std::make_shared<HeroData>(id, id == 1 ? 25 : 0, 1);
    UserInfo::ExpStorage = 40;
    MonsterConfig sprout;
    sprout.Id = 1;
    sprout.Name = "Sprout";
    sprout.Hp = 100;
    sprout.Damage = 10;
    GameStatic::ConfigMonster = std::vector<MonsterConfig>{sprout};
  }
  ~StateGuard() {
    GameStatic::GameConfig = nlohmann::json();
    UserInfo::ListMonster.reset();
    UserInfo::ExpStorage = 0;
    GameStatic::ConfigMonster.reset();
  }
};

// Largest difference over red, green and blue on the 0 to 255 scale; alpha is ignored. A channel
// of 0.8 becomes 204, so a tolerance of 8 accepts 196 to 212.
int distance(qv::PixelImage::Rgba a, qv::Color c) {
  auto to8 = [](float v) { return int(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
  return std::max({std::abs(a.r - to8(c.r)), std::abs(a.g - to8(c.g)), std::abs(a.b - to8(c.b))});
}

TEST(RosterScreenshotTest, SelectedIconAndHalfFilledBar) {
  // Must come before the scene is built, because InitData runs inside the scene builder.
  StateGuard guard;
  qv::AppOptions o;
  o.headless = true;
  o.width = 540;
  o.height = 960;
  o.frames = 5;
  // The process id keeps test processes running at the same time from writing the same picture.
  o.screenshot = (std::filesystem::temp_directory_path() /
                  ("qv_roster_" + std::to_string(::getpid()) + ".png"))
                     .string();
  qv::AppRunner app(o);
  ASSERT_TRUE(app.init());
  MonstersController* roster = nullptr;
  qv::Canvas* canvas = nullptr;
  // The builder runs during loadScene and fills the captured pointers, which is why they can be
  // checked right after it.
  app.engine().scenes().registerScene("RosterShot", [&](qv::Scene&) {
    auto* root = qv::GameObject::create("Canvas");
    canvas = root->addComponent<qv::Canvas>();
    auto* go = qv::GameObject::create("Roster", &root->transform());
    go->addComponent<qv::RectTransform>()->setStretch();
    roster = go->addComponent<MonstersController>();
    roster->InitData();
  });
  app.engine().scenes().loadScene("RosterShot");
  ASSERT_NE(roster, nullptr);
  EXPECT_EQ(app.run(), 0);
  qv::PixelImage img;
  ASSERT_TRUE(app.capture(img));

  // The layout is computed again at the picture's size to find where each object was drawn. Its
  // rectangles are in canvas units and need the scale factor to become pixels.
  std::vector<qv::Canvas::Node> nodes;
  canvas->layout(o.width, o.height, nodes);
  const float scale = canvas->scaleFactor(o.width, o.height);
  auto rectOf = [&](const qv::GameObject* object) {
    for (const auto& n : nodes)
      if (n.object == object) return n.rect;
    // Marks the test as failed but lets it go on with an empty rectangle.
    ADD_FAILURE() << "not laid out: " << object->name();
    return qv::Rect{};
  };
  // A point given as fractions of an object's rectangle, read from the picture (rows from the top).
  auto pixel = [&](const qv::GameObject* object, float fx, float fy) {
    const qv::Rect r = rectOf(object);
    const float x = (r.x + r.w * fx) * scale;
    const float y = (r.y + r.h * fy) * scale;
    // Layout y grows upwards while picture rows count down: y 0 is row 959 of 960. So fy 0.9 lies
    // near an object's top.
    return img.at(int(x), o.height - 1 - int(y));
  };

  // 25 of 50: the fill covers the bar's left half only.
  const qv::GameObject* bar = roster->imageExp->transform().parent()->gameObject();
  EXPECT_LE(distance(pixel(bar, 0.25f, 0.5f), {0.35f, 0.8f, 1.0f}), 8);
  EXPECT_LE(distance(pixel(bar, 0.75f, 0.5f), {0.05f, 0.05f, 0.08f}), 8);
  // The first icon is selected (gold frame); its neighbour is not.
  EXPECT_LE(distance(pixel(roster->monsterIcons[0]->gameObject(), 0.1f, 0.9f), {1, 0.85f, 0.3f}),
            8);
  // The sampled point is close to the icon's upper left corner, where the border shows and not the
  // middle of the icon.
  EXPECT_LE(
      distance(pixel(roster->monsterIcons[1]->gameObject(), 0.1f, 0.9f), {0.45f, 0.45f, 0.5f}), 8);
  EXPECT_TRUE(std::filesystem::exists(o.screenshot));
  // Set QV_KEEP_SCREENSHOT to any value to keep the picture for a look.
  if (!std::getenv("QV_KEEP_SCREENSHOT")) std::filesystem::remove(o.screenshot);
}

}  // namespace
