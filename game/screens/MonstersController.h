#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/ObjRef.h"
#include "engine/core/Routine.h"
#include "engine/core/Singleton.h"

namespace qv {
class AssetLibrary;
class Button;
class ContentBundle;
class Renderer;
class SpriteAtlas;
class GameObject;
class Image;
class ObjectTemplate;
class TemplateStore;
class Text;
class Transform;
struct Sprite;
}  // namespace qv
namespace qv::proto {
class Object;
}
class ButtonTransmissionExp;
class HeroController;
class HeroData;
class MonsterIcon;
class ScrollerListMonster;

// The roster tab: the row of owned monsters, the selected one shown large with its abilities and
// experience, experience poured from the shared storage (sent to the server in batches) and the
// gold-paid upgrade. Put it on any object; missing parts are made in code by InitData.
class MonstersController : public qv::Singleton<MonstersController> {
 public:
  MonstersController() { isDontDestroyOnLoad = false; }

  qv::Transform* transformInfoExp = nullptr;
  qv::Transform* dockBossTransform = nullptr;
  qv::Transform* bossTransform = nullptr;
  qv::Transform* monsterTransforms = nullptr;
  qv::GameObject* transformMaxExp = nullptr;
  qv::Image* imageExp = nullptr;
  qv::Text* txtHp = nullptr;
  qv::Text* txtBonusHp = nullptr;
  qv::Text* txtDamage = nullptr;
  qv::Text* txtBonusDamage = nullptr;
  qv::Text* txtNamePet = nullptr;
  qv::Text* txtExp = nullptr;
  qv::Text* txtCostUpgrade = nullptr;
  qv::Button* btnUpgrade = nullptr;
  qv::Transform* imageExpIcon = nullptr;
  std::shared_ptr<const qv::ObjectTemplate> prefabExpTransmission;
  std::shared_ptr<const qv::ObjectTemplate> prefabMonsterIcon;
  std::shared_ptr<const qv::ObjectTemplate> prefabEffectUpgrade;
  qv::Transform* transformImage = nullptr;
  std::vector<MonsterIcon*> monsterIcons;
  MonsterIcon* currentMonsterIcon = nullptr;
  HeroController* currentPetController = nullptr;
  ScrollerListMonster* scrollerListMonster = nullptr;
  ButtonTransmissionExp* buttonTransmissionExp = nullptr;
  qv::Text* txtExpStorage = nullptr;
  qv::Button* btnExpMax = nullptr;
  int32_t expTransmission = 0;
  int32_t monsterIdTransmission = 0;
  qv::RoutineHandle enumeratorUpdateServer;
  float deltaWidthBar = 0;
  std::array<std::shared_ptr<qv::Sprite>, 6> spritesButton{};
  qv::GameObject* goEffectUpgradePet = nullptr;

  // Copies the templates (icons, flying points, effects); without it plain objects stand in.
  // Left null it is the main bundle's ("Hero" + id figures) with the built-in effects.
  const qv::TemplateStore* templates = nullptr;
  // The art the parts made in code are dressed with. Left null, InitData loads them once from
  // `mainBundle` (null: MainGameController's MainAssetBundle) with `renderer` (null: the running
  // app's); no bundle: plain coloured parts.
  std::shared_ptr<const qv::AssetLibrary> assets;
  std::shared_ptr<qv::ContentBundle> mainBundle;
  qv::Renderer* renderer = nullptr;
  // "MainSpriteAtlas" of `assets`: frames, digits, button sprites, icons.
  std::shared_ptr<qv::SpriteAtlas> mainAtlas;
  // Makes the large monster ("Hero" + id) under the parent; empty: the "Hero" + id template of
  // `templates`, if any; none: nothing shown. The roster starts its display animation.
  std::function<HeroController*(int32_t monsterId, int32_t level, qv::Transform* parent)>
      CreateMonsterActor;
  // Run after an upgrade changed the gold (the home screen refreshes its counter).
  std::function<void()> HandleGoldChanged;

  static constexpr int32_t kLevelLimit = 16;
  static constexpr int64_t kStorageFull = 9999;
  static constexpr float kSendDelay = 0.1f;
  static constexpr float kIconSpacing = 280;
  // The large monster's scale under bossTransform, and bossTransform's own when made in code.
  static constexpr float kFigureScale = 200;
  static constexpr float kFigureStageScale = 1.35f;
  // The ready ring is seen from above: flattened like the pedestal it lies on.
  static constexpr float kFloorSquash = 0.35f;
  // The height the parts made in code need; a shorter tab shrinks them to fit.
  static constexpr float kPartsHeight = 1400;
  // On a tab taller than that, the name moves up and the icon row down by this share of the
  // extra height each, so that the screen's height is used rather than left as bands.
  static constexpr float kSpreadShare = 0.25f;

  // The monster asked for by the last FocusMonster (0: none), and whether InitData has run.
  int32_t focusedMonsterId = 0;
  bool isDataReady = false;

  void Show();
  void Hide();
  void InitData();
  void InitLayout(qv::Transform* dockTransform, float scaleX, float scaleY, float scaleZ,
                  float bottomBarY = 0);
  // The home screen's form: the scale it computed; the icon row keeps its place.
  void InitLayout(qv::Transform* dockTransform, qv::Vec3 vectorScale);
  void FocusMonster(int32_t monsterId);

  // The steps the buttons run (public so a bot or a test can press them).
  void onTransmissonExp();
  void onTransmissonExpToMax();
  void onUpgradeMonster();
  void UpdateTransmissionExpToServer();
  void handleMonsterIconAction(MonsterIcon* icon);
  void OnReleaseTransmission();

  // Which of the six sprites each button shows now.
  int spriteTransmission() const { return spriteTransmission_; }
  int spriteExpMax() const { return spriteExpMax_; }
  int spriteUpgrade() const { return spriteUpgrade_; }
  bool TransmissionEnabled() const;
  // The art was found (the parts are dressed, not plain).
  bool IsDressed() const { return mainAtlas != nullptr; }

 protected:
  void update() override;

 private:
  struct Art;
  void loadArt();
  std::shared_ptr<qv::Sprite> artSprite(const std::vector<const char*>& names) const;
  void dressButtons();
  void buildMissingParts();
  void showAbilityInfo(const HeroData& data);
  void showLevelAndName(const HeroData& data);
  void showExpInfo(const HeroData& data, bool stopPulse);
  void showButtonTransmission(bool show, bool stopPulse);
  void showEffectPetUpgrade(int32_t monsterId);
  void showExpStorage();
  void flyPoint();
  MonsterIcon* makeIcon(int32_t monsterId);
  // A point of another part, in this object's own frame (where its children are placed).
  qv::Vec3 localPointOf(qv::Transform& part) const;
  void onUpgradeAnswer(int32_t monsterId, const qv::proto::Object& answer);
  void setButtonSprite(qv::Component* button, int index, int& slot);
  qv::GameObject* makeObject(const std::shared_ptr<const qv::ObjectTemplate>& tmpl,
                             const std::string& name, qv::Transform* parent);
  static qv::Routine delayedSend(MonstersController* self, float delay);

  int spriteTransmission_ = 1;
  int spriteExpMax_ = 3;
  int spriteUpgrade_ = 5;
  bool pulseTransmission_ = false;
  bool pulseExpMax_ = false;
  // The loaded art (library, the registry it feeds, the templates); null until loaded.
  std::shared_ptr<Art> art_;
  // Holder of the parts made in code (not the background).
  qv::Transform* parts_ = nullptr;
  struct SpreadPart {
    qv::ObjRef<qv::GameObject> part;
    float baseY;
    float direction;
  };
  std::vector<SpreadPart> spreadParts_;
  void spreadParts(float spread);
  bool artTried_ = false;
  // Plain buttons' own colours (their "off" look is a dimmed one).
  std::vector<std::pair<const qv::Image*, qv::Color>> plainColours_;
  // Monsters whose figure is missing, reported once each.
  std::vector<int32_t> missingFigures_;
};
