#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "game/rules/Battle.h"
#include "protocol/Object.h"
#include "server/EditorRules.h"
#include "server/GameRecords.h"
#include "server/RecordsArchive.h"
#include "server/Store.h"

namespace qv::server {

// The outcome of one command from a logged-in player.
struct CommandOutcome {
  // Bad request (missing key, wrong type, unknown command): the text of a protocol error; no
  // answer goes out under the command and nothing changed.
  std::string badRequest;
  // The answer under the command's name (a refusal carries "stts" 0 and an "error" text).
  proto::Object answer;
  bool refused = false;
  // An editor's save changed the records of this kind ("mapconfig", ...): the configuration
  // answers are rebuilt and every logged-in client gets them again.
  std::string configChanged;
};

struct LoginOutcome {
  std::int64_t userId = 0;  // the profile's row
  bool created = false;
  proto::Object profile;  // the "LoginOk" object without "sfs_id"
};

// The server's game rules: every reward, cost and upgrade comes from the server's own records and
// clock, never from numbers the client sends. Each call reads and writes the store; the caller
// owns the transaction.
class GameRules {
 public:
  using Clock = std::function<std::int64_t()>;  // server time in seconds

  static constexpr std::int32_t kMaxPower = 100;
  static constexpr std::int64_t kPowerSeconds = 300;
  static constexpr std::int64_t kMaxExpStorage = 9999;
  static constexpr std::int32_t kLevelLimit = 16;  // a monster's next level must stay below this

  GameRules(Store& store, Clock clock, std::size_t maxUserConfigBytes);

  LoginOutcome login(const std::string& nameHash);
  CommandOutcome handle(std::int64_t userId, const std::string& cmd, const proto::Object& params);

  // The four configuration answers (command name, object), built from the store.
  const std::vector<std::pair<std::string, proto::Object>>& configAnswers() const {
    return configAnswers_;
  }
  // The same with the answer of one kind of records ("mapconfig", ...) first: a client's
  // one-shot handler that runs on the next answer then sees that kind already replaced.
  std::vector<std::pair<std::string, proto::Object>> configAnswersFirst(
      const std::string& kind) const;
  const GameRecords& records() const { return records_; }
  // Who may run the editor's saves (nobody by default).
  void setEditors(EditorRules editors) { editors_ = std::move(editors); }
  // Whether a battle report without a journal (a client older than journals) is paid as it
  // claims (off by default: only battles the server can replay are paid).
  void setTrustUnverifiedReports(bool trust) { trustUnverified_ = trust; }
  // Rebuilds the records and the configuration answers from the store.
  void reloadConfig();

  // Brings power up to date with the server's clock: one point per 300 s below the cap.
  static void regeneratePower(UserRow& user, std::int64_t now);
  static std::int32_t timerPower(const UserRow& user, std::int64_t now);

 private:
  CommandOutcome updatePowerByTimer(UserRow& user);
  CommandOutcome callUpdatePower(UserRow& user, const proto::Object& params);
  CommandOutcome updateAfterBossDie(UserRow& user, const proto::Object& params);
  CommandOutcome updateAfterWinBoss(UserRow& user, const proto::Object& params);
  CommandOutcome upgradeUserMonster(UserRow& user, const proto::Object& params);
  CommandOutcome transmissionExpToMonster(UserRow& user, const proto::Object& params);
  CommandOutcome updateUserConfig(UserRow& user, const proto::Object& params);
  CommandOutcome editorCommand(const UserRow& user, const std::string& cmd,
                               const proto::Object& params);

  // Campaign battles the server replays (GameRulesBattle.cpp).
  // The open battle a report is about, with the records it was started on.
  struct BattleOfReport {
    std::optional<OpenBattleRow> row;
    std::shared_ptr<const qv::rules::Records> records;
    const CampaignConfig* node = nullptr;  // in `records`
  };
  void openBattle(UserRow& user, std::int32_t node, std::uint64_t seed, std::int64_t now);
  // The open battle's row and records, or a refusal text.
  std::string battleOfReport(const UserRow& user, BattleOfReport& out);
  CommandOutcome verifiedBossDeath(UserRow& user, const BattleOfReport& battle,
                                   const std::vector<qv::rules::Link>& journal);
  CommandOutcome verifiedEnd(UserRow& user, const BattleOfReport& battle,
                             const std::vector<qv::rules::Link>& journal,
                             const proto::Object& params);
  CommandOutcome refuseReport(const UserRow& user, const std::string& command,
                              const std::string& why, const BattleOfReport* battle);
  // Pays the end of a battle: experience to the listed monsters, gold and progress on a win.
  CommandOutcome payBattle(UserRow& user, std::int32_t node, bool win, std::int32_t giftExp,
                           std::int32_t gold, const std::vector<std::int32_t>& monsters);

  Store& store_;
  Clock clock_;
  std::size_t maxUserConfigBytes_;
  EditorRules editors_;
  GameRecords records_;
  RecordsArchive archive_;
  bool trustUnverified_ = false;
  std::vector<std::pair<std::string, proto::Object>> configAnswers_;
};

}  // namespace qv::server
