#include "server/GameRecords.h"

#include <charconv>
#include <nlohmann/json.hpp>

namespace qv::server {
namespace {

std::int32_t intFromText(const std::string& text) {
  std::int32_t value = 0;
  const char* begin = text.data();
  const char* end = text.data() + text.size();
  if (begin != end && *begin == '+') ++begin;
  auto [ptr, ec] = std::from_chars(begin, end, value);
  if (ec != std::errc() || ptr != end || begin == end) return 0;
  return value;
}

std::int32_t lenient(const nlohmann::json& v) {
  if (v.is_string()) return intFromText(v.get<std::string>());
  if (v.is_number_integer()) return intFromText(v.dump());
  return 0;  // fractions, booleans, null, objects
}

std::int32_t lenientKey(const nlohmann::json& object, const char* key) {
  if (!object.is_object()) return 0;
  auto it = object.find(key);
  return it == object.end() ? 0 : lenient(*it);
}

// A field holding JSON text (or, leniently, the object itself).
nlohmann::json embedded(const nlohmann::json& record, const char* key) {
  auto it = record.find(key);
  if (it == record.end()) return nlohmann::json::object();
  if (it->is_object()) return *it;
  if (!it->is_string()) return nlohmann::json::object();
  nlohmann::json doc = nlohmann::json::parse(it->get<std::string>(), nullptr, false);
  return doc.is_object() ? doc : nlohmann::json::object();
}

std::int32_t countBossIds(const nlohmann::json& record) {
  auto it = record.find("list_boss_id");
  if (it == record.end()) return 0;
  std::string text = it->is_string() ? it->get<std::string>() : it->dump();
  std::int32_t count = 0;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t comma = text.find(',', start);
    std::string item =
        text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    if (item.find_first_not_of(" \t") != std::string::npos) ++count;
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return count;
}

}  // namespace

std::int32_t GameRecords::readInt(const std::string& jsonValue) {
  nlohmann::json v = nlohmann::json::parse(jsonValue, nullptr, false);
  return v.is_discarded() ? 0 : lenient(v);
}

GameRecords GameRecords::build(const std::vector<std::string>& mapRecords,
                               const std::string& gameData) {
  GameRecords out;
  for (const std::string& text : mapRecords) {
    nlohmann::json record = nlohmann::json::parse(text, nullptr, false);
    if (!record.is_object()) continue;
    NodeRecord n;
    n.node = lenientKey(record, "node");
    n.powerCost = lenientKey(record, "power_cost");
    n.bossCount = countBossIds(record);
    nlohmann::json gift = embedded(record, "gift");
    n.giftExp = lenientKey(gift, "exp");
    n.giftExpStorage = lenientKey(gift, "exp_storage");
    n.giftGold = lenientKey(gift, "gold");
    out.lastNode_ = std::max(out.lastNode_, n.node);
    out.nodes_.push_back(n);
  }
  nlohmann::json data = nlohmann::json::parse(gameData, nullptr, false);
  if (data.is_object()) {
    auto it = data.find("upgrade_monster");
    if (it != data.end() && it->is_array()) {
      for (const auto& v : *it)
        out.upgrade_.push_back(lenient(v));
    }
  }
  return out;
}

const NodeRecord* GameRecords::node(std::int32_t node) const {
  for (const NodeRecord& n : nodes_) {
    if (n.node == node) return &n;
  }
  return nullptr;
}

std::optional<std::int32_t> GameRecords::upgradeRequirement(std::int32_t level) const {
  if (level < 1 || static_cast<std::size_t>(level) > upgrade_.size()) return std::nullopt;
  return upgrade_[level - 1];
}

}  // namespace qv::server
