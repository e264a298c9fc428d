/*
 * Runs the home screen: awake() hooks up the buttons, fills the counters and sizes the views for
 * the screen shape, then start() brings in sound and opens the tab requested by the previous
 * scene. Tab presses go through the OnShow methods, which record currentTab, repaint the tab
 * buttons, switch the main view and then update the background from currentTab. update() polls the
 * power values and timer text, while gold is refreshed by a callback from the roster. Scene
 * references must be assigned before awake() runs; nearly all are checked for null, so a partial
 * screen still works.
 */
#include "game/screens/HomeController.h"

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/render/SpriteAtlas.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/screens/CampaignController.h"
#include "game/screens/HomeArt.h"
#include "game/screens/MainViewController.h"
#include "game/screens/MonstersController.h"
#include "game/services/GameTexts.h"
#include "game/services/MainGameController.h"
#include "game/services/MaskHandleEvent.h"
#include "game/services/SceneController.h"
#include "game/services/SoundController.h"
#include "game/services/UserInfo.h"
#include "game/shared/GameStatic.h"

namespace {
// The main view's step per tab: tab 0 rests at x 0, tab 2 at -3072.
constexpr float kPageWidth = 1536.0f;
constexpr float kTabSlideSeconds = 0.2f;
}  // namespace

// Each bound belongs to the narrower band. A 540 x 960 screen has ratio 0.5625 and takes
// background 1.3 with view 1.2; a 3:4 tablet at 0.75 takes 1.0 and 0.9. A ratio of zero falls into
// the first band.
HomeController::Scales HomeController::ScalesForRatio(float ratio) {
  if (ratio <= 0.5f) return {1.52f, 1.3f};
  if (ratio <= 0.6f) return {1.3f, 1.2f};
  if (ratio <= 0.7f) return {1.0f, 1.0f};
  return {1.0f, 0.9f};
}

void HomeController::awake() {
  Singleton<HomeController>::awake();
  if (btnMonsters) btnMonsters->onClick().addListener([this] { OnShowMonsters(); });
  if (btnCampaign) btnCampaign->onClick().addListener([this] { OnShowCampaign(); });
  if (btnArena) btnArena->onClick().addListener([this] { OnShowArena(); });
  if (btnMuteSound) btnMuteSound->onClick().addListener([this] { OnChangeSound(); });
  ShowGem();
  ShowPower();
  ShowGold();

  const Scales scales = ScalesForRatio(GameStatic::ScaleRatio);
  vectorScale = {scales.view, scales.view, scales.view};
  if (imageHome) {
    imageHome->transform().setLocalScale({scales.background, scales.background, scales.background});
  }
  // The map is scaled before its scale is read back below, since the bottom anchor and the mask
  // height are computed from it.
  CampaignController* map = mainViewController ? mainViewController->campaignController : nullptr;
  if (map) map->transform().setLocalScale(vectorScale);

  // The dock's world height is the common base line for the map, the sound button and the tab bar.
  const float y0 = dockCampaign ? dockCampaign->position().y : 0.0f;
  const float mapScaleY = map ? map->transform().localScale().y : vectorScale.y;
  if (map) {
    qv::Vec3 p = map->transform().position();
    map->transform().setPosition({p.x, y0, p.z});
  }
  if (btnMuteSound) {
    qv::Vec3 p = btnMuteSound->transform().position();
    btnMuteSound->transform().setPosition({p.x, y0 + 0.7f, p.z});
  }
  if (TransformBar) TransformBar->setPosition({0, y0, 0});
  // A local offset, so it is measured from the anchor's parent. With a view scale of 1.2 the
  // anchor lies 1680 units down, the same height that the mask receives next.
  if (TransformBot) TransformBot->setLocalPosition({0, -kMapHeight * mapScaleY, 0});
  if (MaskHandleEvent) MaskHandleEvent->InitMask(kMapHeight * mapScaleY);
  // Runs once the map has its final position and scale.
  if (map) map->InitBlock(y0, scales.view);
  if (mainViewController && mainViewController->monstersController)
    mainViewController->monstersController->InitData();
  // An upgrade pays gold: the counter follows.
  if (mainViewController && mainViewController->monstersController &&
      !mainViewController->monstersController->HandleGoldChanged) {
    // The callback may outlive this screen, so it holds an ObjRef and checks it instead of
    // capturing this. A handler that is already set is left in place.
    qv::ObjRef<HomeController> self(this);
    mainViewController->monstersController->HandleGoldChanged = [self] {
      if (HomeController* home = self.get()) home->ShowGold();
    };
  }
}

void HomeController::start() {
  // InitSound comes first, so the button picture is chosen from the mute state after
  // initialisation.
  if (auto* sound = SoundController::Instance()) {
    sound->InitSound();
    showSpriteSound();
    sound->PlaySoundMusic("MainHome");
  }
  MonstersController* roster =
      mainViewController ? mainViewController->monstersController : nullptr;
  if (roster) roster->InitLayout(dockCampaign, vectorScale);
  // currentTab starts as the campaign tab, so OnShowCampaign returns at once on a fresh screen and
  // leaves the buttons and view as the scene built them.
  switch (SceneController::EnumTabMenuHome) {
    case TabMenuHome::Campaign:
      OnShowCampaign();
      break;
    case TabMenuHome::Monsters:
      OnShowMonsters();
      // The id is used once and then cleared, so a later visit does not focus the same monster
      // again.
      if (roster) roster->FocusMonster(GameStatic::MonsterIdAfterLoad);
      GameStatic::MonsterIdAfterLoad = 0;
      break;
  }
  // The request is used up here; the next load opens the campaign unless someone sets another tab.
  SceneController::EnumTabMenuHome = TabMenuHome::Campaign;
  // Needed for the campaign case above, whose early return skips the background update.
  showBackground();
}

void HomeController::showBackground() {
  // The map's pages cover the whole screen: the background is only drawn around the other
  // views.
  if (imageHome) imageHome->gameObject()->setActive(currentTab != kTabCampaign);
}

void HomeController::PlayGame() {
  if (auto* scenes = SceneController::Instance()) {
    scenes->LoadScene("CampaignScene");
  } else {
    qv::Log::error("PlayGame: no scene controller");
  }
}

void HomeController::ShowGem() {
  if (txtGem) txtGem->setText(std::to_string(UserInfo::Gem));
}

void HomeController::ShowPower() {
  // The values are remembered even when there is no text to fill; otherwise update() would call
  // this on every frame.
  shownPower_ = UserInfo::Power;
  shownMaxPower_ = UserInfo::MaxPower;
  if (txtPower) txtPower->setText(UserInfo::GetStringPower());
}

void HomeController::update() {
  if (UserInfo::Power != shownPower_ || UserInfo::MaxPower != shownMaxPower_) ShowPower();
  if (!TxtPowerTimer) return;
  auto* main = MainGameController::Instance();
  // The conditional produces a temporary string, which the const reference keeps alive to the end
  // of the method.
  const std::string& timer = main ? main->TextTimerPower : std::string();
  // The text is assigned only when it differs, although the check runs every frame.
  if (TxtPowerTimer->text() != timer) TxtPowerTimer->setText(timer);
}

void HomeController::ShowGold() {
  if (txtGold) txtGold->setText(std::to_string(UserInfo::Gold));
}

// Without a map nothing is blocked.
bool HomeController::blockedByTutorial() const {
  CampaignController* map = mainViewController ? mainViewController->campaignController : nullptr;
  return map && map->CheckBlockClickByTutorial();
}

void HomeController::ShowTutorialCaption(const std::string& text) {
  if (!txtTutorialCaption) return;
  txtTutorialCaption->setText(text);
  // The parent plate is toggled so that it disappears along with the line; a text without a parent
  // is toggled itself.
  qv::Transform* plate = txtTutorialCaption->transform().parent();
  qv::GameObject* shown = plate ? plate->gameObject() : txtTutorialCaption->gameObject();
  shown->setActive(!text.empty());
}

void HomeController::ShowNotice(const std::string& text, float seconds) {
  if (!txtNotice) return;
  // Stops the previous countdown, which would otherwise hide the new text early: with 2.5 second
  // notices at 0 and 2 seconds, the second would vanish at 2.5 instead of 4.5.
  noticeTimer_.kill();
  txtNotice->setText(text);
  qv::Transform* plate = txtNotice->transform().parent();
  qv::GameObject* shown = plate ? plate->gameObject() : txtNotice->gameObject();
  shown->setActive(!text.empty());
  if (text.empty()) return;
  qv::ObjRef<HomeController> self(this);
  // Expiry calls back with empty text, which takes the hiding path and returns before starting
  // another timer.
  noticeTimer_ = qv::tween::delayedCall(seconds, [self] {
                   if (HomeController* home = self.get()) home->ShowNotice("");
                 }).setLink(lifeToken());
}

void HomeController::refuseByTutorial(const char* what) {
  qv::Log::info(std::string("refused during the tutorial: ") + what);
  ShowNotice(GameTexts::Get("tutorial_locked"));
}

void HomeController::OnShowMonsters() {
  // Checked before the tutorial, so pressing the tab already open shows no refusal.
  if (currentTab == kTabMonsters) return;
  if (blockedByTutorial()) {
    refuseByTutorial("roster tab");
    return;
  }
  qv::Log::info("OnShowMonsters");
  // Must be set before showBackground(), which reads it.
  currentTab = kTabMonsters;
  showDefaultAllButton(btnMonsters);
  if (mainViewController) mainViewController->ShowMonster();
  showBackground();
}

// Has no tutorial check, so the way back to the map stays open while the other tabs are refused.
void HomeController::OnShowCampaign() {
  if (currentTab == kTabCampaign) return;
  qv::Log::info("OnShowCampaign");
  currentTab = kTabCampaign;
  showDefaultAllButton(btnCampaign);
  if (mainViewController) mainViewController->ShowCampaign();
  showBackground();
}

void HomeController::OnShowArena() {
  if (currentTab == kTabArena) return;
  if (blockedByTutorial()) {
    refuseByTutorial("arena tab");
    return;
  }
  currentTab = kTabArena;
  showDefaultAllButton(btnArena);
  if (mainViewController) mainViewController->ShowArena();
  showBackground();
}

void HomeController::OnChangeSound() {
  if (blockedByTutorial()) {
    refuseByTutorial("sound button");
    return;
  }
  // The state changes first because showSpriteSound() reads it to pick the picture.
  if (auto* sound = SoundController::Instance()) sound->ChangeSoundState();
  showSpriteSound();
}

void HomeController::OnDragTab(int32_t tab) {
  // Recorded before the slide ends, so a press on this tab's button during the slide is ignored.
  currentTab = tab;
  if (!mainViewController) return;
  qv::ObjRef<HomeController> self(this);
  qv::tween::localMoveX(mainViewController->transform(), -static_cast<float>(tab) * kPageWidth,
                        kTabSlideSeconds)
      .setEase(easeMainView)
      .onComplete([self] {
        // The slide ends 0.2 seconds later, when the screen or its main view may be gone, so both
        // are checked again.
        HomeController* home = self.get();
        if (!home || !home->mainViewController) return;
        if (auto* map = home->mainViewController->campaignController) map->HidePopupNode();
      });
}

void HomeController::setSprite(qv::Button* button, const std::string& spriteName) {
  if (!button) return;
  auto* image = button->gameObject()->getComponent<qv::Image>();
  if (!image) return;
  std::shared_ptr<qv::Sprite> sprite;
  // A given atlas is the only source searched; HomeArt's wider search, loose textures included,
  // applies only without one.
  if (mainAtlas) {
    sprite = mainAtlas->getSprite(spriteName);
    if (!sprite) HomeArt::WarnMissing(spriteName);
  } else {
    sprite = HomeArt::Sprite(spriteName);
  }
  // A missing picture also clears the old one, so the button cannot keep showing a stale state.
  image->sprite = sprite;
  if (sprite) image->color = qv::Color::white();
  // Without its picture the button says what it does.
  if (qv::Transform* caption = button->transform().find("Caption"))
    caption->gameObject()->setActive(!sprite);
}

void HomeController::showDefaultAllButton(qv::Button* focused) {
  // All three go to their idle picture first, so only the focused one is then changed.
  setSprite(btnMonsters, "btnMonster0001");
  setSprite(btnArena, "btnArena0001");
  setSprite(btnCampaign, "btnCampaign0001");
  if (!focused) return;
  const std::string& name = focused->gameObject()->name();
  qv::Log::info("name " + name);
  // The picture name comes from the object's name: "btnCampaign" gives "btnCampaign0002". Renaming
  // a tab object therefore changes which picture is looked up.
  setSprite(focused, name + "0002");
}

void HomeController::showSpriteSound() {
  auto* sound = SoundController::Instance();
  // Without a sound controller the button shows "sound".
  setSprite(btnMuteSound, sound && sound->IsMute ? "mute" : "sound");
}
