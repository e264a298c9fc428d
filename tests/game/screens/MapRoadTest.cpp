#include <gtest/gtest.h>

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

// The nearest piece of a trail to a point.
float nearest(const std::vector<MapRoad::Piece>& trail, Vec2 p) {
  float best = 1e9f;
  for (const auto& piece : trail)
    best = std::min(best, distance(piece.position, p));
  return best;
}

TEST(MapRoadTest, TrailRunsThroughEveryPointEvenlySpaced) {
  const std::vector<Vec2> points = {
      {-1300, -380}, {-1050, 230}, {-800, -120}, {-550, 400}, {-300, -480}};
  const float spacing = 56;
  const auto trail = MapRoad::Trail(points, spacing);
  ASSERT_GT(trail.size(), 10u);
  EXPECT_LT(distance(trail.front().position, points.front()), 0.01f);
  EXPECT_LT(distance(trail.back().position, points.back()), 0.01f);
  // The curve passes through each node, not just near the ends.
  for (const Vec2& p : points)
    EXPECT_LT(nearest(trail, p), spacing * 0.51f) << p.x << "," << p.y;
  // Even steps along the curve, never a gap wider than the road.
  for (size_t i = 1; i < trail.size(); ++i)
    EXPECT_LE(distance(trail[i - 1].position, trail[i].position), spacing * 1.001f) << i;
}

TEST(MapRoadTest, StraightRoadPointsAlongItself) {
  const auto trail = MapRoad::Trail({{0, 0}, {300, 300}}, 50);
  ASSERT_GE(trail.size(), 9u);
  for (const auto& piece : trail) {
    EXPECT_NEAR(piece.degrees, 45.0f, 0.5f);
    EXPECT_NEAR(piece.position.x, piece.position.y, 0.5f);
  }
  EXPECT_TRUE(MapRoad::Trail({{5, 5}}, 50).empty());
  EXPECT_TRUE(MapRoad::Trail({}, 50).empty());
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
    return name == "map_road" || name == "map_road_edge" ? piece : nullptr;
  };
  map->initMap();
  auto roadPoints = [&](MapView* view) {
    std::vector<Vec2> out;
    for (qv::Transform* c : view->road->transform().children())
      if (c->gameObject()->name() == "Road") out.push_back(c->localPosition().xy());
    return out;
  };
  auto near = [](const std::vector<Vec2>& pieces, Vec2 p) {
    float best = 1e9f;
    for (Vec2 q : pieces)
      best = std::min(best, distance(p, q));
    return best;
  };
  MapView* first = map->mapViews[0];
  ASSERT_NE(first->road, nullptr);
  EXPECT_GT(first->road->PieceCount(), 100);
  std::vector<Vec2> pieces = roadPoints(first);
  for (qv::Transform* point : first->PointCollect)
    EXPECT_LT(near(pieces, point->localPosition().xy()), MapRoad::kWidth)
        << point->gameObject()->name();
  // It reaches the next page's first node (4096 to the right of the first page).
  const Vec2 next = map->mapViews[1]->PointCollect.front()->localPosition().xy();
  EXPECT_LT(near(pieces, {next.x + float(map->maxWidth), next.y}), MapRoad::kWidth);

  // A point moved: the rebuilt road goes through its new place.
  qv::Transform* moved = first->PointCollect[2];
  moved->setLocalPosition({moved->localPosition().x, 300, 0});
  map->ReloadMapByEdit();
  engine.runFrame(1.0 / 60);
  pieces = roadPoints(first);
  EXPECT_LT(near(pieces, {moved->localPosition().x, 300}), MapRoad::kWidth);
  qv::destroy(go);
  engine.runFrame(1.0 / 60);
  qv::Camera::setMain(nullptr);
  UserInfo::Node = 0;
}

}  // namespace
