/*
 * Builds the campaign map, pages of nodes side by side in one container, and scrolls it. start
 * picks the page, sets the scroll range, makes the nodes and centres the player's own. Drags and
 * inertia move localPosition.x between minWorldX and maxWorldX, and placeContainer copies it to
 * the container. showChangePage turns pages; the range belongs to currentPage, so setRange has to
 * follow a change of page. A click on a node opens the popup, and OnPlayGame hands the chosen
 * battle over and starts it.
 */
#include "game/screens/CampaignController.h"

#include <algorithm>
#include <string>

#include "engine/assets/AssetLibrary.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/input/BoxCollider2D.h"
#include "engine/render/Camera.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteAtlas.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/TextMesh.h"
#include "game/screens/HomeController.h"
#include "game/screens/HomeLayout.h"
#include "game/screens/MapRoad.h"
#include "game/screens/MapView.h"
#include "game/screens/Node.h"
#include "game/screens/PopupNode.h"
#include "game/screens/TutorialNewbie.h"
#include "game/services/GameTexts.h"
#include "game/services/MainGameController.h"
#include "game/services/MaskHandleEvent.h"
#include "game/services/PopUpController.h"
#include "game/services/SceneController.h"
#include "game/services/TemplatePoolFactory.h"
#include "game/services/UserInfo.h"
#include "game/shared/GameConstant.h"
#include "game/shared/GameStatic.h"

namespace {

// Map points of a page, left to right, winding over the map's height; the front row (y 230)
// draws above the others.
constexpr float kPointX0 = -1300.0f;
// Point j lies at -1300 + 250 * j, so the twelfth (j = 11) is at 1450.
constexpr float kPointStep = 250.0f;
constexpr float kPointY[CampaignController::kNodesPerPage] = {-380, 230,  -120, 400,  -480, 230,
                                                              60,   -360, 230,  -200, 420,  -60};
constexpr float kInertiaClamp = 50.0f;
// Compared with the scaled and clamped drag step of one event, not with the whole way dragged.
constexpr float kDragToTurnPage = 10.0f;
// Inertia lost per second: the largest step, 50, runs out in about 0.77 seconds.
constexpr float kInertiaDecay = 65.0f;
// Bounds the loop in showNodeToCenter, which could otherwise swing from side to side for ever when
// one step is wider than the centre zone.
constexpr int kMaxCentreSteps = 200;
constexpr float kPageHeight = 3000.0f;
// Page backgrounds: slide, width and centre (map units) so that the picture covers what the
// screen shows over the whole scroll range, wide screens included.
constexpr float kBackSlide = 512.0f;
constexpr float kBackWidth = 4608.0f;
constexpr float kBackCentreX = 128.0f;
constexpr int kBackOrder = -10;

}  // namespace

void CampaignController::awake() {
  qv::Singleton<CampaignController>::awake();
  // Parts and hooks set from outside before awake are kept; defaults fill the empty ones.
  if (!mapContainer) buildDefaultMap();
  if (!PrefabNode) PrefabNode = [](qv::Transform* parent) { return Node::CreateDefault(parent); };
  if (!prefabTutorialNewbie) prefabTutorialNewbie = [] { return TutorialNewbie::CreateDefault(); };
  if (!playGame) {
    playGame = [] {
      if (auto* home = HomeController::Instance()) {
        home->PlayGame();
      } else if (auto* scenes = SceneController::Instance()) {
        scenes->LoadScene("CampaignScene");
      }
    };
  }
}

// Makes the whole map in code. Everything hangs under one scaled root, so positions below it are
// in map units, while the nodes are added later by initMap.
void CampaignController::buildDefaultMap() {
  auto* root = qv::GameObject::create("MapRoot", &transform());
  worldPerMapUnit = WorldPerMapUnit();
  root->transform().setLocalScale({worldPerMapUnit, worldPerMapUnit, worldPerMapUnit});

  // Behind everything: catches presses and drags that miss the nodes.
  auto* touch = qv::GameObject::create("MapTouch", &root->transform());
  auto* touchArea = touch->addComponent<qv::BoxCollider2D>();
  touchArea->setSize({20000.0f, kPageHeight});
  touchArea->setSorting("Default", -100);

  auto* container = qv::GameObject::create("MapContainer", &root->transform());
  mapContainer = &container->transform();
  for (int p = 0; p < MAX_MAP_VIEW; ++p) {
    auto* page = qv::GameObject::create("MapView" + std::to_string(p + 1), mapContainer);
    // Page p stands p * maxWidth to the right, so the container has to move left by as much to
    // show it; setRange counts on this spacing.
    page->transform().setLocalPosition({static_cast<float>(p * maxWidth), 0, 0});
    auto* view = page->addComponent<MapView>();
    // The background slides a little while the page scrolls; its picture (a child, so the
    // slide stays small) covers the page's whole scroll range and the screen's height.
    auto* back = qv::GameObject::create("BackImage", &page->transform());
    auto* picture = qv::GameObject::create("Picture", &back->transform());
    picture->transform().setLocalPosition({kBackCentreX, 0, 0});
    auto* backSprite = picture->addComponent<qv::SpriteRenderer>();
    // All pictures start on the lower order; orderBackgrounds later lifts the one of the page
    // shown.
    backSprite->setSortingOrder(kBackOrder - 1);
    backSprite->sprite = loadSprite("", "MapPage" + std::to_string(p + 1));
    if (backSprite->sprite) {
      const qv::Vec2 size = backSprite->sprite->worldSize();
      // A picture without a size would divide by zero, so it keeps its own scale.
      if (size.x > 0 && size.y > 0) {
        picture->transform().setLocalScale({kBackWidth / size.x, kPageHeight / size.y, 1.0f});
      }
    }
    backPictures_.push_back(backSprite);
    view->backImage = &back->transform();
    view->deltaSize = kBackSlide;
    // Over the background, under the nodes.
    view->road = qv::GameObject::create("Road", &page->transform())->addComponent<MapRoad>();
    // The last page has no page to lead to, so its roadToNext stays null.
    if (p + 1 < MAX_MAP_VIEW)
      view->roadToNext =
          qv::GameObject::create("RoadToNext", &page->transform())->addComponent<MapRoad>();
    auto* points = qv::GameObject::create("Points", &page->transform());
    for (int j = 0; j < kNodesPerPage; ++j) {
      auto* point = qv::GameObject::create("Point" + std::to_string(j + 1), &points->transform());
      point->transform().setLocalPosition({kPointX0 + kPointStep * j, kPointY[j], 0});
      view->PointCollect.push_back(&point->transform());
    }
    auto* mask = qv::GameObject::create("Mask", &page->transform());
    auto* shade = mask->addComponent<qv::SpriteRenderer>();
    shade->sprite = loadSprite("", "mask");
    shade->color = qv::Color{0, 0, 0, 0.6f};
    shade->setSortingOrder(20);
    // Stretched over what the screen shows of its own page, whatever the picture's size.
    mask->transform().setLocalPosition({kBackCentreX + kBackSlide * 0.5f, 0, 0});
    if (shade->sprite) {
      const qv::Vec2 size = shade->sprite->worldSize();
      if (size.x > 0 && size.y > 0) {
        // Target size over own size: a picture 2 units high needs 3000 / 2 = 1500.
        mask->transform().setLocalScale(
            {static_cast<float>(maxWidth) / size.x, kPageHeight / size.y, 1.0f});
      }
    }
    // Hidden for now; initMap decides by maxPage which pages are shaded.
    mask->setActive(false);
    view->gameObjectMask = mask;
    mapViews.push_back(view);
  }

  // The locked-chapter badge stays on screen while the pages scroll.
  badge_ = qv::GameObject::create("IconBlock", &root->transform());
  auto* icon = qv::GameObject::create("Icon", &badge_->transform());
  iconBlock = icon->addComponent<qv::SpriteRenderer>();
  iconBlock->setSortingOrder(30);
  auto* text = qv::GameObject::create("TextStatus", &badge_->transform());
  text->transform().setLocalPosition({0, -190, 0});  // under the badge
  // Undoes the root's scale, so that the font size below counts in world units.
  text->transform().setLocalScale({1 / worldPerMapUnit, 1 / worldPerMapUnit, 1});
  textStatus = text->addComponent<qv::TextMesh>();
  textStatus->fontSize = 0.35f;
  textStatus->outline = true;
  textStatus->setSortingOrder(31);
  badge_->setActive(false);
}

float CampaignController::WorldPerMapUnit() {
  return HomeLayout::Current().worldPerCanvasUnit;
}

// World width divided by world units per map unit: a screen 10 wide at 0.01 shows 1000 map units.
float CampaignController::VisibleMapWidth() {
  const HomeLayout layout = HomeLayout::Current();
  return layout.worldWidth / layout.worldPerCanvasUnit;
}

void CampaignController::start() {
  const int32_t n = UserInfo::Node;
  // Whole-number division: with 12 nodes to a page, node 12 gives page 1 and node 13 page 2. Nodes
  // past the last page stay on the last page.
  maxPage = std::min((n - 1) / kNodesPerPage + 1, MAX_MAP_VIEW);
  // 0 stands for no remembered page, so after an advance the map opens on the furthest page
  // reached.
  if (GameStatic::IsNextNode) GameStatic::MapCampaignRecentPage = 0;
  currentPage =
      GameStatic::MapCampaignRecentPage != 0 ? GameStatic::MapCampaignRecentPage : maxPage;
  // Also stores currentPage as the recent page, which moveToPresent reads below.
  setRange();
  const qv::Vec3 p = mapContainer->localPosition();
  localPosition = {p.x, p.y};
  // The nodes must exist before moveToPresent looks through them for the player's own.
  initMap();
  enableDrag = true;
  moveToPresent(true);

  // The guided first steps belong to a player still on node 1, and one tutorial object is enough.
  if (n == 1 && !tutorialNewbie && prefabTutorialNewbie) {
    if (TutorialNewbie* tutorial = prefabTutorialNewbie()) {
      tutorial->transform().setPosition({0, 0, 0});
      tutorialNewbie = qv::ObjRef<TutorialNewbie>(tutorial);
      placeTutorial();
      UserInfo::IsNewbie = true;
      showTutorialCaption("tutorial_map_node");
    }
  }
}

// Puts the tutorial's hand one world unit above the first node and its mask on the node. The
// positions are in world space, so this has to run again whenever the map has moved; without a
// tutorial or a node it does nothing.
void CampaignController::placeTutorial() {
  TutorialNewbie* tutorial = tutorialNewbie.get();
  Node* first =
      (!mapViews.empty() && !mapViews[0]->ListNodes.empty()) ? mapViews[0]->ListNodes[0] : nullptr;
  if (!tutorial || !first) return;
  const qv::Vec3 at = first->transform().position();
  if (tutorial->TransformHand) tutorial->TransformHand->setPosition({at.x, at.y + 1, at.z});
  if (tutorial->SpriteMaskBoss) tutorial->SpriteMaskBoss->transform().setPosition(at);
}

// Works out how far the container may travel for currentPage. maxWorldX shows the page's left end
// and minWorldX its right end, as the map moves left to show what lies on the right. Page 1 starts
// from 1024, page 2 from 1024 - maxWidth.
void CampaignController::setRange() {
  GameStatic::MapCampaignRecentPage = currentPage;
  maxWorldX = static_cast<float>((1 - currentPage) * maxWidth) + 1024.0f;
  // A zero scale would divide by zero below, so it counts as 1.
  const float scaleX = transform().localScale().x != 0.0f ? transform().localScale().x : 1.0f;
  const float designVisible = GameConstant::FIX_WIDTH / scaleX;
  minWorldX = maxWorldX - static_cast<float>(maxWidth) + designVisible;
  // A screen wider than the design width shows more of the page at once: the range shrinks
  // from both ends so that the part of the page a phone can scroll over stays reachable (a
  // page that fits whole stands still in the middle of it).
  const float visible = VisibleMapWidth() / scaleX;
  if (visible > designVisible) {
    // A screen 400 units wider than the design takes 200 from either end.
    const float extra = (visible - designVisible) * 0.5f;
    maxWorldX -= extra;
    minWorldX += extra;
    // Once the ends have crossed, both become their middle; std::clamp needs its lower bound not
    // to exceed its upper one.
    if (minWorldX > maxWorldX) maxWorldX = minWorldX = (maxWorldX + minWorldX) * 0.5f;
  }
  fitBackgrounds(visible);
}

// Widens the backgrounds and shades until they cover the screen at both ends of the scroll range.
// Needs the range that setRange has just computed, so it is called last there.
void CampaignController::fitBackgrounds(float visible) {
  // Page-local x of the screen's middle at either end of the range (the same on every page),
  // and how far the screen reaches from a picture's middle there.
  const float offset = maxWorldX - static_cast<float>((1 - currentPage) * maxWidth);
  const float atStart = -offset;
  const float atEnd = -offset + (maxWorldX - minWorldX);
  // Half the width a picture needs: the larger distance between screen middle and picture middle
  // at the two ends, plus half a screen. With a distance of 1000 and a screen of 2000 that is
  // 2000, so the picture must be 4000 wide.
  auto reach = [&](float centreAtStart, float centreAtEnd) {
    return std::max(std::abs(atStart - centreAtStart), std::abs(atEnd - centreAtEnd)) +
           visible * 0.5f;
  };
  // The background moves by kBackSlide between the ends, hence two centres; the width may grow but
  // does not fall under kBackWidth.
  const float backWidth = std::max(kBackWidth, 2 * reach(kBackCentreX, kBackCentreX + kBackSlide));
  for (qv::SpriteRenderer* picture : backPictures_) {
    if (!picture || !picture->sprite) continue;
    const qv::Vec2 size = picture->sprite->worldSize();
    if (size.x <= 0 || size.y <= 0) continue;
    picture->transform().setLocalScale({backWidth / size.x, kPageHeight / size.y, 1.0f});
  }
  const float maskCentre = kBackCentreX + kBackSlide * 0.5f;
  // The shade does not slide, so one centre serves for both ends.
  const float maskWidth = std::max(static_cast<float>(maxWidth), 2 * reach(maskCentre, maskCentre));
  for (MapView* view : mapViews) {
    qv::GameObject* mask = view ? view->gameObjectMask : nullptr;
    auto* shade = mask ? mask->getComponent<qv::SpriteRenderer>() : nullptr;
    if (!shade || !shade->sprite) continue;
    const qv::Vec2 size = shade->sprite->worldSize();
    if (size.x <= 0 || size.y <= 0) continue;
    mask->transform().setLocalScale({maskWidth / size.x, kPageHeight / size.y, 1.0f});
  }
}

// Throws away the nodes and makes them anew from UserInfo::Node, one for each map point. Safe to
// call again, as ReloadMapByEdit does; the page and the scroll range stay as they are.
void CampaignController::initMap() {
  const int32_t n = UserInfo::Node;
  int32_t count = 0;
  for (std::size_t i = 0; i < mapViews.size(); ++i) {
    MapView* view = mapViews[i];
    // i counts from 0 and maxPage from 1: with maxPage 2 the first shaded page is index 2, the
    // third.
    view->VisibleMask(static_cast<int32_t>(i) >= maxPage);
    for (Node* old : view->ListNodes) {
      if (old) {
        // Out of the hierarchy now so the rebuilt nodes are the only ones found this frame.
        old->gameObject()->setActive(false);
        qv::destroy(old->gameObject());
      }
    }
    // Sized to the points, so that node j of a page always belongs to point j.
    view->ListNodes.assign(view->PointCollect.size(), nullptr);
    for (std::size_t j = 0; j < view->PointCollect.size(); ++j) {
      qv::Transform* point = view->PointCollect[j];
      Node* node = PrefabNode(point);
      node->transform().setPosition(point->position());
      // Numbers run on across the pages: after a first page of 12, the next page begins with 12 +
      // 0 + 1 = 13.
      const int32_t k = count + static_cast<int32_t>(j) + 1;
      node->gameObject()->setName("Node" + std::to_string(k));
      // For a player on node 5, nodes 1 to 4 are Past, 5 is Present and 6 onwards Future.
      const Node::StatusNode status = k < n    ? Node::StatusNode::Past
                                      : k == n ? Node::StatusNode::Present
                                               : Node::StatusNode::Future;
      node->InitNode(k, status);
      view->ListNodes[j] = node;
    }
    count += static_cast<int32_t>(view->PointCollect.size());
  }
  layRoads();
}

// Lays each page's road through its points and a second road on to the next page. Both get the
// same list of points, so the two stretches follow one curve and meet at the page's last node.
void CampaignController::layRoads() {
  const auto stretch = loadSprite("", "map_road");
  const auto joint = loadSprite("", "map_road_joint");
  for (std::size_t i = 0; i < mapViews.size(); ++i) {
    MapView* view = mapViews[i];
    if (!view || !view->road) continue;
    qv::Transform& road = view->road->transform();
    std::vector<qv::Vec2> points;
    auto add = [&](const qv::Transform* point) {
      // Measured in the road's own space, so that points of the next page come out in the right
      // place. roadToNext gets the same numbers and so has to share the road's parent and placing,
      // as buildDefaultMap arranges.
      const qv::Vec3 local = road.inverseTransformPoint(point->position());
      points.push_back({local.x, local.y});
    };
    for (const qv::Transform* point : view->PointCollect)
      if (point) add(point);
    const int own = static_cast<int>(points.size());
    // The next page's first two nodes bend the curve on to it.
    MapView* next = i + 1 < mapViews.size() ? mapViews[i + 1] : nullptr;
    if (next)
      for (std::size_t k = 0; k < 2 && k < next->PointCollect.size(); ++k)
        if (next->PointCollect[k]) add(next->PointCollect[k]);
    // With 12 points of its own the page's road covers 0 to 11, and roadToNext covers 11 to 12.
    view->road->Lay(points, stretch, joint, 0, own - 1);
    if (view->roadToNext && next && static_cast<int>(points.size()) > own)
      view->roadToNext->Lay(points, stretch, joint, own - 1, own);
  }
  showRoads(false);
}

void CampaignController::showRoads(bool all) {
  // A page's road shows while its page does; the stretches between pages always.
  for (std::size_t i = 0; i < mapViews.size(); ++i)
    if (mapViews[i] && mapViews[i]->road)
      mapViews[i]->road->gameObject()->setActive(all || static_cast<int32_t>(i) == currentPage - 1);
}

// Brings the map to its opening place. On the first visit, or after an advance, it looks for the
// player's node and centres it; otherwise it stays on the remembered page, and showNodeToCenter,
// given no node, restores the saved position.
void CampaignController::moveToPresent(bool force) {
  int32_t target = GameStatic::MapCampaignRecentPage;
  Node* found = nullptr;
  if (!GameStatic::FirstInitCampaign || GameStatic::IsNextNode) {
    // Marks that no node was found, for instance when the player's number lies beyond the last
    // page.
    target = -1;
    for (std::size_t i = 0; i < mapViews.size() && !found; ++i) {
      for (Node* node : mapViews[i]->ListNodes) {
        if (node && node->GetNode() == UserInfo::Node) {
          target = static_cast<int32_t>(i) + 1;
          found = node;
          break;
        }
      }
    }
    GameStatic::FirstInitCampaign = true;
  }
  countCheckPosition = 0;
  // Page 2 is the fallback when the search found nothing.
  currentPage = target == -1 ? 2 : target;
  // The nodes may be rebuilt before the callback runs, so it keeps a checked reference rather than
  // a pointer.
  qv::ObjRef<Node> centre(found);
  showChangePage(
      force,
      [this, centre] {
        nodeToCenter = centre;
        showNodeToCenter();
        // The map has only now moved to its place: point the tutorial at the node again.
        placeTutorial();
      },
      0.0f);
}

// Turns the page in the direction typeDrag holds, or with force moves to currentPage as it stands.
// Turning back from the first page or on from the last returns at once. A plain release with
// neither drag nor force just refreshes the badge.
void CampaignController::showChangePage(bool force, std::function<void()> onComplete, float time) {
  if (typeDrag == TypeDrag::Pre) {
    if (currentPage < 2) return;
    --currentPage;
  } else if (typeDrag == TypeDrag::Next) {
    if (currentPage >= static_cast<int32_t>(mapViews.size())) return;
    ++currentPage;
  }
  // The badge changes halfway through the turn and reads currentPage only then; the link drops the
  // call if the controller is gone by that time.
  qv::tween::delayedCall(time * 0.5f, [this] { showIconBlock(); }).setLink(lifeToken());

  if (typeDrag != TypeDrag::None || force) {
    // Held off during the turn: lateUpdate would otherwise write localPosition to the container in
    // each frame and override the tween.
    enableAcceleration = false;
    enableDrag = false;
    avgInertia = 0.0f;
    setRange();
    // Going on lands at the new page's left end, going back at the right end of the page before,
    // so the scroll continues from the side it came from.
    const float endX = (force || typeDrag == TypeDrag::Next) ? maxWorldX : minWorldX;
    // Set to the goal at once, so that scrolling goes on from there when the tween ends.
    localPosition.x = endX;
    // Both pages show while the map turns the page.
    showRoads(true);
    qv::tween::localMoveX(*mapContainer, endX, time)
        .onComplete([this, onComplete = std::move(onComplete)] {
          showRoads(false);
          typeDrag = TypeDrag::None;
          enableDrag = true;
          enableAcceleration = true;
          const int32_t index = currentPage - 1;
          // Neighbours may not exist at the first and last page, hence the bounds tests.
          if (index - 1 >= 0 && index - 1 < static_cast<int32_t>(mapViews.size())) {
            mapViews[index - 1]->SetBackImageByLeft();
          }
          if (index + 1 >= 1 && index + 1 < static_cast<int32_t>(mapViews.size())) {
            mapViews[index + 1]->SetBackImageByRight();
          }
          // Changed after the turn, so the page being left keeps its picture in front while it
          // moves out.
          orderBackgrounds();
          if (onComplete) onComplete();
        });
  }
  // Cleared here as well as in the callback, so that a further release cannot turn the page twice.
  typeDrag = TypeDrag::None;
}

void CampaignController::showIconBlock() {
  const bool early = currentPage < 3;
  iconBlockSpriteName = early ? "blockChapter" : "blockChapterRelease";
  if (iconBlock) iconBlock->sprite = loadSprite("", iconBlockSpriteName);
  if (textStatus) textStatus->setText(early ? "BLOCK" : "COMINGSOON");
  // Shown on pages beyond the furthest one reached: with maxPage 2, page 3 has the badge and page
  // 2 does not.
  if (qv::GameObject* parent = iconBlockParent()) parent->setActive(maxPage < currentPage);
}

void CampaignController::ReloadCampaign() {
  // Refreshes only whether the badge shows; its picture and text stay as showIconBlock set them.
  if (qv::GameObject* parent = iconBlockParent()) parent->setActive(maxPage < currentPage);
}

void CampaignController::HideIconBlock() {
  if (qv::GameObject* parent = iconBlockParent()) parent->setActive(false);
}

// What to switch on and off for the badge: the object set from outside, else the built badge, else
// the parent of an icon set from outside. Null when there is none, which the callers test.
qv::GameObject* CampaignController::iconBlockParent() const {
  if (objLockChapter) return objLockChapter;
  if (badge_) return badge_;
  if (iconBlock && iconBlock->transform().parent()) {
    return iconBlock->transform().parent()->gameObject();
  }
  return nullptr;
}

// Moves the map in steps of offsetMove until the node lies within rangeIsCenter of the world's
// middle or the scroll range ends. Without a node it goes back to the position saved when a popup
// was last opened.
void CampaignController::showNodeToCenter() {
  if (!nodeToCenter) {
    localPosition = GameStatic::RecentPositionMap;
  }
  int steps = 0;
  while (Node* node = nodeToCenter.get()) {
    ++countCheckPosition;
    if (++steps > kMaxCentreSteps) break;
    const float worldX = node->transform().position().x;
    // A node right of the middle needs the map moved left, that is a smaller x.
    if (worldX > rangeIsCenter) {
      localPosition.x = std::clamp(localPosition.x - offsetMove, minWorldX, maxWorldX);
    } else if (worldX < -rangeIsCenter) {
      localPosition.x = std::clamp(localPosition.x + offsetMove, minWorldX, maxWorldX);
    } else {
      break;
    }
    // The node's world position is read again in the next round, so the container must really move
    // now.
    placeContainer();
    if (localPosition.x <= minWorldX || localPosition.x >= maxWorldX) break;
  }
  nodeToCenter = qv::ObjRef<Node>();
  placeContainer();
  // The background's slide depends on the scroll position and has to follow the jump.
  if (MapView* view = currentView()) view->UpdatePosition(percentOfRange());
}

void CampaignController::placeContainer() {
  const qv::Vec3 p = mapContainer->localPosition();
  mapContainer->setLocalPosition({localPosition.x, localPosition.y, p.z});
}

void CampaignController::orderBackgrounds() {
  // Neighbouring pictures overlap at the pages' ends: the page shown draws over the others.
  for (std::size_t i = 0; i < backPictures_.size(); ++i) {
    const bool shown = static_cast<int32_t>(i) == currentPage - 1;
    backPictures_[i]->setSortingOrder(shown ? kBackOrder : kBackOrder - 1);
  }
}

// How far the page is scrolled: 0 at maxWorldX, 1 at minWorldX. In a range from -1000 to 1000 a
// container at 500 gives 500 / 2000 = 0.25. A page that cannot scroll gives 0 instead of a
// division by zero.
float CampaignController::percentOfRange() const {
  const float span = maxWorldX - minWorldX;
  if (span == 0.0f) return 0.0f;
  return (maxWorldX - mapContainer->localPosition().x) / span;
}

MapView* CampaignController::currentView() const {
  const int32_t index = currentPage - 1;
  if (index < 0 || index >= static_cast<int32_t>(mapViews.size())) return nullptr;
  return mapViews[index];
}

// ---- input ----

void CampaignController::onPointerDown(const qv::PointerEventData& data) {
  mapPointerDown(data.position);
}
void CampaignController::onPointerUp(const qv::PointerEventData&) {
  mapPointerUp();
}
// Nothing to do here: the press has already set the position a drag is measured from.
void CampaignController::onBeginDrag(const qv::PointerEventData&) {}
void CampaignController::onDrag(const qv::PointerEventData& data) {
  mapDrag(data.position);
}
void CampaignController::onEndDrag(const qv::PointerEventData&) {
  mapPointerUp();
}

void CampaignController::mapPointerDown(qv::Vec2 screen) {
  // A press during a page turn or the tutorial is dropped; isMouseUp then stays true, so its
  // release does nothing either.
  if (!enableDrag || tutorialNewbie) return;
  isMouseUp = false;
  // A new press stops a map that is still gliding.
  avgInertia = 0.0f;
  pointerPositionDown = screen;
  pointerPositionDrag = screen;
  HidePopupNode();
}

void CampaignController::mapDrag(qv::Vec2 screen) {
  if (!enableDrag || tutorialNewbie) return;
  // Decided afresh for each move, so the last one before the release settles whether the page
  // turns.
  typeDrag = TypeDrag::None;
  const float delta =
      std::clamp((screen.x - pointerPositionDrag.x) * offsetInertia, -kInertiaClamp, kInertiaClamp);
  avgInertia = delta;
  pointerPositionDrag.x = screen.x;
  // Tested before the position changes: the map has to be at its end already, so the move that
  // first reaches the end does not turn the page.
  if (localPosition.x <= minWorldX && delta < -kDragToTurnPage) {
    typeDrag = TypeDrag::Next;
  } else if (localPosition.x >= maxWorldX && delta > kDragToTurnPage) {
    typeDrag = TypeDrag::Pre;
  }
  localPosition.x = std::clamp(localPosition.x + delta, minWorldX, maxWorldX);
  placeContainer();
  if (MapView* view = currentView()) view->UpdatePosition(percentOfRange());
}

void CampaignController::mapPointerUp() {
  // The map hears the release twice when it also took the press (release and end of drag).
  if (isMouseUp) return;
  isMouseUp = true;
  showChangePage(false, nullptr, 0.5f);
}

// Lets the map glide on after a release. The last drag step is added in each frame and shrinks
// towards 0 without passing it; placing the container is left to lateUpdate.
void CampaignController::update() {
  if (!enableAcceleration || !isMouseUp || std::abs(avgInertia) <= 0.01f) return;
  localPosition.x = std::clamp(localPosition.x + avgInertia, minWorldX, maxWorldX);
  const float step = kInertiaDecay * qv::Time::deltaTime();
  avgInertia =
      avgInertia > 0 ? std::max(0.0f, avgInertia - step) : std::min(0.0f, avgInertia + step);
}

void CampaignController::lateUpdate() {
  // While a page turns, the tween alone moves the container.
  if (!enableAcceleration) return;
  placeContainer();
  if (MapView* view = currentView()) view->UpdatePosition(percentOfRange());
}

// ---- nodes and popup ----

void CampaignController::OnClickNode(int32_t node) {
  if (auto* popups = PopUpController::Instance(); popups && !popups->CanAction()) return;
  MapView* view = currentView();
  if (!view || !view->CanClick()) return;
  showPopupNode(node);
  // The tutorial goes on from the node to the popup's button, so the popup must be open by now.
  if (node == 1 && tutorialNewbie) {
    tutorialNewbie->CheckMaskButton(popupObject());
    showTutorialCaption("tutorial_map_play");
  }
}

// A hook set in tutorialCaption goes before the home screen. A null key sends an empty line.
void CampaignController::showTutorialCaption(const char* key) {
  const std::string line = key ? GameTexts::Get(key) : std::string();
  if (tutorialCaption) {
    tutorialCaption(line);
  } else if (auto* home = HomeController::Instance()) {
    home->ShowTutorialCaption(line);
  }
}

// Opens the popup for a node unless it is already open or has just been clicked.
void CampaignController::showPopupNode(int32_t node) {
  qv::GameObject* popup = popupObject();
  if (!popup || isClickPopup() || popup->activeSelf()) return;
  // Saved so that a later visit to the map can return to the same place.
  GameStatic::RecentPositionMap = localPosition;
  if (MaskHandleEvent* mask = homeMask()) mask->ShowMask([this] { HidePopupNode(); });
  // Filled before it is activated, so the old node's contents do not flash up.
  initPopup(node);
  popup->transform().setLocalScale({0, 0, 0});
  popup->setActive(true);
  qv::tween::scale(popup->transform(), 1.0f, 0.3f).setEase(qv::Ease::OutBack);
}

void CampaignController::HidePopupNode() {
  clearClickPopup();
  qv::GameObject* popup = popupObject();
  // Read before closing: this also runs on map presses with no popup open, which must not set the
  // tutorial back a step.
  const bool wasOpen = popup && popup->activeSelf();
  if (popup) popup->setActive(false);
  if (MaskHandleEvent* mask = homeMask()) mask->HideMask(true);
  // Back to the first step's line when the tutorial's popup closes without a battle.
  if (wasOpen && tutorialNewbie) {
    tutorialNewbie->BackToNode(popup);
    placeTutorial();
    showTutorialCaption("tutorial_map_node");
  }
}

// Hands the battle's node, bosses and turn limit to the main controller. They are stored before
// playGame runs, since that call may already start the battle.
void CampaignController::OnPlayGame(int32_t node, const std::vector<int32_t>& listNode,
                                    int32_t turnOfGame) {
  if (auto* main = MainGameController::Instance()) {
    main->CurrentNodeCampaign = node;
    main->CurrentListBoss = listNode;
    main->TurnOfGame = turnOfGame;
  }
  if (playGame) playGame();
}

void CampaignController::ReloadMapByEdit() {
  initMap();
}

bool CampaignController::CheckBlockClickByTutorial() const {
  if (tutorialNewbie) return true;
  // A tutorial object that is on its way out no longer blocks clicks.
  const qv::GameObject* other = objTutorial.get();
  return other && !other->isDestroying();
}

void CampaignController::Show() {
  gameObject()->setActive(true);
}

void CampaignController::Hide() {
  gameObject()->setActive(false);
}

qv::GameObject* CampaignController::popupObject() const {
  return popupNode ? popupNode->gameObject() : nullptr;
}

MaskHandleEvent* CampaignController::homeMask() const {
  // A mask set from outside goes before the home screen's own.
  if (eventMask) return eventMask;
  auto* home = HomeController::Instance();
  return home ? home->MaskHandleEvent : nullptr;
}

qv::Vec2 CampaignController::GetLocalPositionMap() const {
  const qv::Vec3 p = mapContainer->localPosition();
  return {p.x, p.y};
}

// Takes the dock set here, then the home screen's, and last a fixed point 2 units below the
// world's middle.
qv::Vec3 CampaignController::dockTutorialPosition() const {
  if (dockTutorial) return dockTutorial->position();
  if (auto* home = HomeController::Instance(); home && home->DockTutorial) {
    return home->DockTutorial->position();
  }
  return {0.0f, -2.0f, 0.0f};
}

std::shared_ptr<qv::Sprite> CampaignController::loadSprite(const std::string& bundle,
                                                           const std::string& name) const {
  // Null without a loader, so callers must cope with a missing sprite.
  return spriteLoader ? spriteLoader(bundle, name) : nullptr;
}

std::function<std::shared_ptr<qv::Sprite>(const std::string&, const std::string&)>
CampaignController::SpritesFrom(std::shared_ptr<const qv::AssetLibrary> library) {
  // Ignores the bundle name and tries the main atlas, the game-play atlas and then a loose
  // texture, where the first hit wins. The lambda shares ownership of the library, which therefore
  // lives as long as the loader.
  return [library](const std::string&, const std::string& name) -> std::shared_ptr<qv::Sprite> {
    if (!library) return nullptr;
    if (auto frame = library->sprite("MainSpriteAtlas", name)) return frame;
    if (auto frame = library->sprite("GamePlayAtlas", name)) return frame;
    if (auto texture = library->texture(name)) return qv::Sprite::fromTexture(texture, 100);
    return nullptr;
  };
}

TemplatePoolFactory& CampaignController::bossTemplates() {
  // Made at the first call and kept, so later calls get the same factory.
  if (!bossTemplates_) bossTemplates_ = std::make_shared<TemplatePoolFactory>();
  return *bossTemplates_;
}
