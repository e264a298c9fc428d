/*
 * Gives game code the command names as std::string constants, each built from its counterpart in
 * qv::proto::cmd, so no command text is spelled here. To add a command, put its value in the
 * protocol table first and then add a constant for it here. The members are inline statics, so the
 * header needs no source file and the whole program shares one object per name.
 */
#pragma once

#include <string>

#include "protocol/Commands.h"

// Names of the game-server commands; answers come back under the name of their request. The
// values come from the table the server uses too (protocol/Commands.h).
class ServerCommand {
 public:
  // The class only groups constants, so instances are ruled out.
  ServerCommand() = delete;

  // Direct initialisation in braces works for character arrays and for std::string_view alike; the
  // latter converts to std::string only explicitly.
  static inline const std::string LOGIN_OK{qv::proto::cmd::kLoginOk};
  static inline const std::string PING_SERVER{qv::proto::cmd::kPingServer};
  static inline const std::string UPDATE_POWER_BY_TIMER{qv::proto::cmd::kUpdatePowerByTimer};
  static inline const std::string GET_CONFIG_MAP{qv::proto::cmd::kGetConfigMap};
  static inline const std::string GET_CONFIG_BOSS{qv::proto::cmd::kGetConfigBoss};
  static inline const std::string GET_CONFIG_SKILL{qv::proto::cmd::kGetConfigSkill};
  static inline const std::string GET_CONFIG_MONSTER{qv::proto::cmd::kGetConfigMonster};
  static inline const std::string UPDATE_AFTER_BOSS_DIE{qv::proto::cmd::kUpdateAfterBossDie};
  static inline const std::string UPDATE_AFTER_WIN_BOSS{qv::proto::cmd::kUpdateAfterWinBoss};
  static inline const std::string CALL_UPDATE_POWER{qv::proto::cmd::kCallUpdatePower};
  static inline const std::string SEARCH_ARENA{qv::proto::cmd::kSearchArena};
  // The name differs from its source, kMatchArena; search for that one to find the protocol side.
  static inline const std::string MATCH_ARENA_SUCCESS{qv::proto::cmd::kMatchArena};
  // Arena moves, sent to the opponent as private messages.
  static inline const std::string SEND_ARENA_DATA_START{qv::proto::cmd::kSendArenaDataStart};
  static inline const std::string SEND_ARENA_DATA_DRAG{qv::proto::cmd::kSendArenaDataDrag};
  static inline const std::string SEND_ARENA_DATA_UP{qv::proto::cmd::kSendArenaDataUp};
  static inline const std::string SEND_ARENA_DATA_FINAL{
      qv::proto::cmd::kSendArenaDataFinal};  // unused
  static inline const std::string UPDATE_AFTER_ARENA_GAME{qv::proto::cmd::kUpdateAfterArenaGame};
  static inline const std::string GET_MORE_TYPE_BOARD{qv::proto::cmd::kGetMoreTypeBoard};
  static inline const std::string UPGRADE_USER_MONSTER{qv::proto::cmd::kUpgradeUserMonster};
  static inline const std::string TRANSMISSION_EXP_TO_MONSTER{
      qv::proto::cmd::kTransmissionExpToMonster};
  static inline const std::string UPDATE_USER_CONFIG{qv::proto::cmd::kUpdateUserConfig};
  // Node editor.
  static inline const std::string UPDATE_CONFIG_BOSS{qv::proto::cmd::kUpdateConfigBoss};
  // The mixed case of this name and the next is part of the identifier, unlike the all-capital
  // UPDATE_CONFIG_BOSS.
  static inline const std::string UPDATE_CONFIG_Skill{qv::proto::cmd::kUpdateConfigSkill};
  static inline const std::string UPDATE_CONFIG_Node{qv::proto::cmd::kUpdateConfigNode};
};
