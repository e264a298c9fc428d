#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

// One campaign node as the data files and the server send it.
class CampaignConfig {
 public:
  CampaignConfig() = default;
  explicit CampaignConfig(const nlohmann::json& data);

  int32_t Node = 0;
  int32_t MapId = 0;
  // Boss ids in fighting order, comma separated ("12,7,3").
  std::string ListBossId;
  int32_t MaxTurn = 0;
  int32_t PowerCost = 0;
  // JSON text of the rewards: optional integers "exp", "exp_storage", "gold".
  std::string Gift;
  std::string Require;
  int32_t BossKeyId = 0;
  // JSON text: "boss1", "boss2", ... (1-based fighting position) each with optional "hp",
  // "damage", "level", "scale" and "skill" (a list whose first element overrides skill values).
  std::string OverrideConfig;

  // The boss ids of ListBossId, each read by the integer rule; empty text gives no ids.
  std::vector<int32_t> GetListBossId() const;
  // Gift parsed; empty or broken text gives {} (and a warning).
  nlohmann::json GetGiftObject() const;
  // An integer of the gift by the reading rule; 0 when absent.
  int32_t GetGiftValue(std::string_view key) const;
  // OverrideConfig parsed; empty or broken text gives {} (and a warning).
  nlohmann::json GetOverrideObject() const;
  // The entry "boss" + bossIndex when it is an object, {} otherwise.
  nlohmann::json GetOverrideBoss(int bossIndex) const;
  // The entry's "scale" (a real), 1 when the entry or the key is absent.
  float GetOverrideScale(int bossIndex) const;
};
