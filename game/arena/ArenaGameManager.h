#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/ObjRef.h"
#include "engine/core/Routine.h"
#include "game/battle/BattleHooks.h"
#include "game/board/BoardScript.h"
#include "game/board/GameLogicBasic.h"
#include "game/rules/ArenaBattle.h"
#include "game/rules/ArenaLinkBuilder.h"
#include "game/rules/Records.h"
#include "protocol/Object.h"

namespace qv {
class GameObject;
class ObjectTemplate;
class SpriteAtlas;
class TextMesh;
class Transform;
}  // namespace qv
class HeroController;
class PopUpEndGame;
class TemplatePoolFactory;

// One arena match on the hex board: the same five monsters on both sides, the player's below at
// the levels of the player's own copies, the opponent's above at the opponent's levels; turns
// that pass with every strike; the player's drag relayed step by step to the opponent, the
// opponent's drag replayed here exactly as a local one. The match is played on the rules core
// (ArenaBattle), which the other device and the server compute too: every eaten link is applied
// there first and the board, the figures and the health bars show what it decided. After each
// move both devices tell the server the core's state hash.
class ArenaGameManager : public GameLogicBasic, public BattleHooks {
 public:
  // Monsters per side.
  static constexpr int32_t maxHeroArena = 5;
  // Seconds from a strike's landing to the next turn, and the colours below which the player
  // asks for more at the start of its own turn.
  static constexpr float kNextTurnDelay = 0.5f;
  static constexpr size_t kFewColours = 100;
  static constexpr float kBannerX = 10.0f;

  ArenaGameManager() { isDontDestroyOnLoad = false; }

  // Monster id -> figure template, from the main bundle, for every id of the match.
  std::map<int32_t, std::shared_ptr<const qv::ObjectTemplate>> dicPrefabBoss;
  // The turn banner (the parent of txtInfoTurn) and its text.
  qv::Transform* transformEffectTurn = nullptr;
  qv::TextMesh* txtInfoTurn = nullptr;
  // Set up in the scene, not used.
  qv::TextMesh* txtTimeTurn = nullptr;
  qv::TextMesh* txtAction1 = nullptr;
  qv::TextMesh* txtAction2 = nullptr;
  // The colours still to be dealt, in order; the board takes new tiles' colours from the front.
  std::deque<int32_t> listTypeServer;
  // The rewards popup and the interface atlas (its digits, its buttons).
  PopUpEndGame* popUp = nullptr;
  std::shared_ptr<const qv::SpriteAtlas> MainAtlas;

  // Makes a figure from a template name and id under parent; the default builds from
  // dicPrefabBoss. Tools may put their own here.
  std::function<HeroController*(const std::string& name, int32_t id, qv::Transform* parent)>
      figureMaker;
  void SetTemplateFactory(std::shared_ptr<TemplatePoolFactory> factory) {
    factory_ = std::move(factory);
  }

  // ---- the match ----
  void initGame();
  void initListType();
  void initMyListPet();
  void initOpponentListPet();
  void setTurn();
  void changeTurn();
  void HandleProcessHitPoint();

  // ---- engine hooks ----
  void initAsset() override;
  qv::GameObject* GetPrefabPetById(int32_t monsterId) override;
  void CallNextTurn() override;
  void showEndGame(bool isWin) override;
  qv::Routine showPopupEndGame(Enums::StatusGame statusGame, std::string response) override;
  void initBoard() override;
  HexaController* initHexa(int32_t x, int32_t y, qv::Vec3 position, int32_t branch,
                           Enums::TypeHexa typeHexa) override;
  void showOpponentEffectedWhenAction(int32_t totalDamage, bool arenaOpponent) override;
  void OnReceiveDataStart(const qv::proto::Object& param) override;
  void OnReceiveDataDrag(const qv::proto::Object& param) override;
  void OnReceiveDataUp(const qv::proto::Object& param) override;
  void OnReceiveDataHash(const qv::proto::Object& param) override;
  void sendServerMouseDown(HexaController* hexaController) override;
  void sendServerMouseDrag(HexaController* hexaController) override;
  void sendServerMouseUp(bool isActionHex) override;
  bool acceptsLocalPress() const override;
  std::string tilePalette() const override;
  void callActionEatAllHexa(bool arenaOpponent) override;
  void checkHeroAttack(bool arenaOpponent) override;
  bool decideHasMove() override;
  qv::rules::Cell chooseMudSpread() override { return {}; }
  void chooseReshuffle(std::vector<std::pair<qv::rules::Cell, qv::rules::Cell>>* moves) override;
  bool BoardBusy() const override;
  void playBoardSound(const std::string& name) override;
  int32_t CurrentNodeCampaign() const override;

  // ---- battle hooks of the figures ----
  bool IsArena() const override { return true; }
  void UpdateHitPoint(int32_t hitDamage, bool isHeroMine) override;
  int32_t GetCountBoss() const override { return 0; }
  void ShowExpStorage(int64_t) override {}
  void ShowGold(int32_t) override {}
  void ShowExpAndGoldOfUser(std::function<void()> callback) override;
  void TweenUserInfoToHide() override {}
  qv::Vec3 GetPositionExpTarget() const override { return {}; }
  qv::Vec3 GetPositionGoldTarget() const override { return {}; }
  void SendServerCommand(const std::string& command, const nlohmann::json& data) override;
  const qv::SpriteAtlas* MainSpriteAtlas() const override { return MainAtlas.get(); }
  HeroController* CreateDisplayFigure(int32_t monsterId, qv::Transform* parent) override;

  // ---- the rules core ----
  // The match as the rules core plays it; null when the match cannot start (logged).
  const qv::rules::ArenaBattle* Rules() const { return match_ ? &*match_ : nullptr; }
  // This device's side in the core (the first mover is side 0 here) and the opponent's.
  int32_t MySide() const { return mySide_; }
  int32_t OpponentSide() const { return 1 - mySide_; }
  // The core's state hash as the messages carry it.
  std::string StateHashText() const;
  // Times the board differed from the core's once a move had played out and was set back.
  int32_t BoardMismatches() const { return mismatches_; }
  // Times the opponent's hash for a move differed from this device's.
  int32_t HashMismatches() const { return hashMismatches_; }
  // "UpdateAfterArenaGame" reports sent (one per match).
  int32_t ReportsSent() const { return reportsSent_; }
  // The player's drag as relayed so far (the cells sent), for checks.
  const qv::rules::Link& SentLink() const { return sent_.link(); }
  // The opponent's steps waiting for the board to finish the last move.
  size_t PendingSteps() const { return pending_.size(); }
  // The board has played out everything the core decided (nothing falls, no turn change due).
  bool Settled() const;

  // Called with every command and private message the match sends (tools and tests log them).
  std::function<void(const std::string&, const qv::proto::Object&)> onMessageSent;

 protected:
  void awake() override;
  void start() override;
  void update() override;

 private:
  struct Step {
    std::string text;
    qv::proto::Object data;
  };

  // ---- set-up ----
  void startRules();
  void buildTeam(bool mine);
  HeroController* makeFigure(int32_t id, qv::Transform* parent);
  void showBanner();
  void replayResume();
  void applyResumed(int32_t side, const qv::rules::Link& link);

  // ---- moves (ArenaGameManagerMoves.cpp) ----
  void playStep(const Step& step);
  // Plays a link on the core; the refusal when it does not apply.
  std::optional<qv::rules::RefusalCode> applyLink(int32_t side, const qv::rules::Link& link);
  void redrawOpenDrag();
  void verifyBoard();
  void showCoreHealth();
  void sendPrivate(const std::string& text, const qv::proto::Object& data);
  void sendCommand(const std::string& cmd, const qv::proto::Object& params,
                   std::function<void(const qv::proto::Object&)> callback);
  void askMoreColours();
  void addColours(const std::vector<int32_t>& colours);
  qv::Routine nextTurn();
  void onReport(const qv::proto::Object& answer);
  void onNextMission();
  static bool IsDecision(qv::rules::EventType type);

  std::optional<qv::rules::ArenaBattle> match_;
  qv::rules::Records records_;
  int32_t mySide_ = 0;
  BoardScript script_{&ArenaGameManager::IsDecision};
  std::optional<qv::rules::ArenaMove> lastMove_;
  bool verifyPending_ = false;
  bool turnPending_ = false;   // a move was eaten; its turn change has not run yet
  bool turnChanging_ = false;  // the next-turn routine is waiting
  bool refusedUp_ = false;     // the core refused the player's release: it is sent as cancelled
  bool syncing_ = false;       // the board is being set to the core's: no colour is dealt
  bool moreAsked_ = false;
  qv::rules::ArenaLinkBuilder sent_;      // the player's steps as sent
  qv::rules::ArenaLinkBuilder received_;  // the opponent's steps as received
  std::deque<Step> pending_;
  std::optional<qv::rules::Link> heldLink_;  // the opponent's link waiting for colours
  int32_t mismatches_ = 0;
  int32_t hashMismatches_ = 0;
  int32_t reportsSent_ = 0;
  std::map<int32_t, uint64_t> hashesByMove_;
  std::shared_ptr<TemplatePoolFactory> factory_;
};
