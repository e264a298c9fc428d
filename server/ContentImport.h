#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace qv::server {

class Store;

// The configuration a content folder carries: the four data files and the "game_data" of
// configs/gameconfig, with one hash over all of them.
struct ContentConfig {
  std::map<std::string, nlohmann::json> lists;  // kind ("mapconfig", ...) -> its records
  std::string gameData = "{}";                  // JSON text of "game_data"
  std::string hash;                             // 64 hex digits
};

// What an import did.
struct ImportReport {
  bool imported = false;  // false: the store already held this content
  std::string previousHash;
  // Records an editor changed that the import kept ("mapconfig node 3", ...).
  std::vector<std::string> kept;
};

// Moving configuration between a content folder and the store. The store keeps the content's
// hash with the records it imported; a start on changed content imports it, except the records
// an editor changed since (they stay, and the log lists them) unless told to replace them too.
class ContentImport {
 public:
  ContentImport() = delete;

  // Reads contentDir/configs. Every data file must be there and hold a JSON list (elements that
  // are no objects are skipped with a warning), and gameconfig a JSON object. Nothing with
  // `error` set otherwise.
  static std::optional<ContentConfig> read(const std::string& contentDir, std::string& error);

  // Imports into the store (its own transaction) when the content's hash differs from the
  // stored one, or always when replaceEdited is set. Throws StoreError when SQLite fails.
  static ImportReport import(Store& store, const ContentConfig& content, bool replaceEdited,
                             std::int64_t now);

  // Writes the store's current records as the four data files into dir (created if missing).
  static std::string exportTo(Store& store, const std::string& dir);

  // The key a record is found by: "node" for nodes, "skill_id" for skills, "id" otherwise;
  // read by the lenient integer rule.
  static const char* keyOf(const std::string& kind);
  static std::int32_t recordKey(const std::string& kind, const nlohmann::json& record);
};

}  // namespace qv::server
