#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/ObjRef.h"
#include "engine/input/PointerHandlers.h"
#include "game/board/BoardFigure.h"

namespace qv {
class GameObject;
class SkeletonAnimation;
class SortingGroup;
class Transform;
struct EventData;
struct TrackEntry;
}  // namespace qv
class BattleHooks;
class GameLogicBasic;
class TargetPoint;

// A monster or boss figure: identity, battle stats, a small animation state machine over the
// named animations, and the attack flow from an attack animation to a projectile, an impact and
// damage on the target. Battle figures are PetController and BossController; display-only
// figures use this class through ForceInitAnimation.
class HeroController : public BoardFigure,
                       public qv::IPointerDownHandler,
                       public qv::IPointerClickHandler {
 public:
  static constexpr int32_t kLoopForever = 2147483647;

  qv::Vec2 PositionFinal;
  qv::SortingGroup* heroSortingGroup = nullptr;
  int32_t branch = 0;
  int32_t heroId = 0;
  int32_t maxHp = 0;
  int32_t hp = 0;
  int32_t level = 0;
  float damage = 0;
  std::string heroName;
  std::vector<int32_t> listSkill;
  bool IsAttackToHurt = false;
  bool IsHeroAttack = true;
  std::function<void()> handleMouseClick;
  std::function<void()> handleMouseDown;
  std::vector<qv::ObjRef<BoardFigure>> heroEnemy;
  qv::ObjRef<BoardFigure> heroTargetProject;
  qv::SkeletonAnimation* skeletonAnimation = nullptr;
  // HandleCallback (what runs once a boss's action has finished) is inherited from BoardFigure.
  qv::Transform* sourceProject = nullptr;
  qv::Transform* sourceProjectSkill = nullptr;
  GameLogicBasic* gameManager = nullptr;
  TargetPoint* targetPoint = nullptr;
  std::vector<qv::Transform*> targetTransform;
  qv::ObjRef<qv::GameObject> EffectChanneling;
  bool IsHeroMine = false;
  float timeIdle = 0;
  int32_t countPiece = 0;
  std::string currentAnimationName;
  int32_t remainLoop = 0;
  int32_t indexOfNode = 1;

  // ---- set-up ----
  void InitData(GameLogicBasic* gameManager, int32_t heroId, bool IsHeroMine, int32_t indexOfNode,
                int32_t level);
  void ForceInitAnimation(std::function<void()> handleClick, std::function<void()> handleDown,
                          const std::string& layer, int32_t level);
  void SetHeroEnemy(const std::vector<BoardFigure*>& heroEnemy) override;
  void SetHeroTarget(BoardFigure* hero);

  // ---- virtual operations ----
  virtual void initSkill() {}
  virtual void initAnimation();
  virtual void initBaseHero() {}
  virtual void HandleEndSpine(const qv::TrackEntry& entry);
  virtual void HandleEventSpine(const qv::TrackEntry& entry, const qv::EventData& event);
  virtual std::string getNamePrefabProject(int32_t level) const;
  virtual std::string getNamePrefabImpact(int32_t level) const;
  virtual qv::Vec3 GetVector3TargetProject();
  virtual void CheckReduceIdleMoving() {}
  virtual void ActionBeAttack(int32_t hitDamage, bool isShowHurt);
  virtual void HeroUpdatePower() {}
  void onPointerDown(const qv::PointerEventData& data) override;
  virtual void HeroLevelUp(int32_t level);
  void HeroAttack() override;
  virtual void HeroSkill();
  virtual void HeroDie() {}
  virtual void HeroHurt();
  virtual void HeroHappy(bool loop, int32_t countLoop);
  virtual void HeroUpgrade(bool loop, int32_t countLoop);
  virtual void HeroNormal();
  virtual void HeroIdle();
  void onPointerClick(const qv::PointerEventData& data) override;

  // ---- battle calls ----
  void SetCountPiece(int32_t count) override { countPiece = count; }
  void SetAttackShowDamage(bool flag) override { IsAttackToHurt = flag; }
  void ShootSkill() override;
  void SpecialSkill();
  void ShowEffectChanneling() override;
  void DestroyEffectChanneling() override;
  void ShowEffectHitPoint(int32_t totalDamage, qv::Vec3 position) override;
  void ShowHpBeforeAttack(int32_t damage);
  void HeroReady();

  // ---- queries ----
  int32_t GetBranch() const override { return branch; }
  int32_t GetLevel() const { return level; }
  int32_t GetMaxHp() const { return maxHp; }
  int32_t GetMaxHpByLevel() const;
  float GetDamage() const override { return damage; }
  float GetDamageByLevel() const override;
  int32_t GetHeroId() const { return heroId; }
  void SetHeroId(int32_t id) { heroId = id; }
  IBoardTargetPoint* GetTargetPoint() const override;
  TargetPoint* GetGauge() const { return targetPoint; }
  BoardFigure* GetHeroTarget() const override { return heroTargetProject.get(); }
  GameLogicBasic* GetGameManager() const { return gameManager; }
  qv::SortingGroup* GetSortingGroup() const { return heroSortingGroup; }
  qv::Vec3 GetTransformSourceProject() const override;
  bool IsDie() const override;

  // Projectile level for a count of tiles: 1 below 5, 2 below 7, 3 below 9, else 4.
  static int32_t ProjectileLevel(int32_t countPiece);

 protected:
  void update() override;

  void setAnimation(const std::string& name, bool loop, int32_t countLoop);
  void addAnimation(const std::string& name, bool loop, float delay, int32_t countLoop);
  void sortLayer();
  // The manager's own hooks, when it has them.
  BattleHooks* hooks() const;
  bool isArena() const;
  // Subscribes HandleEventSpine and HandleEndSpine (on completion, or on entry end for bosses).
  void subscribeSpine(bool onEntryEnd);

 private:
  void launchProjectile(qv::Transform* from, int32_t level, bool skillEase);
  void endProjectHit(qv::GameObject* projectile, qv::Vec3 point, int32_t level);
  void showExplosion(qv::Vec3 point, int32_t level);
};
