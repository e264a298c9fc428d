// The small battle and interface pieces the board uses: homing flight, pop-up picture, digit
// rows, damage numbers, rotations.
#include <cmath>

#include "BoardFixture.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/SpriteAtlas.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/battle/PlayerController.h"
#include "game/board/AppearImage.h"
#include "game/board/EffectHitText.h"
#include "game/board/LineP2PEffect.h"
#include "game/effects/NumberImage.h"
#include "game/effects/NumberSprite.h"
#include "game/effects/ObjectMoving.h"
#include "game/effects/Rotate.h"
#include "game/effects/RotateLooping.h"
#include "game/screens/ButtonEffect.h"

namespace boardtest {
namespace {

// Adds digit atlases and number rows to the board fixture, so that widgets can be tested without
// loaded assets.
class PiecesTest : public BoardFixture {
 protected:
  // Digits prefix_0..9 and the signs, each w pixels wide at 100 pixels per unit.
  std::shared_ptr<qv::SpriteAtlas> digits(const std::string& prefix, int w) {
    auto atlas = std::make_shared<qv::SpriteAtlas>("digits", nullptr);
    // Names follow the prefix, an underscore and the character, such as blue_7 or red_-, which is
    // how the tests recognise what a slot shows.
    for (std::string c : {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "-", "+"}) {
      auto s = std::make_shared<qv::Sprite>();
      s->name = prefix + "_" + c;
      s->w = w;
      s->h = 40;
      atlas->add(s);
    }
    return atlas;
  }
  // Builds a row with a fixed number of digit slots under a holder, so the row's local position
  // can be read as its shift from the holder. A number may use fewer slots than there are.
  NumberSprite* numberWidget(int slots) {
    qv::GameObject* parent = qv::GameObject::create("Holder");
    qv::GameObject* go = qv::GameObject::create("Number", &parent->transform());
    auto* n = go->addComponent<NumberSprite>();
    for (int i = 0; i < slots; ++i) {
      qv::GameObject* d = qv::GameObject::create("Digit", &go->transform());
      n->spriteRenderers.push_back(d->addComponent<qv::SpriteRenderer>());
    }
    return n;
  }
};

// Digits are placed from 0 in steps of width plus gap, and the row is then moved back by half its
// span. For 1234 the step is 0.35, so the digits stand at 0, 0.35, 0.7 and 1.05 and the row at
// -0.525. A single digit needs no shift.
TEST_F(PiecesTest, DigitRowIsCentred) {
  auto atlas = digits("blue", 30);  // 0.3 world units each
  NumberSprite* n = numberWidget(4);
  n->ShowNumber(1234, NumberSprite::TypeAlign::Left, atlas.get(), "blue", "");
  const float w = 0.3f, d = 0.05f;
  for (int i = 0; i < 4; ++i)
    EXPECT_NEAR(n->spriteRenderers[size_t(i)]->transform().localPosition().x, i * (w + d), 1e-5);
  EXPECT_NEAR(n->transform().localPosition().x, -1.5f * (w + d), 1e-5);
  n->ShowNumber(0, NumberSprite::TypeAlign::Center, atlas.get(), "blue", "");
  EXPECT_NEAR(n->transform().localPosition().x, 0.0f, 1e-6);
  EXPECT_TRUE(n->spriteRenderers[0]->gameObject()->activeSelf());
  // The slots left over from the four-digit number must be switched off, or old digits would stay
  // visible.
  EXPECT_FALSE(n->spriteRenderers[1]->gameObject()->activeSelf());
}

TEST_F(PiecesTest, DigitVariants) {
  auto blue = digits("blue", 30);
  NumberSprite* n = numberWidget(3);
  // The sign takes a slot of its own, so -25 fills all three. The style "change" draws with the
  // blue sprites and tints them.
  n->ShowNumber(25, NumberSprite::TypeAlign::Left, blue.get(), "change", "-");
  EXPECT_EQ(n->spriteRenderers[0]->sprite->name, "blue_-");
  EXPECT_EQ(n->spriteRenderers[2]->sprite->name, "blue_5");
  EXPECT_EQ(n->spriteRenderers[1]->color, qv::Color(1, 1, 107.0f / 255, 1));
  auto icon = digits("icon", 30);
  n->ShowNumber(7, NumberSprite::TypeAlign::Left, icon.get(), "icon", "");
  // The icon style writes its tighter gap into the widget itself, so it also applies to later
  // numbers in other styles. The tint, in contrast, is set back to white.
  EXPECT_FLOAT_EQ(n->distance, -0.1f);
  n->ShowNumber(12, NumberSprite::TypeAlign::Left, blue.get(), "blue", "");
  EXPECT_FLOAT_EQ(n->distance, -0.1f) << "the icon spacing stays";
  EXPECT_EQ(n->spriteRenderers[0]->color, qv::Color::white());
}

// Follows one pooled object through two uses: it rises half a unit, returns to the pool and must
// show a new number correctly when taken again.
TEST_F(PiecesTest, DamageNumberSignAndRise) {
  // The digits come from the board's atlas, so it is set before ShowText is given the board.
  board->GamePlayAtlas = digits("red", 30);
  qv::GameObject* go = pool->GetObjectFromPool(NamePrefabConfig::PrefabEffectHitText);
  auto* hit = go->addComponent<EffectHitText>();
  NumberSprite* n = numberWidget(4);
  n->transform().setParent(&go->transform(), false);
  hit->numberSprite = n;
  go->transform().setPosition({1, 1, 0});
  hit->ShowText(-25, board, true);
  EXPECT_EQ(n->spriteRenderers[0]->sprite->name, "red_-");
  EXPECT_EQ(n->spriteRenderers[1]->sprite->name, "red_2");
  stepSeconds(0.55);
  EXPECT_NEAR(go->transform().position().y, 1.5f, 1e-4);
  EXPECT_FALSE(go->activeSelf()) << "back in the pool";
  go = pool->GetObjectFromPool(NamePrefabConfig::PrefabEffectHitText);
  go->getComponent<EffectHitText>()->ShowText(0, board, true);
  // Zero has no sign, so its digit moves into the first slot, where the minus was before.
  EXPECT_EQ(n->spriteRenderers[0]->sprite->name, "red_0");
  EXPECT_FALSE(n->spriteRenderers[1]->gameObject()->activeSelf());
}

// While a flight is running a new request is dropped whole: the target stays the same and the
// second callback never runs. Once the mover is idle it accepts a request again.
TEST_F(PiecesTest, HomingFlightIgnoresASecondRequestAndSnapsOnArrival) {
  qv::GameObject* orb = qv::GameObject::create("Orb");
  auto* mover = orb->addComponent<ObjectMoving>();
  int first = 0, second = 0, updates = 0;
  mover->MovingToTarget(
      {3, 2, 0}, orb, 8, [&] { ++first; }, [&] { ++updates; });
  mover->MovingToTarget(
      {-3, 0, 0}, orb, 8, [&] { ++second; }, nullptr);
  EXPECT_TRUE(mover->IsBusy);
  stepSeconds(3);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 0);
  EXPECT_GT(updates, 5);
  EXPECT_FALSE(mover->IsBusy);
  EXPECT_NEAR(orb->transform().position().x, 3, 1e-4);
  EXPECT_NEAR(orb->transform().position().y, 2, 1e-4);
  // Within five steps of the target: straight to the snap, no turning.
  orb->transform().setEulerAngles({0, 0, 45});
  mover->MovingToTarget(
      {3.1f, 2, 0}, orb, 8, [&] { ++first; }, [&] { ++updates; });
  const int before = updates;
  stepSeconds(0.12);
  // The same counter serves both accepted flights, so 2 means that each arrival was reported once.
  EXPECT_EQ(first, 2);
  // The short hop never calls the update callback, and the orb keeps the 45 degree angle it was
  // given.
  EXPECT_EQ(updates, before);
  EXPECT_FLOAT_EQ(orb->transform().eulerAngles().z, 45);
}

TEST_F(PiecesTest, PopUpPictureRunsItsCallbackWhenFullyGrown) {
  qv::GameObject* go = pool->GetObjectFromPool(NamePrefabConfig::AppearImagePrefab);
  auto* img = go->getComponent<AppearImage>();
  // -1 stands for "not called yet", so a callback that never runs fails the time check below.
  double called = -1;
  const double start = now();
  img->StartEffect(
      nullptr, [&] { called = now() - start; }, false, "word_no_more_move");
  EXPECT_FALSE(img->transformParticle->gameObject()->activeSelf());
  EXPECT_EQ(img->spriteRenderer->sortingOrder(), 11);
  stepSeconds(0.62);
  // Callbacks run only on whole frames, so the time may be off by up to one frame of 1/60 s.
  EXPECT_NEAR(called, 0.6, 1.0 / 60 + 1e-6);
  // 0.5 s later it rises to 2 in 0.8 s and goes back to the pool.
  stepSeconds(1.35);
  EXPECT_FALSE(go->activeSelf());
  EXPECT_NEAR(img->spriteRenderer->transform().localPosition().y, 2, 1e-4);
  EXPECT_NEAR(img->spriteRenderer->color.a, 0.7f, 1e-4);
}

// The same centring as the world digits, in interface units: the step is 30 + 5 = 35, so the row
// moves to -52.5. The minus passed in is ignored and the first slot already holds the 1.
TEST_F(PiecesTest, InterfaceDigitRowIsCentredAndHasNoSign) {
  auto atlas = digits("blue", 30);  // 30 interface units each
  qv::GameObject* parent = qv::GameObject::create("Holder");
  qv::GameObject* go = qv::GameObject::create("Number", &parent->transform());
  auto* n = go->addComponent<NumberImage>();
  for (int i = 0; i < 4; ++i)
    n->rawImages.push_back(
        qv::GameObject::create("Digit", &go->transform())->addComponent<qv::Image>());
  n->ShowNumber(1234, NumberImage::TypeAlign::Left, atlas.get(), "blue", "-");
  const float w = 30, d = 5;
  for (int i = 0; i < 4; ++i)
    EXPECT_NEAR(n->rawImages[size_t(i)]->transform().localPosition().x, i * (w + d), 1e-4);
  EXPECT_NEAR(go->transform().localPosition().x, -1.5f * (w + d), 1e-4);
  EXPECT_EQ(n->rawImages[0]->sprite->name, "blue_1");
  // The slot takes its size from the sprite, 30 by 40 pixels.
  EXPECT_EQ(n->rawImages[0]->gameObject()->getComponent<qv::RectTransform>()->sizeDelta,
            qv::Vec2(30, 40));
}

TEST_F(PiecesTest, PlayerHealthBar) {
  auto atlas = std::make_shared<qv::SpriteAtlas>("battle", nullptr);
  for (const char* name : {"playerHp", "playerHpWeak"}) {
    auto s = std::make_shared<qv::Sprite>();
    s->name = name;
    atlas->add(s);
  }
  board->GamePlayAtlas = atlas;
  qv::GameObject* go = qv::GameObject::create("PlayerBar");
  auto* bar = go->addComponent<PlayerController>();
  bar->imageHpBar = qv::GameObject::create("Fill", &go->transform())->addComponent<qv::Image>();
  // The fill's width must be set before InitData, which takes the bar's full width of 400 from it.
  bar->imageHpBar->gameObject()->getComponent<qv::RectTransform>()->sizeDelta = {400, 40};
  int done = 0;
  bar->HandleProcessHitPoint = [&] { ++done; };
  bar->InitData(board, 1000, true);
  EXPECT_FLOAT_EQ(bar->deltaWidthBar, 400);
  struct Case {
    int delta, hp;
    float percent;
    const char* sprite;
  };
  // The hits build on each other: 1000, 500, 499, 129, then 0 instead of -4871. Percentages are
  // cut down to whole numbers, so 499 HP is 49 and 129 HP is 12. The weak picture starts below 50
  // percent; exactly 50 keeps the normal one.
  const Case cases[] = {{-500, 500, 50, "playerHp"},
                        {-1, 499, 49, "playerHpWeak"},
                        {-370, 129, 12, "playerHpWeak"},
                        {-5000, 0, 0, "playerHpWeak"}};
  for (const Case& c : cases) {
    bar->UpdateHitPoint(c.delta);
    EXPECT_EQ(bar->Hp, c.hp);
    EXPECT_FLOAT_EQ(bar->GetPercentHp(), c.percent);
    EXPECT_EQ(bar->imageHpBar->sprite->name, c.sprite) << c.hp;
    stepSeconds(0.32);
    // An empty bar lies one full width to the left: 499 HP gives 0.499 * 400 - 400 = -200.4.
    EXPECT_NEAR(bar->imageHpBar->transform().localPosition().x, c.hp / 1000.0f * 400 - 400, 1e-3);
  }
  EXPECT_TRUE(bar->IsDie());
  // The handler ran once for each of the four hits and not for InitData.
  EXPECT_EQ(done, 4);
}

TEST_F(PiecesTest, ButtonPressAndQuickReleaseEndAtRest) {
  qv::GameObject* go = qv::GameObject::create("Button");
  // The button stays inactive while it is put together, so its scale of 2 is already set when the
  // effect takes its rest scale. Sizes are compared with 2 rather than 1 to show that the effect
  // respects that scale.
  go->setActive(false);
  go->addComponent<qv::Image>();
  go->transform().setLocalScale({2, 2, 1});
  auto* fx = go->addComponent<ButtonEffect>();
  go->setActive(true);
  EXPECT_EQ(fx->defaultScale, qv::Vec2(2, 2));
  fx->onPointerDown({});
  stepSeconds(0.05);
  EXPECT_LT(go->transform().localScale().x, 2.0f);
  fx->onPointerUp({});
  stepSeconds(0.11);
  // After the release the button first grows past its rest size and only then settles on it.
  EXPECT_GT(go->transform().localScale().x, 2.0f);
  stepSeconds(0.15);
  EXPECT_NEAR(go->transform().localScale().x, 2.0f, 1e-5);
  EXPECT_NEAR(go->transform().localScale().y, 2.0f, 1e-5);
}

TEST_F(PiecesTest, LineEffectScrollsWhileStarted) {
  qv::GameObject* go = pool->GetObjectFromPool(NamePrefabConfig::LightningLinked);
  auto* fx = go->getComponent<LineP2PEffect>();
  auto* line = go->getComponent<qv::LineRenderer>();
  fx->StartLine({0, 0, 0}, {6, 0, 0});
  EXPECT_EQ(line->getPosition(1), qv::Vec3(6, 0, 0));
  // One single frame of 0.1 s, so the offset is exactly 8 * 0.1 = 0.8 repeats back.
  step(1, 0.1);
  // Two repeats over six units, offset moving back 8 repeats a second.
  EXPECT_NEAR(line->textureTilesPerUnit * 6, 2, 1e-5);
  EXPECT_NEAR(line->textureOffset, -0.8f, 1e-4);
  // Switching the object off must also stop the effect, since a pooled line is reused and should
  // not scroll before its next StartLine.
  go->setActive(false);
  EXPECT_FALSE(fx->isStart);
}

TEST_F(PiecesTest, FullMaskFadesInThenRunsTheSkill) {
  qv::GameObject* go = qv::GameObject::create("Mask");
  auto* mask = go->addComponent<qv::SpriteRenderer>();
  // The mask starts at 0.6 alpha, so the final value of 1 shows that the fade sets its own end
  // value.
  mask->color = qv::Color(0, 0, 0, 0.6f);
  go->setActive(false);
  board->spriteFullMask = mask;
  int cast = 0;
  board->ShowFullMask([&] { ++cast; });
  EXPECT_TRUE(go->activeSelf());
  EXPECT_EQ(mask->sortingOrder(), 10);
  // The callback must wait for the fade: it has not run at 0.25 s and has run once by 0.32 s.
  stepSeconds(0.25);
  EXPECT_EQ(cast, 0);
  stepSeconds(0.07);
  EXPECT_EQ(cast, 1);
  EXPECT_FLOAT_EQ(mask->color.a, 1.0f);
  board->HideFullMask();
  // Hiding fades as well, so the object is switched off only after a wait.
  stepSeconds(0.32);
  EXPECT_FALSE(go->activeSelf());
}

TEST_F(PiecesTest, Rotations) {
  qv::GameObject* a = qv::GameObject::create("Spin");
  a->transform().setEulerAngles({10, 20, 30});
  a->addComponent<Rotate>();
  qv::GameObject* b = qv::GameObject::create("Loop");
  auto* sr = b->addComponent<qv::SpriteRenderer>();
  auto* loop = b->addComponent<RotateLooping>();
  loop->RotateSpeed = 90;
  step(1);  // start
  stepSeconds(1.0);
  // The extra 1/60 is the start frame, which already turns the object. At 100 degrees a second a
  // missing frame would be 1.67 degrees, more than the tolerance of 0.5.
  EXPECT_NEAR(a->transform().eulerAngles().y, 20 + 100 * (1.0 + 1.0 / 60), 0.5);
  EXPECT_NEAR(sr->transform().localEulerAngles().z, 90 * (1.0 + 1.0 / 60), 0.5);
}

}  // namespace
}  // namespace boardtest
