/*
 * Keeps an unfinished campaign battle as a replay journal and brings it back on a later run. Save
 * overwrites one JSON file, Load reads it back and accepts it only if every move replays on the
 * given records, and Offer turns the outcome into an alert. Accepting the offer runs Continue,
 * which parks the battle in Pending before loading the battle scene; Take then hands it over once,
 * to the node it belongs to.
 */
#include "game/battle/BattleResume.h"

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/platform/DataFiles.h"
#include "game/services/DataPopUp.h"
#include "game/services/MainGameController.h"
#include "game/services/PopUpController.h"
#include "game/services/SceneController.h"
#include "game/shared/GameConstant.h"
#include "game/shared/GameStatic.h"
#include "game/shared/GameUtilities.h"

namespace rules = qv::rules;

namespace {

// A configuration list that is absent becomes an empty vector, so the records can be built before
// the configuration has arrived.
template <class T>
std::vector<T> copyOf(const std::optional<std::vector<T>>& list) {
  return list ? *list : std::vector<T>{};
}

}  // namespace

rules::Records BattleResume::CurrentRecords() {
  rules::Records records;
  records.nodes = copyOf(GameStatic::ConfigMap);
  records.bosses = copyOf(GameStatic::ConfigBoss);
  records.monsters = copyOf(GameStatic::ConfigMonster);
  records.skills = copyOf(GameStatic::ConfigSkill);
  return records;
}

void BattleResume::Save(const rules::Battle& battle, uint64_t recordsHash, bool issued) {
  if (battle.node() == 1) return;  // the tutorial is played again from its start
  nlohmann::json j = rules::ReplayFile::of(battle, recordsHash).toJson();
  j["client"] = QV_VERSION_TEXT;
  j["issued"] = issued;
  qv::DataFiles::write(kFile, j.dump() + "\n");
}

void BattleResume::Clear() {
  if (qv::DataFiles::read(kFile)) qv::DataFiles::remove(kFile);
}

std::optional<BattleResume::Saved> BattleResume::Load(const rules::Records& records,
                                                      std::string* why) {
  why->clear();
  std::optional<std::string> text = qv::DataFiles::read(kFile);
  if (!text) return std::nullopt;
  // With exceptions off, bad text comes back as a discarded value and ends in a refusal here
  // instead of a throw.
  nlohmann::json j = nlohmann::json::parse(*text, nullptr, false);
  if (j.is_discarded()) {
    *why = "its file is damaged (not readable JSON)";
    return std::nullopt;
  }
  rules::Result<rules::ReplayFile> file = rules::ReplayFile::fromJson(j);
  if (!file) {
    *why = "its file is damaged (" + file.refusal().message + ")";
    return std::nullopt;
  }
  if (file->setup.node == 1) {
    *why = "the tutorial is played from its start";
    return std::nullopt;
  }
  const rules::ReplayCheck check = rules::checkReplay(records, *file);
  if (!check.recordsMatch) {
    *why = "the game's data changed since it was played";
    return std::nullopt;
  }
  if (!check.ok || check.refusal) {
    *why = check.refusal
               ? "its moves do not replay (" + check.refusal->message + ")"
               : "its moves do not replay (move " + std::to_string(check.move) + " differs)";
    return std::nullopt;
  }
  // A check that stops early without a refusal must not pass either: a journal of 12 moves with 11
  // checked is turned down.
  if (check.movesChecked != int32_t(file->journal.size())) {
    *why = "its moves do not replay";
    return std::nullopt;
  }
  Saved saved;
  saved.file = std::move(file).value();
  // Save adds this key beside the journal's own; a file without it counts as not issued by the
  // server.
  saved.issued = j.value("issued", false);
  return saved;
}

std::optional<BattleResume::Saved> BattleResume::Take(int32_t node) {
  if (!Pending || Pending->file.setup.node != node) return std::nullopt;
  std::optional<Saved> taken = std::move(Pending);
  // A moved-from optional still holds a value, so without the reset a second Take would find an
  // emptied battle.
  Pending.reset();
  return taken;
}

bool BattleResume::Offer() {
  if (Offered) return false;
  // Set before anything can fail, so one run makes one attempt, even when the popup controller is
  // missing.
  Offered = true;
  PopUpController* popups = PopUpController::Instance();
  std::string why;
  std::optional<Saved> saved = Load(CurrentRecords(), &why);
  if (!saved && why.empty()) return false;
  if (!saved) {
    qv::Log::warning("battle resume: the kept battle is dropped: " + why);
    Clear();
    if (!popups) return false;
    DataPopUp popup;
    popup.Title = kDroppedTitle;
    popup.Info = "Your unfinished battle could not be continued: " + why + ".";
    popup.ButtonText = "OK";
    popup.Callback = [] {
      if (PopUpController* p = PopUpController::Instance()) p->HidePopUp();
    };
    popups->ShowAlert(popup);
    return true;
  }
  if (!popups) return false;
  const rules::ReplayFile& f = saved->file;
  DataPopUp popup;
  popup.Title = kOfferTitle;
  popup.Info = "Continue the battle of node " + std::to_string(f.setup.node) + " after " +
               std::to_string(f.journal.size()) + (f.journal.size() == 1 ? " move?" : " moves?");
  popup.ButtonText = "Continue";
  // Moved only after the text above has read the journal through f; the shared pointer lets copies
  // of the callback share one battle.
  auto kept = std::make_shared<Saved>(std::move(*saved));
  popup.Callback = [kept] {
    if (PopUpController* p = PopUpController::Instance()) p->HidePopUp();
    Continue(*kept);
  };
  popups->ShowAlert(popup);
  return true;
}

bool BattleResume::Continue(Saved saved) {
  const int32_t node = saved.file.setup.node;
  auto info = GameUtilities::GetInfoNode(node);
  MainGameController* main = MainGameController::Instance();
  SceneController* scenes = SceneController::Instance();
  if (!info || !main || !scenes) {
    qv::Log::error("battle resume: node " + std::to_string(node) + " cannot be opened");
    return false;
  }
  main->CurrentNodeCampaign = node;
  main->CurrentListBoss = info->GetListBossId();
  main->TurnOfGame = info->MaxTurn;
  // Must be set before the scene loads, because the battle takes it as it starts; the early return
  // above leaves Pending untouched.
  Pending = std::move(saved);
  qv::Log::info("battle resume: node " + std::to_string(node) + " continues after " +
                std::to_string(Pending->file.journal.size()) + " moves");
  scenes->LoadScene(GameConstant::SCENE_CAMPAIGN);
  return true;
}
