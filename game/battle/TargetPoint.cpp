/*
 * Runs a boss's health gauge and the counter that decides between its skill and its plain attack.
 * InitData must come first: it binds the boss, sets the HP and measures the bar, and the later
 * methods work from those values. A hit is previewed without touching hp, then applied by
 * MinusHitPoint, which animates the bars and starts the death sequence when hp reaches zero. Death
 * leads through a shake to the rewards and the fade, and the fade's end calls the next target.
 * Delayed callbacks hold ObjRef handles and test them, since the gauge or boss may be gone by the
 * time they run.
 */
#include "game/battle/TargetPoint.h"

#include <cmath>

#include "engine/anim/SkeletonAnimation.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Transform.h"
#include "engine/render/SpriteAtlas.h"
#include "engine/render/SpriteMask.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/TextMesh.h"
#include "game/battle/BattleHooks.h"
#include "game/battle/BossController.h"
#include "game/board/BoardPool.h"
#include "game/board/GameLogicBasic.h"
#include "game/effects/NumberSprite.h"
#include "game/services/ServerCommand.h"
#include "game/services/ServerKey.h"
#include "game/services/UserInfo.h"
#include "game/shared/CampaignConfig.h"
#include "game/shared/ConfigValue.h"
#include "game/shared/GameUtilities.h"
#include "game/shared/NamePrefabConfig.h"

namespace tween = qv::tween;

namespace {
// A condition whose ConstConditionValue is this large or larger has its counter hidden; 9998 is
// still shown.
constexpr int32_t kHiddenCounter = 9999;

GameLogicBasic* managerOf(const BossController* boss) {
  return boss ? boss->GetGameManager() : nullptr;
}
// The cast gives null when the manager does not implement BattleHooks, so callers need a path that
// works without hooks.
BattleHooks* hooksOf(const BossController* boss) {
  return dynamic_cast<BattleHooks*>(managerOf(boss));
}
}  // namespace

// Picks the bar artwork, from 1 to 3. The limits are exclusive: 5000 gives 1, 5001 gives 2, 10000
// gives 2 and 10001 gives 3. InitData uses the result less one as an array index, so a new size
// needs new entries there too.
int32_t TargetPoint::BarSize(int32_t maxHitPoint) {
  if (maxHitPoint > 10000) return 3;
  if (maxHitPoint > 5000) return 2;
  return 1;
}

// Turns HP into the bar's local x: 0 when full, one bar width to the left when empty. With maxHp
// 6000, a width of 2.4 and value 1500, the result is 0.25 * 2.4 - 2.4 = -1.8.
float TargetPoint::BarX(int32_t value) const {
  // Zero maximum HP counts as an empty bar and avoids a division by zero.
  if (maxHp == 0) return -deltaWidthBar;
  return float(value) / float(maxHp) * deltaWidthBar - deltaWidthBar;
}

void TargetPoint::InitData(BossController* boss, int32_t maxHitPoint,
                           const ConditionTargetPoint& condition, bool) {
  conditionTargetPoint = condition;
  bossController = boss;
  const int32_t size = BarSize(maxHitPoint);
  static constexpr float kCounterX[] = {-0.1f, 0.2f, 0.45f};
  static constexpr float kLevelX[] = {-1.47f, -1.69f, -1.98f};
  if (transformInfoSkill) transformInfoSkill->setLocalPosition({kCounterX[size - 1], 0, 0});
  if (transformLevel) transformLevel->setLocalPosition({kLevelX[size - 1], 0, 0});
  GameLogicBasic* manager = managerOf(boss);
  if (const qv::SpriteAtlas* atlas = manager ? manager->GamePlayAtlas.get() : nullptr) {
    const std::string n = std::to_string(size);
    // The mask and the front bar take the same sprite, so the window has exactly the shape of the
    // full bar. A sprite the atlas lacks leaves the current one in place.
    auto bar = atlas->getSprite("hpBarBoss" + n);
    if (maskSprite && bar) maskSprite->sprite = bar;
    if (healthBar && bar) healthBar->sprite = bar;
    if (auto empty = atlas->getSprite("hpBossEmpty" + n); empty && healthBarEmpty)
      healthBarEmpty->sprite = empty;
    if (auto layer = atlas->getSprite("hpBarBossLayer" + n); layer && healthBarLayer)
      healthBarLayer->sprite = layer;
  }
  // The front and trailing bars slide out of the mask's window as HP goes down.
  if (maskSprite)
    for (qv::SpriteRenderer* r : {healthBar, healthBarLayer})
      if (r) r->maskInteraction = qv::SpriteMaskInteraction::VisibleInsideMask;
  // Both values must be set before hideTextHitPoint below, which writes hp into the hit text.
  hp = maxHitPoint;
  maxHp = maxHitPoint;
  if (numberLevel) {
    // The level digits are the interface atlas's "icon" sprites.
    const BattleHooks* hooks = hooksOf(boss);
    const qv::SpriteAtlas* digits = hooks ? hooks->MainSpriteAtlas() : nullptr;
    // Without hooks, or without an interface atlas, the digits come from the gameplay atlas
    // instead.
    if (!digits && manager) digits = manager->GamePlayAtlas.get();
    numberLevel->ShowNumber(boss ? boss->GetLevel() : 0, NumberSprite::TypeAlign::Left, digits,
                            "icon", "");
  }
  hideTextHitPoint();
  if (healthBar) healthBar->transform().setLocalScale({1, 1, 1});
  showTextValue();
  // Measured last, once the sprite for this size is in place: a sprite 240 wide gives 2.4 units.
  // With no sprite the earlier width stays, such as the one MakeGauge sets.
  if (healthBar && healthBar->sprite) deltaWidthBar = float(healthBar->sprite->w) / 100.0f;
}

// A gauge without a condition is not activated, so it stays as it was.
void TargetPoint::StartRunning() {
  if (conditionTargetPoint) gameObject()->setActive(true);
}

void TargetPoint::StopRunning() {
  gameObject()->setActive(false);
}

void TargetPoint::showTextValue() {
  if (!conditionTargetPoint) return;
  // Tests the condition's ConstConditionValue, not the running ConditionValue, so counting up
  // never hides the counter.
  const bool shown = conditionTargetPoint->ConstConditionValue < kHiddenCounter;
  if (transformInfoSkill) transformInfoSkill->gameObject()->setActive(shown);
  if (txtAngryPoint) txtAngryPoint->setText(conditionTargetPoint->GetStringShowGui());
}

void TargetPoint::setHitText(int32_t damage, int32_t value) {
  if (txtHitPoint) txtHitPoint->setText(std::to_string(damage) + "/" + std::to_string(value));
}

// Ends the running text tween before hiding the label, then resets the text to zero damage over
// the current hp so that the next showing does not start with an old figure.
void TargetPoint::hideTextHitPoint() {
  tweenerHitPoint.kill(true);
  if (!txtHitPoint) return;
  txtHitPoint->gameObject()->setActive(false);
  setHitText(0, hp);
}

// Previews a hit while hp stays unchanged. Only the front bar moves, so the stretch of trailing
// bar left uncovered shows what the hit would take. Here damage is positive, whereas MinusHitPoint
// expects a negative amount.
void TargetPoint::ShowVirtualHealthBarBeforeAttack(int32_t damage) {
  if (!healthBar) return;
  // Kept for updateBar, which adds it back to hp to find where the running number starts.
  currentDamage = damage;
  tweenerHitPoint.kill(true);
  if (txtHitPoint) {
    txtHitPoint->gameObject()->setActive(true);
    setHitText(damage, hp);
    qv::ObjRef<TargetPoint> self(this);
    qv::Transform& t = txtHitPoint->transform();
    tweenerHitPoint = tween::scale(t, 0.32f, 0.15f).onComplete([self, damage] {
      TargetPoint* me = self.get();
      // The label may have been hidden, or the gauge destroyed, while the text was growing; in
      // that case the shrinking half is skipped.
      if (!me || !me->txtHitPoint || !me->txtHitPoint->gameObject()->activeSelf()) return;
      me->setHitText(damage, me->hp);
      tween::scale(me->txtHitPoint->transform(), 0.3f, 0.15f);
    });
  }
  qv::Vec3 p = healthBar->transform().localPosition();
  // Damage above hp gives a negative value and puts the bar further left than empty, where the
  // mask still hides it.
  p.x = BarX(hp - damage);
  healthBar->transform().setLocalPosition(p);
}

// Takes back a preview: both bars return to the position for the real hp and the hit text goes
// away.
void TargetPoint::ShowCurrentHealthBard() {
  if (!healthBar) return;
  for (qv::SpriteRenderer* bar : {healthBar, healthBarLayer}) {
    if (!bar) continue;
    qv::Vec3 p = bar->transform().localPosition();
    p.x = BarX(hp);
    bar->transform().setLocalPosition(p);
  }
  hideTextHitPoint();
}

// Adds one to the counter for conditions of type Move; other types are left alone here.
void TargetPoint::CheckReduceIdleMoving() {
  if (!conditionTargetPoint ||
      conditionTargetPoint->TypeConditionTargetPoint != Enums::TypeConditionTargetPoint::Move)
    return;
  conditionTargetPoint->ConditionValue += 1;
  showTextValue();
}

void TargetPoint::ResetValue() {
  if (!conditionTargetPoint) return;
  conditionTargetPoint->ConditionValue = 0;
  showTextValue();
}

// Starts the boss's turn: blocks player actions, decides between skill and attack, then acts after
// a second. If the gauge is destroyed during the wait, nothing more happens and the callback is
// not run.
void TargetPoint::CheckActionBoss(std::function<void()> callback) {
  GameLogicBasic* manager = managerOf(bossController);
  if (manager) manager->SetAllowAction(false);
  // Decided now and carried through the wait, so later changes to the counter do not alter this
  // turn's choice.
  const bool skill = conditionTargetPoint && conditionTargetPoint->CheckAction();
  qv::ObjRef<TargetPoint> self(this);
  qv::ObjRef<BossController> boss(bossController);
  tween::delayedCall(1.0f, [self, boss, skill, callback] {
    if (TargetPoint* me = self.get()) me->actWhenBoardIsIdle(skill, callback);
  });
}

// An idle board lets the boss act within this same call; a busy one hands over to a routine that
// checks again frame by frame.
void TargetPoint::actWhenBoardIsIdle(bool skill, std::function<void()> callback) {
  GameLogicBasic* manager = managerOf(bossController);
  if (manager && manager->BoardBusy()) {
    startRoutine(waitForIdleBoard(skill, std::move(callback)));
    return;
  }
  act(skill, std::move(callback));
}

// The callback is taken by value because the coroutine outlives its caller's arguments.
qv::Routine TargetPoint::waitForIdleBoard(bool skill, std::function<void()> callback) {
  // The boss acts on a board that has finished the move: a reshuffle or a fall still playing
  // holds it back (normally they end well within the second after the hit).
  for (int32_t frame = 0; frame < kMaxIdleWaits; ++frame) {
    // Looked up afresh after each frame, since the boss or its manager may have changed while the
    // routine was suspended.
    GameLogicBasic* manager = managerOf(bossController);
    if (!manager || !manager->BoardBusy()) break;
    co_await qv::NextFrame{};
  }
  if (GameLogicBasic* manager = managerOf(bossController); manager && manager->BoardBusy())
    qv::Log::error("TargetPoint: the board stayed busy; the boss acts anyway");
  act(skill, std::move(callback));
}

// Hooks the end of the turn onto the boss, then starts the skill or the attack. With the boss gone
// it returns without running the callback.
void TargetPoint::act(bool skill, std::function<void()> callback) {
  qv::ObjRef<TargetPoint> self(this);
  qv::ObjRef<BossController> boss(bossController);
  {
    BossController* b = boss.get();
    if (!b) return;
    // The handler already on the boss is wrapped rather than replaced, so earlier listeners still
    // run, and run first. The new one is installed before the action starts, so an action that
    // ends at once still finds it.
    auto previous = std::move(b->HandleCallback);
    b->HandleCallback = [previous, callback, self, skill] {
      if (previous) previous();
      if (callback) callback();
      // Only a skill uses up the counter; a plain attack leaves it running. The reset follows the
      // callback, which therefore still sees the old count.
      if (skill)
        if (TargetPoint* me = self.get()) me->ResetValue();
    };
    if (skill) {
      if (GameLogicBasic* m = b->GetGameManager()) {
        // The skill waits for the mask's callback, and the boss is tested again because it may be
        // gone by then.
        m->ShowFullMask([boss] {
          if (boss) boss->HeroSkill();
        });
      } else {
        b->HeroSkill();
      }
    } else {
      b->HeroAttack();
    }
  }
}

// Applies a hit given as a negative amount: hp 1000 with -300 becomes 700, and hp 200 with -300
// stops at 0. Death starts only on the step from above zero to zero, so hitting a dead boss does
// not start it again.
void TargetPoint::MinusHitPoint(int32_t hitDamage) {
  const bool wasAlive = hp > 0;
  hp = std::clamp(hp + hitDamage, 0, maxHp);
  updateBar();
  if (wasAlive && hp == 0) startDeath();
}

// Adds HP up to the maximum: 900 plus 300 with maxHp 1000 gives 1000. Unlike MinusHitPoint it
// never starts the death sequence.
void TargetPoint::BuffHitPoint(int32_t bonus) {
  hp = std::clamp(hp + bonus, 0, maxHp);
  updateBar();
}

// Brings the bars and the hit text to the new hp. On a loss the front bar jumps and the trailing
// bar follows over 0.3 seconds; on a gain both slide.
void TargetPoint::updateBar() {
  if (!healthBar) return;
  const float x = BarX(hp);
  qv::ObjRef<TargetPoint> self(this);
  if (healthBarLayer) {
    // The text is hidden 0.2 seconds after the trailing bar arrives, which leaves the final figure
    // readable for a moment.
    tween::localMoveX(healthBarLayer->transform(), x, 0.3f).onComplete([self] {
      tween::delayedCall(0.2f, [self] {
        if (self) self->hideTextHitPoint();
      });
    });
  }
  const int32_t damage = currentDamage;
  // The running number starts from the HP before the hit.
  tween::virtualFloat(float(hp + currentDamage), float(hp), 0.3f, [self, damage](float v) {
    if (self) self->setHitText(damage, int32_t(v));
  });
  if (x > healthBar->transform().localPosition().x)
    tween::localMoveX(healthBar->transform(), x, 0.3f);
  else {
    qv::Vec3 p = healthBar->transform().localPosition();
    p.x = x;
    healthBar->transform().setLocalPosition(p);
  }
}

// ---- death ----

void TargetPoint::startDeath() {
  // Makes the sequence run once per gauge, so rewards and the call for the next target are not
  // repeated.
  if (dying_) return;
  dying_ = true;
  if (GameLogicBasic* manager = managerOf(bossController)) {
    manager->SetAllowAction(false);
    // The end of the battle is checked at once, before the shake, the rewards and the fade have
    // played.
    manager->CheckLogicEndGame();
  }
  if (!bossController) return;
  qv::ObjRef<TargetPoint> self(this);
  qv::ObjRef<BossController> boss(bossController);
  tween::delayedCall(0.2f, [self, boss] {
    if (!boss) return;
    tween::shakePosition(boss->transform(), 1.0f, 0.2f, 20, 90, false, true).onComplete([self] {
      if (!self) return;
      // The rewards start alongside the fade and do not wait for it.
      self->showEffectExpGain();
      self->fadeOut();
    });
  });
}

// Fades the gauge and the boss's skeleton together over half a second. The next target is called
// only afterwards, once this gauge has been switched off.
void TargetPoint::fadeOut() {
  qv::ObjRef<TargetPoint> self(this);
  tween::virtualFloat(1, 0, 0.5f, [self](float a) {
    TargetPoint* me = self.get();
    if (!me) return;
    // The mask's look is the bars it clips.
    for (qv::SpriteRenderer* bar : {me->healthBar, me->healthBarLayer, me->healthBarEmpty})
      if (bar) bar->color.a = a;
    if (me->txtHitPoint) me->txtHitPoint->color.a = a;
    if (me->bossController && me->bossController->skeletonAnimation)
      me->bossController->skeletonAnimation->color.a = a;
  }).onComplete([self] {
    TargetPoint* me = self.get();
    if (!me) return;
    me->gameObject()->setActive(false);
    if (me->bossController) me->bossController->CallNextTarget();
  });
}

// Shows the stored experience and gold as they stand before the reward, then grants it from the
// panel's callback, so the player sees the figures rise. Without hooks there is no panel and the
// reward is granted directly.
void TargetPoint::showEffectExpGain() {
  BattleHooks* hooks = hooksOf(bossController);
  if (!hooks) {
    giveRewards();
    return;
  }
  hooks->ShowExpStorage(UserInfo::ExpStorage);
  hooks->ShowGold(UserInfo::Gold);
  qv::ObjRef<TargetPoint> self(this);
  hooks->ShowExpAndGoldOfUser([self] {
    if (self) self->giveRewards();
  });
}

// Grants the campaign node's gift. Experience is given for every boss whose node lists it, gold
// only when the boss index equals the boss count. The balances change here at once; the particles
// and running figures are display only.
void TargetPoint::giveRewards() {
  GameLogicBasic* manager = managerOf(bossController);
  BattleHooks* hooks = hooksOf(bossController);
  if (!manager || !bossController) return;
  const int32_t i = manager->getCurrentBossIndex();
  // Without hooks the count is taken as the current index, so this boss is treated as the last
  // one.
  const int32_t n = hooks ? hooks->GetCountBoss() : i;
  const int32_t node = manager->CurrentNodeCampaign();
  std::optional<CampaignConfig> record = GameUtilities::GetInfoNode(node);
  if (!record) return;
  const nlohmann::json gift = record->GetGiftObject();
  qv::Random& rnd = qv::Random::visual();
  const qv::Vec3 at = bossController->transform().position();
  if (ConfigValue::Has(gift, "exp_storage")) {
    const int32_t e = ConfigValue::GetInt(gift, "exp_storage");
    // Read before the update, because the running figure later starts from this value.
    const int64_t before = UserInfo::ExpStorage;
    UserInfo::UpdateExpStorage(e);
    if (hooks)
      hooks->SendServerCommand(ServerCommand::UPDATE_AFTER_BOSS_DIE, {{ServerKey::NODE, node}});
    if (BoardPool* pool = BoardPool::Current()) {
      qv::GameObject* skull = pool->GetObjectFromPool(NamePrefabConfig::ExplosionBossDie);
      qv::GameObject* wave = pool->GetObjectFromPool(NamePrefabConfig::ExplosionBossGift);
      if (skull) {
        skull->transform().setPosition(at);
        pool->AddToPool(skull, 1.0f);
      }
      if (wave) {
        wave->transform().setPosition(at);
        wave->transform().setLocalScale({0.6f, 0.6f, 0.6f});
        pool->AddToPool(wave, 1.0f);
      }
    }
    // The last boss throws 8 to 12 particles, the earlier ones 4 to 6.
    const int k = i == n ? rnd.rangeInclusive(8, 12) : rnd.rangeInclusive(4, 6);
    const qv::Vec3 icon = hooks ? hooks->GetPositionExpTarget() : at;
    qv::ObjRef<TargetPoint> self(this);
    flyParticles(NamePrefabConfig::EffectExpGain, k, icon, [self, before] {
      const int64_t after = UserInfo::ExpStorage;
      tween::virtualFloat(float(before), float(after), 0.3f, [self](float v) {
        if (BattleHooks* h = self ? hooksOf(self->bossController) : nullptr)
          h->ShowExpStorage(int64_t(v));
      }).onComplete([self] {
        if (BattleHooks* h = self ? hooksOf(self->bossController) : nullptr)
          h->TweenUserInfoToHide();
      });
    });
  }
  if (ConfigValue::Has(gift, "gold")) {
    const int32_t g = ConfigValue::GetInt(gift, "gold");
    qv::Log::info("gold " + std::to_string(g));
    if (i == n && g != 0) {
      UserInfo::UpdateGold(g);
      const int k = rnd.rangeInclusive(8, 12);
      const qv::Vec3 icon = hooks ? hooks->GetPositionGoldTarget() : at;
      qv::ObjRef<TargetPoint> self(this);
      flyParticles(NamePrefabConfig::EffectGoldGain, k, icon, [self, g] {
        const int32_t gold = UserInfo::Gold;
        // The old balance is worked back from the new one: with 1200 gold after a gift of 200, the
        // figure runs from 1000 to 1200.
        tween::virtualFloat(float(gold - g), float(gold), 0.3f, [self](float v) {
          if (BattleHooks* h = self ? hooksOf(self->bossController) : nullptr)
            h->ShowGold(int32_t(v));
        }).onComplete([self] {
          if (BattleHooks* h = self ? hooksOf(self->bossController) : nullptr)
            h->TweenUserInfoToHide();
        });
      });
    }
  }
}

// Throws copies of a template out from the boss, then sends them one after another to the target.
// Copy j needs 0.6 + 0.03 * j + 0.5 seconds: 1.1 for the first and 1.43 for the twelfth.
void TargetPoint::flyParticles(const std::string& templateName, int count, qv::Vec3 target,
                               std::function<void()> onFirstArrive) {
  BoardPool* pool = BoardPool::Current();
  if (!pool || !bossController) return;
  qv::Random& rnd = qv::Random::visual();
  const qv::Vec3 start = bossController->transform().position();
  for (int j = 0; j < count; ++j) {
    qv::GameObject* p = pool->InstantiateTemplate(templateName, nullptr);
    if (!p) continue;
    p->setActive(true);
    p->transform().setPosition(start);
    p->transform().setLocalScale({0.1f, 0.1f, 0.1f});
    const qv::Vec3 spread{start.x + rnd.rangeFloat(-1.5f, 1.5f),
                          start.y + rnd.rangeFloat(-1.5f, 1.5f), start.z};
    qv::ObjRef<qv::GameObject> ref(p);
    // Only the first copy carries the callback, so the figure starts to run once, however many
    // copies follow.
    std::function<void()> arrive = j == 0 ? onFirstArrive : std::function<void()>();
    tween::sequence()
        .append(tween::move(p->transform(), spread, 0.6f))
        .join(tween::scale(p->transform(), 0.5f, 0.6f))
        .appendInterval(0.03f * float(j))
        .append(tween::move(p->transform(), target, 0.5f))
        .join(tween::scale(p->transform(), 0.2f, 0.5f))
        .onComplete([ref, arrive] {
          if (arrive) arrive();
          // These copies are destroyed on arrival, not handed back to the pool.
          if (ref) qv::destroy(ref.get());
        });
  }
}

// Builds a gauge in code and returns its root inactive. The caller still has to run InitData, and
// then StartRunning to show it. A null parent creates the root without one.
qv::GameObject* TargetPoint::MakeGauge(qv::Transform* parent) {
  auto child = [](const char* name, qv::Transform& under) {
    return qv::GameObject::create(name, &under);
  };
  qv::GameObject* root = parent ? qv::GameObject::create("TargetPoint", parent)
                                : qv::GameObject::create("TargetPoint");
  root->setActive(false);
  auto* gauge = root->addComponent<TargetPoint>();
  // Matches the mask's width below, and serves as the bar width until InitData finds a sprite to
  // measure.
  gauge->deltaWidthBar = 2.4f;
  qv::GameObject* bar = child("Bar", root->transform());
  gauge->healthBarEmpty = child("Empty", bar->transform())->addComponent<qv::SpriteRenderer>();
  qv::GameObject* mask = child("Mask", bar->transform());
  gauge->maskSprite = mask->addComponent<qv::SpriteMask>();
  gauge->maskSprite->size = {2.4f, 0.3f};
  // Both moving bars sit under the mask object, while the empty bar is its sibling and stays still
  // behind them.
  gauge->healthBarLayer = child("Layer", mask->transform())->addComponent<qv::SpriteRenderer>();
  gauge->healthBar = child("Health", mask->transform())->addComponent<qv::SpriteRenderer>();
  for (qv::SpriteRenderer* r : {gauge->healthBarEmpty, gauge->healthBarLayer, gauge->healthBar}) {
    r->setSortingLayerName("Boss");
    r->maskInteraction = qv::SpriteMaskInteraction::VisibleInsideMask;
  }
  // Draw order runs from the empty bar through the trailing bar to the front one; the trailing bar
  // must lie below the front bar or it would cover it.
  gauge->healthBarEmpty->setSortingOrder(30);
  gauge->healthBarLayer->setSortingOrder(31);
  gauge->healthBar->setSortingOrder(32);
  qv::GameObject* info = child("InfoSkill", root->transform());
  gauge->transformInfoSkill = &info->transform();
  gauge->txtAngryPoint = child("Counter", info->transform())->addComponent<qv::TextMesh>();
  gauge->txtAngryPoint->fontSize = 0.22f;
  gauge->txtAngryPoint->setSortingLayerName("Boss");
  gauge->txtAngryPoint->setSortingOrder(34);
  qv::GameObject* levelBadge = child("Level", root->transform());
  gauge->transformLevel = &levelBadge->transform();
  qv::GameObject* digits = child("Digits", levelBadge->transform());
  gauge->numberLevel = digits->addComponent<NumberSprite>();
  // Three digit slots, added from first to last and inactive until a number is shown.
  for (int i = 0; i < 3; ++i) {
    qv::GameObject* slot =
        qv::GameObject::create("Digit" + std::to_string(i), &digits->transform());
    auto* r = slot->addComponent<qv::SpriteRenderer>();
    r->setSortingLayerName("Boss");
    r->setSortingOrder(34);
    slot->setActive(false);
    gauge->numberLevel->spriteRenderers.push_back(r);
  }
  qv::GameObject* hit = child("HitPoint", root->transform());
  hit->transform().setLocalPosition({0, 0.35f, 0});
  gauge->txtHitPoint = hit->addComponent<qv::TextMesh>();
  gauge->txtHitPoint->fontSize = 0.25f;
  gauge->txtHitPoint->color = qv::Color{1.0f, 1.0f, 0.42f, 1.0f};
  gauge->txtHitPoint->setSortingLayerName("Boss");
  // Highest order in the gauge, so the hit text is drawn over the bars, the counter and the level
  // digits.
  gauge->txtHitPoint->setSortingOrder(35);
  return root;
}
