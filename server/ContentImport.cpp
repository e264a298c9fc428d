/*
 * Loads a content folder's configuration, merges it into the store without losing records edited
 * there, and writes the store's records back out as files. read() touches no store: it builds a
 * ContentConfig and one hash over it. import() compares that hash with the stored one and, when
 * there is work, rebuilds the rows of each kind inside one transaction, matching edited records to
 * new ones by recordKey. exportTo() goes the other way and covers the record lists but not
 * game_data.
 */
#include "server/ContentImport.h"

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "game/rules/ConfigValue.h"
#include "server/ServerLog.h"
#include "server/Sha256.h"
#include "server/Store.h"

namespace qv::server {
namespace {

namespace fs = std::filesystem;

// Gives nothing for a missing path, a folder or a read error. An empty file gives an empty string,
// which read() then refuses as JSON.
std::optional<std::string> readFile(const fs::path& path) {
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::stringstream text;
  text << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return text.str();
}

std::string shortHash(const std::string& hash) {
  return hash.empty() ? std::string("none") : hash.substr(0, 12);
}

}  // namespace

const char* ContentImport::keyOf(const std::string& kind) {
  if (kind == "mapconfig") return "node";
  if (kind == "skillconfig") return "skill_id";
  return "id";
}

std::int32_t ContentImport::recordKey(const std::string& kind, const nlohmann::json& record) {
  // The lenient rule of the records, as every lookup reads the key.
  return ConfigValue::GetInt(record, keyOf(kind));
}

std::optional<ContentConfig> ContentImport::read(const std::string& contentDir,
                                                 std::string& error) {
  const fs::path configs = fs::path(contentDir) / "configs";
  std::error_code ec;
  if (!fs::is_directory(contentDir, ec)) {
    error = "the content folder " + contentDir + " does not exist (see --content)";
    return std::nullopt;
  }
  if (!fs::is_directory(configs, ec)) {
    error = "the content folder " + contentDir + " has no configs/ folder (see --content)";
    return std::nullopt;
  }
  ContentConfig out;
  Sha256 hash;
  for (const char* kind : kConfigKinds) {
    const fs::path path = configs / kind;
    auto text = readFile(path);
    if (!text) {
      error = "cannot read " + path.string() + ": every data file must be there";
      return std::nullopt;
    }
    // With exceptions off, broken JSON comes back as a discarded value, which is no array, so bad
    // syntax and a wrong top-level type end in the same refusal.
    nlohmann::json list = nlohmann::json::parse(*text, nullptr, false);
    if (!list.is_array()) {
      error = path.string() + " is not a JSON list of records";
      return std::nullopt;
    }
    nlohmann::json records = nlohmann::json::array();
    for (auto& record : list) {
      if (!record.is_object()) {
        ServerLog::warning(std::string("content: ") + kind +
                           ": skipping an element that is no object");
        continue;
      }
      records.push_back(std::move(record));
    }
    // The hash covers the parsed records written out again, so spacing in a file does not change
    // it, while the order of the records does. The NUL after each name and each list marks where
    // it ends; dump() escapes control characters, so a list cannot contain that mark itself.
    hash.update(kind);
    hash.update(std::string(1, '\0'));
    hash.update(records.dump());
    hash.update(std::string(1, '\0'));
    out.lists[kind] = std::move(records);
  }
  const fs::path gameConfig = configs / "gameconfig";
  auto text = readFile(gameConfig);
  if (!text) {
    error = "cannot read " + gameConfig.string();
    return std::nullopt;
  }
  nlohmann::json doc = nlohmann::json::parse(*text, nullptr, false);
  if (!doc.is_object()) {
    error = gameConfig.string() + " is not a JSON object";
    return std::nullopt;
  }
  // Only "game_data" goes into the store; the rest (server address, bundle hashes) is the
  // client's and may be rewritten while the server runs.
  auto data = doc.find("game_data");
  // Without the object, gameData keeps its default "{}", which is hashed and stored like any other
  // value.
  if (data != doc.end() && data->is_object()) {
    out.gameData = data->dump();
  } else {
    ServerLog::warning("content: gameconfig has no \"game_data\" object; no upgrade table");
  }
  hash.update("game_data");
  hash.update(std::string(1, '\0'));
  hash.update(out.gameData);
  static const char* kDigits = "0123456789abcdef";
  // Each byte gives two digits, high half first: 0xaf becomes 'a' (index 10), then 'f' (index 15).
  for (std::uint8_t b : hash.finish()) {
    out.hash.push_back(kDigits[b >> 4]);
    out.hash.push_back(kDigits[b & 15]);
  }
  return out;
}

ImportReport ContentImport::import(Store& store, const ContentConfig& content, bool replaceEdited,
                                   std::int64_t now) {
  ImportReport report;
  report.previousHash = store.contentHash();
  // An equal hash ends here with `imported` false and nothing written. replaceEdited goes on even
  // then, since edits change the store's rows but not the content's hash.
  if (report.previousHash == content.hash && !replaceEdited) return report;
  store.begin();
  try {
    for (const char* kind : kConfigKinds) {
      // The edited records by key, first one of a key winning as every lookup does.
      std::map<std::int32_t, std::string> edited;
      // With replaceEdited the map stays empty, so every row below comes from the content and is
      // marked unedited.
      if (!replaceEdited) {
        for (const ConfigRow& row : store.configRows(kind)) {
          if (!row.edited) continue;
          nlohmann::json record = nlohmann::json::parse(row.record, nullptr, false);
          edited.emplace(recordKey(kind, record), row.record);
        }
      }
      std::vector<ConfigRow> rows;
      // Edited keys the content also has. The loop after this one uses it to find the edits that
      // still need a row.
      std::set<std::int32_t> placed;
      const auto found = content.lists.find(kind);
      if (found != content.lists.end()) {
        for (const nlohmann::json& record : found->second) {
          const std::int32_t key = recordKey(kind, record);
          auto mine = edited.find(key);
          // An edit takes the place of the first content record with its key; later duplicates
          // keep the content's text. With key 7 edited and listed twice, the first row becomes the
          // edit and the second stays behind it, so a lookup that takes the first match finds the
          // edit. The order of the test matters: only keys with an edit enter `placed`.
          if (mine == edited.end() || !placed.insert(key).second) {
            rows.push_back({record.dump(), false});
            continue;
          }
          // An editor's record stays unless the content now says the same.
          if (nlohmann::json::parse(mine->second, nullptr, false) == record) {
            // The content has caught up with the edit, so the mark is dropped and a later import
            // may replace this record like any other.
            rows.push_back({record.dump(), false});
          } else {
            rows.push_back({mine->second, true});
            report.kept.push_back(std::string(kind) + " " + keyOf(kind) + " " +
                                  std::to_string(key));
          }
        }
      }
      // Edited records the new content no longer has are kept too, at the end.
      for (const auto& [key, record] : edited) {
        if (placed.count(key)) continue;
        rows.push_back({record, true});
        report.kept.push_back(std::string(kind) + " " + keyOf(kind) + " " + std::to_string(key) +
                              " (not in the new content)");
      }
      store.replaceConfigRows(kind, rows);
    }
    store.setGameData(content.gameData);
    // Written in the same transaction as the rows: if anything fails, the old hash stays with the
    // old rows and the next import does not take the content for already stored.
    store.setContentHash(content.hash, now);
    store.commit();
  } catch (...) {
    // Undoes the kinds already replaced, then passes the error on, so the caller never gets a
    // report for a failed import.
    store.rollback();
    throw;
  }
  report.imported = true;
  std::string line = "content: imported configuration " + shortHash(content.hash) +
                     " (the store had " + shortHash(report.previousHash) + ")";
  if (replaceEdited) line += ", replacing every edited record";
  ServerLog::info(line);
  if (!report.kept.empty()) {
    std::string list;
    for (const std::string& k : report.kept)
      list += (list.empty() ? "" : ", ") + k;
    ServerLog::warning("content: kept " + std::to_string(report.kept.size()) +
                       " record(s) an editor changed: " + list +
                       " (--reimport-config replaces them)");
  }
  return report;
}

// Returns "" on success, otherwise the reason. The files are replaced one at a time, so a failure
// part way leaves the earlier kinds already exported.
std::string ContentImport::exportTo(Store& store, const std::string& dir) {
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) return "cannot make " + dir + ": " + ec.message();
  for (const char* kind : kConfigKinds) {
    nlohmann::json list = nlohmann::json::array();
    for (const std::string& text : store.configRecords(kind)) {
      nlohmann::json record = nlohmann::json::parse(text, nullptr, false);
      if (record.is_object()) list.push_back(std::move(record));
    }
    const fs::path path = fs::path(dir) / kind;
    // Written beside the target and renamed over it, so a failed write leaves the previous file
    // whole. The same folder keeps both names on one file system, which a rename needs.
    const fs::path temp = fs::path(dir) / (std::string(kind) + ".tmp");
    {
      std::ofstream out(temp, std::ios::binary | std::ios::trunc);
      out << list.dump(1) << "\n";
      // Flushing here brings out a write error, such as a full disk, before the rename; the end of
      // the block closes the stream.
      if (!out.flush()) return "cannot write " + temp.string();
    }
    fs::rename(temp, path, ec);
    if (ec) return "cannot write " + path.string() + ": " + ec.message();
  }
  return "";
}

}  // namespace qv::server
