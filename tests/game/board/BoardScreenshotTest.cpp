// A board mid-link drawn by the headless renderer: dimmed tiles outside the group, highlighted
// linked tiles, and the link line between them.
#include <SDL.h>
#include <gtest/gtest.h>

#include <unistd.h>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "BoardFixture.h"
#include "engine/app/AppRunner.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Transform.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/SpriteAtlas.h"
#include "game/board/BoardFigure.h"
#include "game/board/BoardPool.h"
#include "game/board/CameraHelper.h"
#include "game/board/GameLogicBasic.h"
#include "game/board/HexaController.h"
#include "game/board/UtilitiesBoard.h"

namespace {

constexpr int kCell = 64;
// Entry c is the colour of tile number c + 1, so kColours[0] belongs to the tiles named "1". The
// expected pixel colours at the end of the test use the same offset.
const qv::Color kColours[8] = {{0.9f, 0.2f, 0.2f},   {0.2f, 0.6f, 0.95f}, {0.3f, 0.85f, 0.3f},
                               {0.95f, 0.85f, 0.2f}, {0.7f, 0.3f, 0.9f},  {0.95f, 0.55f, 0.15f},
                               {0.3f, 0.9f, 0.85f},  {0.95f, 0.45f, 0.7f}};
// Normal, dimmed ("_1") and highlighted ("_2") forms.
const float kForm[3] = {0.8f, 0.4f, 1.0f};

// Clamps before scaling so an out-of-range channel cannot wrap in the byte. The atlas and the
// pixel checks both round through here, so 0.9 dimmed by 0.4 is 91.8 and becomes 92 on both sides.
uint8_t to8(float v) {
  return uint8_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
}

// Tile pictures drawn in code: a flat-topped hexagon per colour and form.
std::shared_ptr<qv::SpriteAtlas> tileAtlas(qv::Renderer& renderer) {
  // One row per colour and one column per form, 192 by 512 pixels in all. The sprite rectangles
  // cut further down rely on this layout.
  SDL_Surface* s =
      SDL_CreateRGBSurfaceWithFormat(0, kCell * 3, kCell * 8, 32, SDL_PIXELFORMAT_RGBA32);
  // The hexagon loop skips the corners of each cell, so they keep this transparent fill and
  // neighbouring tiles show through.
  SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 0, 0, 0, 0));
  auto* px = static_cast<uint8_t*>(s->pixels);
  for (int c = 0; c < 8; ++c)
    for (int f = 0; f < 3; ++f)
      for (int y = 0; y < kCell; ++y)
        for (int x = 0; x < kCell; ++x) {
          // Maps the pixel's centre to the range -1 to 1 across the cell. With 64 pixels, x = 0
          // gives about -0.984 and x = 63 gives about 0.984, so the shape is symmetric.
          const float u = (x + 0.5f) / kCell * 2 - 1, v = (y + 0.5f) / kCell * 2 - 1;
          const float ax = std::fabs(u), ay = std::fabs(v);
          // The first test cuts the flat top and bottom, the second the four slanted sides. At ay
          // = 0 the shape reaches ax = 1, and at ay = 0.866 it reaches ax = 0.5.
          if (!(ay <= 0.866f && ax * 0.866f + ay * 0.5f <= 0.866f)) continue;
          // Rows are stepped by the surface's pitch, since SDL may pad them beyond width times
          // four. RGBA32 fixes the byte order as red, green, blue, alpha on any machine.
          uint8_t* p = px + (c * kCell + y) * s->pitch + (f * kCell + x) * 4;
          p[0] = to8(kColours[c].r * kForm[f]);
          p[1] = to8(kColours[c].g * kForm[f]);
          p[2] = to8(kColours[c].b * kForm[f]);
          p[3] = 255;
        }
  auto page = renderer.createTexture(s, "TileAtlas");
  // px points into this surface, so it must not be used from here on.
  SDL_FreeSurface(s);
  auto atlas = std::make_shared<qv::SpriteAtlas>("TileAtlas", page);
  const char* suffix[3] = {"", "_1", "_2"};
  for (int c = 0; c < 8; ++c)
    for (int f = 0; f < 3; ++f) {
      auto sp = std::make_shared<qv::Sprite>();
      // Colour index 1 in form 2 is named "2_2", and form 0 has the bare number.
      sp->name = std::to_string(c + 1) + suffix[f];
      sp->texture = page;
      sp->x = f * kCell;
      sp->y = c * kCell;
      sp->w = sp->h = kCell;
      // With as many pixels per unit as the cell is wide, a picture measures one world unit before
      // the tile's own scale.
      sp->pixelsPerUnit = kCell;
      atlas->add(sp);
    }
  return atlas;
}

// The smallest figure the board can take as a hero: a settable branch and a fixed damage.
class Party : public BoardFigure {
 public:
  int branch = 1;
  int32_t GetBranch() const override { return branch; }
  float GetDamageByLevel() const override { return 10; }
};

// The largest difference over the three colour channels, with alpha ignored. Colour 2 dimmed is
// (20, 61, 97) and normal is (41, 122, 194), a distance of 97, so a limit of 8 tells the forms
// apart but allows small rendering differences.
int distance(qv::PixelImage::Rgba a, qv::Color c, float k) {
  return std::max(
      {std::abs(a.r - to8(c.r * k)), std::abs(a.g - to8(c.g * k)), std::abs(a.b - to8(c.b * k))});
}

TEST(BoardScreenshotTest, MidLinkShowsFocusHighlightAndLine) {
  boardtest::GameStaticGuard guard;
  qv::AppOptions o;
  o.headless = true;
  o.width = 540;
  o.height = 960;
  o.frames = 10;
  // The process id keeps test processes that run at the same time from writing to one file.
  o.screenshot =
      (std::filesystem::temp_directory_path() / ("qv_board_" + std::to_string(::getpid()) + ".png"))
          .string();
  qv::AppRunner app(o);
  ASSERT_TRUE(app.init());
  // Seeded before the scene is loaded, so that random draws made while building the board repeat
  // from run to run.
  qv::Random::seedAll(3);
  GameLogicBasic* board = nullptr;
  // The builder runs when the scene is loaded and hands the board out through the captured
  // pointer, which is why the pointer is checked right after loadScene.
  app.engine().scenes().registerScene("BoardShot", [&](qv::Scene&) {
    qv::GameObject::create("PoolManager")->addComponent<CodeBoardPool>();
    qv::GameObject::create("CameraHelper")->addComponent<CameraHelper>()->Measure(&app.camera());
    qv::GameObject* root = qv::GameObject::create("Battle");
    board = root->addComponent<GameLogicBasic>();
    board->transformGrid = &qv::GameObject::create("Grid", &root->transform())->transform();
    board->GamePlayAtlas = tileAtlas(app.renderer());
    board->initBasic();
    board->setUpGameStatic();
    // One hero for each of the three branches the tiles below use.
    for (int c = 1; c <= 3; ++c) {
      auto* f = qv::GameObject::create("Pet")->addComponent<Party>();
      f->branch = c;
      board->ListMyHero.push_back(qv::ObjRef<BoardFigure>(f));
    }
    // Column 0 is colour 1; the rest alternates 2 and 3 so column 0 is the only group.
    for (int x = 0; x < 9; ++x)
      for (int y = 0; y < UtilitiesBoard::GetMaxGridYByGridX(x); ++y)
        board->initHexa(x, y, UtilitiesBoard::GetCellPosition(x, y), x == 0 ? 1 : 2 + (x % 2),
                        Enums::TypeHexa::Normal);
    board->SetAllowAction(true);
    board->showFocusBoard(false, nullptr);
  });
  app.engine().scenes().loadScene("BoardShot");
  ASSERT_NE(board, nullptr);
  // The link starts at the top of column 0 and grows down by one adjacent tile at a time. Three of
  // the column's six tiles stay unlinked, which the check of the normal picture needs.
  board->HandleMouseDown(board->at(0, 0), false);
  board->drawLinkCell(board->at(0, 1), false);
  board->drawLinkCell(board->at(0, 2), false);
  // Sets a known colour on the lines before the frames are drawn, so the sample between two tiles
  // can be compared with plain white.
  for (auto& [key, line] : board->pairsEffectLinked)
    line->getComponent<qv::LineRenderer>()->color = qv::Color(1, 1, 1, 1);
  EXPECT_EQ(app.run(), 0);
  qv::PixelImage img;
  ASSERT_TRUE(app.capture(img));
  auto at = [&](qv::Vec2 world) {
    qv::Vec2 p = app.camera().worldToOutput(world);
    return img.at(int(p.x), int(p.y));
  };
  auto centre = [&](int x, int y) {
    qv::Vec3 p = board->at(x, y)->transform().position();
    return qv::Vec2{p.x, p.y};
  };
  // Samples are taken this far to the right of the centre, because the line runs down through the
  // centres and would hide the tile's colour there.
  const float side = GameStatic::ScaleTile * 0.3f;
  // A tile outside the group is dimmed; a linked tile is highlighted (beside the line).
  EXPECT_LE(distance(at(centre(4, 4)), kColours[1], kForm[1]), 8);
  EXPECT_LE(distance(at(centre(0, 1) + qv::Vec2{side, 0}), kColours[0], kForm[2]), 8);
  // The group's unlinked tiles keep their normal picture.
  EXPECT_LE(distance(at(centre(0, 4) + qv::Vec2{side, 0}), kColours[0], kForm[0]), 8);
  // The line runs through the tile centres between 0_0 and 0_1.
  const qv::Vec2 mid = (centre(0, 0) + centre(0, 1)) * 0.5f;
  EXPECT_LE(distance(at(mid), {1, 1, 1}, 1), 8);
  EXPECT_TRUE(std::filesystem::exists(o.screenshot));
  // Any value of the variable, even an empty one, keeps the picture for viewing.
  if (!std::getenv("QV_KEEP_SCREENSHOT")) std::filesystem::remove(o.screenshot);
}

}  // namespace
