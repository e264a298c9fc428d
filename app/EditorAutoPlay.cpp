/*
 * Changes one value through the node editor's own controls and confirms that it comes back. run()
 * is one coroutine that alternates between an action and a bounded wait for its effect. The lookup
 * helpers search afresh on each call, so a check does not cling to a map node or form that was
 * replaced while it waited. Fail() sets failed_, which ends the waits and which run() tests before
 * it goes on; finish() reports the outcome once.
 */
#include "app/EditorAutoPlay.h"

#include "app/AutoPlay.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/input/PointerEventData.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "game/editor/EditorHelper.h"
#include "game/editor/NodeEditor.h"
#include "game/screens/CampaignController.h"
#include "game/screens/HomeController.h"
#include "game/screens/Node.h"
#include "game/screens/NodeEditButton.h"
#include "game/services/MainGameController.h"
#include "game/services/UserInfo.h"
#include "game/shared/ConfigValue.h"
#include "game/shared/GameUtilities.h"

namespace {

bool onHome() {
  qv::Engine* engine = qv::Engine::current();
  if (!engine || engine->scenes().activeScene().name() != "HomeScene") return false;
  auto* main = MainGameController::Instance();
  return HomeController::Instance() && main &&
         main->stage() == MainGameController::Stage::LoggedIn && CampaignController::Instance();
}

Node* mapNode(int32_t number) {
  // Goes by number alone, whatever the node's status; null means the map does not hold that node
  // at the moment.
  for (Node* node : qv::GameObject::findObjectsOfType<Node>(false))
    if (node->node == number) return node;
  return nullptr;
}

NodeEditor* form() {
  EditorHelper* helper = EditorHelper::Instance();
  return helper ? helper->NodeEditor : nullptr;
}

// Types into a field the way a player does: focus, select everything, type, Enter.
void typeInto(qv::InputField* field, const std::string& text) {
  field->activateInputField();
  // With everything selected, the typed text replaces the old value instead of joining it.
  field->buffer().selectAll();
  field->onTextInput(text.c_str());
  field->deactivateInputField();
}

}  // namespace

EditorAutoPlay* EditorAutoPlay::Create(Settings settings) {
  qv::GameObject* go = qv::GameObject::create("EditorAutoPlay");
  auto* bot = go->addComponent<EditorAutoPlay>();
  bot->settings_ = std::move(settings);
  return bot;
}

void EditorAutoPlay::start() {
  if (started_) return;
  started_ = true;
  startRoutine(run());
}

void EditorAutoPlay::line(const std::string& text) {
  const std::string full = "autoplay: " + text;
  qv::Log::info(full);
  if (settings_.report) settings_.report(full);
}

void EditorAutoPlay::Fail(const std::string& why) {
  // Only the first outcome counts; a failure after the end changes nothing.
  if (finished_) return;
  failed_ = true;
  waitingOnNetwork_ = false;
  qv::Log::error("autoplay: " + stage_ + ": " + why);
  line("FAILED stage=" + stage_ + ": " + why);
  finish(false);
}

void EditorAutoPlay::finish(bool ok) {
  if (finished_) return;
  // Set before the callback, so a Fail() made from inside it has no effect.
  finished_ = true;
  if (ok) line("done");
  if (settings_.onFinished) settings_.onFinished(ok);
}

qv::Routine EditorAutoPlay::waitFor(const char* what, int maxFrames, const Check* done) {
  // The condition is tested before the limit, so it gets a last look after maxFrames yields, and
  // one that already holds costs no frame.
  for (int frame = 0; !failed_ && !(*done)(); ++frame) {
    if (frame >= maxFrames) {
      Fail(std::string(what) + ": not within " + std::to_string(maxFrames) + " frames");
      co_return;
    }
    co_await qv::NextFrame{};
  }
}

qv::Routine EditorAutoPlay::settle(int frames) {
  for (int i = 0; i < frames && !failed_; ++i)
    co_await qv::NextFrame{};
}

qv::Routine EditorAutoPlay::picture(const char* fileName) {
  if (failed_ || !settings_.screenshot) co_return;
  settings_.screenshot(fileName);
  co_await qv::NextFrame{};
}

qv::Routine EditorAutoPlay::run() {
  waitingOnNetwork_ = true;
  const Check home = onHome;
  co_await waitFor("start-up to reach the home screen", settings_.homeFrames, &home);
  waitingOnNetwork_ = false;
  if (failed_) co_return;
  line("start " + AutoPlay::ProfileSummary());

  stage_ = "map";
  HomeController::Instance()->OnShowCampaign();
  // Held for the whole run, so each later check follows the same node even if UserInfo::Node
  // changes.
  const int32_t number = UserInfo::Node;
  const Check nodeShown = [number] { return mapNode(number) != nullptr; };
  co_await waitFor("the present node on the map", settings_.answerFrames, &nodeShown);
  co_await settle(settings_.settleFrames);
  if (failed_) co_return;
  Node* node = mapNode(number);
  // A node without an edit button object, or without the component on it, gives null and fails
  // below with a clear message.
  auto* edit = node->btnEditNode ? node->btnEditNode->getComponent<NodeEditButton>() : nullptr;
  if (!edit || !node->btnEditNode->activeInHierarchy()) {
    Fail("node " + std::to_string(number) + " shows no edit button (is --editor given?)");
    co_return;
  }

  stage_ = "editor";
  edit->onPointerClick(qv::PointerEventData{});
  const Check formShown = [number] {
    NodeEditor* f = form();
    // The form must be open on this very node; one showing another node does not count.
    return f && f->gameObject()->activeInHierarchy() && f->currentNode == number;
  };
  co_await waitFor("the node editor to open", settings_.answerFrames, &formShown);
  if (failed_) co_return;
  NodeEditor* editor = form();
  // The key boss is the one the map shows: change its scale in this node.
  const auto record = GameUtilities::GetInfoNode(number);
  // The place of the key boss in the node's list, counted from 1. For ids 7, 9, 12 and key 9 it is
  // 2, so the form is switched with OnChangeBoss2(). It stays 1, with no switch, when there is no
  // record or no match.
  int32_t position = 1;
  if (record) {
    const auto ids = record->GetListBossId();
    for (std::size_t i = 0; i < ids.size(); ++i)
      if (ids[i] == record->BossKeyId) position = static_cast<int32_t>(i + 1);
  }
  if (position == 2) editor->OnChangeBoss2();
  if (position == 3) editor->OnChangeBoss3();
  co_await settle(settings_.settleFrames);
  const std::string before = editor->TextScaleImage->text();
  const float was = ConfigValue::ParseFloat(before);
  // Picks a value that differs from the current one, as otherwise the check below could pass
  // before the save was answered. A scale of 1.25 becomes 1 and anything else becomes 1.25; both
  // are exact in a float, so comparing with == is reliable.
  const std::string after = was == 1.25f ? "1" : "1.25";
  typeInto(editor->TextScaleImage, after);
  editor->ButtonSaveMap->onClick().invoke();

  waitingOnNetwork_ = true;
  const float want = ConfigValue::ParseFloat(after);
  // The form already holds the typed text, so it is the map node's scale that has to change; the
  // form must then still read the same. Captures are by value, and the node and form are looked up
  // on every check.
  const Check refilled = [number, want, after] {
    Node* n = mapNode(number);
    NodeEditor* f = form();
    return n && n->bossScale == want && f && f->TextScaleImage->text() == after;
  };
  co_await waitFor("the saved node to come back from the server", settings_.answerFrames,
                   &refilled);
  waitingOnNetwork_ = false;
  if (failed_) co_return;
  co_await settle(settings_.settleFrames);
  // Taken while the form is still open; closing it afterwards uncovers the map for the second
  // picture.
  co_await picture("editor.png");
  line("editor node=" + std::to_string(number) + " boss=" + std::to_string(position) + " scale " +
       before + " -> " + after + " saved; the form and the map show " + after + " (status \"" +
       (editor->TextStatus ? editor->TextStatus->text() : std::string()) + "\")");

  editor->ButtonClose->onClick().invoke();
  co_await settle(settings_.settleFrames);
  co_await picture("editor-map.png");
  line("end " + AutoPlay::ProfileSummary());
  finish(true);
}
