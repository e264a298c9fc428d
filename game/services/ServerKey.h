/*
 * Gives game code the parameter keys as std::string constants, each built from its counterpart in
 * qv::proto::key. Code that writes a request or reads an answer should go through these constants,
 * since a literal typed by hand would not follow a change in the protocol table. The grouping is
 * for reading only: nothing here ties a key to a particular command or states the type of its
 * value. As inline statics, the constants need no source file and exist once in the program.
 */
#pragma once

#include <string>

#include "protocol/Commands.h"

// Parameter keys of the game-server commands and answers, with their values from the table the
// server uses too (protocol/Commands.h). "divice_model" and "divice_name" are spelled as the
// server expects them.
class ServerKey {
 public:
  // Nothing here needs an object, so construction is ruled out.
  ServerKey() = delete;

  // Login.
  static inline const std::string FacebookId{qv::proto::key::kFacebookId};
  static inline const std::string AppleId{qv::proto::key::kAppleId};
  static inline const std::string GoogleId{qv::proto::key::kGoogleId};
  // This identifier and the next use the normal spelling while the text sent does not, so do not
  // rebuild the key from the constant's name.
  static inline const std::string DeviceModel{qv::proto::key::kDeviceModel};
  static inline const std::string DeviceName{qv::proto::key::kDeviceName};
  static inline const std::string IsGetDataConfig{qv::proto::key::kIsGetDataConfig};
  // A separate key from SFS_ID_TURN further down, with its own table entry.
  static inline const std::string SFSId{qv::proto::key::kSfsId};

  // Arena.
  static inline const std::string ARENA_LIST_MONSTER{qv::proto::key::kArenaListMonster};
  static inline const std::string ARENA_SEND_DAMAGE{qv::proto::key::kArenaSendDamage};  // unused

  // Profile and records.
  static inline const std::string ELO{qv::proto::key::kElo};
  // POWER, TIMER_POWER and POWER_COST are three independent keys; setting one says nothing about
  // the others.
  static inline const std::string POWER{qv::proto::key::kPower};
  static inline const std::string TIMER_POWER{qv::proto::key::kTimerPower};
  static inline const std::string GOLD{qv::proto::key::kGold};
  static inline const std::string GEM{qv::proto::key::kGem};
  static inline const std::string LEVEL{qv::proto::key::kLevel};
  static inline const std::string ID{qv::proto::key::kId};
  static inline const std::string DAMAGE{qv::proto::key::kDamage};
  static inline const std::string HP{qv::proto::key::kHp};
  static inline const std::string NAME{qv::proto::key::kName};
  static inline const std::string BRANCH{qv::proto::key::kBranch};
  static inline const std::string DIFF{qv::proto::key::kDiff};
  static inline const std::string SKILL_ID{qv::proto::key::kSkillId};
  static inline const std::string EXP{qv::proto::key::kExp};
  static inline const std::string BEFORE_EXP{qv::proto::key::kBeforeExp};
  static inline const std::string FINAL_EXP{qv::proto::key::kFinalExp};  // unused
  // The singular and the LIST_ form are different keys, so reading one does not find a value
  // stored under the other.
  static inline const std::string EXP_GAIN{qv::proto::key::kExpGain};
  static inline const std::string LIST_EXP_GAIN{qv::proto::key::kListExpGain};
  static inline const std::string GIFT{qv::proto::key::kGift};
  static inline const std::string EXP_STORAGE{qv::proto::key::kExpStorage};
  static inline const std::string IS_WIN{qv::proto::key::kIsWin};
  // NODE and CURRENT_NODE have separate table entries and cannot stand in for each other.
  static inline const std::string NODE{qv::proto::key::kNode};
  static inline const std::string CURRENT_NODE{qv::proto::key::kCurrentNode};
  static inline const std::string MAX_TURN{qv::proto::key::kMaxTurn};
  static inline const std::string POWER_COST{qv::proto::key::kPowerCost};
  static inline const std::string LIST_BOSS_ID{qv::proto::key::kListBossId};
  static inline const std::string TURN{qv::proto::key::kTurn};
  static inline const std::string USER_CONFIG{qv::proto::key::kUserConfig};

  // Configuration lists.
  static inline const std::string ListConfigMap{qv::proto::key::kListConfigMap};
  static inline const std::string ListConfigBoss{qv::proto::key::kListConfigBoss};
  static inline const std::string ListConfigSkill{qv::proto::key::kListConfigSkill};
  // The source constant is singular, kListConfigMonster, though this name is plural. ListMonsters
  // below is a different key from kListMonsters.
  static inline const std::string ListConfigMonsters{qv::proto::key::kListConfigMonster};
  static inline const std::string ListMonsters{qv::proto::key::kListMonsters};

  // Built from kStatus, not from a constant of the same name; STATUS_GAME below is a separate key
  // from kStatusGame.
  static inline const std::string STATUS_SERVICE{qv::proto::key::kStatus};
  static inline const std::string PLAYER_DIE{qv::proto::key::kPlayerDie};
  static inline const std::string OPPONENT_DIE{qv::proto::key::kOpponentDie};
  static inline const std::string STATUS_GAME{qv::proto::key::kStatusGame};
  static inline const std::string BOARD_GAME_ARENA{qv::proto::key::kBoardGameArena};
  static inline const std::string SFS_ID_TURN{qv::proto::key::kSfsIdTurn};
  // The two coordinates have a key each; there is no combined key for the pair here.
  static inline const std::string HEX_GRID_X{qv::proto::key::kHexGridX};
  static inline const std::string HEX_GRID_Y{qv::proto::key::kHexGridY};
  static inline const std::string BOOL_ACTION_HEX{qv::proto::key::kBoolActionHex};
  static inline const std::string TYPE{qv::proto::key::kType};
  static inline const std::string MUTE{qv::proto::key::kMute};

  // The ping's counter and the report's count of eaten tiles; then ours: the seeds the server
  // deals and the battle's journal of moves.
  static inline const std::string INDEX_PING{qv::proto::key::kIndexPing};
  static inline const std::string TOTAL_REMOVE{qv::proto::key::kTotalRemove};
  // Not interchangeable with MATCH_SEED below, which comes from its own entry in the table.
  static inline const std::string BATTLE_SEED{qv::proto::key::kBattleSeed};
  static inline const std::string JOURNAL{qv::proto::key::kJournal};
  static inline const std::string MATCH_SEED{qv::proto::key::kMatchSeed};
};
