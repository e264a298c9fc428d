#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Component.h"
#include "game/shared/BossConfig.h"
#include "game/shared/CampaignConfig.h"
#include "game/shared/SkillConfig.h"

namespace qv {
class Button;
class InputField;
class Text;
class Transform;
}  // namespace qv

class TemplatePoolFactory;

// The campaign node editor's form: a node's settings and rewards, the bosses of the node one at a
// time (the animated boss, its base record, this node's overrides of it and its skill's
// parameters), and the three saves to the game server. A save changes nothing in memory: the
// server answers with the refreshed configuration, and the one-shot handler then refills the
// form (and the map) from it.
class NodeEditor : public qv::Component {
 public:
  // Node inputs.
  qv::InputField* TextListBoss = nullptr;
  qv::InputField* TextBossKey = nullptr;
  qv::InputField* TextExpGain = nullptr;
  qv::InputField* TextExpStorage = nullptr;
  qv::InputField* TextPowerCost = nullptr;
  qv::InputField* TextMaxTurn = nullptr;
  // Texts.
  qv::Text* TextSkillDetail = nullptr;
  qv::Text* TextNode = nullptr;
  qv::Text* TextBossId = nullptr;
  // Holder of the shown boss (drawn on the "Editor" layer through the editor's view).
  qv::Transform* BossTransform = nullptr;
  // Buttons.
  qv::Button* ButtonBoss1 = nullptr;
  qv::Button* ButtonBoss2 = nullptr;
  qv::Button* ButtonBoss3 = nullptr;
  qv::Button* ButtonClose = nullptr;
  qv::Button* ButtonNextNode = nullptr;
  qv::Button* ButtonPrevNode = nullptr;
  qv::Button* ButtonSaveMap = nullptr;
  qv::Button* ButtonSaveBoss = nullptr;
  qv::Button* ButtonSaveSkill = nullptr;
  // Run by the close button (EditorHelper sets it to its HideGUI).
  std::function<void()> HandleClose;
  // Skill parameters: the skill's base values (each with a child text "TextInfo" naming the
  // parameter) and this node's override of each.
  qv::InputField* SkillParam1 = nullptr;
  qv::InputField* SkillParam2 = nullptr;
  qv::InputField* SkillParam3 = nullptr;
  qv::InputField* SkillParam4 = nullptr;
  qv::InputField* SkillParam1Override = nullptr;
  qv::InputField* SkillParam2Override = nullptr;
  qv::InputField* SkillParam3Override = nullptr;
  qv::InputField* SkillParam4Override = nullptr;
  // Boss inputs: the node's scale override, the base record, the node's overrides.
  qv::InputField* TextScaleImage = nullptr;
  qv::InputField* TextName = nullptr;
  qv::InputField* TextHP = nullptr;
  qv::InputField* TextDamage = nullptr;
  qv::InputField* TextDiff = nullptr;
  qv::InputField* TextSkill = nullptr;
  qv::InputField* TextBranch = nullptr;
  qv::InputField* TextHPOverride = nullptr;
  qv::InputField* TextDamageOverride = nullptr;
  qv::InputField* TextLevelOverride = nullptr;

  int32_t currentIndexBoss = 1;
  int32_t currentNode = 0;
  std::vector<std::string> listBoss;
  std::optional<CampaignConfig> nodeConfig;
  std::optional<SkillConfig> skillConfig;
  std::optional<BossConfig> bossConfig;

  // What the last save or refusal came to ("Saved node 3", the server's reason): our own line
  // under the title, so a refused save says why.
  qv::Text* TextStatus = nullptr;

  static constexpr const char* kBossIdPrefix = "Boss ID: ";
  static constexpr const char* kSkillDetailPrefix = "Skill Detail: ";
  static constexpr int kSkillRows = 4;

  // Builds the form with every field under `parent` (a canvas element filling the canvas).
  static NodeEditor* Build(qv::Transform& parent);

  // Fills the form for a node and shows the boss at that position (1 to 3; others: no boss).
  void EditNode(int32_t node, int32_t showBossIndex);
  void OnChangeBoss1() { OnChangeBoss(1); }
  void OnChangeBoss2() { OnChangeBoss(2); }
  void OnChangeBoss3() { OnChangeBoss(3); }
  void showBoss(const std::string& id);
  void initSkill(const std::string& skillList, const nlohmann::ordered_json& overrideEntry);
  // End of edit of the boss list and of the boss's skill list.
  void OnEndEditListBoss(const std::string& text);
  void OnEndEditSkill(const std::string& text);
  void OnPrevNode();
  void OnNextNode();
  void OnClose();
  void OnSaveMap();
  void OnSaveBoss();
  void OnSaveSkill();

  // The form's inputs in keyboard order (Tab moves through them).
  std::vector<qv::InputField*> Inputs() const;
  // The base and override input of skill row i (0-based).
  qv::InputField* SkillParam(int i) const;
  qv::InputField* SkillParamOverride(int i) const;
  // The parameter key a base input's "TextInfo" child shows.
  static std::string InfoOf(const qv::InputField* param);
  // A real as the form shows it: shortest text that reads back (1.2, 40, 46.5).
  static std::string FloatText(float value);

 private:
  void OnChangeBoss(int32_t k);
  void ShowStatus(const std::string& text, bool error);
  void FocusNext(qv::InputField* from, bool back);
  // Registers the one-shot answer handler of a save.
  void AwaitAnswer(const char* logText, bool reloadMap);

  TemplatePoolFactory& bossTemplates();
  std::shared_ptr<TemplatePoolFactory> bossTemplates_;
};
