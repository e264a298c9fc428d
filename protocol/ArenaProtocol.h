#pragma once

// The arena's commands, pushes, private-message texts and keys, defined once for the client and
// the server. The names the game has always used keep their texts; the ones marked "ours" were
// added with the server's matchmaking, relay and resumption.

namespace qv::proto::arena {

// Requests of a client and their answers.
inline constexpr char kSearchArena[] = "SearchArena";
inline constexpr char kGetMoreTypeBoard[] = "GetMoreTypeBoard";
inline constexpr char kUpdateAfterArenaGame[] = "UpdateAfterArenaGame";

// Pushes of the server.
inline constexpr char kMatchArena[] = "MatchArena";
// Ours: the opponent's connection was lost; the match waits "grace_s" seconds for it.
inline constexpr char kArenaOpponentLeft[] = "ArenaOpponentLeft";
// Ours: the opponent logged in again; "sfs_id" is the id its moves now come from.
inline constexpr char kArenaOpponentBack[] = "ArenaOpponentBack";
// Ours: the server ended the match without this player's report (the opponent did not come back,
// the reports never agreed, the match ran too long): the same keys as the answer of
// "UpdateAfterArenaGame", and "reason".
inline constexpr char kArenaMatchEnd[] = "ArenaMatchEnd";

// Texts of the private messages between the two players of a match.
inline constexpr char kSendArenaDataStart[] = "SendArenaDataStart";
inline constexpr char kSendArenaDataDrag[] = "SendArenaDataDrag";
inline constexpr char kSendArenaDataUp[] = "SendArenaDataUp";

// Keys.
inline constexpr char kSfsId[] = "sfs_id";
inline constexpr char kArenaListMonster[] = "arena_list_monster";
inline constexpr char kBoardGameArena[] = "board_game_arena";
inline constexpr char kSfsIdTurn[] = "sfs_id_turn";
inline constexpr char kHexGridX[] = "hex_grid_x";
inline constexpr char kHexGridY[] = "hex_grid_y";
inline constexpr char kBoolActionHex[] = "bool_action_hex";
inline constexpr char kNode[] = "node";
inline constexpr char kPlayerDie[] = "player_die";
inline constexpr char kOpponentDie[] = "opponent_die";
inline constexpr char kListMonsters[] = "listMonsters";
inline constexpr char kStatusGame[] = "status_game";
inline constexpr char kListExpGain[] = "list_exp_gain";
inline constexpr char kId[] = "id";
inline constexpr char kBeforeExp[] = "before_exp";
inline constexpr char kExpGain[] = "exp_gain";
inline constexpr char kType[] = "type";
inline constexpr char kStatus[] = "stts";
inline constexpr char kError[] = "error";
inline constexpr char kElo[] = "elo";
// Ours: the match's seed (long), the same in both players' "MatchArena"; the random stream of the
// match (its colours, and the board's own draws such as a reshuffle) is a function of it.
inline constexpr char kMatchSeed[] = "match_seed";
// Ours, in "MatchArena" after a re-login into a running match: "arena_resume" true, and the
// match's steps so far in order ("arena_steps": objects with "type" = the message text, its keys,
// and "mine" = the step was this player's). "board_game_arena" then holds every colour this
// player has been dealt, so the board can be rebuilt from the start.
inline constexpr char kArenaResume[] = "arena_resume";
inline constexpr char kArenaSteps[] = "arena_steps";
inline constexpr char kMine[] = "mine";
// Ours, in "ArenaOpponentLeft": seconds the match waits for the opponent.
inline constexpr char kGraceSeconds[] = "grace_s";
// Ours, in the arena's answer: the rating change; in "ArenaMatchEnd": why the server ended it.
inline constexpr char kEloChange[] = "elo_change";
inline constexpr char kReason[] = "reason";
// Ours: "queued" (bool) in the answer of "SearchArena": true when this search joined the queue,
// false when the player was already searching.
inline constexpr char kQueued[] = "queued";

// Values of "reason": the opponent did not come back in time (this player wins), this player
// did not come back in time, or the match ended with no result (reports that disagree or never
// came, a match that ran too long).
inline constexpr char kReasonOpponentLeft[] = "opponent_left";
inline constexpr char kReasonLeft[] = "left";
inline constexpr char kReasonNoContest[] = "no_contest";

}  // namespace qv::proto::arena
