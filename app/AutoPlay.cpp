/*
 * Plays the campaign and the roster as coroutines that a single frame-loop routine awaits in turn.
 * run() waits for the home screen, then has playNode() open the present node's popup and hand over
 * to playBattle(), which makes its moves through playLink(); upgradeMonster() comes last. These
 * steps return no values: results travel through BattleResult, linkPlayed_ and failed_. Fail()
 * sets failed_, and since it can also be called from outside while a step is suspended, code has
 * to test the flag after a wait before it touches the scene. finish() closes the run once,
 * whatever the outcome.
 */
#include "app/AutoPlay.h"

#include <memory>
#include <utility>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/ObjRef.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/battle/GameManager.h"
#include "game/battle/GameManagerBot.h"
#include "game/battle/PopUpEndGame.h"
#include "game/screens/CampaignController.h"
#include "game/screens/HomeController.h"
#include "game/screens/MonsterIcon.h"
#include "game/screens/MonstersController.h"
#include "game/screens/Node.h"
#include "game/screens/PopupNode.h"
#include "game/services/MainGameController.h"
#include "game/services/PopUpAlert.h"
#include "game/services/PopUpController.h"
#include "game/services/UserInfo.h"
#include "game/shared/GameUtilities.h"
#include "game/shared/HeroData.h"

namespace {

std::string activeSceneName() {
  qv::Engine* engine = qv::Engine::current();
  return engine ? engine->scenes().activeScene().name() : std::string();
}

// Null counts as inactive, so a check can be handed a pointer that the scene has not filled in.
bool active(const qv::Component* c) {
  return c && c->gameObject()->activeInHierarchy();
}

bool buttonShown(const qv::Button* b) {
  return b && b->gameObject()->activeInHierarchy();
}

// The alert popup's title while one is open, else empty.
std::string openAlert() {
  auto* popups = PopUpController::Instance();
  // CanAction() returning true is taken as no popup being open. Past this point the result is
  // never empty, because waitFor() reads empty as "no alert"; a missing or blank title becomes
  // "(an alert)".
  if (!popups || popups->CanAction()) return {};
  const PopUpAlert* alert = popups->PopUpAlert;
  if (alert && alert->textTitle && !alert->textTitle->text().empty())
    return alert->textTitle->text();
  return "(an alert)";
}

// On the home screen with the map built.
bool onHome() {
  // The scene name is tested along with the controllers, so the wait after a battle stays false
  // while the battle scene is still the active one.
  if (activeSceneName() != "HomeScene" || !HomeController::Instance()) return false;
  auto* main = MainGameController::Instance();
  return main && main->stage() == MainGameController::Stage::LoggedIn &&
         CampaignController::Instance();
}

}  // namespace

AutoPlay* AutoPlay::Create(Settings settings) {
  qv::GameObject* go = qv::GameObject::create("AutoPlay");
  auto* bot = go->addComponent<AutoPlay>();
  // The settings arrive after addComponent(), so nothing may read them during that call; start()
  // is what launches run().
  bot->settings_ = std::move(settings);
  return bot;
}

std::string AutoPlay::ProfileSummary() {
  std::string out = "node=" + std::to_string(UserInfo::Node) +
                    " gold=" + std::to_string(UserInfo::Gold) +
                    " exp_storage=" + std::to_string(UserInfo::ExpStorage) +
                    " power=" + std::to_string(UserInfo::Power) + " levels=";
  // Stays true until an entry has been written, so a skipped null entry leaves no stray comma.
  // Monster 1 at level 3 and monster 4 at level 2 give "levels=1:3,4:2"; a list that is missing,
  // empty or all null gives "levels=none".
  bool first = true;
  if (UserInfo::ListMonster) {
    for (const auto& [id, data] : *UserInfo::ListMonster) {
      if (!data) continue;
      out += (first ? "" : ",") + std::to_string(id) + ":" + std::to_string(data->GetLevel());
      first = false;
    }
  }
  if (first) out += "none";
  return out;
}

void AutoPlay::start() {
  // Keeps a repeated call from launching a second run() over the same state.
  if (started_) return;
  started_ = true;
  startRoutine(run());
}

void AutoPlay::update() {
  if (!finished_) ++frames_;
}

void AutoPlay::line(const std::string& text) {
  const std::string full = "autoplay: " + text;
  // Stored before the callback, so a report handler that looks at ReportLines() already finds this
  // line there.
  lines_.push_back(full);
  qv::Log::info(full);
  if (settings_.report) settings_.report(full);
}

void AutoPlay::Fail(const std::string& why) {
  // The first outcome stands: a later failure changes neither failure_ nor what was reported.
  if (finished_) return;
  // Raised before finish(), so onFinished already sees Failed() as true. The routines are not
  // cancelled here; they stop by themselves when they next test the flag.
  failed_ = true;
  failure_ = stage_ + ": " + why;
  waitingOnNetwork_ = false;
  qv::Log::error("autoplay: " + failure_);
  line("FAILED stage=" + stage_ + " frames=" + std::to_string(frames_) + ": " + why);
  finish(false);
}

void AutoPlay::finish(bool ok) {
  if (finished_) return;
  // Set before the callback, so a Fail() made from inside onFinished returns at once and the
  // callback is not entered twice.
  finished_ = true;
  if (ok) line("done frames=" + std::to_string(frames_));
  if (settings_.onFinished) settings_.onFinished(ok);
}

Node* AutoPlay::presentNode() const {
  for (Node* node : qv::GameObject::findObjectsOfType<Node>(false)) {
    // Both tests are needed: a map still drawn for earlier progress can show a Present node whose
    // number is no longer UserInfo::Node.
    if (node->statusNode == Node::StatusNode::Present && node->node == UserInfo::Node) return node;
  }
  return nullptr;
}

// ---- waits ----

qv::Routine AutoPlay::waitFor(const char* what, int32_t maxFrames, const Check* done) {
  // The condition is tested before the limit, so it gets a last look after the final frame. With
  // maxFrames 2 it is tested at frames 0, 1 and 2 with two yields in between, and the third false
  // fails the run. A condition that already holds costs no frame. what and done are read across
  // suspensions, so the caller has to keep both alive until the wait ends.
  for (int32_t frame = 0; !failed_ && !(*done)(); ++frame) {
    if (frame >= maxFrames) {
      std::string alert = openAlert();
      Fail(std::string(what) + ": not within " + std::to_string(maxFrames) + " frames" +
           (alert.empty() ? std::string() : " (alert open: \"" + alert + "\")"));
      co_return;
    }
    co_await qv::NextFrame{};
  }
}

qv::Routine AutoPlay::settle(int32_t frames) {
  // Stops early when Fail() is called from outside during the pause.
  for (int32_t i = 0; i < frames && !failed_; ++i)
    co_await qv::NextFrame{};
}

qv::Routine AutoPlay::picture(const char* fileName) {
  // Without a screenshot callback no frame is spent here, so frame counts differ between runs with
  // and without pictures.
  if (failed_ || !settings_.screenshot) co_return;
  settings_.screenshot(fileName);
  // The picture is taken at the end of this frame; nothing changes before it.
  co_await qv::NextFrame{};
}

qv::Routine AutoPlay::waitForHome() {
  waitingOnNetwork_ = true;
  const Check home = onHome;
  co_await waitFor("start-up to reach the home screen", settings_.homeFrames, &home);
  waitingOnNetwork_ = false;
}

// ---- the run ----

qv::Routine AutoPlay::run() {
  stage_ = "home";
  co_await waitForHome();
  if (failed_) co_return;
  auto* main = MainGameController::Instance();
  line("start " + ProfileSummary() +
       " bundles_downloaded=" + std::to_string(main ? main->countNewAsset : 0));
  co_await settle(settings_.settleFrames);
  co_await picture("home.png");
  // A playNode() that returns without failing has won its node, so the next turn starts from
  // whichever node is present by then.
  for (int32_t b = 0; b < settings_.battles && !failed_; ++b)
    co_await playNode();
  if (failed_) co_return;
  if (settings_.battles > 0) {
    // Back home after the last battle: the map with the next node present.
    co_await settle(settings_.settleFrames);
    // playNode() has already counted one visit per attempt, so the name here is map2.png at the
    // earliest. Two battles won at the first try give map.png, map2.png and then map3.png.
    ++mapVisits_;
    std::string mapPicture = "map" + std::to_string(mapVisits_) + ".png";
    co_await picture(mapPicture.c_str());
    // A missing present node is only reported here; the run still goes on to the upgrade.
    line("map node=" + std::to_string(UserInfo::Node) +
         (presentNode() ? " present" : " NOT shown as present"));
  }
  if (settings_.upgrade) {
    co_await upgradeMonster();
    if (failed_) co_return;
  }
  stage_ = "done";
  line("end " + ProfileSummary());
  finish(true);
}

qv::Routine AutoPlay::playNode() {
  // Each attempt starts again from the map, as playBattle() ends on the home screen. A win returns
  // from inside the loop, so falling out of it without a failure means that every attempt was
  // lost.
  for (int32_t attempt = 1; attempt <= kTriesPerNode && !failed_; ++attempt) {
    stage_ = "map";
    HomeController* home = HomeController::Instance();
    if (!home) {
      Fail("no home screen");
      co_return;
    }
    home->OnShowCampaign();
    // A named local, because waitFor() holds on to its c_str() while suspended.
    std::string what = "the present node " + std::to_string(UserInfo::Node) + " on the map";
    const Check nodeShown = [this] { return presentNode() != nullptr; };
    co_await waitFor(what.c_str(), settings_.screenFrames, &nodeShown);
    if (failed_) co_return;
    // The map centres the present node: picture it when it has stopped.
    qv::Vec2 last{1e9f, 1e9f};
    int32_t still = 0;
    // Still means ten checks in a row that each read the same position as the one before. last
    // starts far away so that the first reading does not match; a map at rest therefore passes on
    // the eleventh check. Any change sets the count back to 0. The captured references point into
    // this coroutine's frame, which stays alive during the wait.
    const Check mapStill = [&last, &still] {
      auto* map = CampaignController::Instance();
      if (!map || !map->mapContainer) return false;
      const qv::Vec2 now = map->GetLocalPositionMap();
      still = now.x == last.x && now.y == last.y ? still + 1 : 0;
      last = now;
      return still >= 10;
    };
    co_await waitFor("the map to stop moving", settings_.screenFrames, &mapStill);
    if (failed_) co_return;
    co_await settle(settings_.settleFrames);
    ++mapVisits_;
    std::string mapPicture = "map.png";
    if (mapVisits_ > 1) mapPicture = "map" + std::to_string(mapVisits_) + ".png";
    co_await picture(mapPicture.c_str());
    // Looked up again, since a pointer taken before the waits could belong to a node that is gone
    // by now.
    Node* node = presentNode();
    if (!node) {
      Fail("the present node left the map");
      co_return;
    }
    BattleResult result;
    result.node = node->node;
    line("map node=" + std::to_string(result.node) + " present attempt=" + std::to_string(attempt));

    stage_ = "popup";
    // A tap: press and release with the map unmoved.
    node->handleDown();
    node->handleTap();
    auto* map = CampaignController::Instance();
    // A missing map or popup gives null, which active() treats as closed, so it surfaces as a
    // time-out of the next wait.
    PopupNode* popup = map ? map->popupNode : nullptr;
    const Check popupOpen = [popup] { return active(popup); };
    co_await waitFor("the node popup to open", settings_.screenFrames, &popupOpen);
    if (failed_) co_return;
    co_await settle(settings_.settleFrames / 2);
    // battles_ gains its first entry when an attempt is over, so later attempts are not pictured.
    if (battles_.empty()) co_await picture("popup.png");
    // Tested again because the popup may have closed or changed while it settled, and the battle
    // would then be booked under the wrong node.
    if (!active(popup) || popup->node != result.node) {
      Fail("the popup is not the present node's");
      co_return;
    }
    // Tested before play is pressed, so a shortage is reported with the cost and the power at
    // hand.
    if (!popup->HasEnoughPower()) {
      Fail("node " + std::to_string(result.node) + " costs " + std::to_string(popup->powerCost) +
           " power and the player has " + std::to_string(UserInfo::Power) + " (" +
           (popup->txtPlayNotice ? popup->txtPlayNotice->text() : std::string()) + ")");
      co_return;
    }

    stage_ = "battle";
    if (popup->btnPlay) {
      popup->btnPlay->onClick().invoke();
    } else {
      popup->onPlayGame();
    }
    waitingOnNetwork_ = true;
    const Check battleOpen = [] {
      // The scene name alone is not enough: playBattle() starts from the GameManager, so that has
      // to exist too.
      return activeSceneName() == "CampaignScene" &&
             qv::GameObject::findObjectOfType<GameManager>() != nullptr;
    };
    co_await waitFor("the battle scene to open", settings_.sceneFrames, &battleOpen);
    waitingOnNetwork_ = false;
    if (failed_) co_return;
    co_await playBattle(qv::GameObject::findObjectOfType<GameManager>(), &result);
    if (failed_) co_return;
    // Losses are recorded as well, so Battles() can outgrow settings_.battles: two battles with
    // one loss on the way leave three entries.
    battles_.push_back(result);
    if (result.win) co_return;
  }
  if (!failed_)
    Fail("node " + std::to_string(UserInfo::Node) + " lost " + std::to_string(kTriesPerNode) +
         " times");
}

qv::Routine AutoPlay::playBattle(GameManager* manager, BattleResult* result) {
  // Read anew after each wait, because the scene can close and take the manager with it while this
  // routine is suspended; null is the sign of that.
  qv::ObjRef<GameManager> ref(manager);
  const int32_t goldBefore = UserInfo::Gold;
  const int64_t storageBefore = UserInfo::ExpStorage;
  waitingOnNetwork_ = true;
  const Check boardReady = [ref] {
    GameManager* m = ref.get();
    // A vanished manager or an ended battle also counts as ready. The wait then ends at once and
    // the loop below tells the cases apart, instead of running out its frames.
    return !m || m->isEndGame || GameManagerBot::Ready(*m);
  };
  co_await waitFor("the board to open", settings_.sceneFrames, &boardReady);
  waitingOnNetwork_ = false;
  int32_t moves = 0;
  int32_t refused = 0;
  while (!failed_) {
    GameManager* m = ref.get();
    if (!m) {
      Fail("the battle scene closed during the battle");
      co_return;
    }
    if (m->isEndGame) break;
    // Only accepted links count towards this limit. With maxMoves at 200, the run fails if the
    // battle is still open after the 200th.
    if (moves >= settings_.maxMoves) {
      Fail("no end after " + std::to_string(moves) + " moves");
      co_return;
    }
    // Tutorial steps are not pictured. battlePictured_ is set only after a link was taken, so a
    // refused link leaves the picture to the next one.
    const bool pictureIt = !battlePictured_ && m->stepTutorial == 0;
    co_await playLink(m, pictureIt);
    if (failed_) co_return;
    // refused counts attempts in a row that came to nothing, including those where the board had
    // no link to offer. One accepted link clears it; 30 are tolerated and the 31st fails the run.
    if (linkPlayed_) {
      ++moves;
      refused = 0;
      if (pictureIt) battlePictured_ = true;
    } else if (++refused > 30) {
      Fail("the board refused " + std::to_string(refused) + " links in a row");
      co_return;
    }
    std::string what = "the board to take move " + std::to_string(moves + 1);
    co_await waitFor(what.c_str(), settings_.moveFrames, &boardReady);
  }
  if (failed_) co_return;
  result->turns = moves;

  stage_ = "endgame";
  waitingOnNetwork_ = true;
  const Check rewardsShown = [ref] {
    GameManager* g = ref.get();
    // The popup must be finished and show a button, because the code below reads its result and
    // then presses one.
    if (!g || !active(g->popUp) || !g->popUp->Finished()) return false;
    return buttonShown(g->popUp->btnOkay) || buttonShown(g->popUp->btnQuit);
  };
  co_await waitFor("the rewards popup with its buttons", settings_.endFrames, &rewardsShown);
  waitingOnNetwork_ = false;
  if (failed_) co_return;
  co_await settle(settings_.settleFrames);
  GameManager* m = ref.get();
  if (!m) {
    Fail("the battle scene closed under the rewards popup");
    co_return;
  }
  PopUpEndGame* popUp = m->popUp;
  // Read and reported before the button is pressed, since that leaves the scene and may take the
  // popup with it.
  result->win = popUp->IsWin();
  result->nodeAfter = UserInfo::Node;
  if (battles_.empty()) co_await picture("endgame.png");
  line("battle node=" + std::to_string(result->node) + " result=" + (result->win ? "win" : "lose") +
       " turns=" + std::to_string(result->turns) + " gold=" + std::to_string(goldBefore) + "->" +
       std::to_string(UserInfo::Gold) + " exp_storage=" + std::to_string(storageBefore) + "->" +
       std::to_string(UserInfo::ExpStorage) + " present_node=" + std::to_string(UserInfo::Node));

  // Back home: the popup's own button ("next" after a win, "quit" after a loss).
  stage_ = "home";
  qv::Button* back = buttonShown(popUp->btnOkay) ? popUp->btnOkay : popUp->btnQuit;
  back->onClick().invoke();
  waitingOnNetwork_ = true;
  const Check home = onHome;
  co_await waitFor("the home screen after the battle", settings_.sceneFrames, &home);
  waitingOnNetwork_ = false;
}

qv::Routine AutoPlay::playLink(GameManager* manager, bool pictureIt) {
  qv::ObjRef<GameManager> ref(manager);
  // Cleared first, so each early return below reads as a refusal in playBattle().
  linkPlayed_ = false;
  GameManagerBot::Link link;
  if (manager->stepTutorial > 0) {
    // The hand's path, as a finger follows it (it may step back over a cell).
    const auto& cells = GameManager::TutorialCells(manager->stepTutorial);
    link.assign(cells.begin(), cells.end());
  }
  // Also covers a tutorial step whose path has no cells.
  if (link.empty()) link = GameManagerBot::LongestLink(*manager);
  if (link.empty()) {
    // No link on the board: it reshuffles by itself.
    co_await qv::NextFrame{};
    co_return;
  }
  // The board's own pointer handlers, one cell a frame, as a finger drags; the pointer stands on
  // the cell just reached (the board drops a drag whose pointer strays above the party).
  auto pointAt = [](GameManager& m, std::pair<int32_t, int32_t> cell) {
    m.SetPointerWorld(m.gridHexaPosition[size_t(cell.first)][size_t(cell.second)]);
  };
  pointAt(*manager, link.front());
  manager->HandleMouseDown(manager->at(link.front().first, link.front().second), false);
  // The press started no drag. The frame spent here matters, as it does for the empty link above:
  // while the board still counts as ready, playBattle()'s wait does not yield, and all the
  // tolerated refusals could be used up within one frame.
  if (!manager->isDragging) {
    co_await qv::NextFrame{};
    co_return;
  }
  for (size_t i = 1; i < link.size(); ++i) {
    // The board takes one entered cell per 0.02 s: two frames a cell.
    co_await qv::NextFrame{};
    co_await qv::NextFrame{};
    // If the battle has gone, linkPlayed_ is still false and playBattle() reports the closed
    // scene.
    GameManager* m = ref.get();
    if (!m) co_return;
    pointAt(*m, link[i]);
    m->HandleMouseEnter(m->at(link[i].first, link[i].second));
  }
  // Gives the last cell a frame before the release. A link of 5 cells takes 4 * 2 + 1 = 9 frames
  // from press to release, and one more when it is pictured mid-drag.
  co_await qv::NextFrame{};
  if (pictureIt) co_await picture("battle.png");
  if (GameManager* m = ref.get()) {
    m->HandleMouseUp(m->at(link.back().first, link.back().second), false);
    // A link the board takes starts resolving at once; a refused one is dropped.
    linkPlayed_ = m->isMoving || !m->AllowAction;
  }
}

qv::Routine AutoPlay::upgradeMonster() {
  stage_ = "roster";
  HomeController* home = HomeController::Instance();
  if (!home) {
    Fail("no home screen");
    co_return;
  }
  home->OnShowMonsters();
  // The tab is read back at once, so a refusal gets its own message instead of a time-out.
  if (home->currentTab != HomeController::kTabMonsters) {
    Fail("the roster tab refused to open (the map's tutorial overlay is up?)");
    co_return;
  }
  const Check rosterShown = [] {
    auto* roster = MonstersController::Instance();
    return active(roster) && roster->isDataReady && !roster->monsterIcons.empty();
  };
  co_await waitFor("the roster to show its monsters", settings_.screenFrames, &rosterShown);
  if (failed_) co_return;
  co_await settle(settings_.settleFrames / 2);
  MonstersController* roster = MonstersController::Instance();
  // The first monster, in the row's order, that stored experience and gold can upgrade.
  MonsterIcon* chosen = nullptr;
  std::shared_ptr<HeroData> data;
  std::string best;
  for (MonsterIcon* icon : roster->monsterIcons) {
    auto d = icon ? GameUtilities::GetHeroData(icon->MonsterId) : nullptr;
    if (!d) continue;
    // One figure serves as both the experience needed and the gold compared below. For a level 3
    // monster it is the entry for level 4.
    const int32_t required = GameUtilities::GetRequireUpgradeByLevel(d->GetLevel() + 1);
    // Keeps the numbers of the first monster that has data, so a failure can say how far off it
    // was.
    if (best.empty()) {
      best = "monster " + std::to_string(d->GetID()) + " level " + std::to_string(d->GetLevel()) +
             " exp " + std::to_string(d->GetExp()) + " + stored " +
             std::to_string(UserInfo::ExpStorage) + " of " + std::to_string(required) + ", gold " +
             std::to_string(UserInfo::Gold);
    }
    if (GameUtilities::CheckCanUpgradePet(*d) && UserInfo::Gold >= required) {
      chosen = icon;
      data = d;
      break;
    }
  }
  if (!chosen) {
    Fail("no monster can be upgraded yet (" + best + ")");
    co_return;
  }
  // Copied out now, because data is a shared record whose level and experience are expected to
  // change below.
  const int32_t id = data->GetID();
  const int32_t levelBefore = data->GetLevel();
  const int64_t expBefore = data->GetExp();
  const int32_t goldBefore = UserInfo::Gold;
  const int64_t storageBefore = UserInfo::ExpStorage;
  // The transfer and upgrade calls take no monster, so the icon has to be selected first.
  roster->handleMonsterIconAction(chosen);
  co_await settle(settings_.settleFrames / 3);
  const int32_t required = GameUtilities::GetRequireUpgradeByLevel(levelBefore + 1);
  if (data->GetExp() < required) {
    // Transfer to the requirement: sent to the server at once.
    roster->onTransmissonExpToMax();
    co_await settle(settings_.settleFrames / 3);
  }
  roster = MonstersController::Instance();
  // Tested again after the transfer, so the upgrade is not requested with too little experience.
  if (!roster || data->GetExp() < required) {
    Fail("the transfer left monster " + std::to_string(id) + " short of " +
         std::to_string(required) + " experience");
    co_return;
  }
  roster->onUpgradeMonster();
  waitingOnNetwork_ = true;
  // Watches the same HeroData object that was chosen above; the captured shared_ptr keeps it alive
  // through the wait.
  const Check upgraded = [data, levelBefore] { return data->GetLevel() > levelBefore; };
  co_await waitFor("the server to answer the upgrade", settings_.screenFrames, &upgraded);
  waitingOnNetwork_ = false;
  if (failed_) co_return;
  co_await settle(settings_.settleFrames);
  co_await picture("roster.png");
  line("roster monster=" + std::to_string(id) + " level=" + std::to_string(levelBefore) + "->" +
       std::to_string(data->GetLevel()) + " exp=" + std::to_string(expBefore) + "->" +
       std::to_string(data->GetExp()) + " gold=" + std::to_string(goldBefore) + "->" +
       std::to_string(UserInfo::Gold) + " exp_storage=" + std::to_string(storageBefore) + "->" +
       std::to_string(UserInfo::ExpStorage));
}
