/*
 * Plays a battle on the rules core alone, without engine, clock or server, and logs it under many
 * of the same keys as the animated run. Setup turns the options into the core's set-up, which the
 * animated battle and the replay file use as well. Run starts a battle from it, then picks a link,
 * applies it and records the outcome, move by move. As the core sends no commands, those in the
 * log are put together here from the battle's state.
 */
#include "SimCore.h"

#include <map>

#include "game/rules/BoardPicture.h"
#include "game/rules/ConfigValue.h"
#include "game/rules/LinkFinder.h"
#include "game/rules/StateHash.h"
#include "protocol/BattleJournal.h"

namespace rules = qv::rules;

namespace {

constexpr int32_t kPartySize = 5;

nlohmann::json command(const std::string& name, const nlohmann::json& params) {
  return {{"command", name}, {"params", params}};
}

// The journal as the game's reports carry it (the server replays it before paying).
nlohmann::json journalJson(const std::vector<rules::Link>& journal) {
  // The core's cells are copied into the protocol's own link type so that BattleJournal::put does
  // the encoding; only the journal field of the resulting object is kept.
  std::vector<qv::proto::BattleJournal::Link> links;
  for (const rules::Link& link : journal) {
    qv::proto::BattleJournal::Link cells;
    for (const rules::Cell& c : link)
      cells.push_back({c.x, c.y});
    links.push_back(std::move(cells));
  }
  qv::proto::Object params;
  qv::proto::BattleJournal::put(params, links);
  return nlohmann::json::parse(params.toJson())[qv::proto::BattleJournal::kJournal];
}

int32_t bossHp(const rules::Battle& b) {
  // Boss indices start at 1. With two bosses an index of 3 is past the last one, where
  // currentBoss() is not asked and 0 is logged.
  return b.bossIndex() <= b.bossCount() ? b.currentBoss().hp : 0;
}

}  // namespace

rules::Board SimCore::StartBoard(const SimOptions& o) {
  rules::Board board;
  for (const SimWall& w : o.walls) {
    // A cell's first wall starts at 2 turns whatever is asked; the scenario's count holds.
    board.putWall({w.column, w.row}, w.side, w.turns);
    board.setWallTurns({w.column, w.row}, w.side, w.turns);
  }
  if (o.firstBoard)
    for (int32_t x = 0; x < rules::HexGrid::kColumns; ++x)
      for (int32_t y = 0; y < rules::HexGrid::height(x); ++y) {
        // The grid is indexed by column, then row. Only rows below the column's height are read,
        // so anything set beyond it is ignored.
        const SimCell& cell = (*o.firstBoard)[size_t(x)][size_t(y)];
        if (cell.colour != 0) board.put({x, y}, cell.colour, cell.state);
      }
  return board;
}

rules::BattleSetup SimCore::Setup(const SimOptions& o) {
  rules::BattleSetup setup;
  setup.node = o.node;
  setup.seed = o.seed;
  for (int32_t id = 1; id <= kPartySize; ++id)
    setup.party.push_back({id, o.partyLevel});
  // Left unset without a board or walls, so the core fills the board from the seed. Walls alone
  // still hand over a board, one with no tiles put on it.
  if (o.firstBoard || !o.walls.empty()) setup.firstBoard = StartBoard(o);
  setup.scriptedColours = o.newColours;
  return setup;
}

SimResult SimCore::Run(const SimOptions& o, const rules::Records& records) {
  SimResult result;
  result.log = {{"node", o.node},
                {"seed", o.seed},
                {"bot", o.bot},
                {"party_level", o.partyLevel},
                {"mode", "core"}};
  // The start can be refused; the log then holds just the options and the error, without moves or
  // a result.
  rules::Result<rules::Battle> started = rules::Battle::start(records, Setup(o));
  if (!started) {
    result.error = started.refusal().message;
    result.log["error"] = result.error;
    return result;
  }
  rules::Battle& battle = started.value();
  nlohmann::json commands = nlohmann::json::array();
  commands.push_back(command("CallUpdatePower", {{"node", o.node}}));
  const CampaignConfig* node = records.findNode(o.node);
  // Boss deaths are reported only on nodes whose gift has exp_storage; on others, kills add no
  // command.
  const bool reportsBossDeath = node && ConfigValue::Has(node->GetGiftObject(), "exp_storage");
  result.log["first_board"] = rules::BoardPicture::rows(battle.board());
  result.log["first_walls"] = rules::BoardPicture::walls(battle.board());
  result.log["start_hash"] = rules::StateHash::hex(battle.startHash());
  if (o.logEvents) result.log["start_events"] = battle.startOutcome().toJson()["events"];
  // Kept apart from the battle's generator, so the bot's draws leave the colours of new tiles
  // alone. The seed is derived as in the animated run.
  rules::Rng botRandom(o.seed ^ 0x5eedULL);
  nlohmann::json moves = nlohmann::json::array();
  for (int32_t move = 0; move < o.maxMoves && !battle.over(); ++move) {
    rules::Link link;
    // Read before apply(), which may move the tutorial on; 0 for scripted moves, so their refusal
    // does not end the run.
    const int32_t tutorialStep = size_t(move) < o.moves.size() ? 0 : battle.tutorialStep();
    if (size_t(move) < o.moves.size()) {
      for (const auto& [x, y] : o.moves[size_t(move)])
        link.push_back({x, y});
    } else if (battle.tutorialStep() != 0) {
      // Step 1 is three cells along row 2. Any other step takes the ten-cell path, which passes
      // (5, 2) twice, so that tile counts twice in the colours below.
      link = tutorialStep == 1 ? rules::Link{{3, 2}, {4, 2}, {5, 2}}
                               : rules::Link{{1, 2}, {2, 2}, {3, 1}, {4, 2}, {5, 2},
                                             {5, 3}, {5, 2}, {6, 2}, {7, 1}, {7, 2}};
    } else if (o.bot == "random") {
      link = rules::LinkFinder::random(battle.board(), botRandom);
    } else {
      link = rules::LinkFinder::longest(battle.board());
    }
    nlohmann::json linkJson = nlohmann::json::array();
    for (const rules::Cell& c : link)
      linkJson.push_back({c.x, c.y});
    nlohmann::json entry = {{"move", move + 1}, {"link", linkJson}};
    // Has to happen before apply(), which changes the board.
    std::map<int32_t, int32_t> colours;
    for (const rules::Cell& c : link)
      if (battle.board().has(c)) ++colours[battle.board().tile(c).colour];
    nlohmann::json perColour = nlohmann::json::object();
    for (const auto& [colour, count] : colours)
      perColour[std::to_string(colour)] = count;
    entry["colours"] = perColour;
    const int32_t hpBefore = bossHp(battle);
    const int32_t bossBefore = battle.bossIndex();
    const int32_t killedBefore = battle.result().bossesKilled;
    rules::Result<rules::MoveOutcome> outcome = battle.apply(link);
    // A refused link is logged with its reason and uses up one of maxMoves, so repeated refusals
    // cannot loop forever.
    if (!outcome) {
      entry["refused"] = true;
      entry["reason"] = outcome.refusal().message;
      entry["tiles_eaten"] = 0;
      entry["turns_left"] = battle.turnsLeft();
      entry["player_hp"] = battle.playerHp();
      moves.push_back(entry);
      // With no link to play the battle stays where it is and ends up "unfinished".
      if (link.empty()) break;
      if (tutorialStep != 0) {
        result.log["stopped"] = "the tutorial's step " + std::to_string(tutorialStep) +
                                " path is not a link on this board";
        break;
      }
      continue;
    }
    entry["damage"] = outcome->damage;
    entry["tiles_eaten"] = outcome->tilesRemoved;
    entry["boss_index_before"] = bossBefore;
    entry["boss_hp_before"] = hpBefore;
    entry["boss_index"] = battle.bossIndex();
    entry["boss_hp"] = bossHp(battle);
    entry["turns_left"] = battle.turnsLeft();
    entry["player_hp"] = battle.playerHp();
    nlohmann::json sent = nlohmann::json::array();
    // One command per boss killed by this move: a count going from 1 to 3 adds two, both with the
    // journal as it stands after the move.
    for (int32_t k = killedBefore; k < battle.result().bossesKilled && reportsBossDeath; ++k)
      sent.push_back(command("UpdateAfterBossDie",
                             {{"node", o.node}, {"journal", journalJson(battle.journal())}}));
    entry["board"] = rules::BoardPicture::rows(battle.board());
    entry["walls"] = rules::BoardPicture::walls(battle.board());
    entry["hash"] = rules::StateHash::hex(outcome->stateHash);
    if (o.logEvents) entry["events"] = outcome->toJson()["events"];
    // Reached at most once, as the loop ends when the battle is over. The report repeats the party
    // ids 1 to 5 that Setup puts in.
    if (battle.over()) {
      const rules::BattleResult r = battle.result();
      nlohmann::json report = {{"node", o.node},
                               {"turn", r.turnsUsed},
                               {"total_remove", r.totalRemoved},
                               {"listMonsters", {1, 2, 3, 4, 5}},
                               {"is_win", r.status == rules::BattleStatus::Won},
                               {"journal", journalJson(battle.journal())}};
      sent.push_back(command("UpdateAfterWinBoss", report));
      result.log["report"] = report;
    }
    // The move's commands go both into its own entry and, in order, into the list for the whole
    // battle.
    entry["commands"] = sent;
    for (const nlohmann::json& c : sent)
      commands.push_back(c);
    moves.push_back(entry);
  }
  const rules::BattleResult r = battle.result();
  // Running out of maxMoves or leaving the loop early keeps this false, and the log then has no
  // end_reason.
  result.finished = battle.over();
  result.win = r.status == rules::BattleStatus::Won;
  result.turnsUsed = r.turnsUsed;
  // ReplayOf expects the start hash in front: 12 move hashes make a list of 13.
  result.hashes.push_back(battle.startHash());
  for (uint64_t h : battle.moveHashes())
    result.hashes.push_back(h);
  result.journal = battle.journal();
  result.outcome = r;
  result.log["moves"] = moves;
  result.log["result"] = result.finished ? (result.win ? "win" : "defeat") : "unfinished";
  if (result.finished) result.log["end_reason"] = rules::endReasonName(r.reason);
  result.log["turns_left"] = battle.turnsLeft();
  result.log["player_hp"] = battle.playerHp();
  result.log["new_colours_used"] = battle.scriptedColoursUsed();
  // Readers find the key in unfinished battles too, as null, just as in the animated log.
  if (!result.log.contains("report")) result.log["report"] = nullptr;
  result.log["commands"] = commands;
  return result;
}
