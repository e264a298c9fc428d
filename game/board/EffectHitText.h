#pragma once

#include <cstdint>

#include "engine/core/Component.h"

class GameLogicBasic;
class NumberSprite;

// A damage or heal number that rises from where a hit landed and goes back to the pool.
class EffectHitText : public qv::Component {
 public:
  NumberSprite* numberSprite = nullptr;

  // isMe: a hit dealt by the player's side (red digits); otherwise the hit-point digits.
  void ShowText(int32_t point, GameLogicBasic* gameLogicBasic, bool isMe);
};
