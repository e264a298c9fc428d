/*
 * Builds and places what the battle shows around the board. Build() makes the pieces the manager
 * lacks and stores each in the manager's field, which is also the sign that it need not be made
 * again. Layout() places the anchors, backdrop, mask and board panel. Some pieces live in world
 * units and some on canvases, so heights are chosen in world units and screenFraction() turns them
 * into canvas anchors, which keeps both kinds lined up. All sizes start from the camera's edges,
 * read through topEdge() and halfWidth(), and the board's top from BoardTop().
 */
#include "game/battle/BattleInterface.h"

#include <algorithm>
#include <string>

#include "engine/anim/SkeletonAnimation.h"
#include "engine/anim/SkeletonData.h"
#include "engine/assets/AssetLibrary.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteAtlas.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextMesh.h"
#include "game/battle/BattleTutorialCaption.h"
#include "game/battle/EndGameHeading.h"
#include "game/battle/GameManager.h"
#include "game/battle/PlayerController.h"
#include "game/battle/PopUpEndGame.h"
#include "game/battle/WorldLabel.h"
#include "game/board/CameraHelper.h"
#include "game/board/UtilitiesBoard.h"
#include "game/effects/NumberImage.h"
#include "game/services/GameContent.h"
#include "game/shared/GameStatic.h"

namespace {

// The battle's canvases: the design width fills a phone's screen; a screen wider than 9:16
// keeps the canvas 2731 tall (1536 x 16 / 9) and grows it sideways, so that what is laid out in
// canvas units keeps its size against the battlefield, which is 10 world units tall on every
// screen.
constexpr float kCanvasWidth = 1536;
constexpr float kCanvasHeight = 2731;
// From a boss's feet to the top of its gauge's numbers, and a little air above them.
constexpr float kBossHeadroom = 2.5f;
constexpr float kTipsWidth = 960;
// The figures' own size is drawn for a large screen; on the battlefield they stand smaller.
constexpr float kPartyScale = 0.72f;
constexpr float kBossScale = 0.85f;
// The popup's canvas sorts above the battle's, so its texts and buttons cover the counters and the
// health bar.
constexpr int kBattleCanvasOrder = 5;
constexpr int kPopupCanvasOrder = 20;

const qv::Color kLabel{0.85f, 0.92f, 1.0f, 1.0f};
const qv::Color kGold{1.0f, 0.84f, 0.3f, 1.0f};

// Half the field's height, as the world's middle is at 0. Without a camera helper it is 5, half of
// the 10 units.
float topEdge() {
  CameraHelper* cam = CameraHelper::Instance();
  return cam ? cam->TopWorldPoint : 5.0f;
}
// A width of zero or less counts as not known yet. The fallback is a 9:16 screen's half width: 5 *
// 9 / 16 = 2.8125.
float halfWidth() {
  CameraHelper* cam = CameraHelper::Instance();
  return cam && cam->RightWorldPoint > 0 ? cam->RightWorldPoint : 2.8125f;
}
// The fraction of the screen's height (from the bottom) at a world height.
float screenFraction(float worldY) {
  // Maps -top to 0 and top to 1: with top at 5, a height of 2.5 gives 7.5 / 10 = 0.75. Heights off
  // the screen are held at its edge.
  const float top = topEdge();
  return std::clamp((worldY + top) / (2 * top), 0.0f, 1.0f);
}
// World units per canvas unit.
float worldPerCanvas() {
  // The smaller ratio wins, to agree with the canvas's Expand mode. At 9:16 both are about
  // 0.00366; on a wider screen the height decides, on a narrower one the width.
  return std::min(2 * halfWidth() / kCanvasWidth, 2 * topEdge() / kCanvasHeight);
}
// The design width in world units: as wide as a phone's screen, narrower than a wide one.
float designWidth() {
  return kCanvasWidth * worldPerCanvas();
}
// Both canvases must go through here: worldPerCanvas() assumes this resolution and mode.
void configure(qv::Canvas& canvas) {
  canvas.referenceResolution = {kCanvasWidth, kCanvasHeight};
  canvas.match = qv::Canvas::Match::Expand;
}

qv::GameObject* make(const std::string& name, qv::Transform* parent) {
  return qv::GameObject::create(name, parent);
}
// Takes the RectTransform the object already has, so that it never gets a second one.
qv::RectTransform* rect(qv::GameObject* go) {
  auto* r = go->getComponent<qv::RectTransform>();
  return r ? r : go->addComponent<qv::RectTransform>();
}
// The anchor is a fraction of the parent and the position an offset from it in canvas units: {0,
// 1} with {190, -120} lies right of and below the top left corner.
qv::GameObject* ui(const std::string& name, qv::Transform* parent, qv::Vec2 anchor, qv::Vec2 size,
                   qv::Vec2 position = {}) {
  qv::GameObject* go = make(name, parent);
  rect(go)->setFixed(anchor, size, position);
  return go;
}
qv::Text* text(const std::string& name, qv::Transform* parent, qv::Vec2 anchor, qv::Vec2 size,
               qv::Vec2 position, float fontSize, qv::Color color, const std::string& value = {}) {
  qv::GameObject* go = ui(name, parent, anchor, size, position);
  auto* t = go->addComponent<qv::Text>();
  t->fontSize = fontSize;
  t->color = color;
  t->align = qv::Text::Align::Center;
  t->valign = qv::Text::VAlign::Middle;
  t->outline = true;
  t->outlineColor = qv::Color{0.05f, 0.05f, 0.12f, 1.0f};
  // The outline grows with the letters: 9.6 wide at size 120, about 3.5 at size 44.
  t->outlineWidth = fontSize * 0.08f;
  t->setText(value);
  return t;
}
// A missing atlas gives a null sprite, so callers can pass the result on without testing the atlas
// first.
std::shared_ptr<qv::Sprite> spriteOf(const std::shared_ptr<const qv::SpriteAtlas>& atlas,
                                     const std::string& name) {
  return atlas ? atlas->getSprite(name) : nullptr;
}
// A few pixels from the middle of the battle atlas's soft-edged "mask": one flat colour that
// stretches to any rectangle without rounded corners.
std::shared_ptr<qv::Sprite> solid(const std::shared_ptr<const qv::SpriteAtlas>& atlas) {
  auto mask = spriteOf(atlas, "mask");
  if (!mask) return nullptr;
  // Works on a copy, because the atlas's own "mask" must keep its rectangle and borders. For a
  // mask 64 wide the patch starts 30 pixels in and is 4 wide.
  auto flat = std::make_shared<qv::Sprite>(*mask);
  flat->name = "mask_solid";
  flat->x += mask->w / 2 - 2;
  flat->y += mask->h / 2 - 2;
  flat->w = flat->h = 4;
  // Stretch borders meant for the full picture would not fit in a patch of 4 pixels.
  flat->borderLeft = flat->borderRight = flat->borderTop = flat->borderBottom = 0;
  return flat;
}
qv::Image* image(qv::GameObject* go, std::shared_ptr<qv::Sprite> sprite,
                 qv::Color color = qv::Color::white()) {
  auto* i = go->addComponent<qv::Image>();
  i->sprite = std::move(sprite);
  i->color = color;
  return i;
}
qv::SpriteRenderer* worldSprite(const std::string& name, qv::Transform* parent,
                                std::shared_ptr<qv::Sprite> sprite, const char* layer, int order,
                                qv::Color color = qv::Color::white()) {
  qv::GameObject* go = make(name, parent);
  auto* r = go->addComponent<qv::SpriteRenderer>();
  r->sprite = std::move(sprite);
  r->color = color;
  r->setSortingLayerName(layer);
  r->setSortingOrder(order);
  return r;
}
// Scales a world sprite to cover a width x height box.
void cover(qv::SpriteRenderer& r, float width, float height, bool keepAspect) {
  // Without a sprite or with an empty one the scale stays as it was; this also keeps the divisions
  // below from dividing by zero.
  if (!r.sprite) return;
  const qv::Vec2 size = r.sprite->worldSize();
  if (size.x <= 0 || size.y <= 0) return;
  float sx = width / size.x, sy = height / size.y;
  // The larger factor fills the box and lets the other side run over: a 2 x 4 sprite for a 6 x 4
  // box gets 3 and 1, takes 3 for both, and shows at 6 x 12.
  if (keepAspect) sx = sy = std::max(sx, sy);
  r.transform().setLocalScale({sx, sy, 1});
}
// Makes a fixed row of digit images, all inactive at first. `slots` is the number of images made:
// 4 for the moves, 7 for the health.
NumberImage* digits(const std::string& name, qv::Transform* parent, int slots) {
  qv::GameObject* go = ui(name, parent, {0.5f, 0.5f}, {10, 10});
  auto* n = go->addComponent<NumberImage>();
  for (int i = 0; i < slots; ++i) {
    qv::GameObject* d = ui("Digit" + std::to_string(i), &go->transform(), {0.5f, 0.5f}, {48, 64});
    n->rawImages.push_back(d->addComponent<qv::Image>());
    d->setActive(false);
  }
  return n;
}
qv::Button* button(const std::string& name, qv::Transform* parent, qv::Vec2 anchor,
                   qv::Vec2 position, std::shared_ptr<qv::Sprite> sprite,
                   const std::string& label) {
  qv::GameObject* go = ui(name, parent, anchor, {400, 156}, position);
  image(go, std::move(sprite), qv::Color::white());
  auto* b = go->addComponent<qv::Button>();
  // Sprites carry their own words; without them the button says what it does.
  if (!go->getComponent<qv::Image>()->sprite)
    text("Label", &go->transform(), {0.5f, 0.5f}, {400, 156}, {}, 56, qv::Color::white(), label);
  return b;
}

// Looks the canvas up by name among top's children, so a later Build() call reuses it. A child
// with that name must carry a Canvas, since the caller uses the result unchecked.
qv::Canvas* battleCanvas(GameManager& m, qv::Transform* top) {
  for (qv::Transform* c : top->children())
    if (c->gameObject()->name() == "BattleCanvas")
      return c->gameObject()->getComponent<qv::Canvas>();
  qv::GameObject* go = make("BattleCanvas", top);
  auto* canvas = go->addComponent<qv::Canvas>();
  configure(*canvas);
  canvas->sortingOrder = kBattleCanvasOrder;
  rect(go)->setStretch();
  (void)m;
  return canvas;
}

void buildMoves(GameManager& m, qv::Transform* canvas) {
  qv::GameObject* holder = ui("Moves", canvas, {0, 1}, {320, 200}, {190, -120});
  text("Label", &holder->transform(), {0.5f, 0.5f}, {320, 60}, {0, 55}, 44, kLabel, "MOVES");
  qv::GameObject* row = ui("Row", &holder->transform(), {0.5f, 0.5f}, {10, 10}, {0, -30});
  // Brings the 48 x 64 digit slots to 72 x 96, the size of the bosses-left number on the other
  // side.
  row->transform().setLocalScale({1.5f, 1.5f, 1});
  m.numberImageTurn = digits("TurnRemain", &row->transform(), 4);
}

void buildBossRemain(GameManager& m, qv::Transform* canvas) {
  qv::GameObject* holder = ui("BossRemain", canvas, {1, 1}, {320, 200}, {-190, -120});
  text("Label", &holder->transform(), {0.5f, 0.5f}, {320, 60}, {0, 55}, 44, kLabel, "BOSSES");
  qv::GameObject* number =
      ui("ImageBossRemain", &holder->transform(), {0.5f, 0.5f}, {72, 96}, {0, -30});
  // Starts with no sprite; the field is set so that the manager can fill in the number.
  m.imageBossRemain = image(number, nullptr);
}

void buildPlayerHealth(GameManager& m, qv::Transform* canvas) {
  const qv::Vec2 size{1300, 56};
  // The bar's middle is 0.16 above the board. It is 56 canvas units high, about 0.2 in the world,
  // so its top edge stays below the party's feet at 0.38.
  const float y = screenFraction(BattleInterface::BoardTop() + 0.16f);
  qv::GameObject* bar = ui("PlayerHealth", canvas, {0.5f, y}, size);
  auto* player = bar->addComponent<PlayerController>();
  player->TransformBar = &bar->transform();
  // Without the atlas there is no picture, so a dark tint here and a green one on the fill tell
  // the two parts apart.
  image(ui("Empty", &bar->transform(), {0.5f, 0.5f}, size),
        spriteOf(m.GamePlayAtlas, "playerHpEmpty"),
        m.GamePlayAtlas ? qv::Color::white() : qv::Color{0.15f, 0.15f, 0.2f, 1});
  // The fill is a child of the mask and has its size, so any part of it moved outside the bar is
  // clipped.
  qv::GameObject* mask = ui("Mask", &bar->transform(), {0.5f, 0.5f}, size);
  mask->addComponent<qv::RectMask>();
  player->imageHpBar = image(
      ui("Fill", &mask->transform(), {0.5f, 0.5f}, size), spriteOf(m.GamePlayAtlas, "playerHp"),
      m.GamePlayAtlas ? qv::Color::white() : qv::Color{0.3f, 0.85f, 0.4f, 1});
  qv::GameObject* number = ui("Number", &bar->transform(), {0.5f, 0.5f}, {10, 10});
  // The digits stand over the bar, large enough to read at a glance.
  number->transform().setLocalScale({1.3f, 1.3f, 1});
  player->numSprite = digits("Digits", &number->transform(), 7);
  m.PlayerController = player;
}

// The tutorial's line over the board's top rows, on a dark plate.
void buildTutorialCaption(GameManager& m, qv::Transform* canvas) {
  const float y = screenFraction(BattleInterface::BoardTop() - 0.45f);
  qv::GameObject* plate = ui("TutorialCaption", canvas, {0.5f, y}, {1400, 110});
  // Neither the plate nor its text takes raycasts, because they lie over the board's top rows and
  // would otherwise catch the player's touches.
  image(plate, solid(m.GamePlayAtlas), qv::Color{0.03f, 0.03f, 0.1f, 0.8f})->raycastTarget = false;
  qv::Text* line =
      text("Text", &plate->transform(), {0.5f, 0.5f}, {1340, 100}, {}, 54, qv::Color::white());
  line->wrap = false;
  line->raycastTarget = false;
  plate->setActive(false);
  // The component sits on the canvas object, not on the plate: the plate starts inactive, and
  // Build() looks on the canvas to see whether the caption exists.
  auto* caption = canvas->gameObject()->addComponent<BattleTutorialCaption>();
  caption->manager = qv::ObjRef<GameManager>(&m);
  caption->plate = plate;
  caption->text = line;
}

void buildUserInfo(GameManager& m, qv::Transform* top) {
  qv::GameObject* panel = make("UserInfo", top);
  // Starts out of view: the panel is 0.6 high, so with its middle 0.5 above the screen's top edge
  // its lower side is still 0.2 outside.
  panel->transform().setPosition({0, topEdge() + 0.5f, 0});
  m.transformUserInfo = &panel->transform();
  auto* back = worldSprite("Back", &panel->transform(), solid(m.GamePlayAtlas), "Popup", -5,
                           qv::Color{0.04f, 0.05f, 0.1f, 0.7f});
  cover(*back, 3.3f, 0.6f, false);
  // Makes one icon with its text 0.3 to the right and returns both, since the manager keeps the
  // icon's transform as well as the text.
  auto counter = [&](const std::string& icon, const std::string& name, float x) {
    auto* i = worldSprite(icon, &panel->transform(), spriteOf(m.MainAtlas, icon), "Popup", 0);
    i->transform().setLocalPosition({x, 0, 0});
    i->transform().setLocalScale({0.5f, 0.5f, 1});
    qv::GameObject* label = make(name, &panel->transform());
    label->transform().setLocalPosition({x + 0.3f, 0, 0});
    auto* t = label->addComponent<qv::TextMesh>();
    t->fontSize = 0.3f;
    t->align = qv::TextAlign::Left;
    t->outline = true;
    t->setSortingLayerName("Popup");
    t->setSortingOrder(1);
    return std::make_pair(&i->transform(), t);
  };
  auto [expIcon, expText] = counter("icon_exp", "TextExp", -1.45f);
  auto [goldIcon, goldText] = counter("icon_gold", "TextGold", 0.2f);
  m.rawImageExpIcon = expIcon;
  m.textExpStorage = expText;
  m.rawImageGoldIcon = goldIcon;
  m.textGold = goldText;
}

// Two halves share one root: world sprites in the "Popup" layer, and a canvas for texts and
// buttons. Every height is an offset from panelY, so a change to it moves both halves together.
void buildPopup(GameManager& m, qv::Transform* top, qv::GameObject* battleUi) {
  const float hw = halfWidth();
  const float panelY = 0.8f;
  qv::GameObject* root = make("PopUpEndGame", top);
  auto* popup = root->addComponent<PopUpEndGame>();
  auto* dim = worldSprite("Dim", &root->transform(), solid(m.GamePlayAtlas), "Popup", -30,
                          qv::Color{0, 0, 0.03f, 0.72f});
  // The extra 0.2 lets the dimming reach 0.1 past each edge of the screen.
  cover(*dim, 2 * hw + 0.2f, 2 * topEdge() + 0.2f, false);
  auto* panel =
      worldSprite("Panel", &root->transform(), spriteOf(m.MainAtlas, "popup"), "Popup", -20);
  // The panel is 4.4 high around 0.45, so it spans -1.75 to 2.65. The heading, rewards and tips
  // fall inside; the buttons, with their middle at -2.0, hang over its lower edge.
  panel->transform().setPosition({0, panelY - 0.35f, 0});
  cover(*panel, designWidth() * 0.94f, 4.4f, false);

  // The monsters' row: the popup lays it out in units of about a canvas unit.
  const float k = worldPerCanvas() * 0.95f;
  // Raising the row by 50 * k cancels the -50 at which the monsters come to rest, so they end at
  // panelY - 0.55 = 0.25 whatever the scale.
  qv::GameObject* pets = make("transformPet", &root->transform());
  // The monsters end their hop at -50 with their gains at 170 above them.
  pets->transform().setPosition({0, panelY - 0.55f + 50 * k, 0});
  pets->transform().setLocalScale({k, k, 1});
  popup->transformPet = &pets->transform();
  // The maker captures nothing, so it can be called long after this function has returned.
  popup->prefabEarnExp = [](qv::Transform* parent) {
    qv::GameObject* label = make("EarnExp", parent);
    qv::GameObject* inner = make("TextMeshPro EXP", &label->transform());
    // Two texts on one object: WorldLabel gets the Text as its source and the TextMesh as its
    // target. Only the TextMesh is given size, colour and sorting, to stand among the world
    // sprites.
    auto* source = inner->addComponent<qv::Text>();
    auto* shown = inner->addComponent<qv::TextMesh>();
    // Sized in the row's own units, so it keeps to the row's spacing on every screen.
    shown->fontSize = 80;
    shown->color = kGold;
    shown->outline = true;
    shown->outlineWidth = 8;
    shown->setSortingLayerName("Popup");
    shown->setSortingOrder(50);
    auto* mirror = inner->addComponent<WorldLabel>();
    mirror->source = source;
    mirror->target = shown;
    return label;
  };
  qv::GameObject* canvasObject = make("PopupCanvas", &root->transform());
  auto* canvas = canvasObject->addComponent<qv::Canvas>();
  configure(*canvas);
  canvas->sortingOrder = kPopupCanvasOrder;
  rect(canvasObject)->setStretch();
  qv::Transform* c = &canvasObject->transform();
  auto at = [](float worldY) { return qv::Vec2{0.5f, screenFraction(worldY)}; };

  // The content's animated heading ("victory" / "defeat"), when the main bundle has it; the
  // texts below stand in without it.
  bool animatedHeading = false;
  if (const qv::AssetLibrary* library = GameContent::LoadContent())
    if (auto data = library->skeleton("EndGameTitle")) {
      qv::GameObject* go = make("EndGameTitle", &root->transform());
      go->transform().setPosition({0, panelY + 1.45f, 0});
      // Shrinks with the design width but never grows past 1: at 9:16 the width is about 5.625,
      // which gives 0.9.
      const float s = std::min(1.0f, designWidth() * 0.8f / 5.0f);
      go->transform().setLocalScale({s, s, 1});
      auto* anim = go->addComponent<qv::SkeletonAnimation>();
      anim->atlas = library->atlas(data->atlas());
      anim->setSkeletonData(data);
      anim->setSortingLayerName("Popup");
      anim->setSortingOrder(40);
      // Can be judged only after the skeleton data is set. An animation that fails is removed, and
      // animatedHeading stays false so that the plain texts serve instead.
      if (anim->valid()) {
        popup->spineAnimationEndGame = anim;
        animatedHeading = true;
      } else {
        qv::destroy(go);
      }
    }
  auto* title = canvasObject->addComponent<EndGameHeading>();
  title->popUp = popup;
  title->battleInterface = qv::ObjRef<qv::GameObject>(battleUi);
  title->win =
      text("Victory", c, at(panelY + 1.45f), {1300, 160}, {}, 120, kGold, "VICTORY!")->gameObject();
  title->lose = text("Defeat", c, at(panelY + 1.45f), {1300, 160}, {}, 120,
                     qv::Color{1.0f, 0.45f, 0.4f, 1}, "DEFEAT")
                    ->gameObject();
  // Clearing the pointers matters as much as hiding the texts: the heading component then holds no
  // text to switch on over the animation.
  if (animatedHeading) {
    title->win->setActive(false);
    title->lose->setActive(false);
    title->win = title->lose = nullptr;
  }
  // The popup keeps these hidden; the heading above says the result.
  popup->txtWin = text("txtWin", c, at(panelY + 1.45f), {10, 10}, {}, 10, kGold);
  popup->txtLose = text("txtLose", c, at(panelY + 1.45f), {10, 10}, {}, 10, kGold);
  popup->transformEffectVictory = ui("EffectVictory", c, at(panelY + 1.45f), {10, 10});

  // Each box is 420 wide and its middle is 260 from the centre, which leaves a gap of 100 between
  // the two. The value is aligned left, so longer numbers grow away from the icon.
  auto reward = [&](const std::string& name, const std::string& icon, float x) {
    qv::GameObject* go = ui(name, c, at(panelY - 1.2f), {420, 110}, {x, 0});
    image(ui("Icon", &go->transform(), {0, 0.5f}, {96, 96}, {60, 0}), spriteOf(m.MainAtlas, icon));
    ui("Effect", &go->transform(), {0.5f, 0.5f}, {10, 10});
    auto* t = text("Value", &go->transform(), {0, 0.5f}, {300, 100}, {270, 0}, 64, kGold, "+0");
    t->align = qv::Text::Align::Left;
    return std::make_pair(go, t);
  };
  auto [expGo, expText] = reward("Exp", "icon_exp", -260);
  auto [goldGo, goldText] = reward("Gold", "icon_gold", 260);
  popup->goExp = expGo;
  popup->txtExp = expText;
  popup->goGold = goldGo;
  popup->txtGold = goldText;
  // Inside the panel's frame (its picture's rim takes the outer sixth on either side).
  popup->txtInfoTips = text("Tips", c, at(panelY - 1.75f), {kTipsWidth, 110}, {}, 38, kLabel);
  popup->txtInfoTips->wrap = true;
  // All three share one row. btnQuit and btnReplay leave 80 units between them, while btnOkay in
  // the middle overlaps both and so cannot be shown together with them.
  const qv::Vec2 buttons = at(panelY - 2.8f);
  popup->btnOkay = button("btnOkay", c, buttons, {}, spriteOf(m.MainAtlas, "button_next"), "NEXT");
  popup->btnQuit =
      button("btnQuit", c, buttons, {-240, 0}, spriteOf(m.MainAtlas, "button_ok"), "HOME");
  popup->btnReplay =
      button("btnReplay", c, buttons, {240, 0}, spriteOf(m.MainAtlas, "button_replay"), "REPLAY");
  // Hidden only once everything is in place. The manager gets both the component and its root
  // object.
  root->setActive(false);
  m.popUp = popup;
  m.popUpEndGame = qv::ObjRef<qv::GameObject>(root);
}

}  // namespace

// More than a getter: it applies the scale ratio for the current width first, so that the row
// height and tile size read below fit this screen. Keep that order. The grid's origin is half way
// from the middle to the bottom edge, and half a tile takes row 0's middle to its upper edge.
float BattleInterface::BoardTop() {
  CameraHelper::ApplyScaleRatio(GameStatic::ScaleRatio, halfWidth());
  const float gridY = -topEdge() * 0.5f;
  return gridY + UtilitiesBoard::GetYByRow(0, 0) + GameStatic::ScaleTile * 0.5f;
}

float BattleInterface::PartyLine() {
  return BoardTop() + 0.38f;
}

// Pieces the manager already has are left alone, and each builder sets what its own test looks at,
// so a second call adds nothing.
void BattleInterface::Build(GameManager& m, qv::Transform* top) {
  qv::Canvas* canvas = nullptr;
  // Finds or makes the canvas on first use and remembers it for the other pieces.
  auto canvasTransform = [&]() -> qv::Transform* {
    if (!canvas) canvas = battleCanvas(m, top);
    return &canvas->transform();
  };
  if (!m.numberImageTurn) buildMoves(m, canvasTransform());
  if (!m.imageBossRemain) buildBossRemain(m, canvasTransform());
  if (!m.PlayerController) buildPlayerHealth(m, canvasTransform());
  // This test asks for the canvas in every case, so `canvas` is set by the time the popup is given
  // its object.
  if (!canvasTransform()->gameObject()->getComponent<BattleTutorialCaption>())
    buildTutorialCaption(m, canvasTransform());
  if (!m.transformUserInfo) buildUserInfo(m, top);
  if (!m.popUp) buildPopup(m, top, canvas ? canvas->gameObject() : nullptr);
}

// Moves only the anchors that exist, so a scene may leave some out. It can run again after the
// screen changes, but a board panel that is already there keeps its place.
void BattleInterface::Layout(GameManager& m, qv::Transform* top) {
  const float hw = halfWidth();
  const float topY = topEdge();
  const float boardTop = BoardTop();
  // The bosses stand 2 above this line unless that comes too near the top: with topY at 5, a line
  // at 0.2 puts them at 2.2, while a line at 1 puts them at 2.5 instead of 3.
  const float party = PartyLine();
  if (m.LineCenter) m.LineCenter->setPosition({0, party, 0});
  // On a wide screen the board stands taller: the bosses come down so that their gauges stay
  // on the screen.
  if (m.opponentPosition)
    m.opponentPosition->setPosition({0, std::min(party + 2.0f, topY - kBossHeadroom), 0});
  if (m.petContainer) m.petContainer->setLocalScale({kPartyScale, kPartyScale, 1});
  if (m.opponentContainer) m.opponentContainer->setLocalScale({kBossScale, kBossScale, 1});
  // The backdrop fills the field above the board; a dark panel sits behind the board.
  if (m.transformTopView) {
    if (auto* r = m.transformTopView->gameObject()->getComponent<qv::SpriteRenderer>()) {
      // The backdrop reaches a little below the board's top and the panel begins above that point,
      // so no gap shows between them.
      const float bottom = boardTop - 0.15f;
      m.transformTopView->setPosition({0, (topY + bottom) * 0.5f, 0});
      cover(*r, 2 * hw, topY - bottom, true);
    }
  }
  // The boss skill's mask darkens the whole screen.
  if (m.spriteFullMask) {
    // The sprite has to be swapped before cover(), which works out the scale from the sprite's own
    // size. Without a flat patch the mask keeps its picture.
    if (auto flat = solid(m.GamePlayAtlas)) m.spriteFullMask->sprite = flat;
    cover(*m.spriteFullMask, 2 * hw + 0.2f, 2 * topY + 0.2f, false);
  }
  // The manager has no field for this panel, so its name under top shows whether it was made.
  bool hasPanel = false;
  for (qv::Transform* c : top->children())
    hasPanel = hasPanel || c->gameObject()->name() == "BoardPanel";
  if (!hasPanel && m.GamePlayAtlas) {
    auto* panel = worldSprite("BoardPanel", top, solid(m.GamePlayAtlas), "Default", -90,
                              qv::Color{0.07f, 0.09f, 0.16f, 1});
    const float panelTop = boardTop - 0.1f;
    // The midpoint between panelTop and the bottom edge at -topY. The added 0.1 in height lets the
    // panel run 0.05 past both ends.
    panel->transform().setPosition({0, (panelTop - topY) * 0.5f, 0});
    cover(*panel, 2 * hw + 0.2f, panelTop + topY + 0.1f, false);
  }
}
