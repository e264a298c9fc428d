// The campaign battle and the game server: the battle's seed comes with the server's answer to
// its power payment, and the reports carry the battle's journal, which the server replays on
// that seed before it pays anything.
#include "engine/core/Log.h"
#include "engine/tween/Tweens.h"
#include "game/battle/GameManager.h"
#include "game/services/DataPopUp.h"
#include "game/services/GameServerClient.h"
#include "game/services/MainGameController.h"
#include "game/services/PopUpController.h"
#include "game/services/SceneController.h"
#include "game/services/ServerCommand.h"
#include "game/services/ServerKey.h"
#include "game/services/UserInfo.h"
#include "protocol/BattleJournal.h"

namespace tween = qv::tween;

namespace {

constexpr const char* kCannotStartTitle = "Cannot start the battle";

}  // namespace

void GameManager::PutJournal(qv::proto::Object& params) const {
  if (!RulesBattle()) return;  // a battle the rules could not start has no journal
  std::vector<qv::proto::BattleJournal::Link> links;
  for (const qv::rules::Link& link : Journal()) {
    qv::proto::BattleJournal::Link cells;
    cells.reserve(link.size());
    for (const qv::rules::Cell& c : link)
      cells.push_back({c.x, c.y});
    links.push_back(std::move(cells));
  }
  qv::proto::BattleJournal::put(params, links);
}

bool GameManager::awaitBattleSeed() {
  if (powerPaid_) return false;
  MainGameController* main = MainGameController::Instance();
  GameServerClient* client = GameServerClient::Instance();
  // Offline (or a seed given by a tool), the battle starts at once on the seed it has.
  if (!main || main->BattleSeed || !client || !client->IsConnected()) return false;
  const int32_t request = ++seedRequest_;
  qv::ObjRef<GameManager> self(this);
  qv::proto::Object params;
  params.putInt(ServerKey::NODE, main->CurrentNodeCampaign);
  sendCommand(ServerCommand::CALL_UPDATE_POWER, params,
              [self, request](const qv::proto::Object& answer) {
                GameManager* me = self.get();
                if (me && me->seedRequest_ == request) me->onBattleIssued(answer);
              });
  // No answer in time: the connection popup offers to ask again.
  tween::delayedCall(kReportTimeout, [self, request] {
    GameManager* me = self.get();
    if (!me || me->seedRequest_ != request) return;
    qv::Log::warning("CallUpdatePower: no answer in 10 s; the battle waits for its seed");
    PopUpController* popups = PopUpController::Instance();
    if (!popups) return;
    me->seedAlertShown_ = true;
    popups->ShowAlert(GameServerClient::ConnectionPopup([self] {
      if (PopUpController* p = PopUpController::Instance()) p->HidePopUp();
      if (GameManager* again = self.get()) {
        again->seedAlertShown_ = false;
        again->initGame();
      }
    }));
  });
  return true;
}

void GameManager::onBattleIssued(const qv::proto::Object& answer) {
  ++seedRequest_;  // this request is answered: its time-out does nothing
  if (seedAlertShown_) {
    // A late answer: the connection popup of the time-out has nothing left to retry.
    seedAlertShown_ = false;
    if (PopUpController* p = PopUpController::Instance()) p->HidePopUp();
  }
  MainGameController* main = MainGameController::Instance();
  const int32_t node = main ? main->CurrentNodeCampaign : 0;
  if (answer.getInt(ServerKey::STATUS_SERVICE, 1) != 1 && node > UserInfo::Node) {
    // A node the player has not opened is reached only by `--battle N` (development): it plays
    // on a seed of its own, and the server pays nothing for it, as the start warned.
    qv::Log::warning("CallUpdatePower refused: " + answer.getString("error") +
                     "; the battle plays unpaid");
    powerPaid_ = true;
    initGame();
    return;
  }
  if (answer.getInt(ServerKey::STATUS_SERVICE, 1) != 1) {
    // The server did not open the battle (too little power): it would not pay it either, so it
    // is not played.
    std::string why = answer.getString("error", "the server refused the battle");
    qv::Log::warning("CallUpdatePower refused: " + why);
    const std::string prefix = ServerCommand::CALL_UPDATE_POWER + ": ";
    if (why.rfind(prefix, 0) == 0) why = why.substr(prefix.size());
    PopUpController* popups = PopUpController::Instance();
    auto home = [] {
      if (PopUpController* p = PopUpController::Instance()) p->HidePopUp();
      if (SceneController* scenes = SceneController::Instance()) scenes->LoadScene("HomeScene");
    };
    if (!popups) return home();
    DataPopUp popup;
    popup.Title = kCannotStartTitle;
    popup.Info = why;
    popup.ButtonText = "OK";
    popup.CanClose = false;
    popup.Callback = home;
    popups->ShowAlert(popup);
    return;
  }
  if (auto seed = answer.tryGetLong(ServerKey::BATTLE_SEED)) {
    if (main) main->BattleSeed = static_cast<uint64_t>(*seed);
  } else {
    qv::Log::warning(
        "CallUpdatePower: the server issued no battle seed; the battle plays on "
        "one of its own and the server cannot check it");
  }
  powerPaid_ = true;
  initGame();
}
