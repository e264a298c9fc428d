// The arena match's set-up, turns and end.
#include "game/arena/ArenaGameManager.h"

#include <algorithm>

#include "engine/assets/ContentBundle.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/TextMesh.h"
#include "game/arena/ArenaScene.h"
#include "game/battle/BattleFigures.h"
#include "game/battle/GameManager.h"
#include "game/battle/HeroController.h"
#include "game/battle/PlayerController.h"
#include "game/battle/PopUpEndGame.h"
#include "game/board/BoardPool.h"
#include "game/board/BoardText.h"
#include "game/board/HexaController.h"
#include "game/board/UtilitiesBoard.h"
#include "game/services/GameServerClient.h"
#include "game/services/MainGameController.h"
#include "game/services/PerfomanceHelper.h"
#include "game/services/PoolManager.h"
#include "game/services/SceneController.h"
#include "game/services/ServerCommand.h"
#include "game/services/ServerKey.h"
#include "game/services/SoundController.h"
#include "game/services/TemplatePoolFactory.h"
#include "game/services/UserInfo.h"
#include "game/shared/ArenaGameStatic.h"
#include "game/shared/GameStatic.h"
#include "game/shared/GameUtilities.h"
#include "game/shared/HeroData.h"
#include "protocol/Commands.h"

namespace tween = qv::tween;
namespace rules = qv::rules;

namespace {
// An absent list becomes an empty vector, so records_ can be filled without testing each config
// list first.
template <class T>
std::vector<T> copyOf(const std::optional<std::vector<T>>& list) {
  return list ? *list : std::vector<T>{};
}
}  // namespace

// ---- lifecycle ----

void ArenaGameManager::awake() {
  // The match belongs to its scene: leaving it (back home) ends it.
  isDontDestroyOnLoad = false;
  qv::Log::info("INIT ARENA MANAGER");
  GameLogicBasic::awake();
  PerfomanceHelper::CheckPerformance("InitPool", [] {
    // The leading :: is needed: inside this class plain PoolManager names the inherited member,
    // not the service class. The member, read below, falls back to the current board pool only if
    // nothing has set it.
    if (::PoolManager* pool = ::PoolManager::Instance()) pool->InitPool();
  });
  if (!PoolManager) PoolManager = BoardPool::Current();
}

// The order matters. The scene is completed before its banner text is read, and initGame builds
// the match and clears the drag state before the early steps are dispatched, so those steps meet a
// ready board.
void ArenaGameManager::start() {
  ArenaScene::Complete(*this);
  if (txtInfoTurn && txtInfoTurn->transform().parent())
    transformEffectTurn = txtInfoTurn->transform().parent();
  initGame();
  // The opponent's steps that came while the scene was loading.
  for (const auto& [text, data] : ArenaScene::TakeEarlySteps())
    ArenaScene::Dispatch(text, data);
}

int32_t ArenaGameManager::CurrentNodeCampaign() const {
  const MainGameController* main = MainGameController::Instance();
  return main ? main->CurrentNodeCampaign : 0;
}

void ArenaGameManager::playBoardSound(const std::string& name) {
  if (SoundController* sound = SoundController::Instance()) sound->PlaySoundEffect(name);
}

// ---- set-up ----

void ArenaGameManager::initGame() {
  // The colours must be parsed before startRules, which copies listTypeServer into the core's
  // set-up and, on a resume, drops the colours already used from its front.
  initListType();
  initBasic();
  isLogicEndGame = false;
  MyDamageInTurn = 0;
  OpponentDamageInTurn = 0;
  // The rules core sets the match up first: the first board and, after a re-login, the board
  // the steps so far lead to come from it.
  startRules();
  initAsset();
  if (ArenaGameStatic::IsResume) redrawOpenDrag();
  qv::Log::info("userinfo " + std::to_string(UserInfo::MySfsId));
  qv::Log::info("sfsturn " + std::to_string(ArenaGameStatic::SfsIdTurn));
  qv::Log::info("OpponentSFSId " + std::to_string(ArenaGameStatic::OpponentSFSId));
  // Runs after startRules because a resume rewrites SfsIdTurn there from the core's turn; read
  // earlier, it would still name the first mover.
  setTurn();
  tween::delayedCall(0.3f, [] {
    if (SceneController* scenes = SceneController::Instance()) scenes->OnLoadSceneComplete();
  });
  if (match_ && match_->over()) {
    // A re-login into a match the steps had already ended: its end is reported as usual.
    HandleProcessHitPoint();
  }
}

void ArenaGameManager::initListType() {
  const std::vector<int32_t> colours =
      ArenaGameStatic::ParseListType(ArenaGameStatic::BoardGameArena);
  listTypeServer.assign(colours.begin(), colours.end());
}

// Clears what an earlier match left, then starts the core. If the start is refused, match_ stays
// empty, and the other methods test it to fall back on the board's own logic.
void ArenaGameManager::startRules() {
  match_.reset();
  lastMove_.reset();
  script_.reset();
  heldLink_.reset();
  hashesByMove_.clear();
  sent_ = {};
  received_ = {};
  turnPending_ = turnChanging_ = verifyPending_ = refusedUp_ = moreAsked_ = false;
  records_.nodes = copyOf(GameStatic::ConfigMap);
  records_.bosses = copyOf(GameStatic::ConfigBoss);
  records_.monsters = copyOf(GameStatic::ConfigMonster);
  records_.skills = copyOf(GameStatic::ConfigSkill);
  // The first mover is side 0 on this device; the core's hash does not depend on the numbering.
  mySide_ = ArenaGameStatic::SfsIdTurn == UserInfo::MySfsId ? 0 : 1;
  rules::ArenaSetup setup;
  // Both sides share one team list and differ only in levels. With mySide_ 1, this player's levels
  // go to levels[1] and the opponent's to levels[0]. A team shorter than maxHeroArena fills only
  // the slots it has.
  setup.team = ArenaGameStatic::ArenaListMonster;
  for (size_t i = 0; i < size_t(maxHeroArena) && i < setup.team.size(); ++i) {
    setup.levels[size_t(mySide_)][i] = ArenaScene::MyLevel(setup.team[i]);
    setup.levels[size_t(OpponentSide())][i] = ArenaGameStatic::OpponentLevel(i);
  }
  setup.colours.assign(listTypeServer.begin(), listTypeServer.end());
  setup.seed = uint64_t(ArenaGameStatic::MatchSeed);
  // Always 0, because mySide_ was numbered from the first mover. On a resume SfsIdTurn must
  // therefore still name the first mover at this point; replayResume changes it afterwards.
  setup.firstSide = 0;
  rules::Result<rules::ArenaBattle> started = rules::ArenaBattle::start(records_, setup);
  if (!started) {
    qv::Log::error("arena: the rules cannot start the match (" + started.refusal().message +
                   "); the board plays by itself");
    // Drops a source set by an earlier start; it would ask script_ for colours that no match has
    // decided.
    newColourSource = nullptr;
    return;
  }
  match_.emplace(std::move(started).value());
  // The start's events are used up as the board is filled. Once none are left and the board is at
  // rest, verifyPending_ makes update compare the board with the core's.
  script_.reset(match_->startOutcome());
  verifyPending_ = true;
  newColourSource = [this]() -> std::optional<int32_t> {
    std::optional<int32_t> colour = script_.colour();
    if (!colour) qv::Log::error("arena: the board made a new tile where the rules core did not");
    return colour;
  };
  // Comes last because the replay applies its links to match_ and shortens listTypeServer, of
  // which the core must first have received the full copy.
  if (ArenaGameStatic::IsResume) replayResume();
}

// May return null, so callers must check. A figureMaker set from outside takes over completely;
// otherwise the figure is built from the template in dicPrefabBoss, with null passed on when the
// id has none.
HeroController* ArenaGameManager::makeFigure(int32_t id, qv::Transform* parent) {
  const std::string name = "Hero" + std::to_string(id);
  if (figureMaker) {
    HeroController* made = figureMaker(name, id, parent);
    if (!made) qv::Log::error("arena: no figure " + name + "; the match goes on without it");
    return made;
  }
  if (!factory_) factory_ = std::make_shared<TemplatePoolFactory>();
  auto it = dicPrefabBoss.find(id);
  return BattleFigures::CreateFigure(
      factory_->Store(), it == dicPrefabBoss.end() ? nullptr : it->second.get(), name, parent);
}

void ArenaGameManager::initAsset() {
  MainGameController* main = MainGameController::Instance();
  if (!factory_) factory_ = std::make_shared<TemplatePoolFactory>();
  std::shared_ptr<qv::ContentBundle> bundle = main ? main->MainAssetBundle : nullptr;
  if (!bundle && main) bundle = main->GetAssetBundleByKey("main");
  for (int32_t id : ArenaGameStatic::ArenaListMonster) {
    // Templates already loaded are kept, so a repeated id or a second set-up does not load them
    // again. An id that fails to load simply stays out of the map.
    if (dicPrefabBoss.count(id) || !bundle) continue;
    if (auto tmpl = factory_->LoadFromBundle(*bundle, "Hero" + std::to_string(id)))
      dicPrefabBoss[id] = tmpl;
  }
  setUpGameStatic();
  // The opponent's bar keeps its size whatever the top view's scale.
  if (transformTopView)
    for (qv::Transform* c : transformTopView->children())
      if (c->gameObject()->name() == "OpponentHpBar") {
        // The inverse scale cancels the parent's: a top view at 0.8 gives the bar 1.25, and 0.8 *
        // 1.25 = 1. The x scale serves for all three axes, and zero is skipped to avoid dividing
        // by it.
        const float sx = transformTopView->localScale().x;
        if (sx != 0) c->setLocalScale({1 / sx, 1 / sx, 1 / sx});
      }
  initMyListPet();
  initOpponentListPet();
  PerfomanceHelper::CheckPerformance("setUpBattle", [this] { setUpBattle(); });
  PerfomanceHelper::CheckPerformance("initBoard", [this] { initBoard(); });
  if (PlayerController) PlayerController->InitShowInfo();
  if (OpponentController) OpponentController->InitShowInfo();
  // buildTeam fills both bars to full health. After a resume the core may already have taken some,
  // so the bars are brought to its figures here.
  showCoreHealth();
  qv::Log::info("initAsset xong roi ne");
}

// Rebuilds one side from nothing: the container and the list are emptied first, so calling it
// again does not double the team.
void ArenaGameManager::buildTeam(bool mine) {
  qv::Transform* container = mine ? petContainer : opponentContainer;
  auto& list = mine ? ListMyHero : ListEnemyHero;
  if (container) GameUtilities::ClearTransform(*container);
  list.clear();
  const std::vector<int32_t>& ids = ArenaGameStatic::ArenaListMonster;
  qv::Transform* line = mine ? LineCenter : opponentPosition;
  const float y = line ? line->position().y : 0.0f;
  int64_t health = 0;
  for (int32_t i = 0; i < maxHeroArena && i < int32_t(ids.size()); ++i) {
    const int32_t id = ids[size_t(i)];
    const int32_t level =
        mine ? ArenaScene::MyLevel(id) : ArenaGameStatic::OpponentLevel(size_t(i));
    // This sum counts even a monster whose figure cannot be made, and is used only when there is
    // no match. It is kept in 64 bits and capped below: five monsters of 500000000 make
    // 2500000000, which is cut to 2147483647.
    if (const MonsterConfig* rec = records_.findMonster(id)) health += rec->Hp;
    HeroController* hero = makeFigure(id, container);
    // A missing figure leaves its column empty, since x comes from the slot i and not from the
    // list's size. A position in the list is therefore not always a team slot.
    if (!hero) continue;
    hero->InitData(this, id, mine, 1, level);
    list.push_back(qv::ObjRef<BoardFigure>(hero));
    // The opponent's side faces the player's.
    const float s = GameStatic::ScaleHero;
    hero->transform().setLocalScale({mine ? s : -s, s, 1});
    const float x = UtilitiesBoard::GetXByCol(i, maxHeroArena);
    hero->PositionFinal = {x, y};
    hero->transform().setPosition({x, y, hero->transform().position().z});
  }
  ::PlayerController* bar = mine ? PlayerController : OpponentController;
  if (!bar) return;
  bar->IsMe = mine;
  // The bar keeps this callback, so it holds an ObjRef and does nothing once the manager is gone.
  // The same guard is used for the server's answers and the popup's buttons.
  qv::ObjRef<ArenaGameManager> self(this);
  bar->HandleProcessHitPoint = [self] {
    if (ArenaGameManager* me = self.get()) me->HandleProcessHitPoint();
  };
  const int32_t hp = match_ ? match_->maxHp(mine ? mySide_ : OpponentSide())
                            : int32_t(std::min<int64_t>(health, INT32_MAX));
  bar->InitData(this, hp, false);
  bar->gameObject()->setActive(true);
}

void ArenaGameManager::initMyListPet() {
  buildTeam(true);
}

void ArenaGameManager::initOpponentListPet() {
  buildTeam(false);
}

void ArenaGameManager::initBoard() {
  if (match_ && ArenaGameStatic::IsResume) {
    // A match taken up again: the board the steps so far lead to, shown at once.
    syncing_ = true;
    // While syncing_ is set, initHexa deals no colours. replayResume has already removed the used
    // ones, so dealing here would take them from the front a second time.
    GameLogicBasic::initBoard();
    showBoardOf(match_->board());
    syncing_ = false;
    // The start's events are still in script_ and this board will not play them. Left there, a
    // TileAdded at the front would keep BoardBusy true and block every press.
    script_.reset();
  } else {
    GameLogicBasic::initBoard();
  }
  // The arena has no walls: an empty blocker grid.
  for (auto& column : gridBlocker)
    column.fill(nullptr);
  // A first board without a link is reshuffled as the rules core did it.
  if (match_ && script_.next() && script_.next()->type == rules::EventType::NoMove)
    checkTrueBoard();
}

// Settles the tile's colour before the base class makes it. With 3, 1, 4 in the list and 3 from
// the core, the tile gets 3 and 1, 4 remain. If the core says 2, the difference is logged and the
// tile still takes 3.
HexaController* ArenaGameManager::initHexa(int32_t x, int32_t y, qv::Vec3 position, int32_t branch,
                                           Enums::TypeHexa typeHexa) {
  if (!syncing_) {
    // The first fill's tiles take the core's colours here (the refill's come through
    // newColourSource); either way the colour dealt is the front of the list.
    if (match_ && script_.next() && script_.next()->type == rules::EventType::TileAdded &&
        script_.next()->cell == rules::Cell{x, y} && script_.next()->pathSize == 1)
      branch = *script_.colour();
    // With no colour left the tile keeps the branch it was given, or the core's colour if the
    // script supplied one.
    if (listTypeServer.empty()) {
      qv::Log::error("arena: no colour left for tile " + BoardText::Cell(x, y));
    } else {
      // One colour is removed for each tile made, even when branch came from newColourSource. This
      // keeps the list's size equal to the colours left, which nextTurn tests.
      const int32_t dealt = listTypeServer.front();
      listTypeServer.pop_front();
      if (match_ && dealt != branch)
        qv::Log::error("arena: tile " + BoardText::Cell(x, y) + " dealt colour " +
                       std::to_string(dealt) + ", the rules core says " + std::to_string(branch));
      branch = dealt;
    }
  }
  return GameLogicBasic::initHexa(x, y, position, branch, typeHexa);
}

// Needs the tiles in place, so initGame calls it after initAsset. The first cell opens the drag
// and the others extend it, just as playStep does for live steps; a cell off the board is passed
// on as null.
void ArenaGameManager::redrawOpenDrag() {
  // The opponent's drag in progress when the match was taken up, drawn as it was.
  if (!received_.dragging()) return;
  const rules::Link& link = received_.link();
  for (size_t i = 0; i < link.size(); ++i) {
    HexaController* h = rules::HexGrid::onBoard(link[i]) ? at(link[i].x, link[i].y) : nullptr;
    if (i == 0)
      HandleMouseDown(h, true);
    else
      drawLinkCell(h, true);
  }
}

void ArenaGameManager::showCoreHealth() {
  if (!match_) return;
  for (const bool mine : {true, false}) {
    ::PlayerController* bar = mine ? PlayerController : OpponentController;
    const int32_t hp = match_->hp(mine ? mySide_ : OpponentSide());
    if (bar && bar->Hp != hp) {
      // Hp is set outright and the bar redrawn, because this is a correction and not a blow;
      // UpdateHitPoint would take a difference instead.
      bar->Hp = hp;
      bar->InitShowInfo();
    }
  }
}

// ---- turns ----

void ArenaGameManager::setTurn() {
  ArenaGameStatic::AllowTurn = ArenaGameStatic::SfsIdTurn == UserInfo::MySfsId;
  qv::Log::info("ArenaGameStatic.AllowTurn " + BoardText::Bool(ArenaGameStatic::AllowTurn));
  // This can only take permission away, never give it: if AllowAction is already false it stays
  // false even on the player's turn. That is why nextTurn switches it on before calling setTurn.
  SetAllowAction(AllowAction && ArenaGameStatic::AllowTurn);
  qv::Log::info("AllowTurn " + BoardText::Bool(AllowAction));
  showBanner();
}

void ArenaGameManager::showBanner() {
  if (txtInfoTurn) txtInfoTurn->setText(ArenaScene::TurnText(ArenaGameStatic::AllowTurn));
  if (!transformEffectTurn) return;
  // Each call starts the banner again from kBannerX. It slides to the centre in one second and is
  // hidden one second later. The ObjRef covers the scene being left in between.
  transformEffectTurn->setPosition({kBannerX, 0, transformEffectTurn->position().z});
  transformEffectTurn->gameObject()->setActive(true);
  qv::ObjRef<qv::GameObject> banner(transformEffectTurn->gameObject());
  tween::moveX(*transformEffectTurn, 0, 1.0f).setEase(qv::Ease::InOutBack).onComplete([banner] {
    tween::delayedCall(1.0f, [banner] {
      if (qv::GameObject* b = banner.get()) b->setActive(false);
    });
  });
}

void ArenaGameManager::changeTurn() {
  ArenaGameStatic::SfsIdTurn = ArenaGameStatic::SfsIdTurn == UserInfo::MySfsId
                                   ? ArenaGameStatic::OpponentSFSId
                                   : UserInfo::MySfsId;
}

// applyLink sets turnPending_ when the core accepts a link. If three figures strike, the first
// landing starts the routine and the others return here; a strike after the routine has run finds
// turnPending_ false and returns too.
void ArenaGameManager::CallNextTurn() {
  // One turn change per eaten link, however many strikes land.
  if (isEndGame || !turnPending_ || turnChanging_) return;
  turnChanging_ = true;
  startRoutine(nextTurn());
}

qv::Routine ArenaGameManager::nextTurn() {
  co_await qv::WaitForSeconds{kNextTurnDelay};
  // Both flags are cleared before the end check, so a match that ended during the wait does not
  // leave Settled false.
  turnChanging_ = false;
  turnPending_ = false;
  if (isEndGame) co_return;
  SetAllowAction(true);
  // The turn is first passed locally, then compared with the core's, which already passed it when
  // the link was applied.
  changeTurn();
  setTurn();
  if (match_ && ArenaGameStatic::AllowTurn != (match_->turn() == mySide_)) {
    // The board's turn follows the core's, which both devices and the server share.
    qv::Log::error("arena: the board's turn differs from the rules core's; it follows the core");
    ArenaGameStatic::SfsIdTurn =
        match_->turn() == mySide_ ? UserInfo::MySfsId : ArenaGameStatic::OpponentSFSId;
    setTurn();
  }
  // Only the device whose turn begins asks, so this top-up is not requested by both at once. With
  // 99 colours left it asks, with 100 it does not.
  if (listTypeServer.size() < kFewColours && ArenaGameStatic::AllowTurn) askMoreColours();
}

// ---- the end ----

void ArenaGameManager::HandleProcessHitPoint() {
  // Runs when a bar reports a change, and once from initGame. Without a core the bars alone
  // decide: the match ends as soon as either side is at zero or below.
  if (isEndGame) return;
  // The health shown at the start is not a change; the match ends when the core says so.
  if (match_ && !match_->over()) return;
  const bool playerDie = PlayerController && PlayerController->Hp <= 0;
  const bool opponentDie = OpponentController && OpponentController->Hp <= 0;
  if (!match_ && !playerDie && !opponentDie) return;
  showEndGame(opponentDie && !playerDie);
}

// The argument is ignored: who died is read from the core, or from the bars when there is no
// match. This also serves an end with no winner, when the board is stuck.
void ArenaGameManager::showEndGame(bool) {
  if (isEndGame) return;
  bool playerDie = PlayerController && PlayerController->Hp <= 0;
  bool opponentDie = OpponentController && OpponentController->Hp <= 0;
  if (match_) {
    const rules::ArenaResult r = match_->result();
    playerDie = r.died[size_t(mySide_)];
    opponentDie = r.died[size_t(OpponentSide())];
  }
  // Set before the report goes out, so any later call returns at the top and the match is reported
  // once.
  isEndGame = true;
  SetAllowAction(false);
  // At most maxHeroArena ids are sent: a list of seven gives its first five, a list of three gives
  // all three.
  std::vector<int32_t> team(
      ArenaGameStatic::ArenaListMonster.begin(),
      ArenaGameStatic::ArenaListMonster.begin() +
          std::min<size_t>(size_t(maxHeroArena), ArenaGameStatic::ArenaListMonster.size()));
  qv::proto::Object params;
  params.putInt(ServerKey::NODE, CurrentNodeCampaign())
      .putBool(ServerKey::PLAYER_DIE, playerDie)
      .putBool(ServerKey::OPPONENT_DIE, opponentDie)
      .putIntArray(ServerKey::ListMonsters, std::move(team));
  ++reportsSent_;
  qv::ObjRef<ArenaGameManager> self(this);
  sendCommand(ServerCommand::UPDATE_AFTER_ARENA_GAME, params,
              [self](const qv::proto::Object& answer) {
                if (ArenaGameManager* me = self.get()) me->onReport(answer);
              });
}

void ArenaGameManager::onReport(const qv::proto::Object& answer) {
  // The rating the arena tab shows moves as the server moved it.
  if (auto change = answer.tryGetInt(qv::proto::key::kEloChange)) UserInfo::Elo += *change;
  // The server's status decides what is shown, not the local result: 1 is a win, 0 a draw, and any
  // other value a loss.
  const int32_t status = answer.getInt(ServerKey::STATUS_GAME);
  const Enums::StatusGame result =
      status == 1 ? Enums::StatusGame::Win
                  : (status == 0 ? Enums::StatusGame::Draw : Enums::StatusGame::Lose);
  // The answer is passed on as text that the routine holds by value. The routine waits a second
  // before reading it, and by then a reference to answer could be dead.
  startRoutine(showPopupEndGame(result, answer.toJson()));
}

qv::Routine ArenaGameManager::showPopupEndGame(Enums::StatusGame statusGame, std::string response) {
  co_await qv::WaitForSeconds{1.0f};
  auto parsed = qv::proto::Object::fromJson(response);
  // Text that cannot be parsed gives an empty object, so the popup still opens, without gains.
  qv::proto::Object answer = parsed ? *parsed : qv::proto::Object{};
  // A draw counts as not won here; the popup is told only win or no win.
  const bool isWin = statusGame == Enums::StatusGame::Win;
  PopUpEndGame::MonsterGains gains;
  for (const qv::proto::Object& e : answer.getObjectArray(ServerKey::LIST_EXP_GAIN)) {
    auto id = e.tryGetInt(ServerKey::ID);
    auto gain = e.tryGetInt(ServerKey::EXP_GAIN);
    if (!id || !gain) continue;
    // The total is set, not added to: 1200 before and a gain of 150 store 1350, whatever the local
    // value was. The gain is listed in the popup even if the hero's data is not found.
    const int64_t before = e.getLong(ServerKey::BEFORE_EXP);
    // The experience as the server counted it; the level is not changed here.
    if (auto data = GameUtilities::GetHeroData(*id)) data->SetExp(before + *gain);
    gains.emplace_back(*id, *gain);
  }
  if (!popUp) {
    qv::Log::error("arena: no rewards popup; back home");
    onNextMission();
    co_return;
  }
  qv::ObjRef<ArenaGameManager> self(this);
  auto home = [self] {
    if (ArenaGameManager* me = self.get()) me->onNextMission();
  };
  // Both buttons lead home, since an arena match cannot be restarted from the popup.
  popUp->CallbackNextMission = home;
  popUp->CallbackRestart = home;
  const MainGameController* main = MainGameController::Instance();
  popUp->InitPopup(this, isWin, main && main->IsHaveAd, gains, answer);
}

void ArenaGameManager::onNextMission() {
  qv::Log::info("onNextMission ");
  if (SceneController* scenes = SceneController::Instance()) scenes->LoadScene("HomeScene");
}

// ---- the figures' hooks ----

void ArenaGameManager::showOpponentEffectedWhenAction(int32_t totalDamage, bool arenaOpponent) {
  if (arenaOpponent)
    OpponentDamageInTurn = totalDamage;
  else
    MyDamageInTurn = totalDamage;
}

// The blow's own figure matters only without a core. Otherwise the bar moves by its distance to
// the core's health: with 100 shown, 70 in the core and a strike of -40, it drops by 30 and a
// warning is logged. Further strikes of the same move then change nothing.
void ArenaGameManager::UpdateHitPoint(int32_t hitDamage, bool isHeroMine) {
  ::PlayerController* bar = isHeroMine ? PlayerController : OpponentController;
  if (!bar) return;
  if (!match_) {
    bar->UpdateHitPoint(hitDamage);
    return;
  }
  // The bar shows the core's health for that side.
  const int32_t hp = match_->hp(isHeroMine ? mySide_ : OpponentSide());
  const int32_t delta = hp - bar->Hp;
  // (The last blow takes only what health was left.)
  if (delta != hitDamage && hp > 0)
    qv::Log::warning("arena: a strike of " + std::to_string(-hitDamage) +
                     " lands where the rules core took " + std::to_string(-delta));
  bar->UpdateHitPoint(delta);
}

void ArenaGameManager::ShowExpAndGoldOfUser(std::function<void()> callback) {
  if (callback) tween::delayedCall(0.2f, [callback] { callback(); });
}

void ArenaGameManager::SendServerCommand(const std::string& command, const nlohmann::json& data) {
  std::vector<qv::proto::JsonDrop> dropped;
  // Values the reader cannot type are left out and their list is not used. If the whole text fails
  // to parse, the command still goes out with empty parameters, and no answer is handled.
  auto params = qv::proto::Object::fromJson(
      data.dump(), qv::proto::JsonReadOptions{.dropUntyped = true}, dropped);
  sendCommand(command, params ? *params : qv::proto::Object{}, {});
}

qv::GameObject* ArenaGameManager::GetPrefabPetById(int32_t monsterId) {
  // Only the player's own team is searched, and the first figure with the id wins. The cast yields
  // null for an emptied reference or a figure that is no hero, and both are passed over.
  for (auto& h : ListMyHero)
    if (auto* hero = dynamic_cast<HeroController*>(h.get()))
      if (hero->GetHeroId() == monsterId) return hero->gameObject();
  return nullptr;
}

// Built through makeFigure like the battle figures, so figureMaker applies here too, but added to
// neither team list and so taking no part in the match.
HeroController* ArenaGameManager::CreateDisplayFigure(int32_t monsterId, qv::Transform* parent) {
  return BattleFigures::ForPopup(makeFigure(monsterId, parent), GameManager::kDisplaySkeletonScale);
}
