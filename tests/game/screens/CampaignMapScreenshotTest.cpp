// The campaign map drawn by the headless renderer: node plates coloured by status and the
// locked-chapter badge after turning to the locked page.
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/app/AppRunner.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/PixelImage.h"
#include "engine/render/SpriteAtlas.h"
#include "game/screens/CampaignController.h"
#include "game/screens/MapView.h"
#include "game/screens/Node.h"
#include "game/services/UserInfo.h"
#include "game/shared/GameStatic.h"

namespace {

constexpr int kCell = 64;
struct Frame {
  const char* name;
  qv::Color colour;
  float mapUnits;  // drawn width on the map
};
// The tests pick expected colours by position in this table (0 present, 1 past, 2 future, 3 badge,
// 5 second page), so a new frame belongs at the end.
const Frame kFrames[] = {
    {"nodeVer60001", {1.0f, 0.8f, 0.15f}, 150},    // present
    {"nodeVer60002", {0.25f, 0.65f, 0.96f}, 150},  // past
    {"nodeVer60003", {0.6f, 0.6f, 0.6f}, 150},     // future
    {"blockChapter", {0.85f, 0.1f, 0.1f}, 300},
    {"MapPage1", {0.15f, 0.35f, 0.2f}, 4800},
    {"MapPage2", {0.35f, 0.25f, 0.15f}, 4800},
    {"mask", {1.0f, 1.0f, 1.0f}, 64},  // any size: the map stretches it
};

// Clamps before scaling, so a channel outside 0 to 1 cannot wrap in the byte. The badge's red,
// 0.85, becomes 216.75 and rounds to 217.
uint8_t to8(float v) {
  return uint8_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
}

// Flat pictures drawn in code, one square frame each, sized for the map's units.
std::shared_ptr<qv::SpriteAtlas> mapAtlas(qv::Renderer& renderer) {
  const int n = static_cast<int>(std::size(kFrames));
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, kCell * n, kCell, 32, SDL_PIXELFORMAT_RGBA32);
  for (int f = 0; f < n; ++f) {
    SDL_Rect r{f * kCell, 0, kCell, kCell};
    const qv::Color& c = kFrames[f].colour;
    SDL_FillRect(s, &r, SDL_MapRGBA(s->format, to8(c.r), to8(c.g), to8(c.b), 255));
  }
  auto page = renderer.createTexture(s, "MapAtlas");
  SDL_FreeSurface(s);
  auto atlas = std::make_shared<qv::SpriteAtlas>("MainSpriteAtlas", page);
  for (int f = 0; f < n; ++f) {
    auto sp = std::make_shared<qv::Sprite>();
    sp->name = kFrames[f].name;
    sp->texture = page;
    sp->x = f * kCell;
    sp->w = sp->h = kCell;
    // A sprite is drawn at its pixels divided by pixelsPerUnit. For a node plate that is 64 / (64
    // / 150) = 150 units, whatever the size of the cell.
    sp->pixelsPerUnit = kCell / kFrames[f].mapUnits;
    atlas->add(sp);
  }
  return atlas;
}

// The largest difference on one of the three channels; alpha is ignored. The tests accept up to 8
// of 255, which leaves room for rounding and filtering.
int distance(qv::PixelImage::Rgba a, qv::Color c) {
  return std::max({std::abs(a.r - to8(c.r)), std::abs(a.g - to8(c.g)), std::abs(a.b - to8(c.b))});
}

// One headless run of the map; `recentPage` > 0 reopens that page as after a battle.
struct Shot {
  std::unique_ptr<qv::AppRunner> app;
  // Points into the scene that `app` runs, so it is good only while `app` lives. It stays null
  // until the scene's builder has run.
  CampaignController* map = nullptr;
  qv::PixelImage img;
  std::string file;

  // `dy` is added after the projection, in output pixels and downwards, so the offset does not
  // change with the camera's scale.
  qv::PixelImage::Rgba at(qv::Vec3 world, int dy = 0) {
    const qv::Vec2 out = app->camera().worldToOutput({world.x, world.y});
    return img.at(int(out.x), int(out.y) + dy);
  }
  Node* node(int k) {
    for (MapView* view : map->mapViews)
      for (Node* n : view->ListNodes)
        if (n->GetNode() == k) return n;
    return nullptr;
  }
  // With QV_KEEP_SCREENSHOT set to an existing directory the picture is copied there first. The
  // temporary file is removed either way, so this comes last in a test.
  void keep(const std::string& name) {
    if (const char* dir = std::getenv("QV_KEEP_SCREENSHOT")) {
      std::filesystem::copy_file(file, std::string(dir) + "/" + name,
                                 std::filesystem::copy_options::overwrite_existing);
    }
    std::filesystem::remove(file);
  }
};

// Returns void because the ASSERT macros need it. A fatal failure only leaves this function, not
// the calling test, which is why the tests check `shot.map` again.
void shoot(Shot& shot, int playerNode, int recentPage) {
  GameStatic::MapCampaignRecentPage = recentPage;
  GameStatic::IsNextNode = false;
  GameStatic::FirstInitCampaign = recentPage > 0;
  // Page p starts 4096 units further left than the one before: page 2 gives -4096. Page 0, a first
  // entry, is treated as page 1 and gives 0.
  GameStatic::RecentPositionMap = {static_cast<float>((1 - std::max(1, recentPage)) * 4096), 0};
  std::vector<CampaignConfig> nodes(24);
  for (int k = 1; k <= 24; ++k)
    nodes[k - 1].Node = k;
  GameStatic::ConfigMap = nodes;
  UserInfo::Node = playerNode;

  qv::AppOptions o;
  o.headless = true;
  o.width = 540;
  o.height = 790;
  o.frames = 5;
  // The process id and the page keep the two tests, and runs side by side, from writing to one
  // file.
  shot.file = (std::filesystem::temp_directory_path() /
               ("qv_map_" + std::to_string(::getpid()) + "_" + std::to_string(recentPage) + ".png"))
                  .string();
  o.screenshot = shot.file;
  shot.app = std::make_unique<qv::AppRunner>(o);
  ASSERT_TRUE(shot.app->init());
  auto atlas = mapAtlas(shot.app->renderer());
  shot.app->engine().scenes().registerScene("MapShot", [&](qv::Scene&) {
    auto* go = qv::GameObject::create("Campaign");
    go->setActive(false);  // pictures are found before the nodes are built
    shot.map = go->addComponent<CampaignController>();
    // The loader holds its own reference to the atlas, so the pictures outlive this function's
    // local pointer. It has to be set before the object is activated below.
    shot.map->spriteLoader = [atlas](const std::string&, const std::string& name) {
      return atlas->getSprite(name);
    };
    go->setActive(true);
  });
  // Runs the builder registered above before it returns, so `shot.map` can be checked on the next
  // line.
  shot.app->engine().scenes().loadScene("MapShot");
  ASSERT_NE(shot.map, nullptr);
  EXPECT_EQ(shot.app->run(), 0);
  ASSERT_TRUE(shot.app->capture(shot.img));
  EXPECT_TRUE(std::filesystem::exists(shot.file));
  // These are static and would otherwise carry over into the next test of the process.
  GameStatic::ConfigMap.reset();
  UserInfo::Node = 0;
}

// Scales the colour channels and leaves alpha at its default. A factor of 0.4 turns the second
// page's red of 0.35 into 0.14, or 36 of 255.
qv::Color times(qv::Color c, float k) {
  return {c.r * k, c.g * k, c.b * k};
}

TEST(CampaignMapScreenshotTest, PlatesByStatus) {
  Shot shot;
  shoot(shot, 5, 0);
  ASSERT_NE(shot.map, nullptr);
  // Below the number, inside the plate.
  EXPECT_LE(distance(shot.at(shot.node(5)->transform().position(), 12), kFrames[0].colour), 8);
  EXPECT_LE(distance(shot.at(shot.node(4)->transform().position(), 12), kFrames[1].colour), 8);
  EXPECT_LE(distance(shot.at(shot.node(6)->transform().position(), 12), kFrames[2].colour), 8);
  shot.keep("map_page1.png");
}

TEST(CampaignMapScreenshotTest, LockedPageIsShadedAndCarriesTheBadge) {
  Shot shot;
  // Node 5 lies on the first page, so reopening on page 2 shows a page the player has not reached.
  shoot(shot, 5, 2);
  ASSERT_NE(shot.map, nullptr);
  EXPECT_EQ(shot.map->currentPage, 2);
  EXPECT_LE(distance(shot.at({0, 0, 0}), kFrames[3].colour), 8);  // the badge, mid-screen
  // Empty map far from the badge and the nodes: the page's picture under the dark overlay.
  EXPECT_LE(distance(shot.at({0, 4.2f, 0}), times(kFrames[5].colour, 0.4f)), 8);
  shot.keep("map_page2_locked.png");
}

}  // namespace
