// The roster dressed from the generated content and drawn by the headless renderer, logged in to
// the real server: the icons show their pictures, the selected monster stands large in its level
// skin, an upgrade plays the level-up; missing art is reported once and the tab keeps working.
// The pictures (roster_<w>x<h>.png, roster_ready.png, roster_upgrade.png) go to the build's
// screenshots folder, or to QV_KEEP_SCREENSHOT=DIR.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>
#include "../ClientFixture.h"

#include "engine/anim/SkeletonAnimation.h"
#include "engine/app/AppRunner.h"
#include "engine/app/InputQueue.h"
#include "engine/assets/AssetLibrary.h"
#include "engine/assets/ContentBundle.h"
#include "engine/core/Log.h"
#include "engine/core/ObjRef.h"
#include "engine/core/Transform.h"
#include "engine/render/PixelImage.h"
#include "engine/render/Texture.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/WorldView.h"
#include "game/battle/HeroController.h"
#include "game/screens/ButtonTransmissionExp.h"
#include "game/screens/MonsterIcon.h"
#include "game/screens/MonstersController.h"
#include "game/screens/ScrollerListMonster.h"
#include "game/shared/GameStatic.h"
#include "game/shared/GameUtilities.h"
#include "game/shared/HeroData.h"
#include "tools/content/ContentGenerator.h"

namespace qv::e2e {
namespace {

namespace fs = std::filesystem;
using server::test::TestServer;

std::string readText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

int distance(PixelImage::Rgba a, PixelImage::Rgba b) {
  return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
}

// A picture of the bundle, decoded as the renderer decodes it.
class Picture {
 public:
  Picture(const ContentBundle& bundle, const std::string& name) {
    auto asset = bundle.load(name, AssetType::Texture);
    if (!asset) return;
    SDL_Surface* raw = IMG_Load_RW(
        SDL_RWFromConstMem(asset->bytes.data(), static_cast<int>(asset->bytes.size())), 1);
    if (!raw) return;
    surface_ = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(raw);
  }
  ~Picture() {
    if (surface_) SDL_FreeSurface(surface_);
  }
  bool ok() const { return surface_ != nullptr; }
  // How far a colour is from the picture's texels around (u, v): drawn with nearest sampling at
  // another size, a pixel may take a neighbour of the texel under its centre.
  int distanceNear(PixelImage::Rgba colour, float u, float v) const {
    int best = 255;
    for (int dy = -2; dy <= 2; ++dy)
      for (int dx = -2; dx <= 2; ++dx)
        best = std::min(
            best, distance(colour, texel(int(u * surface_->w) + dx, int(v * surface_->h) + dy)));
    return best;
  }

 private:
  PixelImage::Rgba texel(int x, int y) const {
    x = std::clamp(x, 0, surface_->w - 1);
    y = std::clamp(y, 0, surface_->h - 1);
    const auto* p = static_cast<const uint8_t*>(surface_->pixels) + y * surface_->pitch + x * 4;
    return {p[0], p[1], p[2], p[3]};
  }
  SDL_Surface* surface_ = nullptr;
};

// The content is generated once for the file (one boss bundle is enough for the roster).
class RosterArtTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    content_ = new fs::path(makeTempFolder("qv-roster-art-"));
    content::ContentOptions options;
    options.out = content_->string();
    options.bossLimit = 1;
    content::ContentGenerator generator(options);
    auto made = generator.run();
    ASSERT_TRUE(made) << made.error();
    ::setenv("QV_RESOURCES", (*content_ / "resources").c_str(), 1);
  }
  static void TearDownTestSuite() {
    ::unsetenv("QV_RESOURCES");
    std::error_code ec;
    fs::remove_all(*content_, ec);
    delete content_;
    content_ = nullptr;
  }

  void SetUp() override {
    ASSERT_TRUE(content_ && fs::exists(*content_ / "configs/gameconfig"));
    resetGameState();
    const std::string config = readText(*content_ / "configs/gameconfig");
    server.files().write("configs/gameconfig", config);
    ASSERT_TRUE(server.start());
    GameStatic::GameConfig = nlohmann::json::parse(config)["game_data"];
    GameUtilities::ParseToConfigMonster(
        nlohmann::json::parse(readText(*content_ / "configs/monsterconfig")));
    auto bundle = ContentBundle::fromFile((*content_ / "AssetBundlesExport/Linux/main").string());
    ASSERT_TRUE(bundle) << bundle.error();
    main = *bundle;
  }
  void TearDown() override {
    app.reset();
    platform.reset();
    GameStatic::GameConfig = nlohmann::json();
    resetGameState();
  }

  // A headless app of this size, logged in, with the roster on a canvas.
  void open(int width, int height, const std::function<void()>& beforeRoster = {}) {
    AppOptions o;
    o.headless = true;
    o.width = width;
    o.height = height;
    app = std::make_unique<AppRunner>(o);
    ASSERT_TRUE(app->init());
    platform = std::make_unique<Platform>(device.path.string());
    PopUpController::Create();
    client = GameServerClient::Create();
    client->ConnectServer("127.0.0.1", server.port(), "Quorvent", true);
    ASSERT_TRUE(waitFor([&] { return client->IsReconnect; })) << "no LoginOk";
    ASSERT_TRUE(UserInfo::ListMonster);
    if (beforeRoster) beforeRoster();
    auto* root = GameObject::create("Canvas");
    canvas = root->addComponent<Canvas>();
    auto* go = GameObject::create("Roster", &root->transform());
    go->addComponent<RectTransform>()->setStretch();
    roster = go->addComponent<MonstersController>();
    roster->mainBundle = main;
    roster->renderer = &app->renderer();
    roster->InitData();
    frames(20);
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i)
      app->runFrame();
  }
  bool waitFor(const std::function<bool()>& done, int maxMillis = 10000) {
    for (int i = 0; i < maxMillis; ++i) {
      app->runFrame();
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
  }
  // The same numbers on the server and on the client, as after a fresh login.
  void setMonster(int id, int level, std::int64_t exp) {
    server.sql("UPDATE monsters SET level = " + std::to_string(level) +
               ", exp = " + std::to_string(exp) + " WHERE monster_id = " + std::to_string(id));
    auto data = GameUtilities::GetHeroData(id);
    ASSERT_TRUE(data);
    data->SetLevel(level);
    data->SetExp(exp);
  }

  // The frame drawn last; also written to QV_KEEP_SCREENSHOT, else to the build's screenshots
  // folder, for a look.
  PixelImage shot(const std::string& name) {
    PixelImage img;
    EXPECT_TRUE(app->capture(img));
    const char* keep = std::getenv("QV_KEEP_SCREENSHOT");
    const fs::path dir = keep ? fs::path(keep) : fs::path(QV_BINARY_DIR) / "screenshots";
    std::error_code ec;
    fs::create_directories(dir, ec);
    EXPECT_TRUE(app->saveScreenshot((dir / name).string()));
    return img;
  }
  // A point of an element's last laid-out rectangle (fractions from its top-left) on the picture.
  PixelImage::Rgba pixel(const PixelImage& img, const GameObject* object, float fx, float fy) {
    const Rect r = object->getComponent<RectTransform>()->canvasRect();
    const float s = canvas->scaleFactor(img.width(), img.height());
    return img.at(int((r.x + r.w * fx) * s), int(img.height() - (r.y + r.h * (1 - fy)) * s));
  }

  static fs::path* content_;
  TestServer server;
  TempFolder device;
  std::shared_ptr<ContentBundle> main;
  std::unique_ptr<AppRunner> app;
  std::unique_ptr<Platform> platform;
  GameServerClient* client = nullptr;
  Canvas* canvas = nullptr;
  MonstersController* roster = nullptr;
};
fs::path* RosterArtTest::content_ = nullptr;

TEST_F(RosterArtTest, IconPicturesAndTheLargeMonsterAreDrawn) {
  struct Size {
    int w, h;
  };
  for (Size size : {Size{540, 960}, Size{1080, 2340}}) {
    SCOPED_TRACE(std::to_string(size.w) + "x" + std::to_string(size.h));
    // Monster 2 past level 5 wears its second skin, on the figure and on the icon.
    open(size.w, size.h, [&] { setMonster(2, 7, 0); });
    ASSERT_TRUE(roster->IsDressed());
    ASSERT_EQ(roster->monsterIcons.size(), 6u);
    roster->FocusMonster(2);
    frames(10);
    const PixelImage img =
        shot("roster_" + std::to_string(size.w) + "x" + std::to_string(size.h) + ".png");

    // The icons on screen show their own pictures (the sixth is partly scrolled off; the
    // selected one is lit by its frame).
    for (size_t k = 0; k < 5; ++k) {
      MonsterIcon* icon = roster->monsterIcons[k];
      if (icon == roster->currentMonsterIcon) continue;
      SCOPED_TRACE("icon " + std::to_string(icon->MonsterId));
      const int level = icon->heroData->GetLevel();
      EXPECT_EQ(icon->pictureName, MonsterIcon::PictureName(icon->MonsterId, level));
      Picture picture(*main, icon->pictureName);
      ASSERT_TRUE(picture.ok());
      for (float f : {0.3f, 0.5f, 0.7f}) {
        EXPECT_LE(picture.distanceNear(pixel(img, icon->imageIcon->gameObject(), f, f), f, f), 12)
            << "at " << f;
      }
    }
    EXPECT_EQ(roster->monsterIcons[1]->pictureName, "avatar_pet2-lvl2");

    // The large monster: its skin by level, its standing loop, drawn above the background.
    HeroController* figure = roster->currentPetController;
    ASSERT_TRUE(figure);
    ASSERT_TRUE(figure->skeletonAnimation && figure->skeletonAnimation->valid());
    EXPECT_EQ(figure->skeletonAnimation->initialSkinName(), "lvl2");
    EXPECT_EQ(figure->skeletonAnimation->currentAnimationName(), "normal");
    auto* stage = roster->bossTransform->gameObject()->getComponent<WorldView>();
    ASSERT_TRUE(stage);
    EXPECT_GT(stage->drawnQuads(), 3u);
    // Beside the figure the background shows; where it stands most pixels are the figure's.
    const GameObject* stageObject = roster->bossTransform->gameObject();
    const PixelImage::Rgba background = pixel(img, stageObject, 0.02f, 0.5f);
    int differing = 0, total = 0;
    for (float fy = 0.1f; fy < 0.5f; fy += 0.02f) {
      for (float fx = 0.42f; fx < 0.58f; fx += 0.02f) {
        ++total;
        if (distance(pixel(img, stageObject, fx, fy), background) > 40) ++differing;
      }
    }
    EXPECT_GT(differing, total / 2) << differing << " of " << total;
    app.reset();
    platform.reset();
  }
}

TEST_F(RosterArtTest, UpgradePlaysTheLevelUpInTheNewSkin) {
  open(540, 960, [&] {
    const int required = GameUtilities::GetRequireUpgradeByLevel(6);
    setMonster(1, 5, required);
    server.sql("UPDATE users SET gold = 100000");
    UserInfo::Gold = 100000;
  });
  ASSERT_TRUE(roster->currentPetController);
  EXPECT_EQ(roster->spriteUpgrade(), 4);
  EXPECT_TRUE(roster->goEffectUpgradePet);  // ready
  frames(30);
  shot("roster_ready.png");
  roster->btnUpgrade->onClick().invoke();
  ASSERT_TRUE(waitFor([&] { return GameUtilities::GetHeroData(1)->GetLevel() == 6; }));
  HeroController* figure = roster->currentPetController;
  ASSERT_TRUE(figure);
  EXPECT_EQ(figure->skeletonAnimation->currentAnimationName(), "upgrade");
  EXPECT_EQ(figure->skeletonAnimation->initialSkinName(), "lvl2");
  EXPECT_EQ(roster->monsterIcons[0]->pictureName, "avatar_pet1-lvl2");
  EXPECT_EQ(roster->txtNamePet->text().rfind("Level 6 ", 0), 0u) << roster->txtNamePet->text();
  // The burst plays where the figure stands and goes away.
  bool burst = false;
  for (Transform* c : roster->bossTransform->children())
    burst = burst || c->gameObject()->name() == "StarExplosionOrange";
  EXPECT_TRUE(burst);
  frames(12);
  shot("roster_upgrade.png");
  frames(150);
  for (Transform* c : roster->bossTransform->children())
    EXPECT_NE(c->gameObject()->name(), "StarExplosionOrange");
}

TEST_F(RosterArtTest, PressesReachTheDressedIconsAndTheHoldButton) {
  open(540, 960, [&] {
    server.sql("UPDATE users SET exp_storage = 40");
    UserInfo::ExpStorage = 40;
  });
  auto screenPoint = [&](const GameObject* o) {
    const Rect r = o->getComponent<RectTransform>()->canvasRect();
    const float k = canvas->scaleFactor(540, 960);
    return Vec2{(r.x + r.w / 2) * k, (r.y + r.h / 2) * k};
  };
  auto press = [&](Vec2 at, InputEventType type) {
    InputQueue::main().push(InputEvent::pointer(type, at));
    app->runFrame();
  };
  MonsterIcon* third = roster->monsterIcons[2];
  const Vec2 icon = screenPoint(third->gameObject());
  press(icon, InputEventType::PointerDown);
  press(icon, InputEventType::PointerUp);
  EXPECT_EQ(roster->currentMonsterIcon, third);
  ASSERT_TRUE(roster->currentPetController);
  EXPECT_EQ(roster->currentPetController->gameObject()->name(),
            "Hero" + std::to_string(third->MonsterId));

  // A drag that starts on an icon scrolls the row, keeps going after the release, and
  // selects nothing.
  ScrollerListMonster* row = roster->scrollerListMonster;
  const Vec2 start = screenPoint(roster->monsterIcons[3]->gameObject());
  press(start, InputEventType::PointerDown);
  for (int step = 1; step <= 5; ++step)
    press({start.x - 7.0f * step, start.y}, InputEventType::PointerMove);
  // The drag starts past 10 pixels: 14, then three steps of 7, each times 5, and nothing more
  // while the finger is down.
  const float released = row->localPositionX;
  EXPECT_FLOAT_EQ(released, -175.0f);
  press({start.x - 35.0f, start.y}, InputEventType::PointerUp);
  frames(10);
  EXPECT_LT(row->localPositionX, released) << "inertia after the release";
  EXPECT_EQ(roster->currentMonsterIcon, third);
  frames(60);
  EXPECT_GE(row->localPositionX, -row->maxSize);

  // Held for half a second: points flow from the storage into the monster.
  const std::int64_t before = third->heroData->GetExp();
  const Vec2 hold = screenPoint(roster->buttonTransmissionExp->gameObject());
  press(hold, InputEventType::PointerDown);
  frames(30);
  press(hold, InputEventType::PointerUp);
  const std::int64_t given = third->heroData->GetExp() - before;
  EXPECT_GE(given, 5);
  EXPECT_EQ(UserInfo::ExpStorage, 40 - given);
}

TEST_F(RosterArtTest, MissingFigureAndPictureAreReportedOnceAndTheTabWorks) {
  LogCapture log;
  open(540, 960, [&] {
    // A monster the content knows nothing about.
    (*UserInfo::ListMonster)[99] = std::make_shared<HeroData>(99, 0, 1);
    server.sql("UPDATE users SET exp_storage = 20");
    UserInfo::ExpStorage = 20;
  });
  ASSERT_EQ(roster->monsterIcons.size(), 7u);
  roster->FocusMonster(99);
  roster->FocusMonster(1);
  roster->FocusMonster(99);
  EXPECT_EQ(roster->currentMonsterIcon->MonsterId, 99);
  EXPECT_FALSE(roster->currentPetController);
  frames(1);  // the figure shown before goes at the end of the frame
  EXPECT_TRUE(roster->bossTransform->children().empty());
  // Points still go in, each refreshing the icon, and the frame still draws.
  roster->onTransmissonExp();
  // The point flies on screen from the storage icon to the bar.
  GameObject* point = nullptr;
  for (Transform* c : roster->transform().children())
    if (c->gameObject()->name() == "ExpTransmission") point = c->gameObject();
  ASSERT_TRUE(point);
  auto centre = [](const GameObject* o) {
    const Rect r = o->getComponent<RectTransform>()->canvasRect();
    return Vec2{r.x + r.w / 2, r.y + r.h / 2};
  };
  ObjRef<GameObject> flying(point);
  frames(1);
  const Vec2 from = centre(roster->imageExpIcon->gameObject());
  const Vec2 to = centre(roster->imageExp->transform().parent()->gameObject());
  auto distance = [](Vec2 a, Vec2 b) { return std::hypot(a.x - b.x, a.y - b.y); };
  const float path = distance(from, to);
  ASSERT_GT(path, 100.0f);
  EXPECT_LT(distance(centre(point), from), 0.15f * path);
  frames(20);  // a third of a second of its 0.4
  ASSERT_TRUE(flying.get());
  EXPECT_LT(distance(centre(point), to), 0.15f * path);
  frames(10);
  EXPECT_FALSE(flying.get()) << "gone once it arrived";
  roster->onTransmissonExp();
  EXPECT_EQ(GameUtilities::GetHeroData(99)->GetExp(), 2);
  EXPECT_EQ(UserInfo::ExpStorage, 18);
  EXPECT_EQ(roster->txtExp->text(),
            "2/" + std::to_string(GameUtilities::GetRequireUpgradeByLevel(2)));
  frames(5);
  EXPECT_EQ(log.count("no figure Hero99"), 1);
  EXPECT_EQ(log.count("no picture avatar_pet99-lvl1"), 1);
  // Back to a monster with art: its figure is there again.
  roster->FocusMonster(1);
  EXPECT_TRUE(roster->currentPetController);
}

}  // namespace
}  // namespace qv::e2e
