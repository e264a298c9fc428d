#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Math.h"
#include "engine/core/ObjRef.h"
#include "engine/tween/TweenHandle.h"
#include "game/battle/BattleHooks.h"
#include "game/battle/BattleResume.h"
#include "game/board/BoardScript.h"
#include "game/board/GameLogicBasic.h"
#include "game/rules/Battle.h"
#include "game/rules/Records.h"

namespace qv {
class GameObject;
class Image;
class ObjectTemplate;
class SpriteAtlas;
class TextMesh;
class Transform;
namespace proto {
class Object;
}
}  // namespace qv
class HeroController;
class NumberImage;
class PopUpEndGame;
class TemplatePoolFactory;

// One campaign battle: the node's bosses fought one after another against the player's party of
// monsters 1 to 5 on the hex board. Fills the campaign's side of the board engine's hooks:
// figures, the boss line, the move counter, the tutorial of node 1, victory and defeat, the
// report to the game server and the rewards popup.
class GameManager : public GameLogicBasic, public BattleHooks {
 public:
  // Seconds the report "UpdateAfterWinBoss" may wait for its answer before the connection popup.
  static constexpr float kReportTimeout = 10.0f;
  static constexpr int32_t kPartySize = 5;

  // The battle belongs to its scene: it goes (with everything under its root) when the scene
  // changes.
  GameManager() { isDontDestroyOnLoad = false; }
  static constexpr int32_t kHeroTemplates = 6;
  // Scale of a display figure's skeleton in the rewards popup's row.
  static constexpr float kDisplaySkeletonScale = 0.55f;

  qv::GameObject* transformHandTutorial = nullptr;
  // World texts: the panel moves in world units with the screen's top edge.
  qv::TextMesh* textExpStorage = nullptr;
  qv::TextMesh* textGold = nullptr;
  qv::Transform* rawImageExpIcon = nullptr;
  qv::Transform* rawImageGoldIcon = nullptr;
  int32_t turnOfGame = 0;
  qv::TweenHandle tweenerHandTutorial;
  NumberImage* numberImageTurn = nullptr;
  qv::Image* imageBossRemain = nullptr;
  std::map<int32_t, std::shared_ptr<const qv::ObjectTemplate>> prefabHero;
  std::map<int32_t, std::shared_ptr<const qv::ObjectTemplate>> prefabBoss;
  std::function<void()> CheckReduceIdleMoveEnemy;
  int32_t indexBoss = 1;

  // Scene objects beyond the engine's anchors.
  PopUpEndGame* popUp = nullptr;
  qv::Transform* transformUserInfo = nullptr;  // the counters' panel
  std::shared_ptr<const qv::SpriteAtlas> MainAtlas;
  // Key of the main content bundle (the monsters' figure templates) in the start-up controller.
  static inline std::string MainBundleKey = "main";

  // Makes a figure from a template name and id under parent; null when it cannot be made. The
  // default builds from prefabBoss / prefabHero; the headless tools may put their own here.
  std::function<HeroController*(const std::string& name, int32_t id, bool boss,
                                qv::Transform* parent)>
      figureMaker;

  // The factory that reads and copies the figure templates (one is made when none is given).
  void SetTemplateFactory(std::shared_ptr<TemplatePoolFactory> factory) {
    factory_ = std::move(factory);
  }

  // ---- engine hooks ----
  void initAsset() override;
  void initBoard() override;
  void showOpponentEffectedWhenAction(int32_t totalDamage, bool arenaOpponent) override;
  void checkHeroAttack(bool arenaOpponent) override;
  void CheckShowEffectWarning() override;
  void CheckLogicEndGame() override;
  void CallNextBoss() override;
  void CallNextTurn() override;
  void showEndGame(bool isWin) override;
  qv::Routine showPopupEndGame(Enums::StatusGame statusGame, std::string response) override;
  void showTutorial() override;
  void removeStepTutorial() override;
  int32_t getCurrentBossIndex() override { return indexBoss; }
  qv::GameObject* GetPrefabPetById(int32_t monsterId) override;
  int32_t CurrentNodeCampaign() const override;
  void playBoardSound(const std::string& name) override;

  // ---- battle hooks of the figures ----
  void UpdateHitPoint(int32_t hitDamage, bool isHeroMine) override;
  int32_t GetCountBoss() const override;
  void ShowExpStorage(int64_t exp) override;
  void ShowGold(int32_t gold) override;
  void ShowExpAndGoldOfUser(std::function<void()> callback) override;
  void TweenUserInfoToHide() override;
  qv::Vec3 GetPositionExpTarget() const override;
  qv::Vec3 GetPositionGoldTarget() const override;
  void SendServerCommand(const std::string& command, const nlohmann::json& data) override;
  const qv::SpriteAtlas* MainSpriteAtlas() const override { return MainAtlas.get(); }

  // ---- the battle ----
  void initGame();
  void initBoss();
  void initPlayer();
  void initListHero(int32_t maxHero);
  void initBoardBlocker();
  void showTurnRemain();
  void callUpdatePower();
  void showAppearBoss();
  void showAppearBoard();
  void showEffectAppearBoss(HeroController* boss);
  void showStepTutorial();
  void HandleProcessHitPoint();
  void onNextMission();
  void onReplayGame();
  int32_t GetIndexBoss() const { return indexBoss; }
  // From a move's attack until the next move may begin: the move resolving and the boss's turn
  // (its wait, its action and the second after it), or the next boss walking in.
  bool TurnPending() const { return turnPending_; }
  // A display figure of monster id under parent (the rewards popup's row).
  HeroController* CreateDisplayFigure(int32_t monsterId, qv::Transform* parent) override;

  // The node's boss ids and move limit as the map stored them.
  const std::vector<int32_t>& BossList() const { return bossList_; }
  int32_t MoveLimit() const { return moveLimit_; }
  bool WarningShown() const;
  // Cells of a tutorial step as [column, row].
  static const std::vector<std::pair<int32_t, int32_t>>& TutorialCells(int32_t step);
  // The report's parameters for the battle's end.
  qv::proto::Object MakeReport(bool isWin) const;
  // The battle's journal (the links played so far) under the reports' key "journal": the server
  // pays a report only for what the replay of its journal earns (GameManagerSeed.cpp).
  void PutJournal(qv::proto::Object& params) const;
  // The server command's parameters for a figure's JSON data, read as every JSON object is
  // (protocol/'s dropping reading): a value with no typed form is left out and logged.
  static qv::proto::Object ToParams(const nlohmann::json& data);

  // Called with every command the battle sends (tools log them); may be empty.
  std::function<void(const std::string&, const qv::proto::Object&)> onCommandSent;

  // ---- the rules core ----
  // The battle as the rules core plays it: every link released is played there first, and the
  // board, the figures and the gauges show what it decided. Null when the node's records do not
  // let a battle start (the board then plays by itself, as a board without a battle does).
  const qv::rules::Battle* RulesBattle() const { return battle_ ? &*battle_ : nullptr; }
  // The links played so far (cell paths) and the battle's result, for the reports.
  std::vector<qv::rules::Link> Journal() const;
  qv::rules::BattleResult RulesResult() const;
  // The seed the battle plays on and the content hash of the records it was set up with.
  uint64_t Seed() const { return seed_; }
  uint64_t RecordsHash() const { return recordsHash_; }
  // Changes the battle's set-up before it starts (tools: a first board, scripted colours).
  std::function<void(qv::rules::BattleSetup&)> battleSetupHook;
  // Times the board differed from the rules core's once a move had played out and was set
  // back to it (0 in a sound game).
  int32_t BoardMismatches() const { return mismatches_; }
  // Replay files of the last battles, in the data folder.
  static constexpr const char* kReplayFolder = "replays";
  static constexpr int32_t kReplaysKept = 10;

  // The board's decisions, taken from the rules core's outcome of the move.
  bool decideHasMove() override;
  qv::rules::Cell chooseMudSpread() override;
  void chooseReshuffle(std::vector<std::pair<qv::rules::Cell, qv::rules::Cell>>* moves) override;
  qv::rules::Cell chooseFreeTile() override;
  bool chooseWallPosition(qv::rules::Cell* cell, Enums::DirectionHex* side) override;
  qv::rules::CellList chooseHealTiles() override;
  void beginBossAction(int32_t skillId) override;
  DataSkill GetDataSkillGamePlay(int32_t skillId) override;
  bool BoardBusy() const override;
  bool MoveStillShowing() const override;
  std::string tilePalette() const override;
  void callActionEatAllHexa(bool arenaOpponent) override;
  // How long (game seconds) input may wait on a step of the move that the board does not show;
  // then the board drops the rest of the move and takes the rules core's board.
  static constexpr double kShowWaitLimit = 10;

 protected:
  void awake() override;
  void start() override;
  void update() override;
  void onDestroy() override;

 private:
  void sendCommand(const std::string& cmd, const qv::proto::Object& params,
                   std::function<void(const qv::proto::Object&)> callback);
  void sendReport(bool isWin);
  void onReport(bool isWin, const qv::proto::Object& answer);
  void showBossRemain(int32_t count);
  HeroController* makeFigure(const std::string& name, int32_t id, bool boss, qv::Transform* parent);
  float rightEdge() const;

  // ---- the rules core (GameManagerRules.cpp) ----
  void startRules();
  std::optional<int32_t> scriptedColour();
  // The next event of the move's outcome that the board decides by, skipping those it plays
  // on its own; null when there is none. take() consumes it.
  const qv::rules::Event* nextDecision() const;
  void take();
  bool decisionsLeft() const { return nextDecision() != nullptr; }
  void offScript(const std::string& what);
  void dropScript();
  void verifyBoard();
  void syncBoardFromRules();
  void saveReplay();

  std::optional<qv::rules::Battle> battle_;
  qv::rules::Records records_;
  uint64_t recordsHash_ = 0;
  uint64_t seed_ = 0;
  static bool IsDecision(qv::rules::EventType type);
  BoardScript script_{&GameManager::IsDecision};
  bool verifyPending_ = false;
  int32_t mismatches_ = 0;
  double waitingSince_ = -1;  // game time since input waits on the move's steps; -1: it does not
  struct BossAction {
    bool pending = false;
    int32_t skillId = 0;
    bool active = false;
    int32_t boss = 0;
  } action_;

  // ---- the seed the game server issues with the power payment (GameManagerSeed.cpp) ----
  // Asks the server for the battle (its power and seed) when one is there to ask; true while
  // the start waits for the answer, which starts the battle again.
  bool awaitBattleSeed();
  void onBattleIssued(const qv::proto::Object& answer);
  bool powerPaid_ = false;  // the server has taken this start's power (and issued its seed)
  int32_t seedRequest_ = 0;
  bool seedAlertShown_ = false;

  std::vector<int32_t> bossList_;
  int32_t moveLimit_ = 0;
  int32_t node_ = 0;
  bool reportAnswered_ = false;
  bool turnPending_ = false;
  // ---- a kept battle continued (GameManagerResume.cpp) ----
  // Plays the kept journal on the rules core and sets the board up to show its board; false
  // (and the kept battle dropped) when the journal does not replay.
  bool resumeRules();
  // Shows the rebuilt battle's moves left, HP, boss and counter; a decided one ends at once.
  void showResumed();
  // Keeps the battle's journal in the data folder (BattleResume).
  void saveResume();
  std::optional<BattleResume::Saved> resume_;
  bool seedIssued_ = false;
  int32_t reportSerial_ = 0;
  qv::ObjRef<qv::GameObject> handProbe_;
  std::shared_ptr<TemplatePoolFactory> factory_;
};
