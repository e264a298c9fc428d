#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "engine/core/Component.h"

namespace qv {
class Image;
class Transform;
}  // namespace qv
class GameLogicBasic;
class NumberImage;

// The player's health bar: the bar slides and the number counts whenever the health changes.
class PlayerController : public qv::Component {
 public:
  qv::Transform* TransformBar = nullptr;
  qv::Image* imageHpBar = nullptr;
  NumberImage* numSprite = nullptr;
  int32_t MaxHp = 0;
  int32_t Hp = 0;
  float deltaWidthBar = 0;
  std::function<void()> HandleProcessHitPoint;
  bool IsMe = false;
  // The bar's pictures in the battle atlas: this name, and this name + "Weak" below half health.
  std::string barSprite = "playerHp";

  void InitData(GameLogicBasic* gameLogicBasic, int32_t maxHp, bool showDamage);
  void InitShowInfo();
  void UpdateHitPoint(int32_t deltaHp);
  float GetPercentHp() const;
  bool IsDie() const { return Hp <= 0; }

 private:
  void showHp(int32_t beforeHp);
  GameLogicBasic* board_ = nullptr;
};
