#pragma once

#include <string>

#include "protocol/ArenaProtocol.h"

// Parameter keys of the game-server commands and answers. "divice_model" and "divice_name" are
// spelled as the server expects them.
class ServerKey {
 public:
  ServerKey() = delete;

  // Login.
  static inline const std::string FacebookId = "fid";
  static inline const std::string AppleId = "aip";
  static inline const std::string GoogleId = "gid";
  static inline const std::string DeviceModel = "divice_model";
  static inline const std::string DeviceName = "divice_name";
  static inline const std::string IsGetDataConfig = "is_get_data_config";
  static inline const std::string SFSId = "sfs_id";

  // Arena.
  static inline const std::string ARENA_LIST_MONSTER = "arena_list_monster";
  static inline const std::string ARENA_SEND_DAMAGE = "arena_send_damage";  // unused

  // Profile and records.
  static inline const std::string ELO = "elo";
  static inline const std::string POWER = "power";
  static inline const std::string TIMER_POWER = "timer_power";
  static inline const std::string GOLD = "gold";
  static inline const std::string GEM = "gem";
  static inline const std::string LEVEL = "level";
  static inline const std::string ID = "id";
  static inline const std::string DAMAGE = "damage";
  static inline const std::string HP = "hp";
  static inline const std::string NAME = "name";
  static inline const std::string BRANCH = "branch";
  static inline const std::string DIFF = "diff";
  static inline const std::string SKILL_ID = "skill_id";
  static inline const std::string EXP = "exp";
  static inline const std::string BEFORE_EXP = "before_exp";
  static inline const std::string FINAL_EXP = "final_exp";  // unused
  static inline const std::string EXP_GAIN = "exp_gain";
  static inline const std::string LIST_EXP_GAIN = "list_exp_gain";
  static inline const std::string GIFT = "gift";
  static inline const std::string EXP_STORAGE = "exp_storage";
  static inline const std::string IS_WIN = "is_win";
  static inline const std::string NODE = "node";
  static inline const std::string CURRENT_NODE = "current_node";
  static inline const std::string MAX_TURN = "max_turn";
  static inline const std::string POWER_COST = "power_cost";
  static inline const std::string LIST_BOSS_ID = "list_boss_id";
  static inline const std::string TURN = "turn";
  static inline const std::string USER_CONFIG = "user_config";

  // Configuration lists.
  static inline const std::string ListConfigMap = "lcm";
  static inline const std::string ListConfigBoss = "lcb";
  static inline const std::string ListConfigSkill = "lcs";
  static inline const std::string ListConfigMonsters = "lcmt";
  static inline const std::string ListMonsters = "listMonsters";

  static inline const std::string STATUS_SERVICE = "stts";
  static inline const std::string PLAYER_DIE = "player_die";
  static inline const std::string OPPONENT_DIE = "opponent_die";
  static inline const std::string STATUS_GAME = "status_game";
  static inline const std::string BOARD_GAME_ARENA = "board_game_arena";
  static inline const std::string SFS_ID_TURN = "sfs_id_turn";
  static inline const std::string HEX_GRID_X = "hex_grid_x";
  static inline const std::string HEX_GRID_Y = "hex_grid_y";
  static inline const std::string BOOL_ACTION_HEX = "bool_action_hex";
  static inline const std::string TYPE = "type";
  static inline const std::string MUTE = "mute";
  // The arena's own additions (protocol/ArenaProtocol.h says what each carries).
  static inline const std::string MATCH_SEED = qv::proto::arena::kMatchSeed;
  static inline const std::string ARENA_RESUME = qv::proto::arena::kArenaResume;
  static inline const std::string ARENA_STEPS = qv::proto::arena::kArenaSteps;
  static inline const std::string GRACE_SECONDS = qv::proto::arena::kGraceSeconds;
  static inline const std::string REASON = qv::proto::arena::kReason;
};
