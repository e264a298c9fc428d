#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/Math.h"
#include "engine/core/Singleton.h"
#include "engine/tween/Ease.h"
#include "engine/tween/Tweens.h"

class MainViewController;
class MaskHandleEvent;
namespace qv {
class Button;
class SpriteAtlas;
class SpriteRenderer;
class Text;
class Transform;
}  // namespace qv

// The home screen: counters, sound button, tab bar and the main view with its three views.
class HomeController : public qv::Singleton<HomeController> {
 public:
  HomeController() { isDontDestroyOnLoad = false; }

  // The two scales the home screen takes for a screen shape (width / height).
  struct Scales {
    float background;
    float view;
  };
  static Scales ScalesForRatio(float ratio);

  static constexpr int32_t kTabCampaign = 0;
  static constexpr int32_t kTabArena = 1;
  static constexpr int32_t kTabMonsters = 2;
  static constexpr float kMapHeight = 1400.0f;

  qv::Transform* DockTutorial = nullptr;
  qv::Transform* dockCampaign = nullptr;
  qv::Text* TxtPowerTimer = nullptr;
  qv::Text* txtPower = nullptr;
  qv::Text* txtGold = nullptr;
  qv::Text* txtGem = nullptr;
  // The painted background (in the world, behind the map).
  qv::SpriteRenderer* imageHome = nullptr;
  qv::Button* btnMonsters = nullptr;
  qv::Button* btnCampaign = nullptr;
  qv::Button* btnArena = nullptr;
  qv::Button* btnMuteSound = nullptr;
  qv::Transform* TransformBar = nullptr;
  qv::Transform* TransformBot = nullptr;
  ::MaskHandleEvent* MaskHandleEvent = nullptr;
  MainViewController* mainViewController = nullptr;
  qv::Ease easeMainView = qv::Ease::Linear;
  int32_t currentTab = kTabCampaign;
  qv::Vec3 vectorScale{1, 1, 1};
  // The main sprite atlas (tab and sound sprites); null: the content's (HomeArt).
  std::shared_ptr<qv::SpriteAtlas> mainAtlas;
  // The first-time help's line under the counters (its parent is the plate shown with it) and
  // the short notice over the tab bar (why a press was refused); either may be absent.
  qv::Text* txtTutorialCaption = nullptr;
  qv::Text* txtNotice = nullptr;
  static constexpr float kNoticeSeconds = 2.5f;

  // Shows the tutorial's line (empty text hides it).
  void ShowTutorialCaption(const std::string& text);
  // Shows a notice for a while (empty text hides it).
  void ShowNotice(const std::string& text, float seconds = kNoticeSeconds);

  void PlayGame();
  void ShowGem();
  void ShowPower();
  void ShowGold();
  void OnShowMonsters();
  void OnShowCampaign();
  void OnShowArena();
  void OnChangeSound();
  void OnDragTab(int32_t tab);

 protected:
  void awake() override;
  void start() override;
  // Follows the start-up controller's power timer: its countdown text and the power count.
  void update() override;

 private:
  bool blockedByTutorial() const;
  void showDefaultAllButton(qv::Button* focused);
  void showSpriteSound();
  void showBackground();
  void setSprite(qv::Button* button, const std::string& spriteName);

  // Tells why a press is refused while the first-node tutorial runs.
  void refuseByTutorial(const char* what);
  int32_t shownPower_ = -1;
  qv::TweenHandle noticeTimer_;
  int32_t shownMaxPower_ = -1;
};
