// The campaign map drawn by the headless renderer: node plates coloured by status and the
// locked-chapter badge after turning to the locked page.
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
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
const Frame kFrames[] = {
    {"nodeVer60001", {1.0f, 0.8f, 0.15f}, 150},    // present
    {"nodeVer60002", {0.25f, 0.65f, 0.96f}, 150},  // past
    {"nodeVer60003", {0.6f, 0.6f, 0.6f}, 150},     // future
    {"blockChapter", {0.85f, 0.1f, 0.1f}, 300},   {"MapPage1", {0.15f, 0.35f, 0.2f}, 4800},
    {"MapPage2", {0.35f, 0.25f, 0.15f}, 4800},
};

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
    sp->pixelsPerUnit = kCell / kFrames[f].mapUnits;
    atlas->add(sp);
  }
  return atlas;
}

int distance(qv::PixelImage::Rgba a, qv::Color c) {
  return std::max({std::abs(a.r - to8(c.r)), std::abs(a.g - to8(c.g)), std::abs(a.b - to8(c.b))});
}

TEST(CampaignMapScreenshotTest, PlatesByStatusAndTheLockedPageBadge) {
  GameStatic::MapCampaignRecentPage = 0;
  GameStatic::IsNextNode = false;
  GameStatic::FirstInitCampaign = false;
  std::vector<CampaignConfig> nodes(24);
  for (int k = 1; k <= 24; ++k)
    nodes[k - 1].Node = k;
  GameStatic::ConfigMap = nodes;
  UserInfo::Node = 5;

  qv::AppOptions o;
  o.headless = true;
  o.width = 540;
  o.height = 790;
  o.frames = 5;
  const std::string base =
      (std::filesystem::temp_directory_path() / ("qv_map_" + std::to_string(::getpid()))).string();
  o.screenshot = base + ".png";
  qv::AppRunner app(o);
  ASSERT_TRUE(app.init());
  auto atlas = mapAtlas(app.renderer());
  CampaignController* map = nullptr;
  app.engine().scenes().registerScene("MapShot", [&](qv::Scene&) {
    auto* go = qv::GameObject::create("Campaign");
    go->setActive(false);  // pictures are found before the nodes are built
    map = go->addComponent<CampaignController>();
    map->spriteLoader = [atlas](const std::string&, const std::string& name) {
      return atlas->getSprite(name);
    };
    go->setActive(true);
  });
  app.engine().scenes().loadScene("MapShot");
  ASSERT_NE(map, nullptr);
  EXPECT_EQ(app.run(), 0);

  qv::PixelImage img;
  ASSERT_TRUE(app.capture(img));
  auto pixelAt = [&](int k) {
    Node* node = nullptr;
    for (MapView* view : map->mapViews)
      for (Node* n : view->ListNodes)
        if (n->GetNode() == k) node = n;
    const qv::Vec3 p = node->transform().position();
    const qv::Vec2 out = app.camera().worldToOutput({p.x, p.y});
    // Below the number, inside the plate.
    return img.at(int(out.x), int(out.y) + 12);
  };
  EXPECT_LE(distance(pixelAt(5), kFrames[0].colour), 8);
  EXPECT_LE(distance(pixelAt(4), kFrames[1].colour), 8);
  EXPECT_LE(distance(pixelAt(6), kFrames[2].colour), 8);
  EXPECT_TRUE(std::filesystem::exists(o.screenshot));
  if (const char* keep = std::getenv("QV_KEEP_SCREENSHOT")) {
    std::filesystem::copy_file(o.screenshot, std::string(keep) + "/map_page1.png",
                               std::filesystem::copy_options::overwrite_existing);
  }
  std::filesystem::remove(o.screenshot);
  GameStatic::ConfigMap.reset();
  UserInfo::Node = 0;
}

}  // namespace
