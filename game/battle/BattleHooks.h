#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/Math.h"

namespace qv {
class SpriteAtlas;
class Transform;
}  // namespace qv
class HeroController;

// What the figures and the boss gauge ask of the battle manager beyond the board engine: the
// players' health, the reward counters, and the server. The campaign and
// arena managers implement it next to GameLogicBasic; the figures find it on their manager and
// skip a call when the manager has none.
class BattleHooks {
 public:
  virtual ~BattleHooks() = default;

  // True in the arena (figures target a random member of the other side, hits pass the turn).
  virtual bool IsArena() const { return false; }
  // The health of one side takes a hit (negative for damage).
  virtual void UpdateHitPoint(int32_t hitDamage, bool isHeroMine) = 0;
  // Number of bosses in the node being played.
  virtual int32_t GetCountBoss() const = 0;
  virtual void ShowExpStorage(int64_t exp) = 0;
  virtual void ShowGold(int32_t gold) = 0;
  // Slides the counters' panel in, then calls back.
  virtual void ShowExpAndGoldOfUser(std::function<void()> callback) = 0;
  // Slides the counters' panel out again.
  virtual void TweenUserInfoToHide() = 0;
  virtual qv::Vec3 GetPositionExpTarget() const = 0;
  virtual qv::Vec3 GetPositionGoldTarget() const = 0;
  // Sends a game-server command; the answer is not awaited.
  virtual void SendServerCommand(const std::string& command, const nlohmann::json& data) = 0;
  // The interface atlas (digits "icon", "blue", ...); null when there is none.
  virtual const qv::SpriteAtlas* MainSpriteAtlas() const { return nullptr; }
  // A display figure of monster id under parent (the rewards popup's row); null when none.
  virtual HeroController* CreateDisplayFigure(int32_t, qv::Transform*) { return nullptr; }
};
