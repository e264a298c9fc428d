/*
 * Shows the result of a battle and plays its rewards in sequence. InitPopup stores the outcome,
 * hides the buttons and builds a row of monsters; showEffectEarnExpOfMonster then takes them one
 * at a time, dropping each into place and counting up its gain, and calls itself until the row is
 * used up. After that finish reveals the buttons and rewards and may show an advertisement.
 * Delayed steps hold a reference to the popup and do nothing once it is gone.
 */
#include "game/battle/PopUpEndGame.h"

#include "engine/anim/AnimationState.h"
#include "engine/anim/SkeletonAnimation.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Transform.h"
#include "engine/input/BoxCollider2D.h"
#include "engine/render/Camera.h"
#include "engine/render/SortingGroup.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteAtlas.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextMesh.h"
#include "game/battle/BattleHooks.h"
#include "game/battle/HeroController.h"
#include "game/board/CameraHelper.h"
#include "game/services/AdvertisingController.h"
#include "game/services/MainGameController.h"
#include "game/services/SceneController.h"
#include "game/services/SoundController.h"
#include "game/shared/GameStatic.h"
#include "game/shared/GameUtilities.h"
#include "game/shared/HeroData.h"

namespace tween = qv::tween;

namespace {

qv::Text* makeText(const std::string& name, qv::Transform* parent) {
  qv::GameObject* go = qv::GameObject::create(name, parent);
  return go->addComponent<qv::Text>();
}

qv::Button* makeButton(const std::string& name, qv::Transform* parent) {
  qv::GameObject* go = qv::GameObject::create(name, parent);
  go->addComponent<qv::RectTransform>();
  return go->addComponent<qv::Button>();
}

// Searches direct children only and returns the first match. A null object gives null, so callers
// can pass optional members.
qv::GameObject* childNamed(qv::GameObject* go, const std::string& name) {
  if (!go) return nullptr;
  for (qv::Transform* c : go->transform().children())
    if (c->gameObject()->name() == name) return c->gameObject();
  return nullptr;
}

// Without a controller the node is 0, which counts as an early node: InitPopup shows no tip and no
// advertisement is considered.
int32_t currentNode() {
  MainGameController* main = MainGameController::Instance();
  return main ? main->CurrentNodeCampaign : 0;
}

}  // namespace

PopUpEndGame* PopUpEndGame::MakeInCode(qv::Transform* parent) {
  qv::GameObject* root = qv::GameObject::create("PopUpEndGame", parent);
  auto* popup = root->addComponent<PopUpEndGame>();
  popup->txtWin = makeText("txtWin", &root->transform());
  popup->txtLose = makeText("txtLose", &root->transform());
  popup->btnOkay = makeButton("btnOkay", &root->transform());
  popup->btnQuit = makeButton("btnQuit", &root->transform());
  popup->btnReplay = makeButton("btnReplay", &root->transform());
  popup->transformPet = &qv::GameObject::create("transformPet", &root->transform())->transform();
  popup->transformEffectVictory = qv::GameObject::create("EffectVictory", &root->transform());
  popup->goGold = qv::GameObject::create("Gold", &root->transform());
  popup->goExp = qv::GameObject::create("Exp", &root->transform());
  // finish and onDisable look these children up by the name "Effect", so the name must match.
  qv::GameObject::create("Effect", &popup->goGold->transform());
  qv::GameObject::create("Effect", &popup->goExp->transform());
  popup->txtGold = makeText("txtGold", &popup->goGold->transform());
  popup->txtExp = makeText("txtExp", &popup->goExp->transform());
  popup->txtInfoTips = makeText("txtInfoTips", &root->transform());
  // The popup stays hidden until InitPopup activates it.
  root->setActive(false);
  return popup;
}

// Returns the outer holder, which is what gets shown, hidden and placed. The inner "Button" child
// carries the picture, collider and click handler, and is found by that name.
qv::GameObject* PopUpEndGame::MakeButtonUpgrade(qv::Transform* parent,
                                                const qv::SpriteAtlas* atlas) {
  qv::GameObject* holder = qv::GameObject::create("ButtonUpgrade", parent);
  qv::GameObject* go = qv::GameObject::create("Button", &holder->transform());
  // One sprite pixel is 1.3 row units: under the row's half scale the button fills most of a
  // monster's slot (250 wide).
  go->transform().setLocalScale({130, 130, 1});
  // Size of the touch area when there is no sprite. At scale 130 and the row's 0.5 it is 3.6 * 130
  // * 0.5 = 234 wide, inside the 250 slot.
  qv::Vec2 size{3.6f, 1.5f};
  if (auto sprite = atlas ? atlas->getSprite("button_upgrade") : nullptr) {
    size = sprite->worldSize();
    auto* r = go->addComponent<qv::SpriteRenderer>();
    r->sprite = std::move(sprite);
    r->setSortingLayerName("Popup");
    r->setSortingOrder(45);
  } else {
    auto* t = go->addComponent<qv::TextMesh>();
    t->fontSize = 0.6f;
    t->color = qv::Color{1.0f, 0.84f, 0.3f, 1.0f};
    t->outline = true;
    t->setSortingLayerName("Popup");
    t->setSortingOrder(45);
    t->setText("UPGRADE");
  }
  go->addComponent<qv::BoxCollider2D>()->setSize(size);
  go->addComponent<qv::Button>();
  return holder;
}

void PopUpEndGame::InitPopup(BattleHooks* manager, bool isWin, bool /*haveAd*/,
                             MonsterGains monsterInfo, qv::proto::Object response) {
  giftReponse = std::move(response);
  gameManager = manager;
  hashMonsterInfo = std::move(monsterInfo);
  isWin_ = isWin;
  finished_ = false;
  // The time for each step of the row. A victory takes 0.2 seconds to drop, 0.2 to count and 0.2
  // to pause, so three monsters need about 1.8 seconds; a defeat uses 0 throughout.
  stepTime_ = isWin ? 0.2f : 0.0f;
  if (txtWin) txtWin->gameObject()->setActive(false);
  if (txtLose) txtLose->gameObject()->setActive(false);
  // The buttons stay hidden until finish, so the player cannot leave through them while the row is
  // still playing.
  for (qv::Button* b : {btnOkay, btnQuit, btnReplay})
    if (b) b->gameObject()->setActive(false);
  qv::ObjRef<PopUpEndGame> self(this);
  for (qv::Button* b : {btnOkay, btnQuit}) {
    if (!b) continue;
    // Listeners from an earlier InitPopup are removed first; otherwise one press would run the
    // handler twice.
    b->onClick().removeAllListeners();
    b->onClick().addListener([self] {
      if (PopUpEndGame* me = self.get()) me->onNextMission();
    });
  }
  if (btnReplay) {
    btnReplay->onClick().removeAllListeners();
    btnReplay->onClick().addListener([self] {
      if (PopUpEndGame* me = self.get()) me->onRestart();
    });
  }

  SoundController* sound = SoundController::Instance();
  if (sound) sound->StopSoundMusic();
  std::string tip = isWin ? kTipWin : kTipLose;
  if (sound) sound->PlaySoundEffect(isWin ? "Victory" : "Defeat");
  // No tip on the first two nodes.
  if (currentNode() <= 2) tip.clear();
  if (txtInfoTips) txtInfoTips->setText(tip);
  qv::Log::info("giftReponse " + giftReponse.toJson());

  auto exp = giftReponse.tryGetInt("exp_storage");
  auto gold = giftReponse.tryGetInt("gold");
  // Rewards count only on a victory, and a key absent from the response shows as 0.
  const int32_t expShown = isWin && exp ? *exp : 0;
  const int32_t goldShown = isWin && gold ? *gold : 0;
  if (txtGold) txtGold->setText("+" + std::to_string(goldShown));
  if (txtExp) txtExp->setText("+" + std::to_string(expShown));
  // Flattened to zero height here; finish stretches them back to full height.
  for (qv::GameObject* go : {goGold, goExp})
    if (go) go->transform().setLocalScale({1, 0, 1});

  gameObject()->setActive(true);
  tween::delayedCall(1.0f, [self, isWin] {
    if (PopUpEndGame* me = self.get())
      if (me->transformEffectVictory) me->transformEffectVictory->setActive(isWin);
  });
  if (spineAnimationEndGame && spineAnimationEndGame->valid())
    spineAnimationEndGame->state().setAnimation(isWin ? "victory" : "defeat", false);
  initListMonster();
  if (isWin) enumeratorEffectCelebrate = startRoutine(showCelebrateEffect(0.6f));
}

void PopUpEndGame::initListMonster() {
  // The lists below point at objects in this row, so they are emptied together with it.
  if (transformPet) GameUtilities::ClearTransform(*transformPet);
  listHero.clear();
  listEarnExpText.clear();
  listHeroHappy.clear();
  listButtonUpgrade.clear();
  dicButtonPet.clear();
  rowLabels_.clear();
  rowButtons_.clear();
  const int32_t n = int32_t(hashMonsterInfo.size());
  for (int32_t i = 0; i < n; ++i) {
    const int32_t id = hashMonsterInfo[size_t(i)].first;
    const float x = GameUtilities::GetPosXForRow(i, n, 250);
    HeroController* actor =
        gameManager ? gameManager->CreateDisplayFigure(id, transformPet) : nullptr;
    if (actor) {
      // The gain lookup and the upgrade button both read the id back from the figure, so it has to
      // be set here.
      actor->SetHeroId(id);
      listHero.push_back(qv::ObjRef<HeroController>(actor));
      auto data = GameUtilities::GetHeroData(id);
      qv::ObjRef<PopUpEndGame> self(this);
      // The figure itself can be pressed and leads to the same place as its upgrade button. A
      // monster with no player record is shown with the skin of level 1.
      actor->ForceInitAnimation(
          [self, id] {
            if (PopUpEndGame* me = self.get()) me->handleButtonUpgradeClick(id);
          },
          nullptr, "", data ? data->GetLevel() : 1);
      actor->transform().setParent(transformPet, false);
      actor->transform().setLocalScale({180, 180, 180});
      actor->transform().setLocalPosition({x, 300, 0});
    }
    qv::GameObject* label = prefabEarnExp ? prefabEarnExp(transformPet) : nullptr;
    // The fallback label uses the same child name as the lookup below, so both kinds of label are
    // found the same way.
    if (!label) {
      label = qv::GameObject::create("EarnExp", transformPet);
      makeText("TextMeshPro EXP", &label->transform());
    }
    // Hidden until this monster's count starts.
    label->setActive(false);
    qv::GameObject* textObject = childNamed(label, "TextMeshPro EXP");
    qv::Text* text = textObject ? textObject->getComponent<qv::Text>() : nullptr;
    if (text) text->setText("+0");
    listEarnExpText.push_back(text);
    rowLabels_.push_back(text);
    label->transform().setParent(transformPet, false);
    label->transform().setLocalScale({1, 1, 1});
    label->transform().setLocalPosition({x, 170, 0});

    qv::GameObject* upgrade = prefabButtonUpgrade ? prefabButtonUpgrade(transformPet) : nullptr;
    if (!upgrade)
      upgrade =
          MakeButtonUpgrade(transformPet, gameManager ? gameManager->MainSpriteAtlas() : nullptr);
    upgrade->setActive(false);
    // The inner button is queued for binding, while the holder is kept in rowButtons_. The holder
    // stays inactive until finish decides whether the monster can be upgraded.
    listButtonUpgrade.push_back(childNamed(upgrade, "Button"));
    rowButtons_.push_back(upgrade);
    upgrade->transform().setParent(transformPet, false);
    upgrade->transform().setLocalScale({0.5f, 0.5f, 0.5f});
    upgrade->transform().setLocalPosition({x, -100, 0});
  }
  qv::ObjRef<PopUpEndGame> self(this);
  tween::delayedCall(isWin_ ? 0.3f : 0.0f, [self] {
    if (PopUpEndGame* me = self.get()) me->showEffectEarnExpOfMonster();
  });
}

void PopUpEndGame::showEffectEarnExpOfMonster() {
  qv::ObjRef<PopUpEndGame> self(this);
  // An empty list ends the chain; a battle without monsters comes straight here and still gets its
  // buttons.
  if (listHero.empty()) {
    finish();
    return;
  }
  qv::ObjRef<HeroController> actor = listHero.front();
  listHero.erase(listHero.begin());
  // A figure destroyed in the meantime is skipped, so the chain does not stall.
  if (!actor) {
    showEffectEarnExpOfMonster();
    return;
  }
  listHeroHappy.push_back(actor);
  const float t = stepTime_;
  // Shared by the repeated calls of the setter, so the layer is changed just once.
  auto layered = std::make_shared<bool>(false);
  // If the figure is gone the getter returns the end value, leaving the tween nothing to move.
  tween::to([actor] { return actor ? actor->transform().localPosition().y : -50.0f; },
            [actor, layered](const float& y) {
              if (!actor) return;
              qv::Vec3 p = actor->transform().localPosition();
              p.y = y;
              actor->transform().setLocalPosition(p);
              // The figure starts at y 300 and the easing first swings it slightly upwards; the
              // layer changes once it has come down to 260.
              if (!*layered && y <= 260 && actor->GetSortingGroup()) {
                *layered = true;
                actor->GetSortingGroup()->sortingLayerName = "Popup";
              }
            },
            -50.0f, t, alive_)
      .setEase(qv::Ease::InOutBack)
      .onComplete([self, actor, t] {
        PopUpEndGame* me = self.get();
        if (!me || !actor) return;
        qv::Text* label = nullptr;
        if (!me->listEarnExpText.empty()) {
          label = me->listEarnExpText.front();
          me->listEarnExpText.erase(me->listEarnExpText.begin());
        }
        int32_t gain = 0;
        // A monster missing from the gains shows +0; with a repeated id the last entry counts.
        for (const auto& [id, g] : me->hashMonsterInfo)
          if (id == actor->GetHeroId()) gain = g;
        if (label) label->transform().parent()->gameObject()->setActive(true);
        // On a victory the next monster waits one more step, while on a defeat it starts straight
        // away, before this monster's button is bound.
        auto done = [self, actor, t] {
          PopUpEndGame* m = self.get();
          if (!m) return;
          if (m->isWin_) {
            tween::delayedCall(t, [self] {
              if (PopUpEndGame* p = self.get()) p->showEffectEarnExpOfMonster();
            });
          } else {
            m->showEffectEarnExpOfMonster();
          }
          if (actor) m->bindUpgradeButton(actor.get());
        };
        // With no step time the final number is written directly instead of being counted.
        if (t <= 0) {
          if (label) label->setText("+" + std::to_string(gain));
          done();
          return;
        }
        tween::virtualFloat(0.0f, float(gain), t, [label](float v) {
          // The fraction is cut off, so the label climbs in whole numbers.
          if (label) label->setText("+" + std::to_string(int32_t(v)));
        }).onComplete(done);
      });
}

void PopUpEndGame::bindUpgradeButton(HeroController* hero) {
  if (listButtonUpgrade.empty()) return;
  qv::GameObject* button = listButtonUpgrade.front();
  listButtonUpgrade.erase(listButtonUpgrade.begin());
  if (!button) return;
  const int32_t id = hero->GetHeroId();
  if (auto* b = button->getComponent<qv::Button>()) {
    qv::ObjRef<PopUpEndGame> self(this);
    b->onClick().removeAllListeners();
    b->onClick().addListener([self, id] {
      if (PopUpEndGame* me = self.get()) me->handleButtonUpgradeClick(id);
    });
  }
  // finish reveals upgrade buttons from this list, so a monster without a player record never gets
  // one.
  if (auto data = GameUtilities::GetHeroData(id)) dicButtonPet.emplace_back(button, data);
}

void PopUpEndGame::finish() {
  // The closing steps run once for each InitPopup, which resets the flag.
  if (finished_) return;
  finished_ = true;
  qv::ObjRef<PopUpEndGame> self(this);
  const bool win = isWin_;
  if (win)
    for (auto& h : listHeroHappy)
      if (h) h->HeroHappy(true, HeroController::kLoopForever);
  // Besides pacing, the delay lets dicButtonPet fill up: on a defeat the last bindUpgradeButton
  // runs only after finish has returned, and its entry is still picked up here.
  tween::delayedCall(0.3f, [self, win] {
    PopUpEndGame* me = self.get();
    if (!me) return;
    if (win) {
      if (me->btnOkay) me->btnOkay->gameObject()->setActive(true);
    } else {
      if (me->btnQuit) me->btnQuit->gameObject()->setActive(true);
      if (me->btnReplay) me->btnReplay->gameObject()->setActive(true);
    }
    for (auto& [button, data] : me->dicButtonPet)
      if (button && button->transform().parent())
        button->transform().parent()->gameObject()->setActive(
            data && GameUtilities::CheckCanUpgradePet(*data));
    me->dicButtonPet.clear();
  });
  for (qv::GameObject* go : {goGold, goExp}) {
    if (!go) continue;
    tween::scaleY(go->transform(), 1.0f, 0.3f).setEase(qv::Ease::InOutBack);
    if (qv::GameObject* effect = childNamed(go, "Effect")) {
      // Switching off and on again makes the effect start afresh even if it was already active.
      effect->setActive(false);
      effect->setActive(true);
    }
  }
  tween::delayedCall(0.03f, [] { CheckShowAdvertising(currentNode()); });
}

// Nodes below 4 show no advertisement. Counting from 0, nodes 4 to 12 add 1, so every second
// finish reaches the limit of 2; nodes above 12 add 2 and reach it at once.
void PopUpEndGame::CheckShowAdvertising(int32_t node) {
  if (node < 4) return;
  MainGameController* main = MainGameController::Instance();
  if (!main) return;
  main->CountCheckNodeToShowAd += node > 12 ? 2 : 1;
  if (main->CountCheckNodeToShowAd < 2) return;
  if (AdvertisingController* ads = AdvertisingController::Instance())
    ads->ShowVideo("end_game", [] {
      // The count is reset only from the callback. If that does not run, the count stays at 2 or
      // more and the next finish asks again.
      if (MainGameController* m = MainGameController::Instance()) m->CountCheckNodeToShowAd = 0;
    });
}

void PopUpEndGame::handleButtonUpgradeClick(int32_t monsterId) {
  qv::Log::info("handleButtonUpgradeClick " + std::to_string(monsterId));
  // Both statics are set before the load, because they outlive this scene and the popup does not
  // need to.
  GameStatic::MonsterIdAfterLoad = monsterId;
  SceneController::EnumTabMenuHome = TabMenuHome::Monsters;
  if (SceneController* scenes = SceneController::Instance()) scenes->LoadScene("HomeScene");
}

void PopUpEndGame::onNextMission() {
  // The callback is moved out and both are cleared before it runs, so a second press, or a press
  // on the other button, does nothing. The local copy also stays valid if the call destroys the
  // popup.
  auto action = std::move(CallbackNextMission);
  CallbackNextMission = nullptr;
  CallbackRestart = nullptr;
  if (action) action();
}

void PopUpEndGame::onRestart() {
  auto action = std::move(CallbackRestart);
  CallbackNextMission = nullptr;
  CallbackRestart = nullptr;
  if (action) action();
}

qv::Routine PopUpEndGame::showCelebrateEffect(float delay) {
  float d = delay;
  // Runs without end, waiting 0.6 seconds at first and then 1 to 2 seconds between effects, so it
  // has to be stopped from outside; onDestroy does that.
  for (;;) {
    co_await qv::WaitForSeconds{d};
    qv::GameObject* effect = prefabCelebrate ? prefabCelebrate(&transform()) : nullptr;
    if (effect) {
      const float baseX =
          spineAnimationEndGame ? spineAnimationEndGame->transform().position().x : 0;
      // Shifts the effect by a whole number from -2 to 1 around the end-game animation.
      const float x = baseX + float(qv::Random::visual().rangeInclusive(-2, 1));
      float low = 0;
      if (qv::Camera* cam = qv::Camera::main()) {
        const float h = bgImage ? bgImage->sizeDelta.y * 0.5f : 0.0f;
        low = cam->screenToWorld({0, h}).y;
      }
      CameraHelper* helper = CameraHelper::Instance();
      // Without a camera helper the range shrinks to a single height, the lower bound.
      const float top = helper ? helper->TopWorldPoint : low;
      effect->transform().setPosition({x, qv::Random::visual().rangeFloat(low, top), 0});
      effect->transform().setLocalScale({1, 1, 1});
    }
    d = qv::Random::visual().rangeFloat(1.0f, 2.0f);
  }
}

void PopUpEndGame::onDisable() {
  for (qv::GameObject* go : {goGold, goExp})
    if (qv::GameObject* effect = childNamed(go, "Effect")) effect->setActive(false);
}

void PopUpEndGame::onDestroy() {
  stopRoutine(enumeratorEffectCelebrate);
}
