// Number displays given a number longer than their digit slots: they show what fits and go on
// (debug and sanitizer builds used to abort on an assertion here).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteAtlas.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Image.h"
#include "game/effects/NumberImage.h"
#include "game/effects/NumberSprite.h"

namespace {

TEST(NumberFitTest, ALongTextBecomesTheLargestNumberOfItsSignThatFits) {
  struct Case {
    const char* text;
    std::size_t slots;
    const char* shown;
  };
  // Texts that fit are kept; with no room for a digit beside the sign, the sign goes.
  const Case cases[] = {
      {"1234", 4, "1234"},  {"7", 3, "7"},      {"12345", 4, "9999"},
      {"3700", 3, "999"},   {"-250", 3, "-99"}, {"-25", 3, "-25"},
      {"+1200", 4, "+999"}, {"-1", 1, "9"},     {"42", 0, ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(NumberSprite::Fit(c.text, c.slots), c.shown) << c.text << " in " << c.slots;
}

class NumberDisplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    atlas = std::make_shared<qv::SpriteAtlas>("digits", nullptr);
    for (std::string c : {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "-"}) {
      auto s = std::make_shared<qv::Sprite>();
      s->name = "blue_" + c;
      s->w = 30;
      s->h = 40;
      atlas->add(s);
    }
  }
  template <class Slot>
  static std::string shown(const std::vector<Slot*>& slots) {
    std::string out;
    for (Slot* slot : slots)
      if (slot && slot->gameObject()->activeSelf() && slot->sprite)
        out += slot->sprite->name.substr(5);
    return out;
  }

  qv::Engine engine;
  std::shared_ptr<qv::SpriteAtlas> atlas;
};

TEST_F(NumberDisplayTest, SpritesShowWhatFitsWarnOnceAndStayCentred) {
  qv::GameObject* go = qv::GameObject::create("Hp");
  auto* number = go->addComponent<NumberSprite>();
  for (int i = 0; i < 3; ++i)
    number->spriteRenderers.push_back(
        qv::GameObject::create("Digit", &go->transform())->addComponent<qv::SpriteRenderer>());
  qv::LogCapture log;
  number->ShowNumber(3700, NumberSprite::TypeAlign::Left, atlas.get(), "blue", "");
  EXPECT_EQ(shown(number->spriteRenderers), "999");
  number->ShowNumber(-4200, NumberSprite::TypeAlign::Left, atlas.get(), "blue", "");
  EXPECT_EQ(shown(number->spriteRenderers), "-99");
  number->ShowNumber(25, NumberSprite::TypeAlign::Left, atlas.get(), "blue", "-");
  EXPECT_EQ(shown(number->spriteRenderers), "-25");
  EXPECT_EQ(log.count(qv::LogLevel::Warning), 1) << "one warning per display, not per number";
  EXPECT_TRUE(log.contains("\"3700\" is longer than its 3 digit slots; shown as \"999\""));
  // Three slots in use: the row is centred as any three-digit number.
  EXPECT_NEAR(go->transform().localPosition().x, -(0.3f + 0.05f), 1e-5);
}

TEST_F(NumberDisplayTest, ImagesShowWhatFitsAndAMissingSlotEndsTheRow) {
  qv::GameObject* go = qv::GameObject::create("Turns");
  auto* number = go->addComponent<NumberImage>();
  for (int i = 0; i < 2; ++i)
    number->rawImages.push_back(
        qv::GameObject::create("Digit", &go->transform())->addComponent<qv::Image>());
  number->ShowNumber(120, NumberImage::TypeAlign::Left, atlas.get(), "blue", "");
  EXPECT_EQ(shown(number->rawImages), "99");
  number->ShowNumber(8, NumberImage::TypeAlign::Left, atlas.get(), "blue", "");
  EXPECT_EQ(shown(number->rawImages), "8");
  // A slot missing from the list: the slots before it are the display.
  number->rawImages.insert(number->rawImages.begin() + 1, nullptr);
  number->ShowNumber(45, NumberImage::TypeAlign::Left, atlas.get(), "blue", "");
  EXPECT_EQ(shown(number->rawImages), "9");
}

}  // namespace
