#include "SimBattle.h"

#include "SimCore.h"
#include "SimServer.h"

#include <fstream>
#include <map>
#include <memory>
#include <sstream>

#include "engine/anim/SkeletonAnimation.h"
#include "engine/anim/SkeletonData.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/SortingGroup.h"
#include "engine/tween/TweenManager.h"
#include "game/battle/BossController.h"
#include "game/battle/GameManager.h"
#include "game/battle/GameManagerBot.h"
#include "game/battle/GameManagerScene.h"
#include "game/battle/PetController.h"
#include "game/battle/PlayerController.h"
#include "game/battle/TargetPoint.h"
#include "game/board/HexBlocker.h"
#include "game/board/HexaController.h"
#include "game/board/UtilitiesBoard.h"
#include "game/rules/StateHash.h"
#include "game/services/MainGameController.h"
#include "game/services/UserInfo.h"
#include "game/shared/GameStatic.h"
#include "game/shared/GameUtilities.h"
#include "game/shared/HeroData.h"
#include "protocol/Object.h"

namespace {

constexpr double kFrame = 1.0 / 60;
// The board must stay ready this long without a break to count as settled, about 240 frames of
// 1/60 s.
constexpr double kQuietSeconds = 4.0;

bool readJson(const std::filesystem::path& file, nlohmann::json& out, std::string* error) {
  std::ifstream in(file);
  if (!in) {
    if (error) *error = "cannot read " + file.string();
    return false;
  }
  std::stringstream text;
  text << in.rdbuf();
  // With exceptions turned off, a syntax error comes back as a discarded value, which the next
  // check catches.
  out = nlohmann::json::parse(text.str(), nullptr, false);
  if (out.is_discarded()) {
    if (error) *error = file.string() + " is not JSON";
    return false;
  }
  return true;
}

// One string per row, cells parted by spaces. "3 1f . -" is a tile of colour 3, a frozen one of
// colour 1, an empty cell, and a place beyond that column's height.
nlohmann::json boardJson(const GameManager& m) {
  nlohmann::json rows = nlohmann::json::array();
  for (int32_t y = 0; y < GameStatic::GridSizeY; ++y) {
    std::string row;
    for (int32_t x = 0; x < GameStatic::GridSizeX; ++x) {
      if (x) row += ' ';
      if (y >= GameLogicBasic::maxY(x)) {
        row += '-';
        continue;
      }
      HexaController* h = m.at(x, y);
      if (!h) {
        row += '.';
        continue;
      }
      row += std::to_string(h->Branch);
      if (h->TypeHexa == Enums::TypeHexa::Freeze) row += 'f';
      if (h->TypeHexa == Enums::TypeHexa::Mud) row += 'm';
    }
    rows.push_back(row);
  }
  return rows;
}

// The walls standing now: cell, side (1 Top .. 6 TopLeft) and turns left.
nlohmann::json wallsJson(const GameManager& m) {
  // Sides are logged from 1 while the blocker indexes them from 0, hence the side - 1 in both
  // lookups.
  nlohmann::json walls = nlohmann::json::array();
  for (int32_t x = 0; x < GameStatic::GridSizeX; ++x)
    for (int32_t y = 0; y < GameLogicBasic::maxY(x); ++y)
      if (const HexBlocker* b = m.blockerAt(x, y))
        for (int32_t side = 1; side <= 6; ++side)
          if (b->IsBlocked(side - 1))
            walls.push_back({{"cell", {x, y}},
                             {"side", side},
                             {"turns", b->listCheckTurnBlocker[size_t(side - 1)]}});
  return walls;
}

int32_t bossHp(const GameManager& m) {
  // Boss indices start at 1, so index 1 reads ListEnemyHero[0]. An index outside the list, or a
  // figure without a gauge, counts as 0 hit points.
  const int32_t i = m.GetIndexBoss() - 1;
  if (i < 0 || i >= int32_t(m.ListEnemyHero.size())) return 0;
  auto* boss = dynamic_cast<HeroController*>(m.ListEnemyHero[size_t(i)].get());
  return boss && boss->GetGauge() ? boss->GetGauge()->GetHp() : 0;
}

}  // namespace

std::string SimBattle::SkeletonJson() {
  auto plain = [](double d) { return nlohmann::json{{"duration", d}}; };
  nlohmann::json skins = nlohmann::json::object();
  for (int s = 1; s <= 5; ++s)
    skins["lvl" + std::to_string(s)] = {
        {"body",
         {{"body", {{"region", "fig/body" + std::to_string(s)}, {"width", 1}, {"height", 1}}}}}};
  nlohmann::json anims = {{"normal", plain(1.0)}, {"idle", plain(0.8)},  {"ready", plain(0.6)},
                          {"beaten", plain(0.4)}, {"happy", plain(0.8)}, {"upgrade", plain(0.9)},
                          {"die", plain(0.5)}};
  // Each attack carries its hit event inside its duration: at 0.3 of 0.8 s here, at 0.5 of 1.0 s
  // in attack2.
  anims["attack"] = {{"duration", 0.8}, {"events", {{{"time", 0.3}, {"name", "hit"}}}}};
  anims["attack2"] = {{"duration", 1.0}, {"events", {{{"time", 0.5}, {"name", "hit"}}}}};
  // In these initialiser lists, pairs that start with a string become an object and other lists an
  // array; the extra braces around "root" and "body" therefore make arrays of one object.
  return nlohmann::json{{"format", 1},
                        {"name", "sim"},
                        {"bones", {{{"name", "root"}}}},
                        {"slots", {{{"name", "body"}, {"bone", "root"}, {"attachment", "body"}}}},
                        {"skins", skins},
                        {"events", {{"hit", nlohmann::json::object()}}},
                        {"animations", anims}}
      .dump();
}

namespace {
// Built on first use and empty until LoadContent assigns it; Records() gives out a reference to
// this same object, so a later load changes what its holders see.
qv::rules::Records& coreRecords() {
  static qv::rules::Records records;
  return records;
}
}  // namespace

qv::rules::ReplayFile SimBattle::ReplayOf(const SimOptions& options, const SimResult& result) {
  qv::rules::ReplayFile file;
  file.setup = SimCore::Setup(options);
  // Ties the replay to the configs it was played with, since other records could give other
  // results.
  file.recordsHash = qv::rules::recordsHash(Records());
  file.journal = result.journal;
  file.result = result.outcome;
  // The first hash belongs to the start and the rest to the moves: three hashes make one start
  // hash and two move hashes. A battle that never started has none, and both fields keep their
  // defaults.
  if (!result.hashes.empty()) {
    file.startHash = result.hashes.front();
    file.moveHashes.assign(result.hashes.begin() + 1, result.hashes.end());
  }
  file.client = "quorvent-sim";
  return file;
}

const qv::rules::Records& SimBattle::Records() {
  return coreRecords();
}

bool SimBattle::LoadContent(const std::filesystem::path& dir, std::string* error) {
  nlohmann::json map, boss, monster, skill;
  const auto configs = dir / "configs";
  // All four files are read before any is applied, so a missing one leaves the earlier configs
  // untouched.
  if (!readJson(configs / "mapconfig", map, error) ||
      !readJson(configs / "bossconfig", boss, error) ||
      !readJson(configs / "monsterconfig", monster, error) ||
      !readJson(configs / "skillconfig", skill, error))
    return false;
  GameUtilities::ParseToConfigMap(map);
  GameUtilities::ParseToConfigBoss(boss);
  GameUtilities::ParseToConfigMonster(monster);
  GameUtilities::ParseToConfigSkill(skill);
  // The rules core is fed from the same JSON as the game's own configs; loading one without the
  // other would let the two modes drift apart.
  coreRecords() = qv::rules::Records::fromJson(map, boss, monster, skill);
  nlohmann::json game;
  // gameconfig is optional: no error is passed on, and without it GameConfig keeps its value.
  if (readJson(configs / "gameconfig", game, nullptr) && game.contains("game_data"))
    GameStatic::GameConfig = game["game_data"];
  return true;
}

SimResult SimBattle::Run(const SimOptions& o) {
  // A server forces the animated path even when `animated` is false.
  if (!o.animated && !o.server) return SimCore::Run(o, Records());
  SimResult result;
  result.log = {{"node", o.node}, {"seed", o.seed}, {"bot", o.bot}, {"party_level", o.partyLevel}};
  // Used only before the camera below becomes the main one, so clearing the global tweens is all
  // the tidying these early exits need.
  auto failed = [&](const std::string& error) {
    result.error = error;
    result.log["error"] = error;
    qv::TweenManager::global().clear();
    return result;
  };
  qv::Engine engine;
  // Online the profile, its party and the configuration records come from the server's login.
  std::unique_ptr<SimServer> server;
  if (o.server) {
    result.log["server"] = {{"address", o.server->host + ":" + std::to_string(o.server->port)},
                            {"user", o.server->user}};
    server = std::make_unique<SimServer>(*o.server);
    std::string error;
    if (!server->Login(&error)) return failed(error);
    result.log["login"] = server->LoginAnswer();
  }
  // Looked up after the login, because online the node's configuration arrives with it.
  auto info = GameUtilities::GetInfoNode(o.node);
  if (!info) return failed("there is no node " + std::to_string(o.node));
  qv::Camera camera(540, 960);
  qv::Camera::setMain(&camera);
  qv::Random::seedAll(o.seed);
  // The bot draws from its own generator, so its choices do not shift the game's random sequence.
  // The xor also gives it a different seed: 1 becomes 0x5eec.
  qv::Random botRandom(o.seed ^ 0x5eedULL);
  std::string error;
  auto skeleton = qv::SkeletonData::loadFromJson(SimBattle::SkeletonJson(), &error);

  if (!server) {
    // Offline there is no login to supply a profile, so a party with ids from 1 to kPartySize is
    // made up, all at the requested level. Doing this online would overwrite the server's profile.
    UserInfo::ListMonster = std::map<int32_t, std::shared_ptr<HeroData>>{};
    for (int32_t id = 1; id <= GameManager::kPartySize; ++id)
      (*UserInfo::ListMonster)[id] = std::make_shared<HeroData>(id, 0, o.partyLevel);
    UserInfo::Power = 1000;
    UserInfo::Node = o.node;
  }

  auto* main = qv::GameObject::create("MainGameController")->addComponent<MainGameController>();
  main->CurrentNodeCampaign = o.node;
  main->CurrentListBoss = info->GetListBossId();
  main->TurnOfGame = info->MaxTurn;
  GameManager* m = GameManagerScene::Build();
  m->figureMaker = [skeleton](const std::string& name, int32_t, bool boss,
                              qv::Transform* parent) -> HeroController* {
    qv::GameObject* go = qv::GameObject::create(name, parent);
    go->addComponent<qv::SortingGroup>();
    auto* anim =
        qv::GameObject::create("Spine", &go->transform())->addComponent<qv::SkeletonAnimation>();
    anim->setSkeletonData(skeleton);
    // The two controller types have no common pointer type for the conditional, so one branch is
    // cast to the base.
    HeroController* f = boss ? static_cast<HeroController*>(go->addComponent<BossController>())
                             : go->addComponent<PetController>();
    // The battle reaches the animation, the sorting group and the projectile origins through these
    // fields, so they are set before the figure is handed over.
    f->skeletonAnimation = anim;
    f->heroSortingGroup = go->getComponent<qv::SortingGroup>();
    f->sourceProject = &qv::GameObject::create("SourceProject", &go->transform())->transform();
    f->sourceProjectSkill =
        &qv::GameObject::create("SourceProjectSkill", &go->transform())->transform();
    return f;
  };
  nlohmann::json commands = nlohmann::json::array();
  nlohmann::json report, reportAnswer;
  m->onCommandSent = [&](const std::string& cmd, const qv::proto::Object& p) {
    nlohmann::json params = nlohmann::json::parse(p.toJson(), nullptr, false);
    // The answer can arrive after further commands were appended. A position survives the array
    // growing, where a reference to the entry would not; index and cmd are captured by value
    // because they are gone by then.
    const size_t index = commands.size();
    commands.push_back({{"time", qv::Time::time()}, {"command", cmd}, {"params", params}});
    // This command carries the final result; the code after the moves takes its presence as the
    // sign that the battle finished.
    if (cmd == "UpdateAfterWinBoss") report = params;
    if (server)
      server->Sent(cmd, [&, index, cmd](const nlohmann::json& answer) {
        commands[index]["answer"] = answer;
        if (cmd == "UpdateAfterWinBoss") reportAnswer = answer;
        // A refusal's text names the command and the reason.
        if (answer.contains("error"))
          result.refusals.push_back(answer["error"].is_string() ? answer["error"].get<std::string>()
                                                                : cmd);
      });
  };
  // The battle's set-up for the rules core: the seed, and the scenario's first board, walls and
  // colours of new tiles (the board shows them as the core plays them).
  m->battleSetupHook = [&o, online = server != nullptr](qv::rules::BattleSetup& setup) {
    // Setup also fills in the node and party, but only the seed, first board and colours are taken
    // from it; the rest stays as the manager prepared it.
    const qv::rules::BattleSetup core = SimCore::Setup(o);
    // Online the battle plays on the seed the server issued: the server replays its journal
    // on that seed before it pays.
    if (!online) setup.seed = core.seed;
    setup.firstBoard = core.firstBoard;
    setup.scriptedColours = core.scriptedColours;
  };
  // Activated only now, so that whatever the battle does on waking finds the figure maker, the
  // command callback and the set-up hook in place.
  m->gameObject()->setActive(true);

  // Online, every command sent during a frame has its answer before the next frame runs.
  std::string netError;
  auto frame = [&] {
    engine.runFrame(kFrame);
    if (server && netError.empty()) server->WaitAnswers(&netError);
  };
  // Runs frames until the board has been ready for kQuietSeconds without a break, or the battle
  // ends; false on a network error or when maxSeconds of virtual time run out. Ready from 2.0 s,
  // busy at 5.0 and ready again from 5.5, it returns at about 9.5.
  auto quiet = [&](double maxSeconds) {
    const double end = engine.clock().time() + maxSeconds;
    double since = -1;
    while (engine.clock().time() < end) {
      frame();
      if (!netError.empty()) return false;
      if (m->isEndGame) return true;
      if (!GameManagerBot::Ready(*m)) {
        since = -1;
        continue;
      }
      if (since < 0) since = engine.clock().time();
      if (engine.clock().time() - since >= kQuietSeconds) return true;
    }
    return false;
  };

  nlohmann::json moves = nlohmann::json::array();
  // Null when the board did not settle within 30 virtual seconds; the moves are tried all the
  // same.
  result.log["first_board"] = quiet(30) ? boardJson(*m) : nlohmann::json();
  result.log["first_walls"] = wallsJson(*m);
  for (int32_t move = 0; move < o.maxMoves && !m->isEndGame && netError.empty(); ++move) {
    GameManagerBot::Link link;
    // Taken before the move, which may advance the tutorial. It is 0 for scripted moves, so a
    // refused one is never mistaken for a stuck tutorial.
    const int32_t tutorialStep = size_t(move) < o.moves.size() ? 0 : m->stepTutorial;
    // The tutorial takes only its own path: a board where it is no link cannot go on.
    auto stuckInTutorial = [&] {
      result.log["stopped"] = "the tutorial's step " + std::to_string(tutorialStep) +
                              " path is not a link on this board";
    };
    if (size_t(move) < o.moves.size()) {
      link = o.moves[size_t(move)];
    } else if (m->stepTutorial != 0) {
      const auto& cells = GameManager::TutorialCells(m->stepTutorial);
      link.assign(cells.begin(), cells.end());
    } else if (o.bot == "random") {
      link = GameManagerBot::RandomLink(*m, botRandom);
    } else {
      link = GameManagerBot::LongestLink(*m);
    }
    nlohmann::json entry = {{"move", move + 1}, {"link", link}};
    // Counted before the link is played, while its tiles are still on the board. A cell the path
    // visits twice counts twice.
    std::map<int32_t, int32_t> colours;
    for (const auto& [x, y] : link)
      if (HexaController* h = m->at(x, y)) ++colours[h->Branch];
    nlohmann::json perColour = nlohmann::json::object();
    for (const auto& [colour, count] : colours)
      perColour[std::to_string(colour)] = count;
    entry["colours"] = perColour;
    const int32_t hpBefore = bossHp(*m);
    const int32_t bossBefore = m->GetIndexBoss();
    const int32_t removedBefore = m->countHextRemove;
    const size_t commandsBefore = commands.size();
    const int32_t turnsBefore = m->turnOfGame;
    const size_t journalBefore = m->RulesBattle() ? m->RulesBattle()->journal().size() : 0;
    // The callback lets the engine, and online the server's answers, advance two frames each time
    // PlayLink asks for it.
    if (!GameManagerBot::PlayLink(*m, link, [&] {
          frame();
          frame();
        })) {
      entry["refused"] = true;
      moves.push_back(entry);
      // An empty link means there is nothing to play, so trying again would change nothing. Other
      // refused links still use up one of maxMoves.
      if (link.empty()) break;
      if (tutorialStep != 0) {
        stuckInTutorial();
        break;
      }
      quiet(10);
      continue;
    }
    // Read before quiet() runs the frames that could change it.
    entry["damage"] = m->MyDamageInTurn;
    const bool settled = quiet(60);
    // The counter runs over the whole battle, so the difference is this move's share: 40 before
    // and 47 after makes 7.
    entry["tiles_eaten"] = m->countHextRemove - removedBefore;
    entry["boss_index_before"] = bossBefore;
    entry["boss_hp_before"] = hpBefore;
    entry["boss_index"] = m->GetIndexBoss();
    entry["boss_hp"] = bossHp(*m);
    entry["turns_left"] = m->turnOfGame;
    // A release the board did not take spends no move.
    if (m->turnOfGame == turnsBefore) entry["refused"] = true;
    entry["player_hp"] = m->PlayerController ? m->PlayerController->Hp : 0;
    // The slice holds what was sent since the move began. Online its answers are already filled
    // in, as each frame waits for them.
    entry["commands"] = nlohmann::json(commands.begin() + long(commandsBefore), commands.end());
    entry["board"] = boardJson(*m);
    entry["walls"] = wallsJson(*m);
    // Only a journal that grew has a new hash at the back; otherwise the last hash belongs to an
    // earlier move.
    if (const qv::rules::Battle* core = m->RulesBattle();
        core && core->journal().size() > journalBefore)
      entry["hash"] = qv::rules::StateHash::hex(core->moveHashes().back());
    moves.push_back(entry);
    // A board still moving after 60 virtual seconds cannot take another link reliably, so the
    // battle stops here.
    if (!settled) break;
    if (tutorialStep != 0 && entry.value("refused", false)) {
      stuckInTutorial();
      break;
    }
  }
  // Let the end play out to the report.
  for (int i = 0; i < 600 && report.is_null() && m->isEndGame && netError.empty(); ++i)
    frame();
  // The report decides, not isEndGame: a battle that ended but sent none within the 600 extra
  // frames, ten virtual seconds, is logged as unfinished.
  result.finished = !report.is_null();
  result.win = result.finished && report.value("is_win", false);
  // The counter runs down from the limit, so a limit of 20 with 8 left means 12 used.
  result.turnsUsed = m->MoveLimit() - m->turnOfGame;
  result.log["moves"] = moves;
  result.log["result"] = result.finished ? (result.win ? "win" : "defeat") : "unfinished";
  result.log["turns_left"] = m->turnOfGame;
  result.log["player_hp"] = m->PlayerController ? m->PlayerController->Hp : 0;
  const qv::rules::Battle* battle = m->RulesBattle();
  result.log["new_colours_used"] = battle ? battle->scriptedColoursUsed() : 0;
  result.log["board_mismatches"] = m->BoardMismatches();
  if (battle) {
    // The start hash has to come first, because ReplayOf splits the list there.
    result.hashes.push_back(battle->startHash());
    for (uint64_t h : battle->moveHashes())
      result.hashes.push_back(h);
    result.journal = battle->journal();
    result.outcome = battle->result();
    result.log["start_hash"] = qv::rules::StateHash::hex(battle->startHash());
  }
  result.log["report"] = report;
  // Copied only now, since answers are still being written into the entries up to the last frame.
  result.log["commands"] = commands;
  // The seed the battle played on (online: the server's, which the journal replays on).
  if (server) result.log["battle_seed"] = std::to_string(m->Seed());
  if (server) {
    result.log["report_answer"] = reportAnswer;
    result.log["current_node"] = UserInfo::Node;
  }
  // The moves played before the connection failed stay in the log next to the error.
  if (!netError.empty()) {
    result.error = netError;
    result.log["error"] = netError;
  }
  qv::TweenManager::global().clear();
  // The camera is a local of this function, so the global pointer to it must not outlive the
  // return.
  qv::Camera::setMain(nullptr);
  return result;
}
