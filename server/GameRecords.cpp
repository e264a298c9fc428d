/*
 * Turns the stored record texts into a snapshot text, its hash and the parsed records. build()
 * parses the records from the same JSON value it dumps, and fromSnapshot() uses the same
 * recordsOf(), so both ways read a record alike.
 */
#include "server/GameRecords.h"

#include <nlohmann/json.hpp>

#include "game/rules/ConfigValue.h"
#include "server/Sha256.h"

namespace qv::server {
namespace {

using nlohmann::json;

constexpr const char* kKinds[] = {"mapconfig", "bossconfig", "monsterconfig", "skillconfig"};

std::shared_ptr<const qv::rules::Records> recordsOf(const json& lists) {
  // A kind missing from the snapshot reads as an empty list.
  auto list = [&](const char* kind) {
    auto it = lists.find(kind);
    return it == lists.end() ? json::array() : *it;
  };
  return std::make_shared<const qv::rules::Records>(qv::rules::Records::fromJson(
      list("mapconfig"), list("bossconfig"), list("monsterconfig"), list("skillconfig")));
}

}  // namespace

GameRecords GameRecords::build(const Lists& lists, const std::string& gameData) {
  GameRecords out;
  json snapshot = json::object();
  for (const char* kind : kKinds) {
    json list = json::array();
    if (auto it = lists.find(kind); it != lists.end()) {
      for (const std::string& text : it->second) {
        // A stored record that is not JSON reads as an empty record, as the game would.
        json record = json::parse(text, nullptr, false);
        list.push_back(record.is_discarded() ? json::object() : std::move(record));
      }
    }
    // Set for a kind without records too, so the snapshot names all four. The JSON object sorts
    // its keys, so equal records give equal text and an equal hash.
    snapshot[kind] = std::move(list);
  }
  out.snapshot_ = snapshot.dump();
  out.snapshotKey_ = Sha256::hex(out.snapshot_);
  out.records_ = recordsOf(snapshot);
  // Takes the maximum because the nodes need not be in order.
  for (const CampaignConfig& n : out.records_->nodes)
    out.lastNode_ = std::max(out.lastNode_, n.Node);

  json data = json::parse(gameData, nullptr, false);
  // Without a readable table upgrade_ stays empty, and every level is then past its end.
  if (data.is_object()) {
    auto it = data.find("upgrade_monster");
    if (it != data.end() && it->is_array()) {
      for (const auto& v : *it)
        out.upgrade_.push_back(ConfigValue::ParseInt(ConfigValue::ToText(v)));
    }
  }
  return out;
}

std::shared_ptr<const qv::rules::Records> GameRecords::fromSnapshot(const std::string& snapshot) {
  json lists = json::parse(snapshot, nullptr, false);
  if (!lists.is_object()) return nullptr;
  return recordsOf(lists);
}

std::optional<std::int32_t> GameRecords::upgradeRequirement(std::int32_t level) const {
  // Level 1 is entry 0: with a table of 100, 250, level 2 gives 250. Testing for levels below 1
  // first keeps the cast from wrapping.
  if (level < 1 || static_cast<std::size_t>(level) > upgrade_.size()) return std::nullopt;
  return upgrade_[level - 1];
}

}  // namespace qv::server
