/*
 * Runs one tile: its cell and colour, its picture, scaling and shaking, and the ice or mud that
 * can cover it. Tiles are reused, so InitData has to undo what the last use left behind. Pointer
 * events are handed to the board, which decides what they mean. A cover is a child object driven
 * by its animation: completion events lead it from appearing to idling, and the end of "disappear"
 * cleans it up. Removed ice leaves a normal tile, while removed mud takes the whole tile off the
 * board.
 */
#include "game/board/HexaController.h"

#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Transform.h"
#include "engine/render/SpriteAtlas.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/tween/Tweens.h"
#include "game/board/BoardPool.h"
#include "game/board/BoardText.h"
#include "game/board/CoverAnimation.h"
#include "game/board/GameLogicBasic.h"
#include "game/shared/GameStatic.h"
#include "game/shared/NamePrefabConfig.h"

namespace tween = qv::tween;

void HexaController::awake() {
  findSprite();
}

// Does nothing once the sprite is known, so both awake and InitData can call it in either order. A
// transformSprite that is already set is used before the child named "Sprite" is searched for.
void HexaController::findSprite() {
  if (spriteImage) return;
  if (!transformSprite) {
    if (qv::GameObject* child = gameObject()->findChild("Sprite"))
      transformSprite = &child->transform();
  }
  if (transformSprite)
    spriteImage = transformSprite->gameObject()->getComponent<qv::SpriteRenderer>();
}

void HexaController::InitData(int32_t gridX, int32_t gridY, int32_t branch, GameLogicBasic* board,
                              Enums::TypeHexa typeHexa) {
  findSprite();
  gameLogicBasic = board;
  RemoveFreeze();
  // A tile from an earlier battle may still wear mud: drop it here so it comes back clean
  // (washing it would send the tile back to the pool).
  if (GoMud) {
    qv::destroy(GoMud.get());
    GoMud = {};
    mudAnimation = nullptr;
  }
  // RemoveFreeze above has only started the "disappear" animation. The tile is needed now, so the
  // ice is destroyed without waiting for it.
  if (GoFreeze) {
    qv::destroy(GoFreeze.get());
    GoFreeze = {};
    freezeAnimation = nullptr;
  }
  // An idle routine left waiting would otherwise wake up later and play on a cover from the tile's
  // next use.
  stopRoutine(coroutineIdleIce);
  stopRoutine(coroutineIdleMud);
  iceRemoving_ = mudRemoving_ = false;
  // Set after RemoveFreeze, which resets the type to Normal and would overwrite the new value.
  TypeHexa = typeHexa;
  GridX = gridX;
  GridY = gridY;
  // showImage below builds the sprite name from the colour, so this has to be set before it.
  Branch = branch;
  parentHex = nullptr;
  gCost = 0;
  // StopShake does not move the sprite back, so a shake from the last use may have left it off
  // centre.
  if (transformSprite) transformSprite->setLocalPosition({0, 0, 0});
  if (spriteImage) spriteImage->color = qv::Color::white();
  tweenScaleToFocus.kill();
  // A tile eaten while an earlier fall was still playing must not keep moving in its new cell.
  tween::killTweensOf(transform());
  showImage("");
  VisibleImage();
  StopShake(false);
  setSortingOrder(1);
}

// Works in the parent's space and drops z, so tiles stay on one plane.
void HexaController::setPosition(qv::Vec3 position) {
  transform().setLocalPosition({position.x, position.y, 0});
}

// Stores the resting scale that focusing, resetting and the landing bounce all work from.
void HexaController::setDefaultScale(qv::Vec2 scale) {
  defaultScale = scale;
  transform().setLocalScale({scale.x, scale.y, 1});
}

// Despite its name, prefix goes after the colour number: colour 3 with "_2" gives "3_2". The name
// is stored even when there is no sprite or atlas to show it with.
void HexaController::showImage(const std::string& prefix) {
  imageName_ = std::to_string(Branch) + prefix;
  if (!spriteImage) return;
  std::shared_ptr<qv::SpriteAtlas> atlas = gameLogicBasic ? gameLogicBasic->GamePlayAtlas : nullptr;
  // Cleared first so that a picture missing from the atlas leaves the tile blank instead of
  // showing the old one. The fallback to the normal tiles below also relies on the sprite being
  // empty.
  spriteImage->sprite = nullptr;
  if (!atlas) return;
  // The settings' high-contrast palette where the content has it, else the normal tiles.
  const std::string palette = gameLogicBasic->tilePalette();
  if (!palette.empty()) spriteImage->sprite = atlas->getSprite(palette + imageName_);
  if (!spriteImage->sprite) spriteImage->sprite = atlas->getSprite(imageName_);
}

// Darkens the tile to a grey of about 0.39, or restores full brightness. The sprite itself stays
// the same.
void HexaController::ChangeColorHex(bool isBlack) {
  if (!spriteImage) return;
  spriteImage->color =
      isBlack ? qv::Color(100.f / 255, 100.f / 255, 100.f / 255, 1) : qv::Color::white();
}

qv::Color HexaController::ImageColor() const {
  return spriteImage ? spriteImage->color : qv::Color::white();
}

void HexaController::setSortingOrder(int order) {
  if (spriteImage) spriteImage->setSortingOrder(order);
}

int HexaController::SortingOrder() const {
  return spriteImage ? spriteImage->sortingOrder() : 0;
}

void HexaController::SetToTop() {
  setSortingOrder(10);
}

// Pops the tile up and lets it settle a little above its normal size: a resting scale of 0.5 goes
// to 0.725 and then to 0.6, in 0.1 s each.
void HexaController::ScaleToFocus() {
  SetToTop();
  tweenScaleToFocus.kill();
  const qv::Vec3 big{defaultScale.x * 1.45f, defaultScale.y * 1.45f, 1};
  const qv::Vec3 rest{defaultScale.x * 1.2f, defaultScale.y * 1.2f, 1};
  qv::ObjRef<HexaController> self(this);
  tweenScaleToFocus = tween::scale(transform(), big, 0.1f).onComplete([self, rest] {
    if (HexaController* h = self.get())
      h->tweenScaleToFocus = tween::scale(h->transform(), rest, 0.1f);
  });
}

void HexaController::ScaleToDefault() {
  // Kill the tween first, or it would go on writing its own scale over the one set here.
  tweenScaleToFocus.kill();
  transform().setLocalScale({defaultScale.x, defaultScale.y, 1});
  setSortingOrder(1);
}

// Starts the shake or, if it is already running, restarts it. The "_2" picture stays until
// StopShake or another showImage call changes it.
void HexaController::RunShake() {
  ratioShake = GameStatic::RatioShakeHexagon;
  runShake = true;
  frameShake = 3;
  showImage("_2");
}

// The sprite first moves on the fourth tick after RunShake, then every third tick, switching sides
// each time. Only the child sprite is shifted, so the tile's own position and the tweens on it are
// not disturbed.
void HexaController::fixedUpdate() {
  if (!runShake) return;
  if (frameShake == 0) {
    if (transformSprite) transformSprite->setLocalPosition({ratioShake, 0, 0});
    ratioShake = -ratioShake;
    frameShake = 3;
  }
  frameShake--;
}

// Ends the shake and also picks the picture: the plain one for true, "_1" for false. A caller that
// wants another picture has to set it afterwards.
void HexaController::StopShake(bool isDefault) {
  runShake = false;
  frameShake = 0;
  showImage(isDefault ? "" : "_1");
}

// A short bounce of 0.35 s in height only: down to 0.9 of the resting scale, up to 1.1 and back to
// 1.
void HexaController::ShowEffectScaleDrop() {
  const float y = defaultScale.y;
  auto seq = tween::sequence();
  seq.append(tween::scaleY(transform(), y * 0.9f, 0.15f))
      .append(tween::scaleY(transform(), y * 1.1f, 0.1f))
      .append(tween::scaleY(transform(), y, 0.1f));
}

bool HexaController::ImageVisible() const {
  return imageVisible_;
}

void HexaController::InvisibleImage() {
  // Kept apart from the renderer so that ImageVisible also answers for a tile that has no sprite.
  imageVisible_ = false;
  if (spriteImage) spriteImage->setEnabled(false);
  if (GoFreeze) GoFreeze->setActive(false);
  if (GoMud) GoMud->setActive(false);
}

void HexaController::VisibleImage() {
  imageVisible_ = true;
  if (spriteImage) spriteImage->setEnabled(true);
  if (GoFreeze) GoFreeze->setActive(true);
  if (GoMud) GoMud->setActive(true);
}

// Hides a tile above the LineCenter mark, so one falling from above comes into view as it crosses
// the line. A tile exactly on the line is shown.
void HexaController::CheckMask() {
  if (!gameLogicBasic || !gameLogicBasic->LineCenter) return;
  if (transform().position().y > gameLogicBasic->LineCenter->position().y)
    InvisibleImage();
  else
    VisibleImage();
}

std::string HexaController::GetTrace() const {
  return BoardText::Cell(GridX, GridY);
}

// Also renames the object after its cell. The board's grid is not touched, so the caller has to
// update that itself.
void HexaController::SetCell(int32_t x, int32_t y) {
  GridX = x;
  GridY = y;
  gameObject()->setName(GetTrace());
}

// The flashes are children of the tile. Destroying them here keeps an old flash from showing when
// the tile is enabled again.
void HexaController::onDisable() {
  if (goEffectAppearIce) qv::destroy(goEffectAppearIce.get());
  if (goEffectAppearMud) qv::destroy(goEffectAppearMud.get());
  goEffectAppearIce = {};
  goEffectAppearMud = {};
}

// Pointer input goes to the board; drags only carry the pointer's position.
void HexaController::onPointerDown(const qv::PointerEventData& data) {
  if (!gameLogicBasic) return;
  // Set the pointer position first so that the board's handler already works with the current one.
  gameLogicBasic->SetPointerWorld(data.worldPosition);
  gameLogicBasic->HandleMouseDown(this, false);
}

void HexaController::onPointerUp(const qv::PointerEventData& data) {
  if (!gameLogicBasic) return;
  gameLogicBasic->SetPointerWorld(data.worldPosition);
  gameLogicBasic->HandleMouseUp(this, false);
}

void HexaController::onPointerEnter(const qv::PointerEventData& data) {
  if (!gameLogicBasic) return;
  gameLogicBasic->SetPointerWorld(data.worldPosition);
  gameLogicBasic->HandleMouseEnter(this);
}

void HexaController::onDrag(const qv::PointerEventData& data) {
  if (gameLogicBasic) gameLogicBasic->SetPointerWorld(data.worldPosition);
}

// ---- covers ----

namespace {
// Builds a cover under the tile and stores it in slot. With no current pool the object is made
// directly, so covers work without one too.
CoverAnimation* makeCover(HexaController* tile, const std::string& name,
                          qv::ObjRef<qv::GameObject>& slot) {
  BoardPool* pool = BoardPool::Current();
  qv::GameObject* go = pool ? pool->InstantiateTemplate(name, &tile->transform())
                            : MakeBoardObject(name, &tile->transform());
  go->transform().setLocalPosition({0, 0, 0});
  go->transform().setLocalScale({1, 1, 1});
  go->setActive(true);
  slot = qv::ObjRef<qv::GameObject>(go);
  CoverAnimation* anim = go->getComponent<CoverAnimation>();
  // A template without the animation component gets one here, so the callers can use the result
  // without a null check.
  if (!anim) anim = go->addComponent<CoverAnimation>();
  return anim;
}

void makeFlash(HexaController* tile, const std::string& name, qv::ObjRef<qv::GameObject>& slot) {
  BoardPool* pool = BoardPool::Current();
  qv::GameObject* go = pool ? pool->InstantiateTemplate(name, &tile->transform())
                            : MakeBoardObject(name, &tile->transform());
  go->transform().setLocalPosition({0, 0, 0});
  go->transform().setLocalScale({0.5f, 0.5f, 0.5f});
  go->setActive(true);
  slot = qv::ObjRef<qv::GameObject>(go);
}
}  // namespace

// Does nothing while there is ice on the tile, even ice that is just disappearing.
void HexaController::FreezeHex() {
  if (GoFreeze) return;
  makeFlash(this, NamePrefabConfig::EffectAppearIce, goEffectAppearIce);
  freezeAnimation = makeCover(this, NamePrefabConfig::SpineIce, GoFreeze);
  iceRemoving_ = false;
  // Set before Play so that the end of "appear" is sure to be noticed, since the idle loop starts
  // from it.
  freezeAnimation->onComplete = [this](const qv::TrackEntry& e) { onIceComplete(e); };
  freezeAnimation->Play("appear");
  TypeHexa = Enums::TypeHexa::Freeze;
}

// Mud thrown by a boss gets a flash, spreading mud does not. A tile that already wears mud is left
// alone.
void HexaController::MudHex(bool isBossCreate) {
  if (GoMud) return;
  if (isBossCreate) makeFlash(this, NamePrefabConfig::EffectAppearMud, goEffectAppearMud);
  mudAnimation = makeCover(this, NamePrefabConfig::SpineMud, GoMud);
  mudRemoving_ = false;
  mudAnimation->onComplete = [this](const qv::TrackEntry& e) { onMudComplete(e); };
  mudAnimation->Play("appear");
  TypeHexa = Enums::TypeHexa::Mud;
}

// Keeps the ice idling: "appear" leads to "normal", and after a random wait the routine plays
// "normal2", whose end leads back here. During removal only the end of "disappear" counts, so a
// late event cannot restart the loop.
void HexaController::onIceComplete(const qv::TrackEntry& entry) {
  if (iceRemoving_) {
    if (entry.name() == "disappear") onIceDisappearEnd();
    return;
  }
  if (entry.name() == "appear" || entry.name() == "normal2") {
    freezeAnimation->Play("normal");
    stopRoutine(coroutineIdleIce);
    coroutineIdleIce = startRoutine(ItemStateIdleIce());
  }
}

void HexaController::onMudComplete(const qv::TrackEntry& entry) {
  if (mudRemoving_) {
    if (entry.name() == "disappear") onMudDisappearEnd();
    return;
  }
  if (entry.name() == "appear" || entry.name() == "normal2") {
    mudAnimation->Play("normal");
    stopRoutine(coroutineIdleMud);
    coroutineIdleMud = startRoutine(ItemStateIdleMud());
    // The tile's picture is hidden only when the mud has finished appearing, so it can still be
    // seen while the mud closes over it.
    if (spriteImage) spriteImage->setEnabled(false);
    imageVisible_ = false;
  }
}

qv::Routine HexaController::ItemStateIdleIce() {
  // Uses the visual random source and not the board's boardRng_, so idle timing does not shift the
  // draws that decide play.
  co_await qv::WaitForSeconds(float(qv::Random::visual().rangeInclusive(5, 14)));
  // The ice may have gone or begun to disappear during the wait, and "normal2" would then cut into
  // the removal.
  if (freezeAnimation && !iceRemoving_) freezeAnimation->Play("normal2");
}

qv::Routine HexaController::ItemStateIdleMud() {
  co_await qv::WaitForSeconds(float(qv::Random::visual().rangeInclusive(5, 14)));
  if (mudAnimation && !mudRemoving_) mudAnimation->Play("normal2");
}

// The type turns Normal at once, so the tile counts as free while the ice is still playing
// "disappear". A second call during that time only sets the type again and does not restart the
// animation.
void HexaController::RemoveFreeze() {
  if (!GoFreeze || !freezeAnimation) return;
  if (iceRemoving_) {
    TypeHexa = Enums::TypeHexa::Normal;
    return;
  }
  iceRemoving_ = true;
  freezeAnimation->Play("disappear");
  stopRoutine(coroutineIdleIce);
  TypeHexa = Enums::TypeHexa::Normal;
}

void HexaController::onIceDisappearEnd() {
  if (freezeAnimation) freezeAnimation->onComplete = nullptr;
  if (GoFreeze) qv::destroy(GoFreeze.get());
  GoFreeze = {};
  freezeAnimation = nullptr;
  iceRemoving_ = false;
  stopRoutine(coroutineIdleIce);
}

// Unlike ice, the tile keeps its Mud type until the animation has ended. Further calls during the
// removal do nothing, so "disappear" plays once.
void HexaController::RemoveMudHex() {
  if (!GoMud || !mudAnimation || mudRemoving_) return;
  mudRemoving_ = true;
  mudAnimation->Play("disappear");
  stopRoutine(coroutineIdleMud);
}

void HexaController::onMudDisappearEnd() {
  if (mudAnimation) mudAnimation->onComplete = nullptr;
  mudAnimation = nullptr;
  TypeHexa = Enums::TypeHexa::Normal;
  if (GoMud) qv::destroy(GoMud.get());
  GoMud = {};
  mudRemoving_ = false;
  stopRoutine(coroutineIdleMud);
  // Has to come last: RemoveCell gives the tile back to the pool, so the mud and its state must be
  // cleared before that.
  if (gameLogicBasic) gameLogicBasic->RemoveCell(GridX, GridY);
}
