#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/rules/Records.h"

namespace qv::server {

// The configuration records the server's rules read: the battle rules' own record types (read
// by the same lenient rule as the game, in `qv::rules::Records`) and the upgrade table of
// "game_data". One copy of the schema for the game, the simulator and the server.
//
// The records also travel as one snapshot text (the four lists as one JSON object) with its
// SHA-256: a battle keeps the key of the records it was started on, and the store keeps each
// snapshot that an open battle still refers to, so a battle replays on its own records after an
// editor has changed them.
class GameRecords {
 public:
  // kind ("mapconfig", "bossconfig", "monsterconfig", "skillconfig") -> the JSON text of each
  // record in list order, as the store holds them; `gameData`: the JSON text of "game_data".
  using Lists = std::map<std::string, std::vector<std::string>>;
  static GameRecords build(const Lists& lists, const std::string& gameData);

  // The records of a snapshot text; nothing when the text is not one.
  static std::shared_ptr<const qv::rules::Records> fromSnapshot(const std::string& snapshot);

  const qv::rules::Records& records() const { return *records_; }
  std::shared_ptr<const qv::rules::Records> shared() const { return records_; }
  // First record of that node, as the game looks it up.
  const CampaignConfig* node(std::int32_t node) const { return records_->findNode(node); }
  // The highest node number of the campaign (0 when there are no nodes).
  std::int32_t lastNode() const { return lastNode_; }
  // Gold and experience needed to bring a monster to `level`; nothing past the table's end.
  std::optional<std::int32_t> upgradeRequirement(std::int32_t level) const;

  const std::string& snapshot() const { return snapshot_; }
  const std::string& snapshotKey() const { return snapshotKey_; }

 private:
  std::shared_ptr<const qv::rules::Records> records_ = std::make_shared<qv::rules::Records>();
  std::vector<std::int32_t> upgrade_;
  std::int32_t lastNode_ = 0;
  std::string snapshot_;
  std::string snapshotKey_;
};

}  // namespace qv::server
