#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

// The boss's health gauge as the board sees it.
class IBoardTargetPoint {
 public:
  virtual ~IBoardTargetPoint() = default;
  virtual void BuffHitPoint(int32_t bonus) = 0;
  virtual void ShowCurrentHealthBard() = 0;
};

// A monster or boss figure as the board sees it: its colour, its damage, and the calls the board
// makes while a move is drawn and eaten and while a boss casts. The battle's figure class derives
// from this one; tests use small figures of their own.
class BoardFigure : public qv::Component {
 public:
  virtual int32_t GetBranch() const = 0;
  virtual float GetDamageByLevel() const { return 0; }
  virtual float GetDamage() const { return 0; }
  virtual void ShowEffectChanneling() {}
  virtual void DestroyEffectChanneling() {}
  virtual void SetCountPiece(int32_t) {}
  virtual void HeroAttack() {}
  virtual void SetAttackShowDamage(bool) {}
  virtual BoardFigure* GetHeroTarget() const { return nullptr; }
  virtual IBoardTargetPoint* GetTargetPoint() const { return nullptr; }
  virtual bool IsDie() const { return false; }
  virtual void ShootSkill() {}
  // Where the boss's projectiles leave from.
  virtual qv::Vec3 GetTransformSourceProject() const;
  virtual void ShowEffectHitPoint(int32_t, qv::Vec3) {}
  virtual void SetHeroEnemy(const std::vector<BoardFigure*>&) {}

  // Run once by the board at the end of a boss action, then cleared.
  std::function<void()> HandleCallback;
};
