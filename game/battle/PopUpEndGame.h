#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/ObjRef.h"
#include "engine/core/Routine.h"
#include "protocol/Object.h"

namespace qv {
class Button;
class GameObject;
class SkeletonAnimation;
class SpriteAtlas;
class Text;
class Transform;
class RectTransform;
}  // namespace qv
class BattleHooks;
class HeroController;
class HeroData;

// The end-of-battle rewards popup: victory or defeat, the gold and stored experience won, the
// party brought in one by one counting up the experience each gained, then the buttons.
class PopUpEndGame : public qv::Component {
 public:
  // Monster id -> experience gained, in the server's order.
  using MonsterGains = std::vector<std::pair<int32_t, int32_t>>;

  // The battle the popup ends (campaign or arena): it makes the display figures.
  BattleHooks* gameManager = nullptr;
  qv::GameObject* transformEffectVictory = nullptr;
  // Makes one experience label (with a child "TextMeshPro EXP") / one upgrade button (with a
  // child "Button") under parent; code-built when empty (MakeButtonUpgrade for the button).
  std::function<qv::GameObject*(qv::Transform*)> prefabEarnExp;
  std::function<qv::GameObject*(qv::Transform*)> prefabButtonUpgrade;
  qv::Text* txtWin = nullptr;
  qv::Text* txtLose = nullptr;
  qv::Button* btnOkay = nullptr;
  qv::Button* btnQuit = nullptr;
  qv::Button* btnReplay = nullptr;
  qv::Transform* transformPet = nullptr;
  std::function<qv::GameObject*(qv::Transform*)> prefabCelebrate;
  qv::SkeletonAnimation* spineAnimationEndGame = nullptr;
  qv::RectTransform* bgImage = nullptr;
  std::function<void()> CallbackNextMission;
  std::function<void()> CallbackRestart;
  MonsterGains hashMonsterInfo;
  std::vector<qv::ObjRef<HeroController>> listHero;
  std::vector<qv::ObjRef<HeroController>> listHeroHappy;
  std::vector<qv::Text*> listEarnExpText;
  std::vector<qv::GameObject*> listButtonUpgrade;
  std::vector<std::pair<qv::GameObject*, std::shared_ptr<HeroData>>> dicButtonPet;
  qv::RoutineHandle enumeratorEffectCelebrate;
  qv::Text* txtGold = nullptr;
  qv::Text* txtExp = nullptr;
  qv::Text* txtInfoTips = nullptr;
  qv::proto::Object giftReponse;
  qv::GameObject* goExp = nullptr;
  qv::GameObject* goGold = nullptr;

  static constexpr const char* kTipWin =
      "Tips: You can replay previous battles to earn more exp and gold";
  static constexpr const char* kTipLose = "Tips: Upgrade for better chance of winning";

  void InitPopup(BattleHooks* gameManager, bool isWin, bool haveAd, MonsterGains hashMonsterInfo,
                 qv::proto::Object giftReponse);
  void initListMonster();
  void showEffectEarnExpOfMonster();
  void handleButtonUpgradeClick(int32_t monsterId);
  // The buttons' actions: each takes its action, clears both slots, then runs it.
  void onNextMission();
  void onRestart();
  // The advertising check after every popup.
  static void CheckShowAdvertising(int32_t node);

  // Builds a plain popup in code under parent (buttons, texts, holders) for scenes without one.
  static PopUpEndGame* MakeInCode(qv::Transform* parent);
  // The upgrade shortcut made when there is no template for it. It stands in the monsters' row,
  // among world objects, so it is a world button: the atlas's "button_upgrade" (or a world
  // text without it) that the pointer hits through its collider. Its child "Button" has the
  // button.
  static qv::GameObject* MakeButtonUpgrade(qv::Transform* parent, const qv::SpriteAtlas* atlas);

  bool IsWin() const { return isWin_; }
  bool Finished() const { return finished_; }
  // The label texts of the row, in row order (for tools and tests).
  const std::vector<qv::Text*>& RowLabels() const { return rowLabels_; }
  const std::vector<qv::GameObject*>& RowButtons() const { return rowButtons_; }

 protected:
  void onDisable() override;
  void onDestroy() override;

 private:
  qv::Routine showCelebrateEffect(float delay);
  void finish();
  void bindUpgradeButton(HeroController* hero);

  bool isWin_ = false;
  bool finished_ = false;
  float stepTime_ = 0;
  std::vector<qv::Text*> rowLabels_;
  std::vector<qv::GameObject*> rowButtons_;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};
