/*
 * Reads the arena's monsters from the store, gathers what a new match starts on, and writes a
 * finished match's result to both profiles. `settle` works in two passes: it loads both users and
 * derives one rating change from their old ratings, then updates each side and builds its answer.
 * A missing profile throws before anything is written.
 */
#include "server/ArenaRules.h"

#include <nlohmann/json.hpp>
#include <set>

#include "protocol/Commands.h"
#include "server/EloRating.h"

namespace qv::server {
namespace cmd = proto::cmd;
namespace key = proto::key;
namespace reason = proto::reason;
namespace {

// A number as the data files may write it: a JSON number or a text holding one; 0 otherwise.
std::int64_t leniently(const nlohmann::json& v) {
  // A fraction is cut toward zero, so 3.9 reads as 3. A text counts only if the number reaches its
  // end: "12" gives 12, while "12a" gives 0. Since 0 also stands for a missing or unreadable
  // value, callers must treat it as invalid.
  if (v.is_number_integer()) return v.get<std::int64_t>();
  if (v.is_number_float()) return static_cast<std::int64_t>(v.get<double>());
  if (v.is_string()) {
    try {
      std::size_t used = 0;
      const std::string text = v.get<std::string>();
      const long long n = std::stoll(text, &used);
      return used == text.size() ? n : 0;
    } catch (const std::exception&) {
      return 0;
    }
  }
  return 0;
}

}  // namespace

std::vector<ArenaMonster> ArenaRules::monsters(Store& store) {
  std::vector<ArenaMonster> out;
  std::set<std::int32_t> ids;
  for (const std::string& record : store.configRecords("monsterconfig")) {
    // With exceptions turned off, a malformed record parses to a discarded value, which is not an
    // object and is skipped like any other wrong type.
    const nlohmann::json j = nlohmann::json::parse(record, nullptr, false);
    if (!j.is_object()) continue;
    const std::int64_t id = leniently(j.value("id", nlohmann::json()));
    const std::int64_t branch = leniently(j.value("branch", nlohmann::json()));
    // The range is checked on the 64-bit value, before the casts below could wrap a large id into
    // a valid-looking one.
    if (id <= 0 || id > INT32_MAX || branch < 1 || branch > 8) continue;
    if (!ids.insert(static_cast<std::int32_t>(id)).second) continue;  // the first record wins
    out.push_back({static_cast<std::int32_t>(id), static_cast<std::int32_t>(branch)});
  }
  return out;
}

ArenaMatch::Start ArenaRules::prepare(const std::array<std::int64_t, 2>& userIds,
                                      const std::vector<std::int32_t>& team) {
  ArenaMatch::Start start;
  for (std::size_t side = 0; side < 2; ++side) {
    // Team entries past kTeamSize are ignored.
    for (std::size_t i = 0; i < team.size() && i < ArenaMatch::kTeamSize; ++i) {
      std::optional<MonsterRow> monster = store_.monster(userIds[side], team[i]);
      start.levels[side][i] = monster ? monster->level : 0;
    }
  }
  if (records_) start.records = records_();
  return start;
}

std::array<proto::Object, 2> ArenaRules::settle(const ArenaSettlement& s) {
  std::array<UserRow, 2> users;
  for (int side = 0; side < 2; ++side) {
    std::optional<UserRow> row = store_.user(s.userIds[static_cast<std::size_t>(side)]);
    if (!row) {
      throw StoreError("arena match " + std::to_string(s.matchId) + ": no profile " +
                       std::to_string(s.userIds[static_cast<std::size_t>(side)]));
    }
    users[static_cast<std::size_t>(side)] = *row;
  }
  const bool counted = s.outcome != ArenaOutcome::NoContest;
  // The score is side 0's: 1 for a win, 0 for a loss and 0.5 for a draw. For no contest it stays
  // 0.5 but is not used.
  double score0 = 0.5;
  if (s.outcome == ArenaOutcome::Side0Won) score0 = 1.0;
  if (s.outcome == ArenaOutcome::Side1Won) score0 = 0.0;
  const std::int32_t change0 =
      counted ? EloRating::change(users[0].elo, users[1].elo, score0, settings_.eloK) : 0;

  std::array<proto::Object, 2> answers;
  for (int side = 0; side < 2; ++side) {
    UserRow& user = users[static_cast<std::size_t>(side)];
    const bool won = (side == 0 && s.outcome == ArenaOutcome::Side0Won) ||
                     (side == 1 && s.outcome == ArenaOutcome::Side1Won);
    // Side 1 gets the exact opposite of side 0's change. Calculating it again here would use side
    // 0's rating after its update.
    const std::int32_t change = side == 0 ? change0 : -change0;
    const std::int32_t before = user.elo;
    user.elo = EloRating::apply(user.elo, change);
    store_.updateUser(user);

    // A draw pays both sides the losing amount, and neither is marked as the winner.
    const std::int32_t gain = !counted ? 0 : won ? settings_.winExp : settings_.loseExp;
    std::vector<proto::Object> gains;
    std::set<std::int32_t> seen;
    for (std::int32_t id : s.team) {
      // A monster listed twice in the team is paid and reported once.
      if (!seen.insert(id).second) continue;
      std::optional<MonsterRow> monster = store_.monster(user.id, id);
      if (!monster) continue;
      proto::Object entry;
      // The entry takes the experience before the gain is added below, so the order matters. With
      // no contest, owned monsters are still listed, with a gain of 0.
      entry.putInt(key::kId, id).putLong(key::kBeforeExp, monster->exp).putInt(key::kExpGain, gain);
      gains.push_back(std::move(entry));
      if (gain > 0) {
        monster->exp += gain;
        store_.updateMonster(user.id, *monster);
      }
    }
    answers[static_cast<std::size_t>(side)]
        .putInt(key::kStatus, 1)
        .putInt(key::kStatusGame, won ? 1 : 0)
        .putObjectArray(key::kListExpGain, std::move(gains))
        .putInt(key::kElo, user.elo)
        .putInt(key::kEloChange, user.elo - before);
  }
  return answers;
}

}  // namespace qv::server
