#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/core/Routine.h"
#include "engine/core/Singleton.h"

class ArenaGameManager;
class GameManager;
class GameLogicBasic;
class Node;

// Plays the game by itself from the home screen on, through the same entry points a player's
// taps reach: the campaign tab, the present node on the map, the popup's play button, a battle
// played link by link with the board bot, the rewards popup's button back home; then again for
// the next node; then the roster tab, where it pours stored experience into a monster and
// upgrades it once through the game server. It pictures each screen and writes a report line
// per stage. Everything runs from the frame loop (one routine), so it obeys the engine's clock;
// every wait is bounded in frames and ends the run with a failure line instead of hanging.
class AutoPlay : public qv::Singleton<AutoPlay> {
 public:
  struct Settings {
    // Campaign battles to play, each on the node present at the time (a lost battle is tried
    // again, up to kTriesPerNode times, and counts once).
    int32_t battles = 2;
    // After the battles: the roster, a transfer and one upgrade.
    bool upgrade = true;
    // Last: the arena tab, a search, and one whole match against whoever the server pairs
    // this player with (the run starts a second player); pictures "arena-tab.png" and
    // "arena-battle.png" (a link mid-drag).
    bool arena = false;
    // Pictures the frame being made under this file name ("home.png"); empty: no pictures.
    std::function<void(const std::string& fileName)> screenshot;
    // Every report line as it is made (they are logged at info level too).
    std::function<void(const std::string& line)> report;
    // Called once when the bot is done, with false when it failed.
    std::function<void(bool ok)> onFinished;

    // Frame limits of the waits.
    int32_t homeFrames = 6000;   // start-up until the home screen
    int32_t settleFrames = 90;   // a screen's animations before it is pictured
    int32_t screenFrames = 900;  // a popup or a tab to show, an answer to arrive
    int32_t sceneFrames = 3600;  // a scene change (it may fetch its bundle)
    int32_t moveFrames = 1800;   // the board to take the next move
    int32_t endFrames = 3600;    // the battle's report answered and the rewards counted
    int32_t maxMoves = 200;      // moves in one battle
  };

  static constexpr int32_t kTriesPerNode = 3;
  // Frames the battle's board stays open for input before the bot draws the next link.
  static constexpr int32_t kQuietFrames = 75;

  // What one battle came to.
  struct BattleResult {
    int32_t node = 0;
    bool win = false;
    int32_t turns = 0;
    int32_t nodeAfter = 0;  // the present node the server reports afterwards
  };

  // Makes the bot at the active scene's root; it is kept across scene changes and starts on
  // the next frame.
  static AutoPlay* Create(Settings settings);

  bool Finished() const { return finished_; }
  bool Failed() const { return failed_; }
  const std::string& Failure() const { return failure_; }
  // The stage in progress ("home", "map", "popup", "battle", "endgame", "roster", "arena",
  // "done").
  const std::string& StageName() const { return stage_; }
  // The bot is waiting on the network (start-up, a scene's bundle, a server answer): a
  // headless loop gives it real time between frames.
  bool WaitingOnNetwork() const { return waitingOnNetwork_; }
  const std::vector<BattleResult>& Battles() const { return battles_; }
  const std::vector<std::string>& ReportLines() const { return lines_; }
  // Frames since the bot started.
  int64_t FramesRun() const { return frames_; }

  // Ends the run as failed at the current stage (the app calls it when its frame budget is
  // spent before the bot is done). Nothing once finished.
  void Fail(const std::string& why);

  // The profile in short, as the report shows it: "node=N gold=G exp_storage=E levels=1:1,...".
  static std::string ProfileSummary();

 protected:
  void start() override;
  void update() override;

 private:
  // Routines here take only plain values and pointers to the caller's named locals: g++ 12
  // destroys some temporaries made in a co_await expression twice (a lambda's captures, a
  // string), which corrupts what they own.
  using Check = std::function<bool()>;
  qv::Routine run();
  qv::Routine waitFor(const char* what, int32_t maxFrames, const Check* done);
  qv::Routine settle(int32_t frames);
  qv::Routine picture(const char* fileName);
  qv::Routine waitForHome();
  qv::Routine playNode();
  qv::Routine playBattle(GameManager* manager, BattleResult* result);
  qv::Routine playLink(GameManager* manager, bool pictureIt);
  qv::Routine upgradeMonster();
  qv::Routine playArena();
  // Draws the longest link on the board as a finger does; linkPlayed_ says whether it was eaten.
  qv::Routine drawLink(GameLogicBasic* board, const char* pictureName);

  void line(const std::string& text);
  void finish(bool ok);
  Node* presentNode() const;

  Settings settings_;
  std::string stage_ = "home";
  bool started_ = false;
  bool finished_ = false;
  bool failed_ = false;
  bool waitingOnNetwork_ = false;
  bool battlePictured_ = false;
  bool linkPlayed_ = false;  // the last playLink released a whole link
  int32_t mapVisits_ = 0;
  int64_t frames_ = 0;
  std::string failure_;
  std::vector<BattleResult> battles_;
  std::vector<std::string> lines_;
};
