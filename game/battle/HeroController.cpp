/*
 * Drives a battle figure from set-up through attacking to being hit. InitData or
 * ForceInitAnimation picks the skin and subscribes to the skeleton, whose callbacks then steer the
 * rest: an event during the attack or skill animation launches a projectile, and a completion
 * replays the animation or queues the normal one. When the projectile lands, the manager's damage
 * total is shown and passed to the target's ActionBeAttack, which reports it through the battle
 * hooks. The tile count and the hurt flag are set before the shot and cleared by it.
 */
#include "game/battle/HeroController.h"

#include <cmath>
#include <cstdlib>

#include "engine/anim/AnimationState.h"
#include "engine/anim/Skeleton.h"
#include "engine/anim/SkeletonAnimation.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/SortingGroup.h"
#include "engine/tween/Tweens.h"
#include "game/battle/BattleHooks.h"
#include "game/battle/SpineKeyAnimation.h"
#include "game/battle/TargetPoint.h"
#include "game/board/BoardPool.h"
#include "game/board/EffectHitText.h"
#include "game/board/GameLogicBasic.h"
#include "game/shared/GameUtilities.h"
#include "game/shared/NamePrefabConfig.h"

namespace tween = qv::tween;

// ---- set-up ----

void HeroController::InitData(GameLogicBasic* manager, int32_t id, bool mine, int32_t index,
                              int32_t lv) {
  // The fields come first because the later steps read them: initBaseHero may look up stats by
  // heroId, initAnimation takes the skin from level, and sortLayer needs the manager and the side.
  gameManager = manager;
  heroId = id;
  IsHeroMine = mine;
  indexOfNode = index;
  level = lv;
  initBaseHero();
  initAnimation();
  HeroNormal();
  sortLayer();
}

// Prepares a figure for display: initBaseHero is skipped and gameManager is left as it was. An
// empty layer name keeps the sorting layer the figure already has.
void HeroController::ForceInitAnimation(std::function<void()> handleClick,
                                        std::function<void()> handleDown, const std::string& layer,
                                        int32_t lv) {
  handleMouseClick = std::move(handleClick);
  handleMouseDown = std::move(handleDown);
  level = lv;
  initAnimation();
  HeroNormal();
  if (!layer.empty()) {
    if (!heroSortingGroup) heroSortingGroup = gameObject()->getComponent<qv::SortingGroup>();
    if (heroSortingGroup) heroSortingGroup->sortingLayerName = layer;
  }
}

// Replacing the enemies also drops the current target, since SetHeroTarget(nullptr) falls back to
// the first of the new list, or to no target when the list is empty.
void HeroController::SetHeroEnemy(const std::vector<BoardFigure*>& enemies) {
  heroEnemy.clear();
  for (BoardFigure* f : enemies)
    heroEnemy.emplace_back(f);
  SetHeroTarget(nullptr);
}

void HeroController::SetHeroTarget(BoardFigure* hero) {
  if (hero) {
    heroTargetProject = qv::ObjRef<BoardFigure>(hero);
  } else {
    heroTargetProject = heroEnemy.empty() ? qv::ObjRef<BoardFigure>() : heroEnemy.front();
  }
}

void HeroController::sortLayer() {
  if (!heroSortingGroup) heroSortingGroup = gameObject()->getComponent<qv::SortingGroup>();
  if (!heroSortingGroup) return;
  if (IsHeroMine) {
    heroSortingGroup->sortingLayerName = "Pet";
    heroSortingGroup->sortingOrder = 6;
  } else {
    // In the arena both sides share the "Pet" layer and differ only in order, 5 here against 6 for
    // the player's own figure.
    heroSortingGroup->sortingLayerName = isArena() ? "Pet" : "Boss";
    heroSortingGroup->sortingOrder = 5;
  }
}

// Gives null both without a manager and with one that does not implement BattleHooks, so callers
// test the result. isArena then answers false.
BattleHooks* HeroController::hooks() const {
  return dynamic_cast<BattleHooks*>(gameManager);
}

bool HeroController::isArena() const {
  BattleHooks* h = hooks();
  return h && h->IsArena();
}

// ---- animation ----

void HeroController::subscribeSpine(bool onEntryEnd) {
  if (!skeletonAnimation || !skeletonAnimation->valid()) return;
  // The animation state has to exist before callbacks can be attached to it.
  skeletonAnimation->initialize();
  // The callbacks hold an ObjRef and test it, so an event that arrives after this figure is
  // destroyed does nothing.
  qv::ObjRef<HeroController> self(this);
  auto& state = skeletonAnimation->state();
  state.onEvent([self](const qv::TrackEntry& e, const qv::EventData& ev) {
    if (self) self->HandleEventSpine(e, ev);
  });
  auto end = [self](const qv::TrackEntry& e) {
    if (self) self->HandleEndSpine(e);
  };
  // In Spine, completion fires after each pass of an entry, even a looping one, while end fires
  // once the entry is replaced or cleared.
  if (onEntryEnd)
    state.onEnd(end);
  else
    state.onComplete(end);
}

void HeroController::initAnimation() {
  if (!skeletonAnimation || !skeletonAnimation->valid()) {
    qv::Log::error("HeroController: figure " + gameObject()->name() + " has no skeleton");
    return;
  }
  const std::string skin = GameUtilities::GetNameSkinByLevel(level);
  // A missing skin is only logged; the figure still subscribes, so its animations and attacks keep
  // working.
  if (!skeletonAnimation->setSkin(skin))
    qv::Log::warning("HeroController: skeleton of " + gameObject()->name() + " has no skin " +
                     skin);
  subscribeSpine(false);
}

// countLoop is the number of replays after the first pass: 0 plays once, 2 plays three times.
// HandleEndSpine counts it down.
void HeroController::setAnimation(const std::string& name, bool loop, int32_t countLoop) {
  currentAnimationName = name;
  remainLoop = countLoop;
  if (skeletonAnimation && skeletonAnimation->valid())
    skeletonAnimation->state().setAnimation(name, loop);
}

void HeroController::addAnimation(const std::string& name, bool loop, float delay,
                                  int32_t countLoop) {
  // Queuing the normal animation leaves the name and count alone, because the animation still
  // playing may need them for its replays.
  if (name != SpineKeyAnimation::NORMAL) {
    currentAnimationName = name;
    remainLoop = countLoop;
  }
  if (skeletonAnimation && skeletonAnimation->valid())
    skeletonAnimation->state().addAnimation(name, loop, delay);
}

static std::string spineCurrent(qv::SkeletonAnimation* s) {
  return s && s->valid() ? s->currentAnimationName() : std::string();
}

// Ends or repeats the current animation. With remainLoop at 2, the first completion replays with 1
// left, the second with 0 left, and the third goes to HeroNormal.
void HeroController::HandleEndSpine(const qv::TrackEntry&) {
  // The normal animation loops by itself, so its completions must not queue it again or restart
  // timeIdle.
  if (spineCurrent(skeletonAnimation) == SpineKeyAnimation::NORMAL) return;
  if (remainLoop == 0) {
    HeroNormal();
  } else {
    --remainLoop;
    setAnimation(currentAnimationName, false, remainLoop);
  }
}

// The event's own name is not examined: what happens depends on which animation is playing, and
// events in other animations are ignored.
void HeroController::HandleEventSpine(const qv::TrackEntry&, const qv::EventData&) {
  const std::string current = spineCurrent(skeletonAnimation);
  if (current == SpineKeyAnimation::ATTACK)
    ShootSkill();
  else if (current == SpineKeyAnimation::SKILL)
    SpecialSkill();
}

// Restarts the countdown of 10 to 14 seconds towards HeroIdle. The animation is queued, so it
// follows what is playing instead of cutting it off.
void HeroController::HeroNormal() {
  timeIdle = float(qv::Random::visual().rangeInclusive(10, 14));
  addAnimation(SpineKeyAnimation::NORMAL, true, 0, 0);
}

void HeroController::update() {
  // Zero means the countdown is stopped; it stays so until HeroNormal sets it again.
  if (timeIdle <= 0) return;
  timeIdle -= qv::Time::deltaTime();
  if (timeIdle <= 0) {
    timeIdle = 0;
    HeroIdle();
  }
}

void HeroController::HeroIdle() {
  // If another animation is playing when the countdown ends, the idle one is skipped, and the next
  // HeroNormal starts a new wait.
  if (spineCurrent(skeletonAnimation) != SpineKeyAnimation::NORMAL) return;
  // A large value parks the countdown while the idle animation plays. When that completes,
  // remainLoop is 0, so HandleEndSpine calls HeroNormal, which sets a normal wait.
  timeIdle = 10000;
  addAnimation(SpineKeyAnimation::IDLE, true, 0, 0);
}

void HeroController::HeroReady() {
  setAnimation(SpineKeyAnimation::READY, true, kLoopForever);
}

void HeroController::HeroAttack() {
  IsHeroAttack = true;
  setAnimation(SpineKeyAnimation::ATTACK, false, 0);
}

void HeroController::HeroSkill() {
  // Unlike HeroAttack, which relies on SetAttackShowDamage having been called, a skill turns the
  // hurt flag on itself, so its hit deals damage.
  IsAttackToHurt = true;
  IsHeroAttack = false;
  qv::Log::info("HeroSkill");
  setAnimation(SpineKeyAnimation::SKILL, false, 0);
}

void HeroController::HeroHurt() {
  setAnimation(SpineKeyAnimation::HURT, false, 0);
}

void HeroController::HeroHappy(bool loop, int32_t countLoop) {
  setAnimation(SpineKeyAnimation::HAPPY, loop, countLoop);
}

void HeroController::HeroUpgrade(bool loop, int32_t countLoop) {
  setAnimation(SpineKeyAnimation::UPGRADE, loop, countLoop);
}

// The upgrade animation plays on every call, but the skin changes only where the new level's skin
// name differs from that of the level before. The level field is not written here.
void HeroController::HeroLevelUp(int32_t newLevel) {
  HeroUpgrade(false, 0);
  const std::string skin = GameUtilities::GetNameSkinByLevel(newLevel);
  if (skin == GameUtilities::GetNameSkinByLevel(newLevel - 1)) return;
  if (!skeletonAnimation || !skeletonAnimation->valid()) return;
  if (!skeletonAnimation->setSkin(skin)) {
    qv::Log::warning("HeroController: skeleton of " + gameObject()->name() + " has no skin " +
                     skin);
    return;
  }
  // In Spine, slots keep the attachments of the old skin after a skin change. Resetting them to
  // the setup pose brings in the new ones, and applying the state puts the current animation's
  // pose back on top.
  skeletonAnimation->skeleton().setSlotsToSetupPose();
  skeletonAnimation->state().apply(skeletonAnimation->skeleton());
}

// ---- pressing ----

void HeroController::onPointerDown(const qv::PointerEventData&) {
  if (handleMouseDown) handleMouseDown();
}

void HeroController::onPointerClick(const qv::PointerEventData&) {
  if (handleMouseClick) handleMouseClick();
}

// ---- channeling ----

void HeroController::ShowEffectChanneling() {
  // An effect still held means channeling is already shown, so a repeated call neither takes a
  // second object from the pool nor restarts the ready animation.
  if (EffectChanneling) return;
  HeroReady();
  BoardPool* pool = BoardPool::Current();
  if (!pool) return;
  qv::GameObject* fx = pool->GetObjectFromPool(NamePrefabConfig::HexagonZoneOf(branch));
  if (!fx) return;
  fx->transform().setPosition(transform().position());
  // A pooled object may keep the scale of its last use, so it is set on each take.
  fx->transform().setLocalScale({1, 1, 1});
  EffectChanneling = qv::ObjRef<qv::GameObject>(fx);
}

void HeroController::DestroyEffectChanneling() {
  if (qv::GameObject* fx = EffectChanneling.get()) {
    if (BoardPool* pool = BoardPool::Current()) pool->AddToPool(fx, 0);
  }
  // The reference is cleared even when the object is already gone, so that ShowEffectChanneling
  // can run again.
  EffectChanneling = qv::ObjRef<qv::GameObject>();
  HeroNormal();
}

// ---- attack ----

int32_t HeroController::ProjectileLevel(int32_t count) {
  if (count < 5) return 1;
  if (count < 7) return 2;
  if (count < 9) return 3;
  return 4;
}

// The name doubles as the pool key: branch 3 at level 2 gives "Projectile_3_2", and its impact is
// "Impact_3_2".
std::string HeroController::getNamePrefabProject(int32_t lv) const {
  return "Projectile_" + std::to_string(branch) + "_" + std::to_string(lv);
}

std::string HeroController::getNamePrefabImpact(int32_t lv) const {
  return "Impact_" + std::to_string(branch) + "_" + std::to_string(lv);
}

void HeroController::ShootSkill() {
  const int32_t lv = ProjectileLevel(countPiece);
  // The count serves one shot. With 7 tiles this shot is level 3; a second event in the same
  // animation would find 0 and shoot at level 1.
  countPiece = 0;
  launchProjectile(sourceProject, lv, false);
}

void HeroController::SpecialSkill() {
  const int32_t lv = ProjectileLevel(countPiece);
  countPiece = 0;
  launchProjectile(sourceProjectSkill, lv, true);
}

void HeroController::launchProjectile(qv::Transform* from, int32_t lv, bool skill) {
  const std::string name = getNamePrefabProject(lv);
  if (skill) qv::Log::info("nameSkill " + name);
  BoardPool* pool = BoardPool::Current();
  qv::GameObject* projectile = pool ? pool->GetObjectFromPool(name) : nullptr;
  // Chosen before the projectile is checked, because the hit needs a point either way and, in the
  // arena, this call also picks the target.
  const qv::Vec3 point = GetVector3TargetProject();
  if (!projectile) {
    // Without a pool the hit still lands, so the battle goes on.
    endProjectHit(nullptr, point, lv);
    return;
  }
  projectile->transform().setLocalScale({1, 1, 1});
  projectile->transform().setPosition(from ? from->position() : transform().position());
  projectile->setName(name);
  qv::ObjRef<HeroController> self(this);
  // If the projectile is destroyed in flight, the reference gives null and endProjectHit still
  // applies the hit, without returning anything to the pool.
  qv::ObjRef<qv::GameObject> ref(projectile);
  auto handle = tween::move(projectile->transform(), point, 0.3f);
  if (!skill) handle.setEase(qv::Ease::InOutSine);
  handle.onComplete([self, ref, point, lv] {
    if (self) self->endProjectHit(ref.get(), point, lv);
  });
}

// Returns where the projectile should land, at z -2. In the arena it also has a side effect: a
// random enemy becomes heroTargetProject, so the figure aimed at is the one endProjectHit damages.
qv::Vec3 HeroController::GetVector3TargetProject() {
  qv::Random& rnd = qv::Random::visual();
  if (isArena()) {
    if (!heroEnemy.empty()) {
      BoardFigure* pick = heroEnemy[size_t(rnd.rangeExclusive(0, int(heroEnemy.size())))].get();
      if (pick) heroTargetProject = qv::ObjRef<BoardFigure>(pick);
    }
    BoardFigure* t = heroTargetProject.get();
    // With no target left, the point falls back to this figure's own position.
    const qv::Vec3 p = t ? t->transform().position() : transform().position();
    return {p.x, p.y + 0.4f, -2};
  }
  auto* target = dynamic_cast<HeroController*>(heroTargetProject.get());
  if (target && !target->targetTransform.empty()) {
    // Only the first three landing points are used: with five in the list, the index is 0, 1 or 2.
    const int n = int(std::min<size_t>(3, target->targetTransform.size()));
    qv::Transform* land = target->targetTransform[size_t(rnd.rangeExclusive(0, n))];
    const qv::Vec3 p = land ? land->position() : target->transform().position();
    return {p.x, p.y, -2};
  }
  // A target with no landing points is hit at its own position.
  BoardFigure* t = heroTargetProject.get();
  const qv::Vec3 p = t ? t->transform().position() : transform().position();
  return {p.x, p.y, -2};
}

// Reads the damage total on landing, not on launch, so the manager's value must still hold when
// the tween ends. Its sign is dropped and a negative amount passed on: 120 or -120 both give -120.
void HeroController::endProjectHit(qv::GameObject* projectile, qv::Vec3 point, int32_t lv) {
  int32_t total = 0;
  if (gameManager)
    total = IsHeroMine ? gameManager->MyDamageInTurn : gameManager->OpponentDamageInTurn;
  const int32_t a = std::abs(total);
  if (IsAttackToHurt) ShowEffectHitPoint(-a, point);
  if (auto* target = dynamic_cast<HeroController*>(heroTargetProject.get()))
    target->ActionBeAttack(-a, IsAttackToHurt);
  showExplosion(point, lv);
  if (projectile)
    if (BoardPool* pool = BoardPool::Current()) pool->AddToPool(projectile, 0.05f);
  // Cleared last, since both the damage text and the target's reaction depend on it. The next
  // attack has to set it again.
  IsAttackToHurt = false;
}

void HeroController::showExplosion(qv::Vec3 point, int32_t lv) {
  if (BoardPool* pool = BoardPool::Current()) {
    if (qv::GameObject* impact = pool->GetObjectFromPool(getNamePrefabImpact(lv))) {
      impact->transform().setLocalScale({0.5f, 0.5f, 0.5f});
      impact->transform().setPosition({point.x, point.y, -15});
      pool->AddToPool(impact, 1.5f);
    }
  }
  // The sound follows the attacker's side, and plays even for a hit that causes no damage.
  if (gameManager) gameManager->playBoardSound(IsHeroMine ? "Attack_Boss" : "Boss_Beat");
}

void HeroController::ShowEffectHitPoint(int32_t totalDamage, qv::Vec3 position) {
  BoardPool* pool = BoardPool::Current();
  if (!pool) return;
  qv::GameObject* text = pool->GetObjectFromPool(NamePrefabConfig::PrefabEffectHitText);
  if (!text) return;
  text->transform().setLocalScale({0.8f, 0.8f, 0.8f});
  text->transform().setPosition({position.x, position.y + 0.3f, position.z});
  if (auto* effect = text->getComponent<EffectHitText>())
    effect->ShowText(totalDamage, gameManager, IsHeroMine);
}

void HeroController::ShowHpBeforeAttack(int32_t dmg) {
  if (targetPoint) targetPoint->ShowVirtualHealthBarBeforeAttack(dmg);
}

// ---- being hit ----

void HeroController::ActionBeAttack(int32_t hitDamage, bool isShowHurt) {
  // Without the flag the hit is purely visual: no hurt animation, no change of hit points and no
  // call for the next turn.
  if (!isShowHurt) return;
  HeroHurt();
  // The side passed is that of the figure being hit, not of the attacker.
  if (BattleHooks* h = hooks()) h->UpdateHitPoint(hitDamage, IsHeroMine);
  if (isArena() && gameManager) {
    // The manager may be destroyed during the 0.32 second wait, so the delayed call tests a
    // reference instead of using the raw pointer.
    qv::ObjRef<GameLogicBasic> manager(gameManager);
    tween::delayedCall(0.32f, [manager] {
      if (manager) manager->CallNextTurn();
    });
  }
  if (gameManager) gameManager->CheckShowEffectWarning();
}

// ---- queries ----

int32_t HeroController::GetMaxHpByLevel() const {
  // The conversion drops the fraction: a scaled value of 149.8 gives 149.
  return int32_t(float(maxHp) * GameUtilities::CalcuBonusByLevel(level));
}

float HeroController::GetDamageByLevel() const {
  return damage * GameUtilities::CalcuBonusByLevel(level);
}

IBoardTargetPoint* HeroController::GetTargetPoint() const {
  return targetPoint;
}

qv::Vec3 HeroController::GetTransformSourceProject() const {
  return sourceProject ? sourceProject->position() : transform().position();
}

// A figure without a gauge never counts as dead here.
bool HeroController::IsDie() const {
  return targetPoint && targetPoint->GetHp() <= 0;
}
