#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Sprite.h"
#include "game/screens/CampaignController.h"
#include "game/screens/MapRoad.h"
#include "game/screens/MapView.h"
#include "game/services/UserInfo.h"
#include "game/shared/GameStatic.h"

namespace {

using qv::Vec2;

float distance(Vec2 a, Vec2 b) {
  return std::hypot(a.x - b.x, a.y - b.y);
}

// Distance from a point to a line of straight stretches.
float toLine(const std::vector<Vec2>& line, Vec2 p) {
  float best = 1e9f;
  for (size_t i = 1; i < line.size(); ++i) {
    const Vec2 a = line[i - 1], b = line[i];
    const float dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
    const float t =
        len2 > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / len2, 0.0f, 1.0f) : 0.0f;
    best = std::min(best, distance(p, {a.x + dx * t, a.y + dy * t}));
  }
  return best;
}

TEST(MapRoadTest, LineRunsThroughEveryPointInFewStraightStretches) {
  const std::vector<Vec2> points = {
      {-1300, -380}, {-1050, 230}, {-800, -120}, {-550, 400}, {-300, -480}};
  const auto line = MapRoad::Line(points, MapRoad::kTolerance);
  ASSERT_GE(line.size(), 8u) << "the bends are bent";
  EXPECT_LE(line.size(), 80u) << "straight stretches, not a piece per step";
  EXPECT_LT(distance(line.front(), points.front()), 0.01f);
  EXPECT_LT(distance(line.back(), points.back()), 0.01f);
  // Through each node, not just near the ends.
  for (const Vec2& p : points)
    EXPECT_LT(toLine(line, p), MapRoad::kTolerance + 0.01f) << p.x << "," << p.y;
  for (size_t i = 1; i < line.size(); ++i)
    EXPECT_GT(distance(line[i - 1], line[i]), 0.0f) << i;
}

TEST(MapRoadTest, StraightRoadIsOneStretch) {
  const auto line = MapRoad::Line({{0, 0}, {300, 300}}, MapRoad::kTolerance);
  ASSERT_EQ(line.size(), 2u);
  EXPECT_LT(distance(line[1], {300, 300}), 0.01f);
  EXPECT_TRUE(MapRoad::Line({{5, 5}}, MapRoad::kTolerance).empty());
  EXPECT_TRUE(MapRoad::Line({}, MapRoad::kTolerance).empty());
}

// The map lays each page's road through that page's points on to the next page's first one,
// and again after the points moved (the node editor rebuilds the map).
TEST(MapRoadTest, MapLaysItsRoadThroughItsPointsAndFollowsThemWhenRebuilt) {
  qv::Engine engine;
  engine.makeCurrent();
  qv::Camera camera{1536, 2248};
  qv::Camera::setMain(&camera);
  UserInfo::Node = 3;
  GameStatic::MapCampaignRecentPage = 0;
  GameStatic::FirstInitCampaign = false;
  auto piece = std::make_shared<qv::Sprite>();
  piece->w = 128;
  piece->h = 64;
  piece->pixelsPerUnit = 1;
  auto* go = qv::GameObject::create("Campaign");
  auto* map = go->addComponent<CampaignController>();
  map->spriteLoader = [piece](const std::string&, const std::string& name) {
    return name == "map_road" || name == "map_road_joint" ? piece : nullptr;
  };
  map->initMap();
  // The road's corners: where its round joints lie.
  auto corners = [&](MapRoad* road) {
    std::vector<Vec2> out;
    for (qv::Transform* c : road->transform().children())
      if (c->gameObject()->name() == "Joint") out.push_back(c->localPosition().xy());
    return out;
  };
  auto roadPoints = [&](MapView* view) { return corners(view->road); };
  auto near = [](const std::vector<Vec2>& corners, Vec2 p) { return toLine(corners, p); };
  MapView* first = map->mapViews[0];
  ASSERT_NE(first->road, nullptr);
  EXPECT_GT(first->road->PieceCount(), 20);
  EXPECT_LT(first->road->PieceCount(), 400);
  std::vector<Vec2> pieces = roadPoints(first);
  for (qv::Transform* point : first->PointCollect)
    EXPECT_LT(near(pieces, point->localPosition().xy()), MapRoad::kTolerance + 0.01f)
        << point->gameObject()->name();
  // Its stretch to the next page runs from the last node to the next page's first one (4096 to
  // the right of the first page).
  ASSERT_NE(first->roadToNext, nullptr);
  const std::vector<Vec2> link = corners(first->roadToNext);
  const Vec2 next = map->mapViews[1]->PointCollect.front()->localPosition().xy();
  EXPECT_LT(near(link, {next.x + float(map->maxWidth), next.y}), MapRoad::kTolerance + 0.01f);
  EXPECT_LT(near(link, first->PointCollect.back()->localPosition().xy()),
            MapRoad::kTolerance + 0.01f);
  // Only the page shown shows its own road; the stretch between them shows from both.
  map->currentPage = 1;
  map->showRoads(false);
  EXPECT_TRUE(first->road->gameObject()->activeSelf());
  EXPECT_FALSE(map->mapViews[1]->road->gameObject()->activeSelf());
  EXPECT_TRUE(first->roadToNext->gameObject()->activeSelf());
  map->showRoads(true);
  EXPECT_TRUE(map->mapViews[1]->road->gameObject()->activeSelf());

  // A point moved: the rebuilt road goes through its new place.
  qv::Transform* moved = first->PointCollect[2];
  moved->setLocalPosition({moved->localPosition().x, 300, 0});
  map->ReloadMapByEdit();
  engine.runFrame(1.0 / 60);
  pieces = roadPoints(first);
  EXPECT_LT(near(pieces, {moved->localPosition().x, 300}), MapRoad::kTolerance + 0.01f);
  qv::destroy(go);
  engine.runFrame(1.0 / 60);
  qv::Camera::setMain(nullptr);
  UserInfo::Node = 0;
}

}  // namespace
