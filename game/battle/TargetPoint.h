#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "engine/tween/Tweens.h"
#include "game/board/BoardFigure.h"
#include "game/shared/ConditionTargetPoint.h"

namespace qv {
class GameObject;
class SpriteMask;
class SpriteRenderer;
class TextMesh;
class Transform;
}  // namespace qv
class BossController;
class NumberSprite;

// The gauge over a boss: its HP as a layered bar, its level and move counter, the preview of the
// link being drawn, the choice between the boss's attack and its skill, and the boss's death with
// its rewards and the hand-over to the next boss.
class TargetPoint : public qv::Component, public IBoardTargetPoint {
 public:
  NumberSprite* numberLevel = nullptr;
  qv::SpriteMask* maskSprite = nullptr;
  qv::SpriteRenderer* healthBar = nullptr;
  qv::SpriteRenderer* healthBarEmpty = nullptr;
  qv::SpriteRenderer* healthBarLayer = nullptr;
  float deltaWidthBar = 0;
  qv::Transform* transformInfoSkill = nullptr;
  qv::Transform* transformLevel = nullptr;
  int32_t hp = 0;
  int32_t maxHp = 0;
  qv::TextMesh* txtHitPoint = nullptr;
  qv::TextMesh* txtAngryPoint = nullptr;
  std::optional<ConditionTargetPoint> conditionTargetPoint;
  BossController* bossController = nullptr;
  qv::TweenHandle tweenerHitPoint;
  int32_t currentDamage = 0;

  void InitData(BossController* boss, int32_t maxHitPoint, const ConditionTargetPoint& condition,
                bool unused = false);
  void StartRunning();
  void StopRunning();
  void CheckReduceIdleMoving();
  void CheckActionBoss(std::function<void()> callback);
  void ResetValue();
  void MinusHitPoint(int32_t hitDamage);
  void BuffHitPoint(int32_t bonus) override;
  int32_t GetHp() const { return hp; }
  void ShowVirtualHealthBarBeforeAttack(int32_t damage);
  void ShowCurrentHealthBard() override;

  // Bar size for a full HP: 1 up to 5000, 2 up to 10000, 3 above.
  static int32_t BarSize(int32_t maxHitPoint);
  // Local x of the front and trailing bars for an HP value.
  float BarX(int32_t value) const;
  // A gauge built in code, for battles run without content templates: the bars, the mask, the
  // badges and the texts, inactive under parent.
  static qv::GameObject* MakeGauge(qv::Transform* parent);

 private:
  void showTextValue();
  void hideTextHitPoint();
  void setHitText(int32_t damage, int32_t value);
  void updateBar();
  void startDeath();
  void fadeOut();
  void showEffectExpGain();
  void giveRewards();
  // Flies count particles of a template from the boss to target; the first to arrive calls
  // onFirstArrive.
  void flyParticles(const std::string& templateName, int count, qv::Vec3 target,
                    std::function<void()> onFirstArrive);
  void actWhenBoardIsIdle(bool skill, std::function<void()> callback);
  qv::Routine waitForIdleBoard(bool skill, std::function<void()> callback);
  void act(bool skill, std::function<void()> callback);
  bool dying_ = false;
  // Frames the boss waits at most for a busy board.
  static constexpr int32_t kMaxIdleWaits = 600;
};
