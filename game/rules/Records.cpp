/*
 * Reads four JSON lists into typed records, looks records up by number, and reduces all of them to
 * one hash. A shared reader keeps the order of each list, and both the first-match lookups and the
 * hash depend on that order. The lookups return pointers into the vectors, so a Records object
 * must outlive them and its lists must not be changed while they are in use.
 */
#include "game/rules/Records.h"

#include <cstring>
#include <string>

#include "game/rules/RulesLog.h"
#include "game/rules/StateHash.h"

namespace qv::rules {
namespace {

// Each Record is built by its constructor from a JSON object; what only names the list in
// warnings.
template <typename Record>
std::vector<Record> readList(const nlohmann::json& list, const char* what) {
  std::vector<Record> out;
  if (!list.is_array()) {
    RulesLog::warning(std::string(what) + " list is not a JSON array; no records");
    return out;
  }
  out.reserve(list.size());
  size_t index = 0;
  for (const nlohmann::json& element : list) {
    if (element.is_object())
      out.emplace_back(element);
    else
      RulesLog::warning(std::string(what) + " list element " + std::to_string(index) +
                        " is not an object; skipped");
    // Skipped elements are counted too, so a warning gives the position in the JSON list, not in
    // the result.
    ++index;
  }
  return out;
}

// A linear scan: with duplicate numbers the earliest record wins, and no match gives a null
// pointer that callers have to test for.
template <typename Record, typename Key>
const Record* first(const std::vector<Record>& list, Key key) {
  for (const Record& r : list)
    if (key(r)) return &r;
  return nullptr;
}

// Floats by their bits, so the hash never depends on how a float is printed.
void addFloat(StateHash& h, float v) {
  uint32_t bits;
  static_assert(sizeof bits == sizeof v);
  // Copying the bytes avoids a conversion: 1.0f goes in as 0x3F800000. 0.0f and -0.0f compare
  // equal but hash differently.
  std::memcpy(&bits, &v, sizeof bits);
  h.addU32(bits);
}

}  // namespace

Records Records::fromJson(const nlohmann::json& nodeList, const nlohmann::json& bossList,
                          const nlohmann::json& monsterList, const nlohmann::json& skillList) {
  Records r;
  r.nodes = readList<CampaignConfig>(nodeList, "node");
  r.bosses = readList<BossConfig>(bossList, "boss");
  r.monsters = readList<MonsterConfig>(monsterList, "monster");
  r.skills = readList<SkillConfig>(skillList, "skill");
  return r;
}

const CampaignConfig* Records::findNode(int32_t node) const {
  return first(nodes, [&](const CampaignConfig& c) { return c.Node == node; });
}
const BossConfig* Records::findBoss(int32_t id) const {
  return first(bosses, [&](const BossConfig& c) { return c.Id == id; });
}
const MonsterConfig* Records::findMonster(int32_t id) const {
  return first(monsters, [&](const MonsterConfig& c) { return c.Id == id; });
}
const SkillConfig* Records::findSkill(int32_t id) const {
  return first(skills, [&](const SkillConfig& c) { return c.SkillId == id; });
}

// The sequence of add calls defines the hash, and replay files store the result. Adding, dropping
// or reordering a field here makes checkReplay report a records mismatch for files written before
// the change. Each list is preceded by its length, which marks where one list ends and the next
// begins.
uint64_t recordsHash(const Records& records) {
  StateHash h;
  h.addText("quorvent-records-1");
  h.addU32(uint32_t(records.nodes.size()));
  for (const CampaignConfig& c : records.nodes) {
    h.addI32(c.Node);
    h.addI32(c.MapId);
    h.addText(c.ListBossId);
    h.addI32(c.MaxTurn);
    h.addI32(c.PowerCost);
    h.addText(c.Gift);
    h.addText(c.Require);
    h.addI32(c.BossKeyId);
    h.addText(c.OverrideConfig);
  }
  h.addU32(uint32_t(records.bosses.size()));
  for (const BossConfig& b : records.bosses) {
    h.addI32(b.Id);
    h.addText(b.Name);
    h.addI32(b.Hp);
    h.addText(b.SkillId);
    addFloat(h, b.Damage);
    h.addI32(b.Diff);
    h.addI32(b.Branch);
  }
  h.addU32(uint32_t(records.monsters.size()));
  for (const MonsterConfig& m : records.monsters) {
    h.addI32(m.Id);
    h.addText(m.Name);
    h.addI32(m.Hp);
    h.addText(m.SkillId);
    addFloat(h, m.Damage);
    h.addI32(m.Branch);
  }
  h.addU32(uint32_t(records.skills.size()));
  for (const SkillConfig& s : records.skills) {
    h.addI32(s.SkillId);
    h.addText(s.Detail);
    h.addText(s.Config);
  }
  return h.value();
}

}  // namespace qv::rules
