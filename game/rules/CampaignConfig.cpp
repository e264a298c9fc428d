/*
 * Reads one campaign node and unpacks its packed text fields on request. The constructor keeps the
 * boss list, gift and overrides as text. The getters build on each other: a scale comes from a
 * boss entry, which comes from the parsed overrides. Nothing is cached, so each call parses again
 * and repeats the warning for bad text.
 */
#include "game/rules/CampaignConfig.h"

#include "game/rules/ConfigValue.h"

CampaignConfig::CampaignConfig(const nlohmann::json& data)
    : Node(ConfigValue::GetInt(data, "node")),
      MapId(ConfigValue::GetInt(data, "map_id")),
      ListBossId(ConfigValue::GetText(data, "list_boss_id")),
      MaxTurn(ConfigValue::GetInt(data, "max_turn")),
      PowerCost(ConfigValue::GetInt(data, "power_cost")),
      Gift(ConfigValue::GetText(data, "gift")),
      Require(ConfigValue::GetText(data, "require")),
      BossKeyId(ConfigValue::GetInt(data, "boss_key_id")),
      OverrideConfig(ConfigValue::GetText(data, "override_config")) {}

std::vector<int32_t> CampaignConfig::GetListBossId() const {
  std::vector<int32_t> ids;
  if (ListBossId.empty()) return ids;
  std::string_view rest = ListBossId;
  while (true) {
    const size_t comma = rest.find(',');
    // The last piece has no comma, and substr with npos takes all that is left. Empty pieces count
    // as 0, so "12," gives 12 and 0, and positions in the list are kept.
    ids.push_back(ConfigValue::ParseInt(rest.substr(0, comma)));
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
  return ids;
}

nlohmann::json CampaignConfig::GetGiftObject() const {
  return ConfigValue::ParseObjectText(Gift, "gift of node " + std::to_string(Node));
}

int32_t CampaignConfig::GetGiftValue(std::string_view key) const {
  return ConfigValue::GetInt(GetGiftObject(), key);
}

nlohmann::json CampaignConfig::GetOverrideObject() const {
  return ConfigValue::ParseObjectText(OverrideConfig,
                                      "override_config of node " + std::to_string(Node));
}

nlohmann::json CampaignConfig::GetOverrideBoss(int bossIndex) const {
  const nlohmann::json all = GetOverrideObject();
  auto it = all.find("boss" + std::to_string(bossIndex));
  if (it == all.end() || !it->is_object()) return nlohmann::json::object();
  return *it;
}

float CampaignConfig::GetOverrideScale(int bossIndex) const {
  const nlohmann::json entry = GetOverrideBoss(bossIndex);
  // The key test separates an absent scale from a written one: absent or null gives 1, while a
  // written 0 stays 0.
  return ConfigValue::Has(entry, "scale") ? ConfigValue::GetFloat(entry, "scale") : 1.0f;
}
