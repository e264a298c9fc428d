/*
 * Loads the game's configuration lists from JSON, looks records up in them by key, and derives
 * levels, costs, labels and positions from plain values. The parse functions each hand one
 * GameStatic list to the same template, and the lookups read those lists back, so a lookup made
 * before its list is parsed finds nothing. The upgrade check joins a monster's level and
 * experience with the cost table in GameStatic::GameConfig. The delay functions are coroutines, so
 * their callbacks run after the caller has moved on.
 */
#include "game/shared/GameUtilities.h"

#include <charconv>
#include <cstdio>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "game/rules/LevelBonus.h"
#include "game/shared/ConfigValue.h"
#include "game/shared/GameConstant.h"
#include "game/shared/GameStatic.h"
#include "protocol/Commands.h"

#ifndef QV_PLATFORM_NAME
#error "QV_PLATFORM_NAME must name the platform this build targets"
#endif

namespace {

// Builds each record from its JSON object, in place and in list order. The slot holds a list
// afterwards whatever the input was, so "parsed but empty" stays distinct from "never parsed".
template <typename Record>
void replaceList(std::optional<std::vector<Record>>& slot, const nlohmann::json& listObject,
                 std::string_view what) {
  // Drop the previous list at once, even if the new one turns out to be unusable.
  slot.emplace();
  if (!listObject.is_array()) {
    qv::Log::warning(std::string(what) + " list is not a JSON array; no records");
    return;
  }
  slot->reserve(listObject.size());
  // Counts skipped elements too, so the warning names the position in the JSON: for [{...}, 5,
  // {...}] it reports element 1, and two records are kept.
  size_t index = 0;
  for (const nlohmann::json& element : listObject) {
    if (element.is_object()) {
      slot->emplace_back(element);
    } else {
      qv::Log::warning(std::string(what) + " list element " + std::to_string(index) +
                       " is not an object; skipped");
    }
    ++index;
  }
}

// Scans from the front and returns a copy, so changing the result does not change the list. With
// duplicate keys the earliest record wins.
template <typename Record, typename Key>
std::optional<Record> findFirst(const std::optional<std::vector<Record>>& slot, Key key) {
  if (!slot) return std::nullopt;
  for (const Record& record : *slot) {
    if (key(record)) return record;
  }
  return std::nullopt;
}

}  // namespace

void GameUtilities::ParseToConfigMap(const nlohmann::json& listObject) {
  replaceList(GameStatic::ConfigMap, listObject, "node");
}

void GameUtilities::ParseToConfigBoss(const nlohmann::json& listObject) {
  replaceList(GameStatic::ConfigBoss, listObject, "boss");
}

void GameUtilities::ParseToConfigMonster(const nlohmann::json& listObject) {
  replaceList(GameStatic::ConfigMonster, listObject, "monster");
}

void GameUtilities::ParseToConfigSkill(const nlohmann::json& listObject) {
  replaceList(GameStatic::ConfigSkill, listObject, "skill");
}

std::optional<CampaignConfig> GameUtilities::GetInfoNode(int32_t node) {
  return findFirst(GameStatic::ConfigMap, [&](const CampaignConfig& r) { return r.Node == node; });
}

std::optional<BossConfig> GameUtilities::GetBossById(int32_t bossId) {
  return findFirst(GameStatic::ConfigBoss, [&](const BossConfig& r) { return r.Id == bossId; });
}

std::optional<MonsterConfig> GameUtilities::GetMonsterById(int32_t monsterId) {
  return findFirst(GameStatic::ConfigMonster,
                   [&](const MonsterConfig& r) { return r.Id == monsterId; });
}

std::optional<SkillConfig> GameUtilities::GetSkillById(int32_t skillId) {
  return findFirst(GameStatic::ConfigSkill,
                   [&](const SkillConfig& r) { return r.SkillId == skillId; });
}

float GameUtilities::CalcuBonusByLevel(int32_t level) {
  // One table for the game and the battle rules (which the server replays with).
  return qv::rules::LevelBonus::of(level);
}

// Integer division groups five levels per skin: level 5 gives 4 / 5 + 1 = 1 and level 6 gives 5 /
// 5 + 1 = 2. It truncates toward zero, so level 0 also gives "lvl1".
std::string GameUtilities::GetNameSkinByLevel(int32_t level) {
  return "lvl" + std::to_string((level - 1) / 5 + 1);
}

int32_t GameUtilities::GetRequireUpgradeByLevel(int32_t level) {
  const nlohmann::json& config = GameStatic::GameConfig;
  // A null value stands in for a missing table, so the pointer can be dereferenced and compared
  // below without a special case.
  static const nlohmann::json kNoTable;
  const nlohmann::json* table = &kNoTable;
  if (config.is_object()) {
    auto it = config.find("upgrade_monster");
    if (it != config.end()) table = &*it;
  }
  // The table is zero-based while levels start at 1, so level 1 reads element 0 and a table of 19
  // elements serves levels 1 to 19. The lower bound is tested first because the cast would turn a
  // negative level into a huge index.
  if (table->is_array() && level >= 1 && static_cast<size_t>(level) <= table->size()) {
    return ConfigValue::ParseInt(ConfigValue::ToText((*table)[static_cast<size_t>(level) - 1]));
  }
  // Said once per table: the roster asks for every level each time it redraws.
  static nlohmann::json warnedTable;
  static bool warned = false;
  // Compares contents, not addresses, so a reloaded but identical table stays quiet and a changed
  // one warns again. Only the first level missed in a table is named.
  if (!warned || warnedTable != *table) {
    warned = true;
    warnedTable = *table;
    qv::Log::warning("upgrade_monster has no entry for level " + std::to_string(level) +
                     "; requirement read as 0");
  }
  return 0;
}

// Refuses a monster already at MAX_LEVEL_PET; one level below may still go up. The cost looked up
// is that of the level to be reached, not the current one.
bool GameUtilities::CheckCanUpgradePet(const HeroData& heroData, int64_t expStorage) {
  const int32_t nextLevel = heroData.GetLevel() + 1;
  if (nextLevel >= static_cast<int32_t>(GameConstant::MAX_LEVEL_PET) + 1) return false;
  // Summed in 64 bits, since both amounts together may pass the 32-bit range.
  const int64_t available = heroData.GetExp() + expStorage;
  return available >= static_cast<int64_t>(GetRequireUpgradeByLevel(nextLevel));
}

// The callback is taken by value so that it lives in the coroutine's frame across the wait; a
// reference could dangle by the time it is called. An empty callback is skipped.
qv::Routine GameUtilities::DelayFunction(float delay, std::function<void()> callback) {
  co_await qv::WaitForSeconds(delay);
  if (callback) callback();
}

qv::Routine GameUtilities::DelayFunction(float delay, std::function<void(bool)> callback,
                                         bool param) {
  char buffer[32];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, delay);
  // to_chars writes no terminating zero, so the text is built from the range up to end; a failed
  // conversion gives empty text.
  qv::Log::info("DelayFunction " + std::string(buffer, ec == std::errc() ? end : buffer));
  co_await qv::WaitForSeconds(delay);
  qv::Log::info(std::string("callback ") + (param ? "true" : "false"));
  if (callback) callback(param);
}

// Only the children's objects are destroyed; the object that owns transform stays.
void GameUtilities::ClearTransform(qv::Transform& transform) {
  // The children are taken once at the start: a destroy made outside a frame may detach at once.
  const std::vector<qv::Transform*> children = transform.children();
  for (qv::Transform* child : children) {
    qv::destroy(child->gameObject());
  }
}

// Minutes are not carried into hours: 125 gives 125 / 60 = 2 and 125 % 60 = 5, so "02:05".
std::string GameUtilities::ConverSecondToMMSS(int32_t second) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%02d:%02d", second / 60, second % 60);
  return buffer;
}

// With 5 items 2 apart, index 0 gives (0 - 2) * 2 = -4 and index 4 gives 4. An even count has no
// middle item, so half a step is added: with 4 items, index 0 gives -4 + 1 = -3 and index 3 gives
// 3.
float GameUtilities::GetPosXForRow(int32_t index, int32_t maxSize, float rangeSize) {
  float x = static_cast<float>(index - maxSize / 2) * rangeSize;
  if (maxSize % 2 == 0) x += rangeSize / 2.0f;
  return x;
}

// hexColor goes in exactly as given, with no "#" added: "Hi" and "#ff0000" give
// "<color=#ff0000>Hi</color>".
std::string GameUtilities::AppendColor(std::string_view msg, std::string_view hexColor) {
  std::string text = "<color=";
  text += hexColor;
  text += ">";
  text += msg;
  text += "</color>";
  return text;
}

// A status that cannot be read counts as failure, the same as a value other than 1.
bool GameUtilities::CheckStatusService(const qv::proto::Object& response) {
  auto status = response.tryGetInt(qv::proto::key::kStatus);
  return status && status.value() == 1;
}

// Settings are found by the whole key, so changing the prefix would leave values saved earlier out
// of reach.
std::string GameUtilities::GetPlayerRef(std::string_view strRef) {
  return "Quorvent_" + std::string(strRef);
}

std::string GameUtilities::GetPlatformAssetBundle() {
  return QV_PLATFORM_NAME;
}
