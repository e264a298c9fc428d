#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Math.h"
#include "engine/core/ObjRef.h"
#include "engine/tween/TweenHandle.h"
#include "game/battle/BattleHooks.h"
#include "game/board/GameLogicBasic.h"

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
  // A display figure of monster id under parent (the rewards popup's row).
  HeroController* CreateDisplayFigure(int32_t monsterId, qv::Transform* parent);

  // The node's boss ids and move limit as the map stored them.
  const std::vector<int32_t>& BossList() const { return bossList_; }
  int32_t MoveLimit() const { return moveLimit_; }
  bool WarningShown() const;
  // Cells of a tutorial step as [column, row].
  static const std::vector<std::pair<int32_t, int32_t>>& TutorialCells(int32_t step);
  // The report's parameters for the battle's end.
  qv::proto::Object MakeReport(bool isWin) const;
  // The server command's parameters for a figure's JSON data, read as every JSON object is
  // (protocol/'s dropping reading): a value with no typed form is left out and logged.
  static qv::proto::Object ToParams(const nlohmann::json& data);

  // Called with every command the battle sends (tools log them); may be empty.
  std::function<void(const std::string&, const qv::proto::Object&)> onCommandSent;

 protected:
  void awake() override;
  void start() override;
  void onDestroy() override;

 private:
  void sendCommand(const std::string& cmd, const qv::proto::Object& params,
                   std::function<void(const qv::proto::Object&)> callback);
  void sendReport(bool isWin);
  void onReport(bool isWin, const qv::proto::Object& answer);
  void showBossRemain(int32_t count);
  HeroController* makeFigure(const std::string& name, int32_t id, bool boss, qv::Transform* parent);
  float rightEdge() const;

  std::vector<int32_t> bossList_;
  int32_t moveLimit_ = 0;
  int32_t node_ = 0;
  bool reportAnswered_ = false;
  int32_t reportSerial_ = 0;
  qv::ObjRef<qv::GameObject> handProbe_;
  std::shared_ptr<TemplatePoolFactory> factory_;
};
