/*
 * Builds one battle stop of the campaign map and turns presses on it into requests to
 * CampaignController. CreateDefault makes the child parts, then InitNode gives them a number and a
 * status, which decides the pictures, the tap area and whether an animated boss and a ring appear.
 * A press stores the map's position, and the release counts as a tap only if the map still stands
 * there, so dragging the map across a node does not open it. Presses on the node and on the
 * animated figure go through the same handlers and share that stored position and the tapHandled_
 * flag.
 */
#include "game/screens/Node.h"

#include <algorithm>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/input/BoxCollider2D.h"
#include "engine/input/EventSystem.h"
#include "engine/input/PointerEventData.h"
#include "engine/render/SortingGroup.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/TextMesh.h"
#include "game/battle/HeroController.h"
#include "game/effects/RotateLooping.h"
#include "game/screens/CampaignController.h"
#include "game/screens/NodeEditButton.h"
#include "game/services/MainGameController.h"
#include "game/services/TemplatePoolFactory.h"
#include "game/shared/GameUtilities.h"

namespace {

// Takes channels from 0 to 255 and scales them to 0 to 1, so the alpha of 165 used for the
// outlines becomes about 0.65.
qv::Color rgba(int r, int g, int b, int a) {
  return qv::Color{r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
}

// Climbs the parent chain, so the root itself and anything nested under it count as inside. A null
// object gives false.
bool isInside(const qv::GameObject* object, const qv::Transform& root) {
  for (const qv::Transform* t = object ? &object->transform() : nullptr; t; t = t->parent()) {
    if (t == &root) return true;
  }
  return false;
}

// Null without a campaign controller, so callers must cope with a missing sprite.
std::shared_ptr<qv::Sprite> picture(const std::string& bundle, const std::string& name) {
  auto* map = CampaignController::Instance();
  return map ? map->loadSprite(bundle, name) : nullptr;
}

}  // namespace

// Gives the parts their places and draw orders but no number or status; InitNode has to follow.
// From back to front the orders are ring 0, boss 1 or 2, medal 3, number 4 and edit button 6.
Node* Node::CreateDefault(qv::Transform* parent) {
  auto* go = qv::GameObject::create("Node", parent);
  auto* node = go->addComponent<Node>();
  auto* plate = qv::GameObject::create("ImageNode", &go->transform());
  node->imageNode = plate->addComponent<qv::SpriteRenderer>();
  // Over its own boss picture (order 1 or 2): the figure's feet stand behind the medal.
  node->imageNode->setSortingOrder(3);
  auto* boss = qv::GameObject::create("SpriteBoss", &go->transform());
  boss->transform().setLocalPosition({0, 130, 0});
  node->spriteBoss = boss->addComponent<qv::SpriteRenderer>();
  node->bossContainer = &qv::GameObject::create("BossContainer", &go->transform())->transform();
  node->bossContainer->setLocalPosition({0, kFigureY, 0});
  // Figures are drawn for the battlefield; on the map they stand about as tall as the pictures.
  node->bossContainer->setLocalScale({kBossFigureFit, kBossFigureFit, 1});
  node->bossEffect = &qv::GameObject::create("BossEffect", &go->transform())->transform();
  auto* text = qv::GameObject::create("TextNode", &go->transform());
  text->transform().setLocalPosition({0, -90, 0});
  auto* map = CampaignController::Instance();
  // Cancels the map's scale so that the font size holds in world units: at 0.01 world units per
  // map unit the text is scaled by 100. The check for a positive value avoids dividing by zero
  // before the map has its scale.
  const float unscale =
      1.0f / (map && map->worldPerMapUnit > 0 ? map->worldPerMapUnit
                                              : CampaignController::WorldPerMapUnit());
  text->transform().setLocalScale({unscale, unscale, 1});
  node->textNode = text->addComponent<qv::TextMesh>();
  node->textNode->outline = true;
  node->textNode->fontSize = 0.3f;
  node->textNode->setSortingOrder(4);
  node->collider2DNode = go->addComponent<qv::BoxCollider2D>();
  node->collider2DNode->setSize({kTapWidth, kTapHeight});
  node->collider2DNode->setSorting("Default", kTapOrder);

  auto* edit = qv::GameObject::create("BtnEditNode", &go->transform());
  edit->transform().setLocalPosition({110, 150, 0});
  auto* editArea = edit->addComponent<qv::BoxCollider2D>();
  editArea->setSize({90.0f, 90.0f});
  editArea->setSorting("Default", 6);
  auto* editSprite = edit->addComponent<qv::SpriteRenderer>();
  editSprite->sprite = picture("", "button_edit");
  editSprite->setSortingOrder(6);
  edit->addComponent<NodeEditButton>()->owner = node;
  node->btnEditNode = edit;
  // Editor builds only.
  auto* main = MainGameController::Instance();
  // The flag is read once, when the node is made. Without a MainGameController the button stays
  // hidden.
  edit->setActive(main && main->ShowEditor);
  return node;
}

void Node::InitNode(int32_t number, StatusNode status) {
  statusNode = status;
  node = number;
  if (textNode) textNode->setText(std::to_string(number));
  if (bossEffect) {
    // Runs backwards so that removing a child cannot shift the ones still to be visited.
    for (int i = bossEffect->childCount() - 1; i >= 0; --i) {
      qv::destroy(bossEffect->child(i)->gameObject());
    }
  }
  const std::optional<CampaignConfig> record = GameUtilities::GetInfoNode(number);
  // Without a record the key is 0, the picture names are built from that 0 and bossScale stays 1.
  const int32_t keyBoss = record ? record->BossKeyId : 0;
  const std::string bundle = "boss" + std::to_string(keyBoss);
  if (collider2DNode) {
    // Back to the default size and order, since Present changes both on a node that may be set up
    // again. It starts disabled, and only Present and Past switch it on, so a Future node's own
    // area takes no taps.
    collider2DNode->setEnabled(false);
    collider2DNode->setSize({kTapWidth, kTapHeight});
    collider2DNode->setSorting("Default", kTapOrder);
  }
  if (effectNode) {
    qv::destroy(effectNode);
    effectNode = nullptr;
  }

  bool animatedBoss = false;
  switch (status) {
    case StatusNode::Future:
      plateSpriteName = "nodeVer60003";
      bossSpriteName = "BossImage_" + std::to_string(keyBoss);
      if (spriteBoss) {
        spriteBoss->sprite = picture(bundle, bossSpriteName);
        spriteBoss->color = qv::Color{0, 0, 0, 0.7f};
      }
      if (textNode) textNode->outlineColor = rgba(255, 255, 255, 165);
      break;
    case StatusNode::Present: {
      plateSpriteName = "nodeVer60001";
      bossSpriteName.clear();
      if (textNode) textNode->outlineColor = rgba(143, 15, 1, 165);
      // Emptied first, so that no still picture shows behind the animated figure; it is filled
      // again below only if that figure fails to load.
      if (spriteBoss) {
        spriteBoss->sprite = nullptr;
        spriteBoss->color = qv::Color{1, 1, 1, 0};
      }
      if (bossEffect) makeFocus();
      animatedBoss = loadAnimatedBoss(bundle, keyBoss);
      // The still picture stands in for the animated figure; without either the node would
      // have no tap area at all and the player could never start the next battle.
      if (spriteBoss && !animatedBoss) {
        if (auto still = picture(bundle, "BossImage_" + std::to_string(keyBoss))) {
          spriteBoss->sprite = still;
          spriteBoss->color = qv::Color{1, 1, 1, 1};
          bossSpriteName = "BossImage_" + std::to_string(keyBoss);
        }
      }
      // The medal, its number and the glowing ring take taps as well as the figure above
      // (which has colliders of its own): the tap area covers the ring, under the other
      // nodes' areas where they overlap it.
      if (collider2DNode) {
        collider2DNode->setEnabled(true);
        collider2DNode->setSize({kPresentTapSize, kPresentTapSize});
        collider2DNode->setSorting("Default", kTapOrder - 1);
      }
      break;
    }
    case StatusNode::Past:
      plateSpriteName = "nodeVer60002";
      bossSpriteName = "BossImage_" + std::to_string(keyBoss);
      if (spriteBoss) {
        spriteBoss->sprite = picture(bundle, bossSpriteName);
        spriteBoss->color = qv::Color::white();
      }
      if (collider2DNode) collider2DNode->setEnabled(true);
      if (textNode) textNode->outlineColor = rgba(0, 0, 102, 165);
      break;
  }
  if (imageNode) imageNode->sprite = picture("", plateSpriteName);

  bossScale = 1.0f;
  if (record) {
    const std::vector<int32_t> bosses = record->GetListBossId();
    const auto it = std::find(bosses.begin(), bosses.end(), keyBoss);
    // The override scales are asked for by place in the boss list, counted from 1: key 7 in the
    // list {3, 7} gives m = 1 and asks for scale 2. A key that is not in the list falls back to
    // the first place.
    const int m = it == bosses.end() ? 0 : static_cast<int>(it - bosses.begin());
    bossScale = record->GetOverrideScale(m + 1);
  }
  if (bossShape) {
    // The override goes on the "Spine" child and so multiplies with the kBossFigureScale set on
    // the figure's root, rather than replacing it.
    if (qv::Transform* spine = bossShape->transform().find("Spine")) {
      spine->setLocalScale({bossScale, bossScale, bossScale});
    }
  }
  if (spriteBoss) {
    // The negative x scale mirrors the still picture left to right; its size follows bossScale
    // like the figure's.
    spriteBoss->transform().setLocalScale({-kBossSpriteScale * bossScale,
                                           kBossSpriteScale * bossScale,
                                           kBossSpriteScale * bossScale});
  }
  const qv::Transform* point = transform().parent();
  // An exact float comparison: it matches only if the parent point was placed with kFrontPointY
  // itself, not with a value computed to be close to it. Nodes on such points draw their boss over
  // those at order 1, yet still under the medals.
  sortLayer(point && point->localPosition().y == kFrontPointY ? 2 : 1);
}

// Needs bossEffect to be set, which InitNode checks. InitNode also clears the old children
// beforehand; otherwise each new setup would add another ring.
void Node::makeFocus() {
  // The glow from the main bundle's template when there is one, else a plain ring picture.
  auto* main = MainGameController::Instance();
  auto* map = CampaignController::Instance();
  qv::GameObject* focus = nullptr;
  if (main && map && main->MainAssetBundle) {
    if (auto prefab = map->bossTemplates().LoadFromBundle(*main->MainAssetBundle, "FocusBoss")) {
      focus = map->bossTemplates().Instantiate(*prefab, bossEffect);
    }
  }
  if (focus && !focus->getComponent<qv::SpriteRenderer>()) {
    // The template is an interface picture; on the map it is drawn as a world sprite.
    if (auto* raw = focus->getComponent<qv::RawImage>(); raw && raw->texture) {
      auto* glow = focus->addComponent<qv::SpriteRenderer>();
      glow->sprite = qv::Sprite::fromTexture(raw->texture, 1.0f);
      glow->setSortingOrder(0);
      raw->setEnabled(false);
      // Hands the spin the renderer that now shows the glow, as the raw image has just been
      // switched off.
      if (auto* spin = focus->getComponent<RotateLooping>()) spin->spriteRenderer = glow;
    }
  }
  if (!focus) {
    focus = qv::GameObject::create("FocusBoss", bossEffect);
    auto* glow = focus->addComponent<qv::SpriteRenderer>();
    glow->sprite = picture("", focusMaterial);
    glow->setSortingOrder(0);
  }
  // Applies to both kinds of ring and overrides whatever scale and offset the template brought.
  focus->transform().setLocalScale({1, 1, 1});
  focus->transform().setLocalPosition({0, 0, 0});
}

// Returns true only once a figure with a HeroController stands in bossContainer and its callbacks
// are set; on false InitNode tries the still picture. bossShape is cleared first, so a failed load
// leaves no pointer to an earlier figure.
bool Node::loadAnimatedBoss(const std::string& bundleKey, int32_t keyBoss) {
  bossShape = nullptr;
  auto* main = MainGameController::Instance();
  auto* map = CampaignController::Instance();
  auto bundle = main ? main->GetAssetBundleByKey(bundleKey) : nullptr;
  if (!bundle || !map || !bossContainer) return false;
  auto prefab = map->bossTemplates().LoadFromBundle(*bundle, "Boss" + std::to_string(keyBoss));
  if (!prefab) return false;
  for (int i = bossContainer->childCount() - 1; i >= 0; --i) {
    qv::destroy(bossContainer->child(i)->gameObject());
  }
  qv::GameObject* figure = map->bossTemplates().Instantiate(*prefab, bossContainer);
  if (!figure) return false;
  figure->transform().setLocalPosition({0, 0, 0});
  figure->transform().setLocalScale({kBossFigureScale, kBossFigureScale, kBossFigureScale});
  bossShape = figure->getComponentInChildren<HeroController>(true);
  if (!bossShape) return false;
  // The figure keeps these callbacks, so they hold a checked reference instead of a bare this and
  // do nothing once the node is gone. The first reports a tap, the second a press.
  qv::ObjRef<Node> self(this);
  bossShape->ForceInitAnimation(
      [self] {
        if (Node* n = self.get()) n->handleTap();
      },
      [self] {
        if (Node* n = self.get()) n->handleDown();
      },
      "", 1);
  return true;
}

// The still picture takes the order directly, the animated figure through its SortingGroup; a
// figure without a group keeps the order it has.
void Node::sortLayer(int order) {
  if (spriteBoss) spriteBoss->setSortingOrder(order);
  if (bossShape) {
    if (auto* group = bossShape->gameObject()->getComponent<qv::SortingGroup>()) {
      group->sortingOrder = order;
    }
  }
}

// Compares exactly, so even a small shift cancels the tap: pressed with the map at x = 100 and
// released at 100.5 gives false. Without a map it is false as well.
bool Node::mapUnmoved() const {
  auto* map = CampaignController::Instance();
  if (!map) return false;
  const qv::Vec2 now = map->GetLocalPositionMap();
  return now.x == checkPositionDragMap.x && now.y == checkPositionDragMap.y;
}

// Has to run before handleTap: it stores the position that mapUnmoved compares with and clears the
// flag left by the previous tap.
void Node::handleDown() {
  tapHandled_ = false;
  if (auto* map = CampaignController::Instance()) checkPositionDragMap = map->GetLocalPositionMap();
}

void Node::handleTap() {
  if (!mapUnmoved()) return;
  // Marks this press as used, so that a click event arriving for the same press does not open the
  // node a second time.
  tapHandled_ = true;
  if (auto* map = CampaignController::Instance()) map->OnClickNode(node);
}

void Node::onPointerDown(const qv::PointerEventData& data) {
  handleDown();
  // The press also starts a drag of the map.
  if (auto* map = CampaignController::Instance()) map->mapPointerDown(data.position);
}

void Node::onPointerUp(const qv::PointerEventData& data) {
  // Released over this node: ask what is under the pointer now (hover may lag behind).
  const qv::EventSystem* events = qv::EventSystem::current();
  if (events && isInside(events->topmostAt(data.position), transform())) handleTap();
  // Told last, so the tap test above sees the map's position before the map reacts to the release.
  if (auto* map = CampaignController::Instance()) map->mapPointerUp();
}

// Catches a tap that the release did not recognise, for example when there was no current event
// system to ask. tapHandled_ keeps one press from calling OnClickNode twice.
void Node::onPointerClick(const qv::PointerEventData&) {
  if (tapHandled_ || statusNode == StatusNode::Future || !mapUnmoved()) return;
  tapHandled_ = true;
  if (auto* map = CampaignController::Instance()) map->OnClickNode(node);
}

void Node::onEditNode() {
  if (auto* main = MainGameController::Instance()) main->OnEditNodeCampaign(node);
}
