/*
 * Drives one campaign battle from the scene's opening to the rewards popup. start leads to
 * initGame, which resets the battle's state, sets up the rules core, makes bosses, heroes and
 * board, and books the power. During play, checkHeroAttack counts moves down, CallNextTurn hands
 * control back or ends the battle, and CallNextBoss brings on the next boss or the win.
 * showEndGame reports to the server, and the answer leads through onReport to the popup, whose
 * replay callback runs initGame again. Report callbacks carry a serial number, since they can
 * outlive the battle they belong to.
 */
#include "game/battle/GameManager.h"

#include <algorithm>

#include "engine/anim/SkeletonAnimation.h"
#include "engine/assets/AssetLibrary.h"
#include "engine/assets/ContentBundle.h"
#include "engine/assets/TemplateStore.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/render/SortingGroup.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteAtlas.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextMesh.h"
#include "game/battle/BattleFigures.h"
#include "game/battle/BossController.h"
#include "game/battle/GameManagerScene.h"
#include "game/battle/HeroController.h"
#include "game/battle/PetController.h"
#include "game/battle/PlayerController.h"
#include "game/battle/PopUpEndGame.h"
#include "game/board/BoardPool.h"
#include "game/board/CameraHelper.h"
#include "game/board/HexBlocker.h"
#include "game/board/HexaController.h"
#include "game/board/UtilitiesBoard.h"
#include "game/effects/NumberImage.h"
#include "game/services/AdvertisingController.h"
#include "game/services/AnalyticsController.h"
#include "game/services/GameContent.h"
#include "game/services/GameServerClient.h"
#include "game/services/MainGameController.h"
#include "game/services/PerfomanceHelper.h"
#include "game/services/PoolManager.h"
#include "game/services/PopUpController.h"
#include "game/services/SceneController.h"
#include "game/services/ServerCommand.h"
#include "game/services/SoundController.h"
#include "game/services/TemplatePoolFactory.h"
#include "game/services/UserInfo.h"
#include "game/shared/GameUtilities.h"
#include "game/shared/HeroData.h"
#include "game/shared/NamePrefabConfig.h"
#include "protocol/Object.h"

namespace tween = qv::tween;

namespace {
std::string boolText(bool v) {
  return v ? "True" : "False";
}
}  // namespace

// ---- lifecycle ----

void GameManager::awake() {
  // The battle belongs to its scene: leaving it (back home) must end it.
  isDontDestroyOnLoad = false;
  GameLogicBasic::awake();
  // The scene's pool is filled for this battle before anything asks it for objects.
  if (::PoolManager* pool = ::PoolManager::Instance()) pool->InitPool();
  if (!PoolManager) PoolManager = BoardPool::Current();
}

void GameManager::start() {
  GameManagerScene::Complete(this);
  MainGameController* main = MainGameController::Instance();
  const int32_t node = main ? main->CurrentNodeCampaign : 0;
  if (node > 12 && transformTopView) {
    // Later chapters share one backdrop (a picture of the main bundle); the first twelve keep
    // the scene's own.
    auto* renderer = transformTopView->gameObject()->getComponent<qv::SpriteRenderer>();
    // The atlas is tried first, then the asset library's loose texture; if neither has the
    // picture, the scene's own backdrop stays.
    std::shared_ptr<qv::Sprite> sprite =
        MainAtlas ? MainAtlas->getSprite("Campaign1_Gameplay") : nullptr;
    if (!sprite)
      if (const qv::AssetLibrary* library = GameContent::LoadContent())
        if (auto texture = library->texture("Campaign1_Gameplay"))
          sprite = qv::Sprite::fromTexture(texture, 100);
    if (renderer && sprite) renderer->sprite = sprite;
  }
  initGame();
}

void GameManager::onDestroy() {
  tweenerHandTutorial.kill();
}

int32_t GameManager::CurrentNodeCampaign() const {
  return node_;
}

void GameManager::playBoardSound(const std::string& name) {
  if (SoundController* sound = SoundController::Instance()) sound->PlaySoundEffect(name);
}

// ---- starting ----

void GameManager::initGame() {
  // Online, the battle starts once the server has taken its power and issued its seed.
  if (awaitBattleSeed()) return;
  // Runs for the first battle and for a replay alike, so what the last battle left behind is
  // overwritten here before anything is built.
  MainGameController* main = MainGameController::Instance();
  node_ = main ? main->CurrentNodeCampaign : 0;
  bossList_ = (main && main->CurrentListBoss) ? *main->CurrentListBoss : std::vector<int32_t>{};
  moveLimit_ = main ? main->TurnOfGame : 0;
  reportAnswered_ = false;
  // Makes callbacks of earlier reports stale: a late answer or timeout carrying serial 1 is
  // ignored once this is 2.
  ++reportSerial_;
  stepTutorial = 0;
  isLogicEndGame = false;
  MyDamageInTurn = 0;
  OpponentDamageInTurn = 0;
  initBasic();
  // The rules core sets the battle up first: the bosses' thresholds and the first board come
  // from it.
  startRules();
  initAsset();
  turnOfGame = moveLimit_;
  showTurnRemain();
  callUpdatePower();
}

void GameManager::callUpdatePower() {
  // The flag is used up here, so it does not excuse the next battle from paying. The power held in
  // UserInfo drops by the node's cost in either case.
  if (powerPaid_) {
    powerPaid_ = false;  // asked for before the battle began (awaitBattleSeed)
  } else {
    qv::proto::Object params;
    params.putInt("node", node_);
    sendCommand("CallUpdatePower", params, {});
  }
  if (auto info = GameUtilities::GetInfoNode(node_)) UserInfo::UpdatePower(-info->PowerCost);
}

void GameManager::showBossRemain(int32_t count) {
  if (!imageBossRemain) return;
  if (GamePlayAtlas)
    imageBossRemain->sprite = GamePlayAtlas->getSprite("number" + std::to_string(count));
}

void GameManager::initAsset() {
  const int32_t n = int32_t(bossList_.size());
  if (imageBossRemain) {
    // The digit's parent is treated as its panel and hidden as a whole when there is only one
    // boss, or none; a digit without a parent is switched by itself.
    qv::GameObject* holder = imageBossRemain->transform().parent()
                                 ? imageBossRemain->transform().parent()->gameObject()
                                 : imageBossRemain->gameObject();
    holder->setActive(n > 1);
    if (n > 1) showBossRemain(n);
  }
  MainGameController* main = MainGameController::Instance();
  // Kept across replays, together with the templates found so far, so a second battle loads only
  // what is still missing.
  if (!factory_) factory_ = std::make_shared<TemplatePoolFactory>();
  TemplatePoolFactory& factory = *factory_;
  for (int32_t k : bossList_) {
    if (prefabBoss.count(k)) continue;
    auto bundle = main ? main->GetAssetBundleByKey("boss" + std::to_string(k)) : nullptr;
    if (bundle) {
      if (auto tmpl = factory.LoadFromBundle(*bundle, "Boss" + std::to_string(k)))
        prefabBoss[k] = tmpl;
    }
  }
  auto mainBundle = main ? main->GetAssetBundleByKey(MainBundleKey) : nullptr;
  for (int32_t k = 1; k <= kHeroTemplates; ++k) {
    if (prefabHero.count(k) || !mainBundle) continue;
    if (auto tmpl = factory.LoadFromBundle(*mainBundle, "Hero" + std::to_string(k)))
      prefabHero[k] = tmpl;
  }
  setUpGameStatic();
  PerfomanceHelper::CheckPerformance("initBoss", [this] { initBoss(); });
  PerfomanceHelper::CheckPerformance("initPlayer", [this] { initPlayer(); });
  PerfomanceHelper::CheckPerformance("setUpBattle", [this] { setUpBattle(); });
  showAppearBoss();
  showAppearBoard();
  tween::delayedCall(0.3f, [] {
    if (SceneController* scenes = SceneController::Instance()) scenes->OnLoadSceneComplete();
  });
  if (PlayerController) PlayerController->InitShowInfo();
  if (transformHandTutorial) transformHandTutorial->setActive(false);
  if (AdvertisingController* ads = AdvertisingController::Instance()) ads->RequestVideo("end_game");
}

float GameManager::rightEdge() const {
  CameraHelper* cam = CameraHelper::Instance();
  return cam ? cam->RightWorldPoint : 5.0f * GameStatic::ScaleRatio;
}

HeroController* GameManager::makeFigure(const std::string& name, int32_t id, bool boss,
                                        qv::Transform* parent) {
  // A figureMaker, when set, replaces the templates altogether, and there is no falling back when
  // it returns null; initBoss and initListHero skip a missing figure.
  if (figureMaker) {
    HeroController* made = figureMaker(name, id, boss, parent);
    if (!made) qv::Log::error("Battle: no figure " + name + "; the battle goes on without it");
    return made;
  }
  if (!factory_) factory_ = std::make_shared<TemplatePoolFactory>();
  auto& map = boss ? prefabBoss : prefabHero;
  auto it = map.find(id);
  // The store that read the templates knows their nested templates too.
  return BattleFigures::CreateFigure(factory_->Store(),
                                     it == map.end() ? nullptr : it->second.get(), name, parent);
}

// Makes the bosses' figures at once but shows just the first; CallNextBoss wakes the others in
// turn. Each waits one unit beyond the right edge, with its resting place at x 0 in PositionFinal.
void GameManager::initBoss() {
  if (opponentContainer) GameUtilities::ClearTransform(*opponentContainer);
  ListEnemyHero.clear();
  indexBoss = 1;
  const float restY = opponentPosition ? opponentPosition->position().y : 0.0f;
  for (size_t i = 0; i < bossList_.size(); ++i) {
    const int32_t k = bossList_[i];
    HeroController* boss = makeFigure("Boss" + std::to_string(k), k, true, opponentContainer);
    if (!boss) continue;
    boss->InitData(this, k, false, int32_t(i) + 1, 1);
    boss->transform().setLocalScale({1, 1, 1});
    boss->PositionFinal = {0, restY};
    boss->transform().setPosition({rightEdge() + 1, restY, 0});
    boss->gameObject()->setName("Boss " + std::to_string(i));
    ListEnemyHero.push_back(qv::ObjRef<BoardFigure>(boss));
    boss->gameObject()->setActive(i == 0);
  }
}

void GameManager::initPlayer() {
  initListHero(kPartySize);
}

// Odd columns are nudged 0.1 left and 0.3 up, which staggers the row. Hero ids follow the columns,
// so column 0 holds hero 1. The container and the list are cleared first, or a replay would keep
// the old figures beside the new ones.
void GameManager::initListHero(int32_t maxHero) {
  if (petContainer) GameUtilities::ClearTransform(*petContainer);
  ListMyHero.clear();
  int64_t total = 0;
  const float lineY = LineCenter ? LineCenter->position().y : 0.0f;
  for (int32_t col = 0; col < maxHero; ++col) {
    const int32_t k = col + 1;
    HeroController* hero = makeFigure("Hero" + std::to_string(k), k, false, petContainer);
    if (!hero) continue;
    hero->InitData(this, k, true, 1, PetController::PartyLevelOf(k));
    ListMyHero.push_back(qv::ObjRef<BoardFigure>(hero));
    if (col % 2 == 0 && hero->heroSortingGroup) hero->heroSortingGroup->sortingOrder = 7;
    hero->transform().setLocalScale({GameStatic::ScaleHero, GameStatic::ScaleHero, 1});
    const bool odd = col % 2 == 1;
    const float x = UtilitiesBoard::GetXByCol(col, maxHero) + (odd ? -0.1f : 0.0f);
    const float y = lineY + (odd ? 0.3f : 0.0f);
    hero->PositionFinal = {x, y};
    hero->transform().setPosition({x, y, hero->transform().position().z});
    // The player's hit points are the party's sum, each share cut to a whole number before adding:
    // 101 max HP with a bonus of 1.25 gives 126.25 and counts as 126.
    total += int64_t(float(hero->GetMaxHp()) * GameUtilities::CalcuBonusByLevel(hero->GetLevel()));
  }
  if (PlayerController) {
    PlayerController->IsMe = true;
    qv::ObjRef<GameManager> self(this);
    PlayerController->HandleProcessHitPoint = [self] {
      if (GameManager* me = self.get()) me->HandleProcessHitPoint();
    };
    PlayerController->InitData(this, int32_t(total), false);
    PlayerController->gameObject()->setActive(true);
  }
}

void GameManager::showAppearBoss() {
  if (ListEnemyHero.empty() || !ListEnemyHero.front()) return;
  auto* boss = static_cast<HeroController*>(ListEnemyHero.front().get());
  tween::moveX(boss->transform(), boss->PositionFinal.x, 0.5f)
      .setEase(qv::Ease::Linear)
      .setDelay(0.2f);
}

void GameManager::showAppearBoard() {
  PerfomanceHelper::CheckPerformance("initBoard", [this] { initBoard(); });
}

void GameManager::initBoard() {
  if (!handProbe_) {
    handProbe_ = qv::ObjRef<qv::GameObject>(poolGet(NamePrefabConfig::Hexa));
    if (handProbe_) handProbe_->setActive(false);
  }
  qv::Transform* probe = handProbe_ ? &handProbe_->transform() : nullptr;
  // Stores the world position of each cell, taken from the probe placed under the grid so that the
  // grid's own shift and scale are included. Without a probe the grid's transform computes it, and
  // without a grid the local position is used as it is. The tutorial's hand reads these positions
  // later.
  for (int32_t c = 0; c < GameStatic::GridSizeX; ++c)
    for (int32_t r = 0; r < maxY(c); ++r) {
      const qv::Vec3 local{UtilitiesBoard::GetXByCol(c), UtilitiesBoard::GetYByRow(r, c), 0};
      qv::Vec3 world = local;
      if (probe && transformGrid) {
        probe->setParent(transformGrid, false);
        probe->setLocalPosition(local);
        world = probe->position();
      } else if (transformGrid) {
        world = transformGrid->transformPoint(local);
      }
      gridHexaPosition[size_t(c)][size_t(r)] = {world.x, world.y};
    }
  initBoardBlocker();
  setupBoardStartGame();
}

void GameManager::initBoardBlocker() {
  for (auto& column : gridBlocker)
    column.fill(nullptr);
}

// ---- a move ----

void GameManager::showOpponentEffectedWhenAction(int32_t totalDamage, bool) {
  MyDamageInTurn = totalDamage;
  if (auto* hero = dynamic_cast<HeroController*>(heroInTurn))
    if (auto* target = dynamic_cast<HeroController*>(hero->GetHeroTarget()))
      target->ShowHpBeforeAttack(totalDamage);
}

void GameManager::checkHeroAttack(bool arenaOpponent) {
  // The move is spent before its attack plays, so the counter already reads 0 during the attack of
  // the last move.
  --turnOfGame;
  showTurnRemain();
  GameLogicBasic::checkHeroAttack(arenaOpponent);
}

void GameManager::showTurnRemain() {
  if (numberImageTurn)
    numberImageTurn->ShowNumber(turnOfGame, NumberImage::TypeAlign::Left, MainAtlas.get(), "blue",
                                "");
  CheckShowEffectWarning();
}

void GameManager::CheckShowEffectWarning() {
  if (!transformEffectWarning) return;
  // Switched off first and on again only if needed, so the warning also goes away when HP
  // recovers. With 6 moves left and 12.5 percent HP it stays off; 5 moves, or 12 percent, turns it
  // on.
  transformEffectWarning->gameObject()->setActive(false);
  const bool lowHp = PlayerController && PlayerController->GetPercentHp() <= 12.0f;
  if (turnOfGame <= 5 || lowHp) transformEffectWarning->gameObject()->setActive(true);
}

bool GameManager::WarningShown() const {
  return transformEffectWarning && transformEffectWarning->gameObject()->activeSelf();
}

void GameManager::CallNextTurn() {
  if (isEndGame) return;
  // A reshuffle that the boss's action started allows input itself when its tiles have landed.
  if (!Reshuffling()) SetAllowAction(true);
  // Out of moves: input is locked again and the defeat follows a second later, unless the battle
  // has ended some other way by then.
  if (turnOfGame <= 0) {
    SetAllowAction(false);
    qv::ObjRef<GameManager> self(this);
    tween::delayedCall(1.0f, [self] {
      if (GameManager* me = self.get())
        if (!me->isEndGame) me->showEndGame(false);
    });
  } else if (stepTutorial != 0) {
    // removeStepTutorial only moves the step on; its hand and path appear here, when the next turn
    // begins.
    showStepTutorial();
  }
}

void GameManager::HandleProcessHitPoint() {
  // The isEndGame test keeps a further hit on an empty gauge from ending the battle, and reporting
  // it, twice.
  if (!PlayerController || PlayerController->Hp > 0 || isEndGame) return;
  MyDamageInTurn = 0;
  OpponentDamageInTurn = 0;
  showEndGame(false);
}

void GameManager::UpdateHitPoint(int32_t hitDamage, bool isHeroMine) {
  if (isHeroMine && PlayerController) {
    PlayerController->UpdateHitPoint(hitDamage);
    CheckShowEffectWarning();
  }
}

// ---- bosses ----

int32_t GameManager::GetCountBoss() const {
  return int32_t(bossList_.size());
}

void GameManager::CheckLogicEndGame() {
  // True while the current boss is the last one: with 3 bosses, indexBoss 2 compares 3 with 3 and
  // gives false, indexBoss 3 compares 3 with 4 and gives true.
  isLogicEndGame = GetCountBoss() < indexBoss + 1;
}

// indexBoss counts from 1. With 2 bosses, the first death makes it 2 and the battle goes on; the
// second finds i at 2, and as 2 is less than 3 the battle is won.
void GameManager::CallNextBoss() {
  const int32_t i = indexBoss;
  indexBoss = i + 1;
  const int32_t n = GetCountBoss();
  if (n < i + 1) {
    showEndGame(true);
    return;
  }
  // Positions count from 1 while the list counts from 0; a position outside the list gives null.
  auto figureAt = [this](int32_t position) -> HeroController* {
    if (position < 1 || position > int32_t(ListEnemyHero.size())) return nullptr;
    return static_cast<HeroController*>(ListEnemyHero[size_t(position - 1)].get());
  };
  if (HeroController* old = figureAt(i)) old->gameObject()->setActive(false);
  HeroController* next = figureAt(i + 1);
  if (next) {
    next->gameObject()->setActive(true);
    next->transform().setPosition({rightEdge() + 1, next->PositionFinal.y, 0});
    qv::ObjRef<GameManager> self(this);
    qv::ObjRef<HeroController> nextRef(next);
    tween::moveX(next->transform(), 0, 0.5f).onComplete([self, nextRef] {
      if (GameManager* me = self.get())
        if (nextRef) me->showEffectAppearBoss(nextRef.get());
    });
    // The heroes may still aim at the fallen boss, so each is pointed at the new one before input
    // opens.
    for (auto& h : ListMyHero)
      if (auto* hero = dynamic_cast<HeroController*>(h.get())) hero->SetHeroTarget(next);
  }
  // The new boss is counted in: with 3 bosses, after the first death indexBoss is 2 and the panel
  // shows 3 - 2 + 1 = 2.
  showBossRemain(n - indexBoss + 1);
  if (PlayerController) PlayerController->InitShowInfo();
  SetAllowAction(true);
}

void GameManager::showEffectAppearBoss(HeroController* boss) {
  qv::GameObject* effect = poolGet(NamePrefabConfig::EffectAppearBoss);
  if (!effect) return;
  effect->transform().setLocalScale({1.2f, 1.2f, 1.2f});
  effect->transform().setPosition(boss->transform().position());
  poolGiveBack(effect, 1.0f);
}

// ---- rewards panel ----

void GameManager::ShowExpStorage(int64_t exp) {
  if (textExpStorage) textExpStorage->setText(std::to_string(exp));
}

void GameManager::ShowGold(int32_t gold) {
  if (textGold) textGold->setText(std::to_string(gold));
}

qv::Vec3 GameManager::GetPositionExpTarget() const {
  return rawImageExpIcon ? rawImageExpIcon->position() : qv::Vec3{};
}

qv::Vec3 GameManager::GetPositionGoldTarget() const {
  return rawImageGoldIcon ? rawImageGoldIcon->position() : qv::Vec3{};
}

void GameManager::ShowExpAndGoldOfUser(std::function<void()> callback) {
  // Without a callback nothing moves; with one, the callback is run even when there is no panel,
  // after the same 0.2 seconds the slide would take.
  if (!callback) return;
  CameraHelper* cam = CameraHelper::Instance();
  const float top = cam ? cam->TopWorldPoint : 5.0f;
  if (!transformUserInfo) {
    tween::delayedCall(0.2f, [callback] { callback(); });
    return;
  }
  tween::moveY(*transformUserInfo, top - 0.5f, 0.2f).onComplete([callback] { callback(); });
}

void GameManager::TweenUserInfoToHide() {
  if (!transformUserInfo) return;
  CameraHelper* cam = CameraHelper::Instance();
  const float top = cam ? cam->TopWorldPoint : 5.0f;
  tween::moveY(*transformUserInfo, top + 0.5f, 0.2f).setDelay(0.2f);
}

// ---- server ----

qv::proto::Object GameManager::ToParams(const nlohmann::json& data) {
  // The one JSON reading of protocol/: what has no typed form is left out and logged.
  std::vector<qv::proto::JsonDrop> dropped;
  // Invalid UTF-8 in a string is replaced while dumping, because the default handler would throw.
  auto params = qv::proto::Object::fromJson(
      data.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace),
      qv::proto::JsonReadOptions{.dropUntyped = true}, dropped);
  if (!dropped.empty())
    qv::Log::warning("server parameters: left out " + qv::proto::describeDrops(dropped));
  if (!params) {
    qv::Log::error("server parameters: " + params.error().message);
    // SendServerCommand does not test for this empty object, so the command still goes out.
    return {};
  }
  return std::move(*params);
}

void GameManager::SendServerCommand(const std::string& command, const nlohmann::json& data) {
  qv::proto::Object params = ToParams(data);
  // A boss's death is paid when the journal so far kills it.
  if (command == ServerCommand::UPDATE_AFTER_BOSS_DIE) PutJournal(params);
  sendCommand(command, params, {});
}

void GameManager::sendCommand(const std::string& cmd, const qv::proto::Object& params,
                              std::function<void(const qv::proto::Object&)> callback) {
  if (onCommandSent) onCommandSent(cmd, params);
  if (GameServerClient* client = GameServerClient::Instance())
    client->HandleClientRequest(cmd, params, std::move(callback));
}

// ---- the end ----

qv::proto::Object GameManager::MakeReport(bool isWin) const {
  std::vector<int32_t> monsters;
  // Hero ids come from the figures standing in the party, so a hero whose figure could not be made
  // is not listed.
  for (const auto& h : ListMyHero)
    if (auto* hero = dynamic_cast<HeroController*>(h.get())) monsters.push_back(hero->GetHeroId());
  qv::proto::Object params;
  // The rules core's figures: they are what the server's replay of the journal gives.
  const qv::rules::BattleResult r = RulesResult();
  // Without a rules battle the board's own counters are used: a limit of 20 with 14 moves left
  // reports 6 turns.
  params.putInt("node", node_)
      .putInt("turn", battle_ ? r.turnsUsed : moveLimit_ - turnOfGame)
      .putInt("total_remove", battle_ ? r.totalRemoved : countHextRemove)
      .putIntArray("listMonsters", std::move(monsters))
      .putBool("is_win", isWin);
  PutJournal(params);
  return params;
}

// A disagreement with the rules core is logged, but the board's verdict is what goes into the
// report. isEndGame and the input lock come before the report, so the turn and hit point callbacks
// no longer start a second ending.
void GameManager::showEndGame(bool isWin) {
  if (isWin)
    AnalyticsController::LogEvent("node_win", qv::AnalyticsParameter{"node", int64_t(node_)});
  isEndGame = true;
  SetAllowAction(false);
  if (battle_) {
    countHextRemove = battle_->result().totalRemoved;
    if (battle_->result().status !=
        (isWin ? qv::rules::BattleStatus::Won : qv::rules::BattleStatus::Lost))
      qv::Log::error(std::string("Battle: the board ends it as a ") + (isWin ? "win" : "defeat") +
                     ", the rules core says " +
                     qv::rules::battleStatusName(battle_->result().status));
    saveReplay();
  }
  sendReport(isWin);
  if (node_ == 1 && UserInfo::IsNewbie) AnalyticsController::LogEvent("complete_tutorial");
  UserInfo::IsNewbie = false;
}

void GameManager::sendReport(bool isWin) {
  const int32_t serial = reportSerial_;
  qv::ObjRef<GameManager> self(this);
  qv::Log::info("UpdateAfterWinBoss is_win " + boolText(isWin));
  sendCommand("UpdateAfterWinBoss", MakeReport(isWin),
              [self, isWin, serial](const qv::proto::Object& answer) {
                GameManager* me = self.get();
                // Accepts one answer per battle: a report sent again can be answered twice, and an
                // answer may arrive after a replay has begun.
                if (!me || me->reportSerial_ != serial || me->reportAnswered_) return;
                me->onReport(isWin, answer);
              });
  // No answer in time: the connection popup offers to send the same report again.
  tween::delayedCall(kReportTimeout, [self, isWin, serial] {
    GameManager* me = self.get();
    if (!me || me->reportSerial_ != serial || me->reportAnswered_) return;
    qv::Log::warning("UpdateAfterWinBoss: no answer in 10 s");
    PopUpController* popups = PopUpController::Instance();
    if (!popups) return;
    popups->ShowAlert(GameServerClient::ConnectionPopup([self, isWin, serial] {
      if (PopUpController* p = PopUpController::Instance()) p->HidePopUp();
      GameManager* again = self.get();
      if (again && again->reportSerial_ == serial && !again->reportAnswered_)
        again->sendReport(isWin);
    }));
  });
}

void GameManager::onReport(bool isWin, const qv::proto::Object& answer) {
  reportAnswered_ = true;
  // Compared before the answer overwrites UserInfo::Node: node 7 played at progress 7 gives true,
  // but after an answer of 8 the same test would give false.
  GameStatic::IsNextNode = UserInfo::Node == node_;
  if (auto current = answer.tryGetInt("current_node")) UserInfo::Node = *current;
  startRoutine(
      showPopupEndGame(isWin ? Enums::StatusGame::Win : Enums::StatusGame::Lose, answer.toJson()));
}

// Takes the answer as text by value, because the routine suspends for a second and a reference
// could dangle by then. Text that does not parse counts as an empty answer, and the popup still
// opens.
qv::Routine GameManager::showPopupEndGame(Enums::StatusGame statusGame, std::string response) {
  co_await qv::WaitForSeconds{1.0f};
  auto parsed = qv::proto::Object::fromJson(response);
  qv::proto::Object answer = parsed ? *parsed : qv::proto::Object{};
  std::vector<std::pair<int32_t, int32_t>> gains;
  if (auto list = answer.tryGetObjectArray("list_exp_gain")) {
    for (const qv::proto::Object& e : *list) {
      auto id = e.tryGetInt("id");
      auto gain = e.tryGetInt("exp_gain");
      auto before = e.tryGetLong("before_exp");
      // An entry without id or gain is skipped, while a missing before_exp counts as 0. With 120
      // before and a gain of 30, the hero is set to 150.
      if (!id || !gain) continue;
      const int64_t beforeExp = before ? *before : 0;
      if (auto data = GameUtilities::GetHeroData(*id)) data->SetExp(beforeExp + *gain);
      gains.emplace_back(*id, *gain);
    }
  }
  if (!popUp) co_return;
  qv::ObjRef<GameManager> self(this);
  popUp->CallbackNextMission = [self] {
    if (GameManager* me = self.get()) me->onNextMission();
  };
  popUp->CallbackRestart = [self] {
    if (GameManager* me = self.get()) me->onReplayGame();
  };
  popUp->InitPopup(this, statusGame == Enums::StatusGame::Win, false, gains, answer);
}

void GameManager::onNextMission() {
  if (SceneController* scenes = SceneController::Instance()) scenes->LoadScene("HomeScene");
}

// Puts the board away before starting over: tiles return to the pool, and the grid is then emptied
// so it keeps no pointer to an object the pool may hand out again. Input stays locked from here
// until the new battle allows it.
void GameManager::onReplayGame() {
  SetAllowAction(false);
  if (::PoolManager* pool = ::PoolManager::Instance()) pool->ResetPool();
  forEachTile([this](HexaController* h) { poolGiveBack(h->gameObject(), 0); });
  for (auto& column : gridHexa)
    column.fill(nullptr);
  if (popUp) popUp->gameObject()->setActive(false);
  initGame();
}

// ---- tutorial ----

const std::vector<std::pair<int32_t, int32_t>>& GameManager::TutorialCells(int32_t step) {
  // Cells are column and row pairs, in the order the hand visits them. Step 2 lists 5, 2 twice
  // because the hand goes out to 5, 3 and comes back. Any other step gets the empty list.
  static const std::vector<std::pair<int32_t, int32_t>> kStep1{{3, 2}, {4, 2}, {5, 2}};
  static const std::vector<std::pair<int32_t, int32_t>> kStep2{
      {1, 2}, {2, 2}, {3, 1}, {4, 2}, {5, 2}, {5, 3}, {5, 2}, {6, 2}, {7, 1}, {7, 2}};
  static const std::vector<std::pair<int32_t, int32_t>> kNone;
  return step == 1 ? kStep1 : step == 2 ? kStep2 : kNone;
}

void GameManager::showTutorial() {
  stepTutorial = 1;
  showStepTutorial();
}

void GameManager::showStepTutorial() {
  const auto& cells = TutorialCells(stepTutorial);
  // Step 0 and unknown steps have no cells and end here, so cells[0] below is valid.
  if (cells.empty()) return;
  std::vector<qv::Vec3> path;
  for (size_t i = 1; i < cells.size(); ++i) {
    const qv::Vec2 p = gridHexaPosition[size_t(cells[i].first)][size_t(cells[i].second)];
    path.push_back({p.x, p.y, 0});
  }
  // The whole board goes dark first and the path's tiles are then changed back, so the reverse
  // order would lose the highlight.
  showAllBoardDark();
  for (const auto& [c, r] : cells)
    if (HexaController* h = at(c, r)) {
      h->ChangeColorHex(false);
      if (stepTutorial == 1) h->showImage("");
    }
  if (!transformHandTutorial) return;
  transformHandTutorial->setActive(true);
  const qv::Vec2 first = gridHexaPosition[size_t(cells[0].first)][size_t(cells[0].second)];
  transformHandTutorial->transform().setPosition({first.x, first.y, 0});
  tweenerHandTutorial.kill();
  qv::ObjRef<GameManager> self(this);
  const int32_t step = stepTutorial;
  // Half a second per cell, the first included: step 1 has 3 cells and a path of 2, so (2 + 1) *
  // 0.5 = 1.5 seconds; step 2 with 10 cells takes 5.
  tweenerHandTutorial =
      tween::path(transformHandTutorial->transform(), path, float(path.size() + 1) * 0.5f)
          .setEase(qv::Ease::Linear)
          .onComplete([self, step] {
            // Repeats the path for as long as the step is current; the captured number stops a
            // finished step from restarting.
            if (GameManager* me = self.get())
              if (me->stepTutorial == step) me->showStepTutorial();
          });
}

void GameManager::removeStepTutorial() {
  // Step 1 leads to step 2, and anything else ends the tutorial at 0.
  stepTutorial = stepTutorial == 1 ? 2 : 0;
  showAllBoardNormal();
  tweenerHandTutorial.kill();
  if (transformHandTutorial) transformHandTutorial->setActive(false);
}

// ---- the popup's figures ----

qv::GameObject* GameManager::GetPrefabPetById(int32_t monsterId) {
  // Gives the figure already standing in the battle, not a copy, so a change made to it shows on
  // the battlefield; null if that hero is not in the party.
  for (auto& h : ListMyHero)
    if (auto* hero = dynamic_cast<HeroController*>(h.get()))
      if (hero->GetHeroId() == monsterId) return hero->gameObject();
  return nullptr;
}

// Makes a separate figure under the popup's parent and leaves out InitData, and it is not added to
// ListMyHero, so the battle does not count it. Null when the figure cannot be made.
HeroController* GameManager::CreateDisplayFigure(int32_t monsterId, qv::Transform* parent) {
  HeroController* figure = makeFigure("Hero" + std::to_string(monsterId), monsterId, false, parent);
  // The popup sizes its row for figures about two of its label gaps tall; the skeleton inside
  // the figure is drawn for the battlefield, so it stands smaller there.
  if (figure && figure->skeletonAnimation &&
      figure->skeletonAnimation->gameObject() != figure->gameObject())
    figure->skeletonAnimation->transform().setLocalScale(
        {kDisplaySkeletonScale, kDisplaySkeletonScale, 1});
  // It stands on the popup's panel, above the dimmed battle.
  if (figure) {
    if (auto* group = figure->gameObject()->getComponent<qv::SortingGroup>())
      group->sortingLayerName = "Popup";
    if (figure->skeletonAnimation) figure->skeletonAnimation->setSortingLayerName("Popup");
  }
  return figure;
}
