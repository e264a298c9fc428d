// The node editor's form against the real server: the saves' JSON for the cases that matter,
// refusals, and the refreshed records refilling an open form.
#include <SDL.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "e2e/ClientFixture.h"
#include "e2e/TinyCampaign.h"
#include "engine/core/Log.h"
#include "engine/platform/Application.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "game/editor/EditorHelper.h"
#include "game/editor/LiveConfigReloader.h"
#include "game/editor/NodeEditor.h"
#include "game/services/ConstantUrl.h"
#include "game/services/MainGameController.h"
#include "game/shared/GameUtilities.h"
#include "server/TestClient.h"

namespace qv::e2e {
namespace {

using nlohmann::json;

// Node 1: two bosses, boss 2 with a scale override only; node 2: one boss; node 3: the last.
constexpr const char* kNodeOne =
    R"({"node":1,"map_id":1,"list_boss_id":"1,2","max_turn":20,"power_cost":5,
  "gift":"{\"exp\":40,\"exp_storage\":10,\"gold\":50}","require":"","boss_key_id":2,
  "override_config":"{\"boss1\":{\"level\":3,\"scale\":1,\"hp\":9},\"boss2\":{\"level\":1,\"scale\":1.5}}"})";
constexpr const char* kBosses =
    R"([{"id":1,"name":"Ember","hp":300,"skill_id":"1","damage":12.5,"diff":1,"branch":1},
 {"id":2,"name":"Frost","hp":400,"skill_id":"2","damage":8,"diff":2,"branch":2}])";
constexpr const char* kSkills = R"([{"skill_id":1,"detail":"never","config":"{\"turn\":9999}"},
 {"skill_id":2,"detail":"Freezes a tile","config":"{\"percent\":50,\"turn\":3}"}])";

void typeInto(InputField* field, const std::string& text) {
  field->activateInputField();
  field->buffer().selectAll();
  field->onTextInput(text.c_str());
  field->deactivateInputField();
}

class NodeEditorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    resetGameState();
    ConstantUrl::UrlPath.clear();
    main = MainGameController::Create();
    main->ShowEditor = true;
    helper = EditorHelper::Create();
    form = helper->NodeEditor;
    loginName = device.deviceId() + "_" + Application::platformName();
  }

  // Starts the server (this device an editor or not) and logs in with the records.
  void start(bool editor) {
    editors = {"device-other-editor_Android"};
    if (editor) editors.push_back(loginName);
    server.files().write("configs/bossconfig", kBosses);
    server.files().write("configs/skillconfig", kSkills);
    server.files().write("configs/mapconfig",
                         tiny::map({kNodeOne, tiny::kNodeTwo, tiny::kNodeThree}));
    server.files().write("configs/monsterconfig", tiny::kMonsters);
    ASSERT_TRUE(server.start());
    device.client->ConnectServer("127.0.0.1", server.port(), "Quorvent", true);
    ASSERT_TRUE(
        device.waitFor([&] { return device.loggedIn() && device.client->CountConfig >= 4; }));
  }

  json storedOverride(int position) {
    json record =
        json::parse(server.sqlText("SELECT record FROM config_records WHERE "
                                   "kind='mapconfig' AND position=" +
                                   std::to_string(position)));
    return json::parse(record["override_config"].get<std::string>());
  }
  json storedRecord(const std::string& kind, int position) {
    return json::parse(server.sqlText("SELECT record FROM config_records WHERE kind='" + kind +
                                      "' AND position=" + std::to_string(position)));
  }
  // Presses a save and waits for its own answer: the one-shot handler runs on the first answer
  // that comes (the refreshed records come before the command's own answer).
  bool save(Button* button, const std::string& cmd) {
    button->onClick().invoke();
    EXPECT_TRUE(device.client->HandleToolCallback);
    bool answered = false;
    device.client->hashCallBack[cmd] = [&answered](const proto::Object&) { answered = true; };
    const bool done =
        device.waitFor([&] { return answered && !device.client->HandleToolCallback; });
    device.frame(0);  // the refill of the records that came with it
    return done;
  }
  std::string status() const { return form->TextStatus->text(); }

  Device device;
  MainGameController* main = nullptr;
  EditorHelper* helper = nullptr;
  NodeEditor* form = nullptr;
  std::string loginName;
  std::vector<std::string> editors;
  server::test::TestServer server{[this](server::ServerSettings& s) { s.editors = editors; }};
};

TEST_F(NodeEditorTest, OpeningFillsTheFormAndPrevNextStopAtTheEnds) {
  start(true);
  main->OnEditNodeCampaign(1);
  EXPECT_TRUE(helper->gameObject()->activeInHierarchy());
  EXPECT_TRUE(helper->CameraEditor->activeInHierarchy());
  EXPECT_EQ(form->TextNode->text(), "Node: \n1");
  EXPECT_EQ(form->TextListBoss->text(), "1,2");
  EXPECT_EQ(form->TextExpGain->text(), "40");
  EXPECT_EQ(form->TextExpStorage->text(), "10");
  EXPECT_TRUE(form->ButtonBoss2->gameObject()->activeSelf());
  EXPECT_FALSE(form->ButtonBoss3->gameObject()->activeSelf());
  EXPECT_EQ(form->TextBossId->text(), "Boss ID: 1");
  EXPECT_EQ(form->TextLevelOverride->text(), "3");
  EXPECT_EQ(form->TextDamage->text(), "12.5");

  form->ButtonPrevNode->onClick().invoke();
  EXPECT_EQ(form->currentNode, 1);
  form->ButtonNextNode->onClick().invoke();
  form->ButtonNextNode->onClick().invoke();
  EXPECT_EQ(form->currentNode, 3);
  form->ButtonNextNode->onClick().invoke();
  EXPECT_EQ(form->currentNode, 3);
  form->ButtonPrevNode->onClick().invoke();
  EXPECT_EQ(form->currentNode, 2);

  // Tab walks the inputs; Shift+Tab walks back.
  form->TextListBoss->activateInputField();
  form->TextListBoss->onKeyDown(SDLK_TAB, 0);
  EXPECT_TRUE(form->TextBossKey->isFocused());
  form->TextBossKey->onKeyDown(SDLK_TAB, KMOD_SHIFT);
  EXPECT_TRUE(form->TextListBoss->isFocused());

  form->ButtonClose->onClick().invoke();
  EXPECT_FALSE(helper->gameObject()->activeInHierarchy());
  EXPECT_FALSE(helper->CameraEditor->activeInHierarchy());
}

TEST_F(NodeEditorTest, NodeSavesWriteTheOverrideAsTheFormShowsIt) {
  start(true);
  LogCapture log;
  // A node with one boss: only the first button, and the entry boss1.
  main->OnEditNodeCampaign(2);
  EXPECT_FALSE(form->ButtonBoss2->gameObject()->activeSelf());
  ASSERT_TRUE(save(form->ButtonSaveMap, "UpdateConfigNode"));
  EXPECT_EQ(storedOverride(1), json::parse(R"({"boss1":{"level":1,"scale":1}})"));
  // The gift keeps its gold; only the experience is the form's.
  EXPECT_TRUE(log.contains(R"(gift {"exp":100,"gold":200,"exp_storage":0})")) << status();

  // Only the scale of boss 2: level and scale, no hp, damage or skill; boss 1 is left alone.
  main->OnEditNodeCampaign(1);
  form->ButtonBoss2->onClick().invoke();
  EXPECT_EQ(form->TextScaleImage->text(), "1.5");
  typeInto(form->TextScaleImage, "1.75");
  ASSERT_TRUE(save(form->ButtonSaveMap, "UpdateConfigNode"));
  EXPECT_EQ(
      storedOverride(0),
      json::parse(R"({"boss1":{"level":3,"scale":1,"hp":9},"boss2":{"level":1,"scale":1.75}})"));
  EXPECT_TRUE(log.contains("overrideConfiObject "));
  // The one-shot handler refilled the form from the server's records, at boss 2.
  EXPECT_EQ(form->currentIndexBoss, 2);
  EXPECT_EQ(form->TextScaleImage->text(), "1.75");
  EXPECT_EQ(status(), "Saved");

  // Damage goes as a whole number: 13 as 13, 12.5 as 0.
  typeInto(form->TextDamageOverride, "13");
  ASSERT_TRUE(save(form->ButtonSaveMap, "UpdateConfigNode"));
  EXPECT_EQ(storedOverride(0)["boss2"]["damage"], 13);
  typeInto(form->TextDamageOverride, "12.5");
  ASSERT_TRUE(save(form->ButtonSaveMap, "UpdateConfigNode"));
  EXPECT_EQ(storedOverride(0)["boss2"]["damage"], 0);

  // One changed skill parameter: "skill" holds only that key.
  ASSERT_TRUE(form->SkillParam2->gameObject()->activeSelf());
  EXPECT_FALSE(form->SkillParam3->gameObject()->activeSelf());
  EXPECT_EQ(NodeEditor::InfoOf(form->SkillParam2), "turn");
  typeInto(form->SkillParam2Override, "5");
  ASSERT_TRUE(save(form->ButtonSaveMap, "UpdateConfigNode"));
  EXPECT_EQ(storedOverride(0)["boss2"]["skill"], json::parse(R"([{"turn":5}])"));
  EXPECT_EQ(form->SkillParam2Override->text(), "5");
}

TEST_F(NodeEditorTest, BossAndSkillSavesSendTheFormsInputs) {
  start(true);
  main->OnEditNodeCampaign(1);
  form->ButtonBoss2->onClick().invoke();
  typeInto(form->TextDiff, "7");
  typeInto(form->TextBranch, "4");
  typeInto(form->TextDamage, "9.25");
  ASSERT_TRUE(save(form->ButtonSaveBoss, "UpdateConfigBoss"));
  json boss = storedRecord("bossconfig", 1);
  EXPECT_EQ(boss["diff"], 7);
  EXPECT_EQ(boss["branch"], 4);
  EXPECT_EQ(boss["damage"], 9.25);
  EXPECT_EQ(form->TextDiff->text(), "7");

  typeInto(form->SkillParam1, "60");
  ASSERT_TRUE(save(form->ButtonSaveSkill, "UpdateConfigSkill"));
  EXPECT_EQ(json::parse(storedRecord("skillconfig", 1)["config"].get<std::string>()),
            json::parse(R"({"percent":60,"turn":3})"));

  // A refusal says why and keeps what was typed.
  typeInto(form->TextBranch, "12");
  ASSERT_TRUE(save(form->ButtonSaveBoss, "UpdateConfigBoss"));
  EXPECT_NE(status().find("\"branch\""), std::string::npos) << status();
  EXPECT_EQ(form->TextBranch->text(), "12");
  EXPECT_EQ(storedRecord("bossconfig", 1)["branch"], 4);
}

TEST_F(NodeEditorTest, ASaveFromAPlayerAccountIsRefusedAndTheStoreKeepsItsRecords) {
  start(false);
  const std::string before = server.sqlText("SELECT group_concat(record, '|') FROM config_records");
  main->OnEditNodeCampaign(1);
  typeInto(form->TextMaxTurn, "99");
  ASSERT_TRUE(save(form->ButtonSaveMap, "UpdateConfigNode"));
  EXPECT_NE(status().find("may not edit"), std::string::npos) << status();
  EXPECT_EQ(server.sqlText("SELECT group_concat(record, '|') FROM config_records"), before);
}

// Another designer saves: this device's open form and records follow without a restart.
TEST_F(NodeEditorTest, AnotherClientsSaveRefillsTheOpenForm) {
  start(false);
  main->OnEditNodeCampaign(1);
  EXPECT_EQ(form->TextMaxTurn->text(), "20");
  server::test::TestClient other;
  ASSERT_TRUE(other.connect(server.port()));
  ASSERT_TRUE(server::test::findLoginOk(other.login("device-other-editor_Android")));
  proto::Object params;
  params.putInt("node", 1).putInt("max_turn", 31).putInt("power_cost", 5).putInt("boss_key_id", 2);
  params.putString("list_boss_id", "1,2").putString("override_config", "{}");
  params.putString("gift", R"({"exp":40,"exp_storage":10})");
  auto answer = other.request("UpdateConfigNode", params);
  ASSERT_TRUE(answer);
  ASSERT_EQ(answer->getInt("stts"), 1);
  auto* reloader = LiveConfigReloader::Instance();
  ASSERT_TRUE(reloader);
  ASSERT_TRUE(device.waitFor([&] { return form->TextMaxTurn->text() == "31"; }));
  EXPECT_EQ(GameUtilities::GetInfoNode(1)->MaxTurn, 31);
  // Once per frame at most, whatever number of the four lists came in it.
  EXPECT_GE(reloader->Refreshes(), 1);
  EXPECT_LE(reloader->Refreshes(), 4);
}

}  // namespace
}  // namespace qv::e2e
