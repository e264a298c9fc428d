#pragma once

// The game server's command names and the keys of their requests and answers, defined once for
// the client and the server. Both sides name them through these constants, so a misspelt
// command or key fails to compile instead of failing at run time. The client's ServerCommand
// and ServerKey holders take their values from here.
//
// Each constant is a char array: it converts to std::string (the Object's put functions) and to
// std::string_view (its get functions) and compares with either.

#include <string_view>

namespace qv::proto {

namespace cmd {

// Login and the connection.
inline constexpr char kLoginOk[] = "LoginOk";
inline constexpr char kPingServer[] = "PingServer";

// Configuration lists, pushed before "LoginOk" when the login asks for them.
inline constexpr char kGetConfigMap[] = "GetConfigMap";
inline constexpr char kGetConfigBoss[] = "GetConfigBoss";
inline constexpr char kGetConfigSkill[] = "GetConfigSkill";
inline constexpr char kGetConfigMonster[] = "GetConfigMonster";

// Power, campaign battles and the roster.
inline constexpr char kUpdatePowerByTimer[] = "UpdatePowerByTimer";
inline constexpr char kCallUpdatePower[] = "CallUpdatePower";
inline constexpr char kUpdateAfterBossDie[] = "UpdateAfterBossDie";
inline constexpr char kUpdateAfterWinBoss[] = "UpdateAfterWinBoss";
inline constexpr char kUpgradeUserMonster[] = "UpgradeUserMonster";
inline constexpr char kTransmissionExpToMonster[] = "TransmissionExpToMonster";
inline constexpr char kUpdateUserConfig[] = "UpdateUserConfig";

// The arena: matchmaking, the match push, the result and more colours.
inline constexpr char kSearchArena[] = "SearchArena";
inline constexpr char kMatchArena[] = "MatchArena";
inline constexpr char kUpdateAfterArenaGame[] = "UpdateAfterArenaGame";
inline constexpr char kGetMoreTypeBoard[] = "GetMoreTypeBoard";

// The arena's moves, the texts of private messages between the two players.
inline constexpr char kSendArenaDataStart[] = "SendArenaDataStart";
inline constexpr char kSendArenaDataDrag[] = "SendArenaDataDrag";
inline constexpr char kSendArenaDataUp[] = "SendArenaDataUp";
inline constexpr char kSendArenaDataFinal[] = "SendArenaDataFinal";  // named, never sent

// The node editor.
inline constexpr char kUpdateConfigNode[] = "UpdateConfigNode";
inline constexpr char kUpdateConfigBoss[] = "UpdateConfigBoss";
inline constexpr char kUpdateConfigSkill[] = "UpdateConfigSkill";

// Every command a client sends as an extension request (private-message texts are not
// commands). The server answers each of them or refuses it; tests and the fuzzer walk this list.
inline constexpr std::string_view kRequests[] = {
    kPingServer,         kUpdatePowerByTimer,   kCallUpdatePower,          kUpdateAfterBossDie,
    kUpdateAfterWinBoss, kUpgradeUserMonster,   kTransmissionExpToMonster, kUpdateUserConfig,
    kSearchArena,        kUpdateAfterArenaGame, kGetMoreTypeBoard,         kUpdateConfigNode,
    kUpdateConfigBoss,   kUpdateConfigSkill};

}  // namespace cmd

namespace key {

// The login request's parameter object ("divice_" is the spelling the server has always used).
inline constexpr char kFacebookId[] = "fid";
inline constexpr char kGoogleId[] = "gid";
inline constexpr char kAppleId[] = "aip";
inline constexpr char kDeviceModel[] = "divice_model";
inline constexpr char kDeviceName[] = "divice_name";
inline constexpr char kIsGetDataConfig[] = "is_get_data_config";

// "PingServer".
inline constexpr char kIndexPing[] = "indexPing";

// The profile of "LoginOk" (and the same values in later answers).
inline constexpr char kNode[] = "node";
inline constexpr char kElo[] = "elo";
inline constexpr char kGold[] = "gold";
inline constexpr char kGem[] = "gem";
inline constexpr char kPower[] = "power";
inline constexpr char kTimerPower[] = "timer_power";
inline constexpr char kLevel[] = "level";
inline constexpr char kSfsId[] = "sfs_id";
inline constexpr char kExpStorage[] = "exp_storage";
inline constexpr char kUserConfig[] = "user_config";
inline constexpr char kListMonsters[] = "listMonsters";
inline constexpr char kId[] = "id";
inline constexpr char kExp[] = "exp";
inline constexpr char kMute[] = "mute";  // inside "user_config"

// Configuration lists.
inline constexpr char kListConfigMap[] = "lcm";
inline constexpr char kListConfigBoss[] = "lcb";
inline constexpr char kListConfigSkill[] = "lcs";
inline constexpr char kListConfigMonster[] = "lcmt";

// Answers: the status of a command that can be refused, and our refusal text.
inline constexpr char kStatus[] = "stts";
inline constexpr char kError[] = "error";

// Campaign battles: the report and its answer.
inline constexpr char kTurn[] = "turn";
inline constexpr char kTotalRemove[] = "total_remove";
inline constexpr char kIsWin[] = "is_win";
inline constexpr char kCurrentNode[] = "current_node";
inline constexpr char kListExpGain[] = "list_exp_gain";
inline constexpr char kBeforeExp[] = "before_exp";
inline constexpr char kExpGain[] = "exp_gain";
inline constexpr char kFinalExp[] = "final_exp";  // named, never sent
// Ours: the seed of a campaign battle, in the answer of "CallUpdatePower", and the battle's
// journal of moves, carried by "UpdateAfterWinBoss" and "UpdateAfterBossDie" so that the server
// can replay what the report claims.
inline constexpr char kBattleSeed[] = "battle_seed";
inline constexpr char kJournal[] = "journal";
inline constexpr char kCells[] = "cells";  // of each link of "journal" (protocol/BattleJournal.h)

// The arena.
inline constexpr char kArenaListMonster[] = "arena_list_monster";
inline constexpr char kBoardGameArena[] = "board_game_arena";
inline constexpr char kSfsIdTurn[] = "sfs_id_turn";
inline constexpr char kPlayerDie[] = "player_die";
inline constexpr char kOpponentDie[] = "opponent_die";
inline constexpr char kStatusGame[] = "status_game";
inline constexpr char kArenaSendDamage[] = "arena_send_damage";  // named, never sent
// Ours: the seed of an arena match, the same in both players' "MatchArena".
inline constexpr char kMatchSeed[] = "match_seed";
// The arena's private messages: the cell pressed or dragged over, and the release.
inline constexpr char kHexGridX[] = "hex_grid_x";
inline constexpr char kHexGridY[] = "hex_grid_y";
inline constexpr char kBoolActionHex[] = "bool_action_hex";
inline constexpr char kType[] = "type";

// The node editor: "UpdateConfigNode", "UpdateConfigBoss", "UpdateConfigSkill".
inline constexpr char kMaxTurn[] = "max_turn";
inline constexpr char kPowerCost[] = "power_cost";
inline constexpr char kBossKeyId[] = "boss_key_id";
inline constexpr char kListBossId[] = "list_boss_id";
inline constexpr char kOverrideConfig[] = "override_config";
inline constexpr char kGift[] = "gift";
inline constexpr char kName[] = "name";
inline constexpr char kSkillId[] = "skill_id";
inline constexpr char kBranch[] = "branch";
inline constexpr char kDiff[] = "diff";
inline constexpr char kHp[] = "hp";
inline constexpr char kDamage[] = "damage";
inline constexpr char kConfig[] = "config";

// Every key above, for tests and the fuzzer's dictionary.
inline constexpr std::string_view kAll[] = {kFacebookId,
                                            kGoogleId,
                                            kAppleId,
                                            kDeviceModel,
                                            kDeviceName,
                                            kIsGetDataConfig,
                                            kIndexPing,
                                            kNode,
                                            kElo,
                                            kGold,
                                            kGem,
                                            kPower,
                                            kTimerPower,
                                            kLevel,
                                            kSfsId,
                                            kExpStorage,
                                            kUserConfig,
                                            kListMonsters,
                                            kId,
                                            kExp,
                                            kMute,
                                            kListConfigMap,
                                            kListConfigBoss,
                                            kListConfigSkill,
                                            kListConfigMonster,
                                            kStatus,
                                            kError,
                                            kTurn,
                                            kTotalRemove,
                                            kIsWin,
                                            kCurrentNode,
                                            kListExpGain,
                                            kBeforeExp,
                                            kExpGain,
                                            kFinalExp,
                                            kBattleSeed,
                                            kJournal,
                                            kCells,
                                            kArenaListMonster,
                                            kBoardGameArena,
                                            kSfsIdTurn,
                                            kPlayerDie,
                                            kOpponentDie,
                                            kStatusGame,
                                            kArenaSendDamage,
                                            kMatchSeed,
                                            kHexGridX,
                                            kHexGridY,
                                            kBoolActionHex,
                                            kType,
                                            kMaxTurn,
                                            kPowerCost,
                                            kBossKeyId,
                                            kListBossId,
                                            kOverrideConfig,
                                            kGift,
                                            kName,
                                            kSkillId,
                                            kBranch,
                                            kDiff,
                                            kHp,
                                            kDamage,
                                            kConfig};

}  // namespace key

}  // namespace qv::proto
