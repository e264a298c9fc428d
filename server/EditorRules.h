#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "protocol/Object.h"

namespace qv::server {

class Store;

// The commands and keys of the editor's saves, in one place.
namespace editor_keys {
inline constexpr const char* kUpdateConfigNode = "UpdateConfigNode";
inline constexpr const char* kUpdateConfigBoss = "UpdateConfigBoss";
inline constexpr const char* kUpdateConfigSkill = "UpdateConfigSkill";
inline constexpr const char* kNode = "node";
inline constexpr const char* kMaxTurn = "max_turn";
inline constexpr const char* kPowerCost = "power_cost";
inline constexpr const char* kBossKeyId = "boss_key_id";
inline constexpr const char* kListBossId = "list_boss_id";
inline constexpr const char* kOverrideConfig = "override_config";
inline constexpr const char* kGift = "gift";
inline constexpr const char* kName = "name";
inline constexpr const char* kSkillId = "skill_id";
inline constexpr const char* kBranch = "branch";
inline constexpr const char* kDiff = "diff";
inline constexpr const char* kHp = "hp";
inline constexpr const char* kId = "id";
inline constexpr const char* kDamage = "damage";
inline constexpr const char* kConfig = "config";
}  // namespace editor_keys

// What one editor command did.
struct EditOutcome {
  std::string error;        // why it was refused; nothing changed then
  std::string changedKind;  // the kind of records it changed ("mapconfig", ...) on success
  std::string what;         // "node 3", "boss 5", "skill 2": for the log
};

// The editor role and the three saves of the in-game node editor. Only the accounts named in the
// settings may save; every save is checked whole (types, JSON objects, ids that exist, numbers
// in bounds) before anything is written, and a refused save changes nothing. A saved record is
// marked edited, so a later content import keeps it.
class EditorRules {
 public:
  // Bounds a saved record must keep.
  static constexpr std::int32_t kMaxBossesPerNode = 3;
  static constexpr std::int32_t kMaxTurnLimit = 1000;
  static constexpr std::int32_t kMaxPowerCost = 100;
  static constexpr std::int32_t kMaxLevel = 100;
  static constexpr double kMaxScale = 10.0;
  static constexpr std::int32_t kBranches = 8;
  static constexpr std::size_t kMaxSkillParameters = 4;
  static constexpr std::size_t kMaxJsonTextBytes = 16 * 1024;
  static constexpr std::size_t kMaxNameBytes = 64;

  // `editors`: user names, or their stored form (64 lower-case hex digits, as --hash-name
  // prints); the server compares stored forms only.
  explicit EditorRules(const std::vector<std::string>& editors = {});

  static bool isEditorCommand(const std::string& cmd);
  // The stored form of a user name: its SHA-256 in hex. A text that already is one stays.
  static std::string storedNameOf(const std::string& nameOrHash);
  bool isEditor(const std::string& nameHash) const { return hashes_.count(nameHash) != 0; }
  std::size_t editorCount() const { return hashes_.size(); }

  // Checks and stores one save of the account `nameHash`; the caller owns the transaction.
  EditOutcome handle(Store& store, const std::string& nameHash, const std::string& cmd,
                     const proto::Object& params) const;

 private:
  std::set<std::string> hashes_;
};

}  // namespace qv::server
