#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/ObjRef.h"
#include "engine/core/Routine.h"
#include "engine/core/Singleton.h"
#include "game/board/ISkillBasic.h"
#include "game/rules/Board.h"
#include "game/rules/Rng.h"
#include "game/shared/DataSkill.h"
#include "game/shared/Enums.h"
#include "game/shared/GameStatic.h"
#include "protocol/Object.h"

namespace qv {
class GameObject;
class SpriteAtlas;
class SpriteRenderer;
class Transform;
}  // namespace qv
class BoardFigure;
class BoardPool;
class HexaController;
class HexBlocker;
class PlayerController;

// The hex board engine shared by the campaign and arena battle managers: the grid, linking,
// shape skills, eating, gravity and refill, move search and reshuffle, tile states and walls,
// and the boss skills. The managers override the hooks below.
class GameLogicBasic : public qv::Singleton<GameLogicBasic>, public ISkillBasic {
 public:
  static constexpr float DELTA_TIME_PER_HEX = 0.08f;
  static constexpr float TIME_TWEEN_HEX = 0.3f;
  static constexpr float TIME_DROP = 1.5f;
  static constexpr int32_t kMaxFreeTileDraws = 201;
  // Wall positions drawn before the wall skill gives up.
  static constexpr int32_t kMaxWallDraws = 1000;

  template <class T>
  using Grid = std::array<std::array<T, GameStatic::GridSizeY>, GameStatic::GridSizeX>;
  using ColourList = std::vector<std::pair<int32_t, std::vector<HexaController*>>>;
  using PathList = std::vector<std::pair<HexaController*, std::vector<qv::Vec3>>>;

  qv::ObjRef<qv::GameObject> popUpEndGame;
  int32_t countHextRemove = 0;
  ::PlayerController* PlayerController = nullptr;
  ::PlayerController* OpponentController = nullptr;
  qv::Transform* LineCenter = nullptr;
  qv::Transform* opponentPosition = nullptr;
  qv::Transform* opponentContainer = nullptr;
  qv::Transform* petContainer = nullptr;
  std::shared_ptr<qv::SpriteAtlas> GamePlayAtlas;
  qv::Transform* transformTopView = nullptr;
  qv::SpriteRenderer* spriteFullMask = nullptr;
  qv::Transform* transformGrid = nullptr;
  qv::Transform* transformBlocker = nullptr;
  qv::Transform* transformEffectWarning = nullptr;
  BoardPool* PoolManager = nullptr;
  Grid<HexaController*> gridHexa{};
  Grid<HexBlocker*> gridBlocker{};
  bool isMoving = false;
  bool AllowAction = false;
  HexaController* recentHex = nullptr;
  bool isDragging = false;
  bool isEndGame = false;
  bool isLogicEndGame = false;
  std::vector<HexaController*> listHexaLinked;
  std::vector<HexaController*> listHexaSelect;
  std::vector<HexaController*> listHexaSkill;
  std::vector<qv::ObjRef<BoardFigure>> ListMyHero;
  std::vector<qv::ObjRef<BoardFigure>> ListEnemyHero;
  BoardFigure* heroInTurn = nullptr;
  ColourList dicHexaInTurn;
  PathList dicPathTween;
  float checkTimeRecentEnter = 0;
  qv::Vec2 stepPosDrag;
  std::map<std::string, qv::ObjRef<qv::GameObject>> pairsEffectLinked;
  Enums::TypeShapeSkill currentTypeShapeSkill = Enums::TypeShapeSkill::None;
  float currentValueInTurn = 1;
  Grid<qv::Vec2> gridHexaPosition{};
  qv::ObjRef<qv::GameObject> effectShapeSkill1, effectShapeSkill2;
  int32_t MyDamageInTurn = 0;
  int32_t OpponentDamageInTurn = 0;
  int32_t stepTutorial = 0;

  // ---- hooks of the battle managers ----
  virtual void initAsset() {}
  virtual qv::GameObject* GetPrefabPetById(int32_t) { return nullptr; }
  virtual void CheckLogicEndGame() {}
  virtual void CallNextBoss() {}
  virtual void CallNextTurn() {}
  virtual void showEndGame(bool) {}
  virtual qv::Routine showPopupEndGame(Enums::StatusGame statusGame, std::string response);
  virtual void initBoard();
  virtual HexaController* initHexa(int32_t x, int32_t y, qv::Vec3 position, int32_t branch,
                                   Enums::TypeHexa typeHexa);
  virtual void removeStepTutorial() {}
  virtual void callActionEatAllHexa(bool arenaOpponent);
  virtual void showTutorial() {}
  virtual void showOpponentEffectedWhenAction(int32_t, bool) {}
  virtual void checkHeroAttack(bool arenaOpponent);
  virtual void CheckShowEffectWarning() {}
  virtual int32_t getCurrentBossIndex() { return 0; }
  // The opponent's arena steps, with the private message's object.
  virtual void OnReceiveDataStart(const qv::proto::Object&) {}
  virtual void OnReceiveDataDrag(const qv::proto::Object&) {}
  virtual void OnReceiveDataUp(const qv::proto::Object&) {}
  // The opponent's state hash after it replayed this device's link ("SendArenaDataHash").
  virtual void OnReceiveDataHash(const qv::proto::Object&) {}
  // Whether the player's own press may start a drag now, beyond the board's own checks (the
  // arena: only on the player's turn, once the last move has played out).
  virtual bool acceptsLocalPress() const { return true; }
  virtual void sendServerMouseDown(HexaController*) {}
  virtual void sendServerMouseDrag(HexaController*) {}
  virtual void sendServerMouseUp(bool) {}
  // Sounds and music of the board ("piece_Buzz", "Boss_Skill", "GamePlay"), played by the sound
  // controller when there is one.
  // The prefix of the tile pictures' palette: "" (the normal tiles) or "hc_" (the player's
  // high-contrast palette, which the battle managers read from the settings above the board).
  virtual std::string tilePalette() const { return ""; }
  virtual void playBoardSound(const std::string& name);
  virtual void playBoardMusic(const std::string& name);
  // The campaign node being played (node 1 takes the tutorial colours).
  virtual int32_t CurrentNodeCampaign() const { return 0; }
  // Skill numbers of the casting boss (chance roll on the board stream).
  virtual DataSkill GetDataSkillGamePlay(int32_t skillId);

  // ---- a board set up from outside (the simulator, tests); unset: the usual rules ----
  // Called once on the empty grid just before the first fill; it may put tiles (with a path to
  // their cell, so they land like new tiles) and walls. The fill then drops new tiles into the
  // columns whose top cell it left empty.
  std::function<void(GameLogicBasic&)> firstBoardProvider;
  // The colour of the next new tile; none: the board's own choice (the tutorial colours on node 1,
  // then a random colour of the party).
  std::function<std::optional<int32_t>()> newColourSource;

  // ---- the rules core ----
  // The board as the rules core sees it: each tile's colour and state, each blocker's walls.
  qv::rules::Board snapshot() const;
  // Sets the tiles and walls to the rules core's board at once (no animation): tiles that differ
  // are remade in place, missing ones made, extra ones given back to the pool.
  void showBoardOf(const qv::rules::Board& board);
  // The board's decisions. Each one follows the rules core on this board with the board's own
  // stream; a battle played by the rules core (GameManager) gives the core's decisions instead,
  // so the board shows exactly what the core decided.
  // The move check: whether a link of three can be drawn now.
  virtual bool decideHasMove();
  // The cell a mud tile spreads onto at the end of a turn (invalid: none).
  virtual qv::rules::Cell chooseMudSpread();
  // How a reshuffle deals the tiles: (from, to) per tile.
  virtual void chooseReshuffle(std::vector<std::pair<qv::rules::Cell, qv::rules::Cell>>* moves);
  // The tile the freeze or mud skill covers (invalid: none was found).
  virtual qv::rules::Cell chooseFreeTile();
  // Where the wall skill puts its wall; false when no position was found.
  virtual bool chooseWallPosition(qv::rules::Cell* cell, Enums::DirectionHex* side);
  // The tiles the heal skill eats.
  virtual qv::rules::CellList chooseHealTiles();
  // Whether the boss's skill takes effect is the skill's own roll (GetDataSkillGamePlay).
  // A boss starts an action on the board (skill id, 0 for its normal attack).
  virtual void beginBossAction(int32_t) {}
  // The board is still playing out a move's decisions (falls, refill, reshuffle, a skill's
  // flight); a boss's action waits for it.
  virtual bool BoardBusy() const { return reshuffling_ || pendingEffects_ > 0; }
  // The last move has steps still to show (the boss answers a second after the hit, once the
  // tiles have landed): a new link waits for them, or it would start before the boss's answer
  // that the move decided.
  virtual bool MoveStillShowing() const { return false; }
  // The cells the head of the current (or last) drag visited, in order: the move as the rules
  // core takes it.
  const std::vector<qv::rules::Cell>& LinkPath() const { return linkPath_; }

  // ---- geometry and neighbours ----
  HexaController* getCellTopLeft(int32_t x, int32_t y) const;
  HexaController* getCellTopRight(int32_t x, int32_t y) const;
  HexaController* getCellBotLeft(int32_t x, int32_t y) const;
  HexaController* getCellBotRight(int32_t x, int32_t y) const;
  HexaController* getCellBotMid(int32_t x, int32_t y) const;
  HexaController* getCellTopMid(int32_t x, int32_t y) const;
  template <class T>
  static T getObjectTopLeft(int32_t x, int32_t y, const Grid<T>& g);
  template <class T>
  static T getObjectTopRight(int32_t x, int32_t y, const Grid<T>& g);
  template <class T>
  static T getObjectBotLeft(int32_t x, int32_t y, const Grid<T>& g);
  template <class T>
  static T getObjectBotRight(int32_t x, int32_t y, const Grid<T>& g);
  template <class T>
  static T getObjectBotMid(int32_t x, int32_t y, const Grid<T>& g);
  template <class T>
  static T getObjectTopMid(int32_t x, int32_t y, const Grid<T>& g);
  template <class T>
  static T getObjectHere(int32_t x, int32_t y, const Grid<T>& g);
  std::optional<std::string> getPosCellTopLeft(int32_t x, int32_t y) const;
  std::optional<std::string> getPosCellTopRight(int32_t x, int32_t y) const;
  std::optional<std::string> getPosCellTopMid(int32_t x, int32_t y) const;
  std::optional<std::string> getPosCellBotMid(int32_t x, int32_t y) const;
  std::optional<std::string> getPosCellBotRight(int32_t x, int32_t y) const;
  std::optional<std::string> getPosCellBotLeft(int32_t x, int32_t y) const;
  // Order: top-left, top-right, bottom-left, bottom-right, bottom, top.
  std::vector<HexaController*> getAllNeighbor(int32_t x, int32_t y, bool checkNull,
                                              bool checkLogicLink) const;
  // The same into a fixed array (no allocation); returns the count written.
  int getAllNeighborInto(int32_t x, int32_t y, bool checkNull, bool checkLogicLink,
                         std::array<HexaController*, 6>& out) const;

  // ---- set-up and small services ----
  void initBasic();
  void setUpGameStatic();
  void setupBoardStartGame();
  void SetAllowAction(bool allow);
  void setUpBattle();
  int32_t getBranchByListPet();
  BoardFigure* GetRandomPostionMyHero();
  BoardFigure* GetRandomPostionOpponentHero();
  void showAllBoardDark();
  void showAllBoardNormal();
  // Calls fn for every tile on the board in board order.
  template <class F>
  void forEachTile(F&& fn) const {
    for (int32_t x = 0; x < GameStatic::GridSizeX; ++x)
      for (int32_t y = 0; y < maxY(x); ++y)
        if (gridHexa[size_t(x)][size_t(y)]) fn(gridHexa[size_t(x)][size_t(y)]);
  }
  static int32_t maxY(int32_t x);
  HexaController* at(int32_t x, int32_t y) const;
  HexBlocker* blockerAt(int32_t x, int32_t y) const;
  // The pointer in world units, as the last pointer event said.
  void SetPointerWorld(qv::Vec2 world) { pointerWorld_ = world; }
  qv::Vec2 PointerWorld() const { return pointerWorld_; }

  // ---- linking ----
  // Presses of the local player on the board's tiles so far, taken or not (the hint after idle
  // watches it).
  int32_t TouchCount() const { return touches_; }
  void HandleMouseDown(HexaController* hexa, bool arenaOpponent);
  void HandleMouseEnter(HexaController* hexa);
  void HandleMouseUp(HexaController* hexa, bool arenaOpponent);
  void drawLinkCell(HexaController* hexa, bool arenaOpponent);
  void cancelDrag(bool isClear, bool arenaOpponent, bool isFocusBoard);
  void clearRecentDrag(bool isFocusBoard);
  void showFocusBoard(bool show, HexaController* pressed);
  void checkDirectionHexa(Enums::DirectionDrag direction);
  void setRecentCell(HexaController* hexa);
  std::vector<HexaController*> getPathLinked(HexaController* from, HexaController* to);
  static int32_t GetDistance(const HexaController* a, const HexaController* b);
  BoardFigure* getHeroByBranch(int32_t branch, bool arenaOpponent) const;

  // ---- shape skills ----
  std::vector<HexaController*> getListVertical(HexaController* pointHex) const;
  std::vector<HexaController*> getListHorizontal(HexaController* pointHex) const;
  std::vector<HexaController*> getListHorizontalAndVertical(HexaController* pointHex) const;
  void addListToListSkill(const std::vector<HexaController*>& list);
  void resetListHexaSkill();
  std::vector<HexaController*> mergeToFinalList() const;
  void addHexaToDictionary(HexaController* hexa);
  int32_t getRealCountHexInListSkill() const;
  qv::Vec2 getStartPositionShape(HexaController* lastHex, Enums::TypeShapeSkill type) const;
  qv::Vec2 getEndPositionShape(HexaController* lastHex, Enums::TypeShapeSkill type) const;
  void showTypeShapeSkill(HexaController* lastHex);
  void clearShapeSkill();
  void showEffectListEaten();
  // Counted tiles of a colour in dicHexaInTurn (0 when absent).
  int32_t CountInTurn(int32_t branch) const;

  // ---- eating ----
  qv::Routine runActionEatAllHexa(bool arenaOpponent);
  void runActionOneHexa(HexaController* tile, bool isComplete, bool isDrag, bool arenaOpponent);
  void RemoveCell(int32_t x, int32_t y);
  void ActionEffectMoving(int32_t branch, qv::Vec3 position, qv::Vec3 target, float speed,
                          std::function<void()> onComplete);
  qv::GameObject* showEffectMoving(int32_t branch, qv::Vec3 position, qv::Vec3 target,
                                   qv::Vec3& targetPosition);
  static std::string getTypeEffectActive(int32_t br);
  static std::string getTypeEffectExploActive(int32_t br);
  static std::string getTypeEffectAbsorbAttack(int32_t br);
  void callHeroAttack(bool arenaOpponent);
  // Praise sprite for a total, empty when none.
  static std::string PraiseSprite(int32_t total);

  // ---- gravity and refill ----
  qv::Routine coroutineDrop();
  void dropCell();
  // Settles the grid only (no animation); true when something moved.
  bool settleGrid();
  bool checkHexaMove(HexaController* hexa);
  bool checkCanHexMoveToPos(int32_t x, int32_t y, Enums::DirectionHex direction,
                            bool checkAbove) const;
  void addPathTween(HexaController* cell, qv::Vec3 target);
  void showTweenDrop();
  qv::Routine callAddCell(bool isInit);
  void showTweenAdd(bool changeBoard, bool isInit);
  void completeActionBoard(bool isInit);
  // New tiles' colours on node 1, in order.
  static const std::vector<int32_t>& TutorialColours();

  // ---- move search and reshuffle ----
  bool isHaveMove() const;
  // From the no-move notice until the reshuffled tiles have landed; no link starts meanwhile.
  bool Reshuffling() const { return reshuffling_; }
  void checkTrueBoard();
  void showChangeBoard();
  qv::Routine showCurrentBoard(std::vector<HexaController*> listTemp);

  // ---- tile states and walls ----
  void initBlocker(int32_t x, int32_t y, int32_t direct, int32_t turnBlocker);
  void checkBlockerRemain();
  std::optional<std::string> getPosGenarateHexBlocker();
  void CheckActionHexEveryTurn(bool isInit);

  // ---- boss skills ----
  void ShowFullMask(std::function<void()> callBack);
  void HideFullMask();
  void ActiveSkill(BoardFigure* hero, int32_t skillId);
  void ActiveSkill0(BoardFigure* bossAction);
  void ActiveSkill1(BoardFigure* bossAction) override;
  void ActiveSkill2(BoardFigure* bossAction);
  void ActiveSkill3(BoardFigure* bossAction);
  void ActiveSkill4(BoardFigure* bossAction);
  void ActiveSkillAnVienHoiMau(BoardFigure* bossAction);
  qv::Routine checkHeroCallBackAfterSkill(qv::ObjRef<BoardFigure> bossAction);
  BoardFigure* getCurrentHeroTarget() const;
  HexaController* getRandomHexa();

 protected:
  void awake() override;
  void update() override;

  // The board's own random stream (new colours, reshuffles, mud, the boss's picks), seeded from
  // the engine's board stream at every battle start.
  qv::rules::Rng boardRng_;
  // Puts the core's settled paths on the tiles (grid cells, names, waypoints).
  void applyPaths(const std::vector<qv::rules::TilePath>& paths);

  // Objects the board takes from the pool or makes as one-off copies.
  qv::GameObject* poolGet(const std::string& name);
  void poolGiveBack(qv::GameObject* object, float delay);
  qv::GameObject* makeCopy(const std::string& name, qv::Transform* parent);

 private:
  static std::string pairKey(const HexaController* a, const HexaController* b);
  void freezeOrMudSkill(BoardFigure* boss, int32_t skillId, bool mud);
  HexaController* drawFreeTile();
  // The move check after a boss's action (or its mud landing).
  void checkBoardAfterSkill();
  void startShapeLines(HexaController* head);

  qv::Vec2 pointerWorld_;
  bool reshuffling_ = false;
  // Skill effects in flight (the ice ball, the mud clod).
  int32_t pendingEffects_ = 0;
  std::vector<qv::rules::Cell> linkPath_;
  int32_t tilesLanded_ = 0;
  int32_t tilesToLand_ = 0;
  int32_t touches_ = 0;
};

// ---- grid lookups (any 9 x 6 grid) ----

template <class T>
T GameLogicBasic::getObjectHere(int32_t x, int32_t y, const Grid<T>& g) {
  if (x < 0 || x >= GameStatic::GridSizeX || y < 0 || y >= GameStatic::GridSizeY) return T{};
  return g[size_t(x)][size_t(y)];
}
template <class T>
T GameLogicBasic::getObjectTopMid(int32_t x, int32_t y, const Grid<T>& g) {
  return y >= 1 ? getObjectHere(x, y - 1, g) : T{};
}
template <class T>
T GameLogicBasic::getObjectBotMid(int32_t x, int32_t y, const Grid<T>& g) {
  return y + 1 < GameStatic::GridSizeY ? getObjectHere(x, y + 1, g) : T{};
}
template <class T>
T GameLogicBasic::getObjectTopLeft(int32_t x, int32_t y, const Grid<T>& g) {
  const int32_t row = (x % 2 == 0) ? y - 1 : y;
  return (x >= 1 && row >= 0) ? getObjectHere(x - 1, row, g) : T{};
}
template <class T>
T GameLogicBasic::getObjectTopRight(int32_t x, int32_t y, const Grid<T>& g) {
  const int32_t row = (x % 2 == 0) ? y - 1 : y;
  return (x + 1 < GameStatic::GridSizeX && row >= 0) ? getObjectHere(x + 1, row, g) : T{};
}
template <class T>
T GameLogicBasic::getObjectBotLeft(int32_t x, int32_t y, const Grid<T>& g) {
  const int32_t row = (x % 2 == 0) ? y : y + 1;
  return (x >= 1 && row < GameStatic::GridSizeY) ? getObjectHere(x - 1, row, g) : T{};
}
template <class T>
T GameLogicBasic::getObjectBotRight(int32_t x, int32_t y, const Grid<T>& g) {
  const int32_t row = (x % 2 == 0) ? y : y + 1;
  return (x + 1 < GameStatic::GridSizeX && row < GameStatic::GridSizeY)
             ? getObjectHere(x + 1, row, g)
             : T{};
}
