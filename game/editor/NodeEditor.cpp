/*
 * Builds the node form in code, fills it from the configuration records and sends edits to the
 * game server. EditNode loads a node and passes to OnChangeBoss, showBoss and initSkill, which
 * fill the boss, the node's overrides for it and the skill rows. The input texts are the working
 * state: the save handlers read them back, compare overrides with base values and build JSON from
 * them. AwaitAnswer then installs the callback that refills the form or shows a refusal.
 * currentNode, currentIndexBoss and the looked-up records tie these steps together, so a node must
 * be loaded before a save.
 */
#include "game/editor/NodeEditor.h"

#include <charconv>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/render/SortingGroup.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/battle/HeroController.h"
#include "game/screens/CampaignController.h"
#include "game/services/GameServerClient.h"
#include "game/services/MainGameController.h"
#include "game/services/ServerCommand.h"
#include "game/services/ServerKey.h"
#include "game/services/TemplatePoolFactory.h"
#include "game/shared/ConfigValue.h"
#include "game/shared/GameConstant.h"
#include "game/shared/GameStatic.h"
#include "game/shared/GameUtilities.h"
#include "protocol/Commands.h"

namespace {

using ojson = nlohmann::ordered_json;

constexpr float kBossFigureScale = 100.0f;
constexpr int kBossSortingOrder = 10;
const qv::Color kWhite{1, 1, 1, 1};
const qv::Color kRed{1, 0.25f, 0.25f, 1};
const qv::Color kLabel{0.85f, 0.88f, 0.95f, 1};

// Reuses a RectTransform the object already has, so callers need not know whether one was added
// before.
qv::RectTransform* rectOf(qv::GameObject* object) {
  auto* rect = object->getComponent<qv::RectTransform>();
  return rect ? rect : object->addComponent<qv::RectTransform>();
}

// Elements are placed from the form's top-left corner: x right, y down (canvas units).
qv::GameObject* element(qv::Transform& parent, const std::string& name, float x, float y,
                        float width, float height) {
  qv::GameObject* object = qv::GameObject::create(name, &parent);
  qv::RectTransform* rect = rectOf(object);
  // The anchor is the parent's top-left corner with y up, hence the sign change: y = 90 is stored
  // as -90. The centred pivot makes x and y the middle of the element, not its corner.
  rect->setFixed({0, 1}, {width, height}, {x, -y});
  rect->pivot = {0.5f, 0.5f};
  return object;
}

qv::Text* text(qv::Transform& parent, const std::string& name, const std::string& value, float x,
               float y, float width, float height, float fontSize,
               qv::Text::Align align = qv::Text::Align::Left) {
  auto* label = element(parent, name, x, y, width, height)->addComponent<qv::Text>();
  label->fontSize = fontSize;
  label->align = align;
  label->valign = qv::Text::VAlign::Middle;
  label->color = kLabel;
  label->setText(value);
  return label;
}

qv::InputField* input(qv::Transform& parent, const std::string& name, float x, float y,
                      float width) {
  qv::GameObject* object = element(parent, name, x, y, width, 76);
  object->addComponent<qv::Image>()->color = qv::Color{0.95f, 0.95f, 0.92f, 1};
  auto* field = object->addComponent<qv::InputField>();
  // The text sits at the centre of the 76-high box (38) and is 24 narrower, leaving a margin of 12
  // on each side.
  field->textComponent = text(object->transform(), "Text", "", width / 2, 38, width - 24, 70, 40);
  field->textComponent->color = qv::Color{0.08f, 0.08f, 0.1f, 1};
  field->textComponent->wrap = false;
  return field;
}

// A label and its input in one cell of a three-column grid.
qv::InputField* labelled(qv::Transform& parent, const std::string& name, const std::string& label,
                         int column, float y) {
  // Column 1 starts at x = 530: its label spans 530 to 740 and its input 750 to 1020, before
  // column 2 begins at 1030.
  const float x = 30 + column * 500.0f;
  text(parent, name + "Label", label, x + 105, y, 210, 76, 34);
  return input(parent, name, x + 355, y, 270);
}

qv::Button* button(qv::Transform& parent, const std::string& name, const std::string& label,
                   float x, float y, float width, float height = 90) {
  qv::GameObject* object = element(parent, name, x, y, width, height);
  object->addComponent<qv::Image>()->color = kWhite;
  auto* b = object->addComponent<qv::Button>();
  auto* caption = text(object->transform(), "Text", label, width / 2, height / 2, width, height, 40,
                       qv::Text::Align::Center);
  caption->color = qv::Color{0.1f, 0.1f, 0.14f, 1};
  return b;
}

// Does nothing for a null button, which OnChangeBoss relies on when no button matches the index.
void setColor(qv::Button* b, const qv::Color& color) {
  if (!b) return;
  if (auto* image = b->gameObject()->getComponent<qv::Image>()) image->color = color;
}

void setText(qv::InputField* field, const std::string& value) {
  if (field) field->setText(value);
}

std::string textOf(const qv::InputField* field) {
  return field ? field->text() : std::string();
}

// Keeps empty parts: "3,,5" gives "3", "" and "5", and an empty text gives one empty part. The
// result thus has at least one element, and initSkill may call front() without a check.
std::vector<std::string> split(const std::string& text, char separator) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (true) {
    std::size_t end = text.find(separator, start);
    out.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return out;
}

// A float as JSON: the shortest decimal that reads back, so 1.2 is written 1.2.
ojson floatJson(float value) {
  const std::string text = NodeEditor::FloatText(value);
  // Reads the short text back as a double. Converting the float 1.2 directly would carry its
  // rounding error into the JSON as 1.2000000476837158.
  double out = value;
  std::from_chars(text.data(), text.data() + text.size(), out);
  return out;
}

// Parses embedded JSON text that must hold an object; nothing when it does not.
std::optional<ojson> objectText(const std::string& text) {
  // With exceptions switched off, malformed text gives a discarded value, which is not an object
  // and so ends in nullopt as well.
  ojson doc = ojson::parse(text, nullptr, false);
  if (!doc.is_object()) return std::nullopt;
  return doc;
}

// Returns a pointer into the shared list, so writing through it changes the record itself. Don't
// keep it across anything that may replace or resize the list.
CampaignConfig* storedNode(int32_t node) {
  if (!GameStatic::ConfigMap) return nullptr;
  for (CampaignConfig& record : *GameStatic::ConfigMap)
    if (record.Node == node) return &record;
  return nullptr;
}

BossConfig* storedBoss(int32_t id) {
  if (!GameStatic::ConfigBoss) return nullptr;
  for (BossConfig& record : *GameStatic::ConfigBoss)
    if (record.Id == id) return &record;
  return nullptr;
}

}  // namespace

// Gives the shortest text that reads back to the same float. Base and override fields both use it,
// so equal values give equal texts, which OnSaveMap depends on.
std::string NodeEditor::FloatText(float value) {
  char buffer[32];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  return ec == std::errc() ? std::string(buffer, end) : std::string("0");
}

// Creates the elements first and attaches the listeners last, because the wiring uses the stored
// button and input pointers. Positions are canvas units from the panel's top-left corner.
NodeEditor* NodeEditor::Build(qv::Transform& parent) {
  qv::GameObject* panel = qv::GameObject::create("NodeEditor", &parent);
  rectOf(panel)->setStretch();
  panel->addComponent<qv::Image>()->color = qv::Color{0.09f, 0.11f, 0.17f, 0.97f};
  auto* form = panel->addComponent<NodeEditor>();
  qv::Transform& t = panel->transform();

  form->TextNode = text(t, "TextNode", "Node: \n", 130, 90, 220, 140, 44);
  form->ButtonPrevNode = button(t, "ButtonPrevNode", "<", 320, 90, 110, 100);
  form->ButtonNextNode = button(t, "ButtonNextNode", ">", 450, 90, 110, 100);
  form->TextStatus = text(t, "TextStatus", "", 960, 90, 840, 140, 32);
  form->ButtonClose = button(t, "ButtonClose", "X", 1450, 90, 110, 100);

  text(t, "NodeTitle", "Node", 110, 200, 200, 60, 40);
  form->TextListBoss = labelled(t, "TextListBoss", "Bosses", 0, 270);
  form->TextBossKey = labelled(t, "TextBossKey", "Key boss", 1, 270);
  form->TextMaxTurn = labelled(t, "TextMaxTurn", "Max turn", 2, 270);
  form->TextExpGain = labelled(t, "TextExpGain", "Exp gain", 0, 370);
  form->TextExpStorage = labelled(t, "TextExpStorage", "Exp storage", 1, 370);
  form->TextPowerCost = labelled(t, "TextPowerCost", "Power cost", 2, 370);
  form->ButtonSaveMap = button(t, "ButtonSaveMap", "Save node", 1320, 470, 360);

  form->ButtonBoss1 = button(t, "ButtonBoss1", "Boss 1", 140, 470, 220);
  form->ButtonBoss2 = button(t, "ButtonBoss2", "Boss 2", 380, 470, 220);
  form->ButtonBoss3 = button(t, "ButtonBoss3", "Boss 3", 620, 470, 220);
  form->TextBossId = text(t, "TextBossId", kBossIdPrefix, 230, 570, 400, 70, 42);

  text(t, "BossTitle", "Boss record", 160, 650, 300, 60, 40);
  form->TextName = labelled(t, "TextName", "Name", 0, 720);
  form->TextHP = labelled(t, "TextHP", "HP", 1, 720);
  form->TextDamage = labelled(t, "TextDamage", "Damage", 0, 820);
  form->TextDiff = labelled(t, "TextDiff", "Difficulty", 1, 820);
  form->TextSkill = labelled(t, "TextSkill", "Skills", 0, 920);
  form->TextBranch = labelled(t, "TextBranch", "Branch", 1, 920);
  form->ButtonSaveBoss = button(t, "ButtonSaveBoss", "Save boss", 830, 1020, 360);

  text(t, "OverrideTitle", "This node's boss", 190, 1110, 360, 60, 40);
  form->TextScaleImage = labelled(t, "TextScaleImage", "Scale", 0, 1180);
  form->TextLevelOverride = labelled(t, "TextLevelOverride", "Level", 1, 1180);
  form->TextHPOverride = labelled(t, "TextHPOverride", "HP", 0, 1280);
  form->TextDamageOverride = labelled(t, "TextDamageOverride", "Damage", 1, 1280);

  form->TextSkillDetail = text(t, "TextSkillDetail", kSkillDetailPrefix, 760, 1390, 1460, 70, 38);
  text(t, "SkillBaseTitle", "Skill", 630, 1470, 250, 60, 36, qv::Text::Align::Center);
  text(t, "SkillOverrideTitle", "This node", 1030, 1470, 250, 60, 36, qv::Text::Align::Center);
  // These arrays hold the addresses of the form's fields, so the loop below can assign SkillParam1
  // to SkillParam4 and their overrides by index. Both need one entry for each of the kSkillRows
  // rows.
  qv::InputField** bases[] = {&form->SkillParam1, &form->SkillParam2, &form->SkillParam3,
                              &form->SkillParam4};
  qv::InputField** overrides[] = {&form->SkillParam1Override, &form->SkillParam2Override,
                                  &form->SkillParam3Override, &form->SkillParam4Override};
  for (int i = 0; i < kSkillRows; ++i) {
    const float y = 1550 + i * 100.0f;
    // The label made below must stay a child named "TextInfo": initSkill writes the parameter's
    // key into it and InfoOf finds it by that name when saving.
    const std::string n = std::to_string(i + 1);
    *bases[i] = input(t, "SkillParam" + n, 630, y, 300);
    // The key shows to the left of its base input.
    text((*bases[i])->transform(), "TextInfo", "", -190, 38, 340, 76, 34, qv::Text::Align::Right);
    *overrides[i] = input(t, "SkillParam" + n + "Override", 1030, y, 300);
  }
  form->ButtonSaveSkill = button(t, "ButtonSaveSkill", "Save skill", 1320, 1990, 360);

  // Binds a button to a handler without arguments. The listener holds an ObjRef, so a click after
  // the form is gone does nothing.
  auto wire = [form](qv::Button* b, void (NodeEditor::*handler)()) {
    qv::ObjRef<NodeEditor> self(form);
    b->onClick().addListener([self, handler] {
      if (NodeEditor* f = self.get()) (f->*handler)();
    });
  };
  wire(form->ButtonBoss1, &NodeEditor::OnChangeBoss1);
  wire(form->ButtonBoss2, &NodeEditor::OnChangeBoss2);
  wire(form->ButtonBoss3, &NodeEditor::OnChangeBoss3);
  wire(form->ButtonPrevNode, &NodeEditor::OnPrevNode);
  wire(form->ButtonNextNode, &NodeEditor::OnNextNode);
  wire(form->ButtonClose, &NodeEditor::OnClose);
  wire(form->ButtonSaveMap, &NodeEditor::OnSaveMap);
  wire(form->ButtonSaveBoss, &NodeEditor::OnSaveBoss);
  wire(form->ButtonSaveSkill, &NodeEditor::OnSaveSkill);
  qv::ObjRef<NodeEditor> self(form);
  // These two inputs act as soon as editing ends because other parts of the form depend on them:
  // the boss buttons on the list, the skill rows on the skill text.
  form->TextListBoss->onEndEdit().addListener([self](const std::string& value) {
    if (NodeEditor* f = self.get()) f->OnEndEditListBoss(value);
  });
  form->TextSkill->onEndEdit().addListener([self](const std::string& value) {
    if (NodeEditor* f = self.get()) f->OnEndEditSkill(value);
  });
  // Runs after every input has been created, since Inputs() returns the field pointers as they are
  // at this moment.
  for (qv::InputField* field : form->Inputs()) {
    field->onTab().addListener([self, field](bool back) {
      if (NodeEditor* f = self.get()) f->FocusNext(field, back);
    });
  }
  return form;
}

// The order here is the Tab order: node fields, boss fields, this node's overrides, then each
// skill row with its base before its override. A new input has to be listed to be reachable by
// Tab.
std::vector<qv::InputField*> NodeEditor::Inputs() const {
  return {TextListBoss,   TextBossKey,
          TextMaxTurn,    TextExpGain,
          TextExpStorage, TextPowerCost,
          TextName,       TextHP,
          TextDamage,     TextDiff,
          TextSkill,      TextBranch,
          TextScaleImage, TextLevelOverride,
          TextHPOverride, TextDamageOverride,
          SkillParam1,    SkillParam1Override,
          SkillParam2,    SkillParam2Override,
          SkillParam3,    SkillParam3Override,
          SkillParam4,    SkillParam4Override};
}

// Takes a row index from 0 and returns null outside the range, so callers looping over rows must
// keep to kSkillRows or check.
qv::InputField* NodeEditor::SkillParam(int i) const {
  qv::InputField* const all[] = {SkillParam1, SkillParam2, SkillParam3, SkillParam4};
  return i >= 0 && i < kSkillRows ? all[i] : nullptr;
}

qv::InputField* NodeEditor::SkillParamOverride(int i) const {
  qv::InputField* const all[] = {SkillParam1Override, SkillParam2Override, SkillParam3Override,
                                 SkillParam4Override};
  return i >= 0 && i < kSkillRows ? all[i] : nullptr;
}

// The label text is the parameter's JSON key, which the save handlers use as the property name. A
// missing input or label gives an empty string.
std::string NodeEditor::InfoOf(const qv::InputField* param) {
  if (!param) return {};
  const qv::Transform* info = param->transform().find("TextInfo");
  const qv::Text* label = info ? info->gameObject()->getComponent<qv::Text>() : nullptr;
  return label ? label->text() : std::string();
}

void NodeEditor::FocusNext(qv::InputField* from, bool back) {
  std::vector<qv::InputField*> order;
  // Hidden skill rows are left out, so Tab moves between visible inputs only.
  for (qv::InputField* field : Inputs())
    if (field && field->gameObject()->activeInHierarchy()) order.push_back(field);
  auto it = std::find(order.begin(), order.end(), from);
  if (it == order.end() || order.size() < 2) return;
  std::size_t i = static_cast<std::size_t>(it - order.begin());
  // Wraps at both ends: with 5 fields, going back from index 0 gives (0 + 5 - 1) % 5 = 4. Adding
  // the size first keeps the unsigned index from dropping below zero.
  i = back ? (i + order.size() - 1) % order.size() : (i + 1) % order.size();
  order[i]->activateInputField();
}

void NodeEditor::ShowStatus(const std::string& value, bool error) {
  if (!TextStatus) return;
  TextStatus->color = error ? kRed : kLabel;
  TextStatus->setText(value);
}

// --- filling ------------------------------------------------------------------------------------

void NodeEditor::EditNode(int32_t node, int32_t showBossIndex) {
  // Set even when the lookup fails, so the previous and next buttons go on from the requested
  // number.
  currentNode = node;
  if (TextNode) TextNode->setText("Node: \n" + std::to_string(node));
  nodeConfig = GameUtilities::GetInfoNode(node);
  if (!nodeConfig) {
    qv::Log::error("NodeEditor: there is no node " + std::to_string(node));
    ShowStatus("There is no node " + std::to_string(node), true);
  }
  // An unknown node fills the form with default values in place of the last node's data;
  // nodeConfig stays empty, which makes OnSaveMap refuse.
  const CampaignConfig record = nodeConfig.value_or(CampaignConfig());
  setText(TextListBoss, record.ListBossId);
  setText(TextBossKey, std::to_string(record.BossKeyId));
  const nlohmann::json gift = record.GetGiftObject();
  setText(TextExpGain, ConfigValue::Has(gift, "exp") ? ConfigValue::GetText(gift, "exp") : "0");
  setText(TextExpStorage,
          ConfigValue::Has(gift, "exp_storage") ? ConfigValue::GetText(gift, "exp_storage") : "0");
  setText(TextPowerCost, std::to_string(record.PowerCost));
  setText(TextMaxTurn, std::to_string(record.MaxTurn));

  // "4,9" gives two entries and hides the third button. The first button is left as it is, even
  // for an empty list.
  listBoss = split(record.ListBossId, ',');
  if (ButtonBoss2) ButtonBoss2->gameObject()->setActive(listBoss.size() >= 2);
  if (ButtonBoss3) ButtonBoss3->gameObject()->setActive(listBoss.size() >= 3);
  OnChangeBoss(showBossIndex);
  // Activated last, once the fields are filled.
  gameObject()->setActive(true);
}

// k counts from 1 as on the buttons, while listBoss counts from 0, so k = 2 shows listBoss[1]. The
// choice is stored before showBoss runs, because that reads currentIndexBoss to find the node's
// override entry.
void NodeEditor::OnChangeBoss(int32_t k) {
  for (qv::Button* b : {ButtonBoss1, ButtonBoss2, ButtonBoss3})
    setColor(b, kWhite);
  setColor(k == 1 ? ButtonBoss1 : k == 2 ? ButtonBoss2 : k == 3 ? ButtonBoss3 : nullptr, kRed);
  currentIndexBoss = k;
  if (k >= 1 && k <= 3 && static_cast<std::size_t>(k) <= listBoss.size()) {
    showBoss(listBoss[static_cast<std::size_t>(k - 1)]);
  }
}

// Fills the form in layers: the figure, the boss record, then the node's overrides on top. A
// missing figure or record does not stop the later steps.
void NodeEditor::showBoss(const std::string& id) {
  if (TextBossId) TextBossId->setText(kBossIdPrefix + id);
  const int32_t bossId = ConfigValue::ParseInt(id);
  qv::GameObject* figure = nullptr;
  if (BossTransform) {
    // Removes the figure of the boss shown before, so that two never stand in the same place.
    GameUtilities::ClearTransform(*BossTransform);
    MainGameController* main = MainGameController::Instance();
    // For id "7" this looks for "Boss7" in the bundle "boss7". Any missing link in the chain
    // leaves figure null and leads to the warning below.
    auto bundle = main ? main->GetAssetBundleByKey("boss" + id) : nullptr;
    auto prefab = bundle ? bossTemplates().LoadFromBundle(*bundle, "Boss" + id) : nullptr;
    figure = prefab ? bossTemplates().Instantiate(*prefab, BossTransform) : nullptr;
    if (figure) {
      if (HeroController* hero = figure->getComponentInChildren<HeroController>(true))
        hero->ForceInitAnimation(nullptr, nullptr, "", 1);
      // Reuses a group the figure already has; the layer and order are then set either way.
      auto* group = figure->getComponent<qv::SortingGroup>();
      if (!group) group = figure->addComponent<qv::SortingGroup>();
      group->sortingLayerName = GameConstant::LayerEditor;
      group->sortingOrder = kBossSortingOrder;
      figure->transform().setLocalPosition({0, 0, 0});
      figure->transform().setLocalScale({kBossFigureScale, kBossFigureScale, kBossFigureScale});
    } else {
      qv::Log::warning("NodeEditor: no figure \"Boss" + id + "\" in the bundle \"boss" + id + "\"");
    }
  }

  bossConfig = GameUtilities::GetBossById(bossId);
  const BossConfig boss = bossConfig.value_or(BossConfig());
  if (!bossConfig) ShowStatus("There is no boss " + id, true);
  setText(TextName, boss.Name);
  setText(TextHP, std::to_string(boss.Hp));
  setText(TextDamage, FloatText(boss.Damage));
  setText(TextDiff, std::to_string(boss.Diff));
  setText(TextSkill, boss.SkillId);
  setText(TextBranch, std::to_string(boss.Branch));

  // The override fields start from the boss's own values and are replaced key by key. With a base
  // hp of 500 and an entry of {"hp":800} the form shows 500 and 800; without the key it shows 500
  // twice.
  int32_t hp = boss.Hp;
  float damage = boss.Damage;
  int32_t level = 1;
  float scale = 1.0f;
  ojson entry = ojson::object();
  if (nodeConfig) {
    const ojson overrides = objectText(nodeConfig->OverrideConfig).value_or(ojson::object());
    // The key is the boss's place in the node's list, not its id: the second boss is found under
    // "boss2" whichever boss that is.
    auto it = overrides.find("boss" + std::to_string(currentIndexBoss));
    if (it != overrides.end() && it->is_object()) {
      entry = *it;
      if (entry.contains("hp")) hp = ConfigValue::GetInt(entry, "hp");
      if (entry.contains("damage")) damage = ConfigValue::GetFloat(entry, "damage");
      if (entry.contains("level")) level = ConfigValue::GetInt(entry, "level");
      if (entry.contains("scale")) scale = ConfigValue::GetFloat(entry, "scale");
    }
  }
  // The node's scale goes on the "Spine" child, leaving the root at kBossFigureScale; a scale of
  // 1.2 thus enlarges the figure relative to its normal size in the form.
  if (figure) {
    if (qv::Transform* spine = figure->transform().find("Spine"))
      spine->setLocalScale({scale, scale, scale});
  }
  setText(TextScaleImage, FloatText(scale));
  setText(TextHPOverride, std::to_string(hp));
  setText(TextLevelOverride, std::to_string(level));
  setText(TextDamageOverride, FloatText(damage));
  initSkill(boss.SkillId, entry);
}

// Shows the parameters of the first skill in the list, each with its base value and this node's
// value. overrideEntry is the node's object for the current boss, empty when it has none.
void NodeEditor::initSkill(const std::string& skillList, const ojson& overrideEntry) {
  // Hidden rows hold nothing, so a save never compares a skill shown before.
  for (int i = 0; i < kSkillRows; ++i) {
    for (qv::InputField* field : {SkillParam(i), SkillParamOverride(i)}) {
      if (!field) continue;
      field->setText("");
      field->gameObject()->setActive(false);
    }
  }
  // "12_15" shows skill 12 only. An empty list leaves skillConfig empty and the rows hidden.
  const std::string first = split(skillList, '_').front();
  skillConfig =
      first.empty() ? std::nullopt : GameUtilities::GetSkillById(ConfigValue::ParseInt(first));
  if (TextSkillDetail) TextSkillDetail->setText(kSkillDetailPrefix);
  if (!skillConfig) return;
  if (TextSkillDetail) TextSkillDetail->setText(kSkillDetailPrefix + skillConfig->Detail);
  const ojson config = objectText(skillConfig->Config).value_or(ojson::object());
  ojson overrides = ojson::object();
  // Expects the shape OnSaveMap writes, an array whose first element maps keys to values. Anything
  // else counts as no overrides.
  if (auto it = overrideEntry.find("skill");
      it != overrideEntry.end() && it->is_array() && !it->empty() && (*it)[0].is_object()) {
    overrides = (*it)[0];
  }
  int i = 0;
  // An ordered_json keeps its keys in the order of the text, so the rows follow the skill's own
  // parameter order and not the alphabet.
  for (auto& [key, value] : config.items()) {
    if (i >= kSkillRows) {
      qv::Log::error("NodeEditor: skill " + std::to_string(skillConfig->SkillId) +
                     " has more than four parameters; the rest are not shown");
      break;
    }
    const std::string base = ConfigValue::ToText(value);
    // A parameter without an override repeats the base text, so saving the form untouched adds no
    // override for it.
    const std::string over = overrides.contains(key) ? ConfigValue::ToText(overrides[key]) : base;
    qv::InputField* param = SkillParam(i);
    qv::InputField* paramOverride = SkillParamOverride(i);
    param->gameObject()->setActive(true);
    paramOverride->gameObject()->setActive(true);
    if (qv::Transform* info = param->transform().find("TextInfo"))
      if (auto* label = info->gameObject()->getComponent<qv::Text>()) label->setText(key);
    param->setText(base);
    paramOverride->setText(over);
    ++i;
  }
}

// --- editing in place --------------------------------------------------------------------------

void NodeEditor::OnEndEditListBoss(const std::string& value) {
  qv::Log::info("data " + value);
  // Changes the record in memory only; the server gets the list when the node is saved. The refill
  // starts at boss 1 because the old index may not exist in the new list.
  if (CampaignConfig* record = storedNode(currentNode)) record->ListBossId = value;
  EditNode(currentNode, 1);
}

void NodeEditor::OnEndEditSkill(const std::string& value) {
  // The record belongs to the boss and not to the node, so the changed skill list applies wherever
  // that boss's record is used. Nothing is sent here.
  if (bossConfig) {
    if (BossConfig* record = storedBoss(bossConfig->Id)) record->SkillId = value;
  }
  EditNode(currentNode, currentIndexBoss);
}

void NodeEditor::OnPrevNode() {
  if (currentNode > 1) EditNode(currentNode - 1, 1);
}

void NodeEditor::OnNextNode() {
  qv::Log::info("currentNode " + std::to_string(currentNode));
  const std::size_t count = GameStatic::ConfigMap ? GameStatic::ConfigMap->size() : 0;
  // The record count serves as the highest node number, which assumes nodes numbered from 1
  // without gaps: with 20 records, node 20 is the last.
  if (currentNode < static_cast<int32_t>(count)) EditNode(currentNode + 1, 1);
}

void NodeEditor::OnClose() {
  // EditorHelper::awake sets this to hide the whole canvas; without it the button does nothing.
  if (HandleClose) HandleClose();
}

// --- saving ------------------------------------------------------------------------------------

void NodeEditor::AwaitAnswer(const char* logText, bool reloadMap) {
  GameServerClient* client = GameServerClient::Instance();
  if (!client) {
    qv::Log::error("NodeEditor: no game-server client; nothing saved");
    return;
  }
  qv::ObjRef<NodeEditor> self(this);
  // The client has a single callback slot, so a second save replaces the callback of the first.
  // logText is kept as a bare pointer and must outlive the answer; the callers pass string
  // literals.
  client->HandleToolCallback = [self, logText, reloadMap](const qv::proto::Object& answer) {
    qv::Log::info(logText);
    NodeEditor* form = self.get();
    if (!form) return;
    // A refusal keeps what was typed and says why; anything else refills from the records.
    if (answer.has("stts") && answer.getInt("stts", 0) != 1 && answer.has("error")) {
      // Reached only when stts is present and not 1 and an error text came along. Returning here
      // skips the refill, which would overwrite the typed values.
      form->ShowStatus(answer.getString("error"), true);
      return;
    }
    // Refill first: EditNode and showBoss may write a status of their own, and "Saved" has to be
    // the last one.
    form->EditNode(form->currentNode, form->currentIndexBoss);
    form->ShowStatus("Saved", false);
    if (reloadMap) {
      if (CampaignController* map = CampaignController::Instance()) map->ReloadMapByEdit();
    }
  };
}

// Merges the form into the node's existing override and gift JSON and sends the whole node. Only
// the entry of the boss on show is rebuilt; those of the other bosses are kept.
void NodeEditor::OnSaveMap() {
  const int32_t bossKey = ConfigValue::ParseInt(textOf(TextBossKey));
  const int32_t maxTurn = ConfigValue::ParseInt(textOf(TextMaxTurn));
  const int32_t expGain = ConfigValue::ParseInt(textOf(TextExpGain));
  const int32_t expStorage = ConfigValue::ParseInt(textOf(TextExpStorage));
  const int32_t powerCost = ConfigValue::ParseInt(textOf(TextPowerCost));
  const std::string list = textOf(TextListBoss);
  if (!nodeConfig) {
    ShowStatus("There is no node " + std::to_string(currentNode) + " to save", true);
    return;
  }
  // Both texts are parsed before anything is built. Unlike showBoss, which treats unreadable
  // overrides as empty, saving stops here, since going on would replace the stored text and lose
  // its contents.
  std::optional<ojson> overrides = objectText(nodeConfig->OverrideConfig);
  std::optional<ojson> gift = objectText(nodeConfig->Gift);
  if (!overrides || !gift) {
    const std::string bad = !overrides ? "override_config" : "gift";
    qv::Log::error("NodeEditor: node " + std::to_string(currentNode) + ": " + bad +
                   " is not a JSON object; not saved");
    ShowStatus("Not saved: the node's " + bad + " is not a JSON object", true);
    return;
  }

  const std::string key = "boss" + std::to_string(currentIndexBoss);
  // The entry is built anew, so an override set back to its base value disappears instead of
  // lingering from the old entry.
  overrides->erase(key);
  ojson entry = ojson::object();
  entry["level"] = ConfigValue::ParseInt(textOf(TextLevelOverride));
  entry["scale"] = floatJson(ConfigValue::ParseFloat(textOf(TextScaleImage)));
  // Level and scale are written every time, damage and hp only when they differ from the base. The
  // comparison is between texts, so "1.50" against "1.5" counts as a difference.
  if (textOf(TextDamageOverride) != textOf(TextDamage))
    entry["damage"] = ConfigValue::ParseInt(textOf(TextDamageOverride));
  if (textOf(TextHPOverride) != textOf(TextHP))
    entry["hp"] = ConfigValue::ParseInt(textOf(TextHPOverride));
  ojson skill = ojson::object();
  // Row 1 always, rows 2 and 3 when shown; the fourth is not saved.
  for (int i = 0; i < 3; ++i) {
    qv::InputField* base = SkillParam(i);
    qv::InputField* over = SkillParamOverride(i);
    // Row 1 needs no such test: when it is hidden, initSkill has emptied both its inputs, so they
    // compare equal and add nothing.
    if (i > 0 && !(base && base->gameObject()->activeSelf())) continue;
    if (textOf(over) != textOf(base)) skill[InfoOf(base)] = ConfigValue::ParseInt(textOf(over));
  }
  // Wrapped in an array because initSkill reads element 0. For boss 2 at level 3, one changed
  // parameter gives {"boss2":{"level":3,"scale":1.2,"skill":[{"key":4}]}}. With no change, "skill"
  // is left out.
  if (!skill.empty()) entry["skill"] = ojson::array({skill});
  (*overrides)[key] = entry;
  const std::string overrideText = overrides->dump();
  qv::Log::info("overrideConfiObject " + overrideText);

  // Every other reward of the gift ("gold" among them) stays as it was.
  (*gift)["exp"] = expGain;
  (*gift)["exp_storage"] = expStorage;
  qv::Log::info("gift " + gift->dump());

  // The overrides and the gift travel as JSON text inside string fields, not as nested objects.
  qv::proto::Object param;
  param.putInt(ServerKey::NODE, currentNode)
      .putInt(ServerKey::MAX_TURN, maxTurn)
      .putInt(ServerKey::POWER_COST, powerCost)
      .putInt(qv::proto::key::kBossKeyId, bossKey)
      .putString(ServerKey::LIST_BOSS_ID, list)
      .putString(qv::proto::key::kOverrideConfig, overrideText)
      .putString(ServerKey::GIFT, gift->dump());
  qv::Log::info(overrideText);
  if (GameServerClient* client = GameServerClient::Instance())
    client->HandleClientRequest(ServerCommand::UPDATE_CONFIG_Node, param);
  // Stays on show until the callback set by AwaitAnswer replaces it.
  ShowStatus("Saving node " + std::to_string(currentNode) + "...", false);
  AwaitAnswer("UpdateDataNode ", true);
}

// Sends the boss record from the base fields; the node's override fields take no part.
void NodeEditor::OnSaveBoss() {
  std::string idText = TextBossId ? TextBossId->text() : std::string();
  // rfind with position 0 matches only at the very start, so the prefix is cut off just when the
  // label begins with it, leaving the bare id.
  if (idText.rfind(kBossIdPrefix, 0) == 0)
    idText = idText.substr(std::string(kBossIdPrefix).size());
  qv::proto::Object param;
  param.putString(ServerKey::NAME, textOf(TextName))
      .putString(ServerKey::SKILL_ID, textOf(TextSkill))
      .putInt(ServerKey::BRANCH, ConfigValue::ParseInt(textOf(TextBranch)))
      .putInt(ServerKey::DIFF, ConfigValue::ParseInt(textOf(TextDiff)))
      .putInt(ServerKey::HP, ConfigValue::ParseInt(textOf(TextHP)))
      .putInt(ServerKey::ID, ConfigValue::ParseInt(idText))
      .putFloat(ServerKey::DAMAGE, ConfigValue::ParseFloat(textOf(TextDamage)));
  if (GameServerClient* client = GameServerClient::Instance())
    client->HandleClientRequest(ServerCommand::UPDATE_CONFIG_BOSS, param);
  ShowStatus("Saving boss " + idText + "...", false);
  // Passes false, so the form refills after the answer but this callback leaves the campaign map
  // alone.
  AwaitAnswer("UpdateDataBoss ", false);
}

void NodeEditor::OnSaveSkill() {
  // skillConfig is empty when the boss has no skill or its id is unknown; there is then no id to
  // send.
  if (!skillConfig) {
    ShowStatus("No skill to save", true);
    return;
  }
  ojson config = ojson::object();
  for (int i = 0; i < 3; ++i) {
    qv::InputField* base = SkillParam(i);
    // Base values are stored as the typed text, so 3 becomes "3" here, whereas OnSaveMap writes
    // its overrides as integers. Hidden rows are skipped.
    if (base && base->gameObject()->activeSelf()) config[InfoOf(base)] = textOf(base);
  }
  qv::proto::Object param;
  param.putInt(ServerKey::SKILL_ID, skillConfig->SkillId)
      .putString(qv::proto::key::kConfig, config.dump());
  if (GameServerClient* client = GameServerClient::Instance())
    client->HandleClientRequest(ServerCommand::UPDATE_CONFIG_Skill, param);
  ShowStatus("Saving skill " + std::to_string(skillConfig->SkillId) + "...", false);
  AwaitAnswer("UpdateDataSkill ", false);
}

// Created on first use and kept, so later figures of this form come from the same factory.
TemplatePoolFactory& NodeEditor::bossTemplates() {
  if (!bossTemplates_) bossTemplates_ = std::make_shared<TemplatePoolFactory>();
  return *bossTemplates_;
}
