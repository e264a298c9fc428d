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
// Ours, pushed by the server: the opponent's connection was lost (the match waits "grace_s" for
// it), the opponent logged in again ("sfs_id": the id its moves now come from), and a match the
// server ended without this player's report (the opponent did not come back, the reports never
// agreed, the match ran too long): the keys of the answer of "UpdateAfterArenaGame" and "reason".
inline constexpr char kArenaOpponentLeft[] = "ArenaOpponentLeft";
inline constexpr char kArenaOpponentBack[] = "ArenaOpponentBack";
inline constexpr char kArenaMatchEnd[] = "ArenaMatchEnd";

// The arena's moves, the texts of private messages between the two players.
inline constexpr char kSendArenaDataStart[] = "SendArenaDataStart";
inline constexpr char kSendArenaDataDrag[] = "SendArenaDataDrag";
inline constexpr char kSendArenaDataUp[] = "SendArenaDataUp";
inline constexpr char kSendArenaDataFinal[] = "SendArenaDataFinal";  // named, never sent
// Ours: the device that replayed the opponent's link tells the server its board's state hash
// after it ("move", "state_hash"); the mover sends the same keys with "SendArenaDataUp".
inline constexpr char kSendArenaDataHash[] = "SendArenaDataHash";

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
// Ours, inside "user_config" beside "mute" (each optional; absent reads as the default): the
// settings screen's choices, kept with the profile so that they follow the account.
inline constexpr char kMusicVolume[] = "music_volume";      // int 0..100, default 100
inline constexpr char kEffectsVolume[] = "effects_volume";  // int 0..100, default 100
inline constexpr char kHint[] = "hint";                     // int 1 on (default), 0 off
inline constexpr char kHighContrast[] = "high_contrast";    // int 1 on, 0 off (default)
inline constexpr char kBattleSpeed[] = "battle_speed";      // int 1 (default) or 2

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
// Ours, in "MatchArena" after a re-login into a running match: "arena_resume" true and the match's
// steps so far in order ("arena_steps": objects with "type" = the message text, its keys, and
// "mine" = the step was this player's); "board_game_arena" then holds every colour this player
// has been dealt, so that the board can be rebuilt from the start.
inline constexpr char kArenaResume[] = "arena_resume";
inline constexpr char kArenaSteps[] = "arena_steps";
inline constexpr char kMine[] = "mine";
// Ours: in "ArenaOpponentLeft", seconds the match waits for the opponent; in the arena's answer,
// the rating change and, when the server ended the match, why (values below); in the answer of
// "SearchArena", whether this search joined the queue (false: already searching).
inline constexpr char kGraceSeconds[] = "grace_s";
inline constexpr char kEloChange[] = "elo_change";
inline constexpr char kReason[] = "reason";
inline constexpr char kQueued[] = "queued";
// The arena's private messages: the cell pressed or dragged over, and the release.
inline constexpr char kHexGridX[] = "hex_grid_x";
inline constexpr char kHexGridY[] = "hex_grid_y";
inline constexpr char kBoolActionHex[] = "bool_action_hex";
inline constexpr char kType[] = "type";
// Ours: in "MatchArena", the opponent's level of each of the five team monsters, in team order
// (0 for a monster the opponent does not own); absent from an older server (levels then 1).
inline constexpr char kOpponentLevels[] = "opponent_levels";
// Ours: the arena core's state hash after a move (16 lower-case hex digits) and the match's
// count of eaten links that move made (1-based).
inline constexpr char kStateHash[] = "state_hash";
inline constexpr char kMove[] = "move";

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
                                            kMusicVolume,
                                            kEffectsVolume,
                                            kHint,
                                            kHighContrast,
                                            kBattleSpeed,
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
                                            kArenaResume,
                                            kArenaSteps,
                                            kMine,
                                            kGraceSeconds,
                                            kEloChange,
                                            kReason,
                                            kQueued,
                                            kHexGridX,
                                            kHexGridY,
                                            kBoolActionHex,
                                            kType,
                                            kOpponentLevels,
                                            kStateHash,
                                            kMove,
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

// Values of the arena's "reason": the opponent did not come back in time (this player wins), this
// player did not come back in time, or the match ended with no result.
namespace reason {
inline constexpr char kOpponentLeft[] = "opponent_left";
inline constexpr char kLeft[] = "left";
inline constexpr char kNoContest[] = "no_contest";
}  // namespace reason

}  // namespace qv::proto
