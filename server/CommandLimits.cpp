#include "server/CommandLimits.h"

#include <cstring>

#include "protocol/Commands.h"

namespace qv::server {
namespace {

namespace cmd = proto::cmd;
namespace key = proto::key;

struct Row {
  const char* cmd;
  std::size_t maxFrameBytes;  // 0: the user configuration's own limit
  const char* listKey;        // an int array held to the team size, or nullptr
};

// A game command's numbers fit in a few dozen bytes; a kilobyte leaves room for what a client
// may add. A battle report (a boss's death too) leaves room for the battle's journal of moves,
// which passes a kilobyte after some twenty links; the editor's records carry texts (JSON of a
// node's gift and overrides).
constexpr std::size_t kSmall = 1024;
constexpr std::size_t kReport = 64 * 1024;
constexpr std::size_t kEditorRecord = 256 * 1024;
constexpr Row kRows[] = {
    {cmd::kPingServer, kSmall, nullptr},
    {cmd::kUpdatePowerByTimer, kSmall, nullptr},
    {cmd::kCallUpdatePower, kSmall, nullptr},
    {cmd::kUpdateAfterBossDie, kReport, nullptr},
    {cmd::kUpdateAfterWinBoss, kReport, key::kListMonsters},
    {cmd::kUpdateAfterArenaGame, kReport, key::kListMonsters},
    {cmd::kUpgradeUserMonster, kSmall, nullptr},
    {cmd::kTransmissionExpToMonster, kSmall, nullptr},
    {cmd::kUpdateUserConfig, 0, nullptr},
    {cmd::kSearchArena, kSmall, nullptr},
    {cmd::kGetMoreTypeBoard, kSmall, nullptr},
    {cmd::kUpdateConfigNode, kEditorRecord, nullptr},
    {cmd::kUpdateConfigBoss, kEditorRecord, nullptr},
    {cmd::kUpdateConfigSkill, kEditorRecord, nullptr},
};

}  // namespace

CommandLimits::CommandLimits(std::size_t maxUserConfigBytes)
    : maxUserConfigBytes_(maxUserConfigBytes) {}

std::string CommandLimits::check(const std::string& cmd, const proto::Object& params,
                                 std::size_t frameBytes) const {
  for (const Row& row : kRows) {
    if (cmd != row.cmd) continue;
    // The binary form of a user configuration is about as long as its JSON text; twice the
    // limit and the envelope is generous, and the rule checks the text exactly.
    std::size_t limit = row.maxFrameBytes ? row.maxFrameBytes : 2 * maxUserConfigBytes_ + 256;
    if (frameBytes > limit) {
      return cmd + ": the request is too large (" + std::to_string(frameBytes) +
             " bytes; at most " + std::to_string(limit) + ")";
    }
    if (row.listKey) {
      if (const auto* value = params.find(row.listKey)) {
        if (const auto* list = std::get_if<std::vector<std::int32_t>>(value)) {
          if (list->size() > kTeamSize) {
            return cmd + ": key \"" + row.listKey + "\" lists " + std::to_string(list->size()) +
                   " monsters; a team has at most " + std::to_string(kTeamSize);
          }
        }
      }
    }
    return "";
  }
  return "";
}

bool CommandLimits::covers(std::string_view cmd) {
  for (const Row& row : kRows) {
    if (cmd == row.cmd) return true;
  }
  return false;
}

std::string CommandLimits::checkLogin(const proto::Object& params, std::size_t frameBytes) const {
  if (frameBytes > kMaxLoginFrameBytes) {
    return "the login is too large (" + std::to_string(frameBytes) + " bytes; at most " +
           std::to_string(kMaxLoginFrameBytes) + ")";
  }
  for (const proto::Object::Entry& e : params.entries()) {
    if (const auto* text = std::get_if<std::string>(&e.value)) {
      if (text->size() > kMaxLoginFieldBytes) {
        return "login: \"" + e.key + "\" is longer than " + std::to_string(kMaxLoginFieldBytes) +
               " bytes";
      }
    }
  }
  return "";
}

}  // namespace qv::server
