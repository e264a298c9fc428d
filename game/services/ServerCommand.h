#pragma once

#include <string>

#include "protocol/ArenaProtocol.h"

// Names of the game-server commands; answers come back under the name of their request.
class ServerCommand {
 public:
  ServerCommand() = delete;

  static inline const std::string LOGIN_OK = "LoginOk";
  static inline const std::string PING_SERVER = "PingServer";
  static inline const std::string UPDATE_POWER_BY_TIMER = "UpdatePowerByTimer";
  static inline const std::string GET_CONFIG_MAP = "GetConfigMap";
  static inline const std::string GET_CONFIG_BOSS = "GetConfigBoss";
  static inline const std::string GET_CONFIG_SKILL = "GetConfigSkill";
  static inline const std::string GET_CONFIG_MONSTER = "GetConfigMonster";
  static inline const std::string UPDATE_AFTER_BOSS_DIE = "UpdateAfterBossDie";
  static inline const std::string UPDATE_AFTER_WIN_BOSS = "UpdateAfterWinBoss";
  static inline const std::string CALL_UPDATE_POWER = "CallUpdatePower";
  static inline const std::string SEARCH_ARENA = "SearchArena";
  static inline const std::string MATCH_ARENA_SUCCESS = "MatchArena";
  // Arena moves, sent to the opponent as private messages.
  static inline const std::string SEND_ARENA_DATA_START = "SendArenaDataStart";
  static inline const std::string SEND_ARENA_DATA_DRAG = "SendArenaDataDrag";
  static inline const std::string SEND_ARENA_DATA_UP = "SendArenaDataUp";
  static inline const std::string SEND_ARENA_DATA_FINAL = "SendArenaDataFinal";  // unused
  static inline const std::string UPDATE_AFTER_ARENA_GAME = "UpdateAfterArenaGame";
  static inline const std::string GET_MORE_TYPE_BOARD = "GetMoreTypeBoard";
  // Pushes of the arena: the opponent's connection lost and back, a match the server ended.
  static inline const std::string ARENA_OPPONENT_LEFT = qv::proto::arena::kArenaOpponentLeft;
  static inline const std::string ARENA_OPPONENT_BACK = qv::proto::arena::kArenaOpponentBack;
  static inline const std::string ARENA_MATCH_END = qv::proto::arena::kArenaMatchEnd;
  static inline const std::string UPGRADE_USER_MONSTER = "UpgradeUserMonster";
  static inline const std::string TRANSMISSION_EXP_TO_MONSTER = "TransmissionExpToMonster";
  static inline const std::string UPDATE_USER_CONFIG = "UpdateUserConfig";
  // Node editor.
  static inline const std::string UPDATE_CONFIG_BOSS = "UpdateConfigBoss";
  static inline const std::string UPDATE_CONFIG_Skill = "UpdateConfigSkill";
  static inline const std::string UPDATE_CONFIG_Node = "UpdateConfigNode";
};
