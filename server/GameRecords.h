#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qv::server {

// What the server's rules need from the configuration records, read leniently the way the game
// reads them: a number may be a JSON number or a string holding one; anything else reads as 0.
struct NodeRecord {
  std::int32_t node = 0;
  std::int32_t powerCost = 0;
  std::int32_t bossCount = 0;  // ids in "list_boss_id"
  std::int32_t giftExp = 0;
  std::int32_t giftExpStorage = 0;
  std::int32_t giftGold = 0;
};

class GameRecords {
 public:
  // mapRecords: the JSON text of each node record; gameData: the JSON text of "game_data".
  static GameRecords build(const std::vector<std::string>& mapRecords, const std::string& gameData);

  // First record of that node, as the game looks it up.
  const NodeRecord* node(std::int32_t node) const;
  // The highest node number of the campaign (0 when there are no nodes).
  std::int32_t lastNode() const { return lastNode_; }
  // Gold and experience needed to bring a monster to `level`; nothing past the table's end.
  std::optional<std::int32_t> upgradeRequirement(std::int32_t level) const;

  // The lenient integer rule on one JSON value's text (exposed for tests).
  static std::int32_t readInt(const std::string& jsonValue);

 private:
  std::vector<NodeRecord> nodes_;
  std::vector<std::int32_t> upgrade_;
  std::int32_t lastNode_ = 0;
};

}  // namespace qv::server
