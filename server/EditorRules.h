#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "protocol/Commands.h"
#include "protocol/Object.h"

namespace qv::server {

class Store;

// The commands and keys of the editor's saves, from the shared table (protocol/Commands.h).
namespace editor_keys {
inline constexpr const char* kUpdateConfigNode = proto::cmd::kUpdateConfigNode;
inline constexpr const char* kUpdateConfigBoss = proto::cmd::kUpdateConfigBoss;
inline constexpr const char* kUpdateConfigSkill = proto::cmd::kUpdateConfigSkill;
inline constexpr const char* kNode = proto::key::kNode;
inline constexpr const char* kMaxTurn = proto::key::kMaxTurn;
inline constexpr const char* kPowerCost = proto::key::kPowerCost;
inline constexpr const char* kBossKeyId = proto::key::kBossKeyId;
inline constexpr const char* kListBossId = proto::key::kListBossId;
inline constexpr const char* kOverrideConfig = proto::key::kOverrideConfig;
inline constexpr const char* kGift = proto::key::kGift;
inline constexpr const char* kName = proto::key::kName;
inline constexpr const char* kSkillId = proto::key::kSkillId;
inline constexpr const char* kBranch = proto::key::kBranch;
inline constexpr const char* kDiff = proto::key::kDiff;
inline constexpr const char* kHp = proto::key::kHp;
inline constexpr const char* kId = proto::key::kId;
inline constexpr const char* kDamage = proto::key::kDamage;
inline constexpr const char* kConfig = proto::key::kConfig;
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
