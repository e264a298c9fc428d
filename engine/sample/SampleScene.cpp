/*
 * Paints a small page of shapes, cuts it into named frames and builds a demonstration scene from
 * them. registerScene() hands over a builder that makes the atlas, places the world objects,
 * mostly through spriteObject(), and finishes with buildInterface(). Frame names tie the parts
 * together: makeAtlas() defines them, and both the builder and the skeleton's JSON refer to them.
 * Many positions and colours come from SampleScene's constants, so an object moved here by hand
 * can drift away from the points that describe it.
 */
#include "engine/sample/SampleScene.h"

#include <SDL.h>

#include <cmath>

#include "engine/anim/SkeletonAnimation.h"
#include "engine/anim/SkeletonData.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "engine/render/SortingGroup.h"
#include "engine/render/SpriteAtlas.h"
#include "engine/render/SpriteMask.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace qv {

namespace {

// The frames painted in makeAtlas() must fit in this page; paint() does no bounds check.
constexpr int kPageW = 256, kPageH = 128;
// A 64 pixel frame is one world unit wide at scale 1, and a 16 pixel one a quarter of a unit.
constexpr float kPixelsPerUnit = 64;

// Turns its object slowly, so the sample shows rotation.
class SampleSpin : public Component {
 public:
  float degreesPerSecond = 45;

 protected:
  void update() override {
    Vec3 e = transform().localEulerAngles();
    // Scaling by the frame time keeps the speed independent of the frame rate: at 45 degrees per
    // second a full turn takes 8 seconds.
    e.z += degreesPerSecond * Time::deltaTime();
    transform().setLocalEulerAngles(e);
  }
};

// Counts the sample button's clicks on its caption.
class SampleClickCounter : public Component {
 public:
  // Not owned; it points to a label on a child of the button, and clicks are still counted when it
  // is null.
  Text* caption = nullptr;
  int clicks = 0;

  void clicked() {
    ++clicks;
    if (caption) caption->setText("Tapped " + std::to_string(clicks));
  }
};

// Fills a w by h frame whose top-left pixel is (x0, y0). inside() decides which pixels are covered
// and colour() is asked only for those. For w = 64 the centres run from u = -0.984 to 0.984, so
// the shape functions never see exactly -1 or 1. v grows downwards with the rows.
void paint(SDL_Surface* s, int x0, int y0, int w, int h, auto&& inside, auto&& colour) {
  auto* px = static_cast<uint32_t*>(s->pixels);
  // SDL gives the pitch in bytes and a row may be padded, so rows are stepped by pitch and not by
  // width. The division by 4 requires a 32-bit surface.
  int pitch = s->pitch / 4;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      // Pixel centres relative to the frame's centre, in -1..1.
      float u = (float(x) + 0.5f) / float(w) * 2 - 1, v = (float(y) + 0.5f) / float(h) * 2 - 1;
      // Pixels outside the shape are written as fully transparent, which also overwrites what was
      // there.
      SDL_Color c = inside(u, v) ? colour(u, v) : SDL_Color{0, 0, 0, 0};
      px[(y0 + y) * pitch + x0 + x] = SDL_MapRGBA(s->format, c.r, c.g, c.b, c.a);
    }
  }
}

SDL_Color white(float, float) {
  return {255, 255, 255, 255};
}

// Describes one rectangle of the page in pixels. It must repeat the rectangle given to paint(), or
// the sprite shows part of another shape.
std::shared_ptr<Sprite> frame(const std::shared_ptr<Texture>& page, const char* name, int x, int y,
                              int w, int h) {
  auto s = std::make_shared<Sprite>();
  s->name = name;
  s->texture = page;
  s->x = x;
  s->y = y;
  s->w = w;
  s->h = h;
  s->pixelsPerUnit = kPixelsPerUnit;
  return s;
}

uint8_t to8(float v) {
  // Rounding undoes the division in the colour constants: 140 / 255 comes back as 140 even if the
  // float product lands just below it. v must lie in 0..1 to fit the byte.
  return uint8_t(std::lround(v * 255));
}

// The position is local to parent, or a world position when there is none. The same scale goes to
// x and y. The object is returned so that callers can add components or reach its renderer.
GameObject* spriteObject(const char* name, const std::shared_ptr<Sprite>& sprite, Vec2 at,
                         float scale, const char* layer, int order, Color tint,
                         Transform* parent = nullptr) {
  GameObject* g = parent ? GameObject::create(name, parent) : GameObject::create(name);
  g->transform().setLocalPosition({at.x, at.y, 0});
  g->transform().setLocalScale({scale, scale, 1});
  auto* r = g->addComponent<SpriteRenderer>();
  r->sprite = sprite;
  r->color = tint;
  r->setSortingLayerName(layer);
  r->setSortingOrder(order);
  return g;
}

GameObject* uiElement(const char* name, Transform& parent, const Rect& r) {
  GameObject* g = GameObject::create(name, &parent);
  // The size goes in before the position, the reverse of the order in Rect.
  g->addComponent<RectTransform>()->setFixed({0, 0}, {r.w, r.h}, {r.x, r.y});
  return g;
}

// Returns the text component and not its object, so callers can go on to set the outline or
// colour, or hand it to the counter or the input field.
Text* label(const char* name, Transform& parent, const std::string& text, float size,
            Text::Align align = Text::Align::Center) {
  GameObject* g = GameObject::create(name, &parent);
  g->addComponent<RectTransform>()->setStretch(12);
  auto* t = g->addComponent<Text>();
  t->fontSize = size;
  t->align = align;
  t->valign = Text::VAlign::Middle;
  t->setText(text);
  return t;
}

// Builds one canvas with three children: a title, a button and a number field. The elements get
// their rectangles in canvas units, and their labels are child objects stretched over them.
void buildInterface() {
  GameObject* root = GameObject::create("Canvas");
  auto* canvas = root->addComponent<Canvas>();
  canvas->match = Canvas::Match::Width;
  root->addComponent<RectTransform>()->setStretch();

  GameObject* title = uiElement("Title", root->transform(), SampleScene::kTitleRect);
  auto* t = label("Text", title->transform(),
                  "<color=#FFFF00>Your Turn</color>  <color=#FF6060>Boss</color> 3/5", 110);
  t->outline = true;

  GameObject* button = uiElement("Button", root->transform(), SampleScene::kButtonRect);
  button->addComponent<Image>()->color = SampleScene::kButtonColor;
  auto* b = button->addComponent<Button>();
  auto* counter = button->addComponent<SampleClickCounter>();
  // The caption is set before the listener is added, so the first click already has a label to
  // change.
  counter->caption = label("Label", button->transform(), "Tap me", 80);
  // The counter and the button live and die together on one object.
  b->onClick().addListener([counter] { counter->clicked(); });

  GameObject* field = uiElement("Field", root->transform(), SampleScene::kFieldRect);
  field->addComponent<Image>()->color = SampleScene::kFieldColor;
  auto* input = field->addComponent<InputField>();
  input->textComponent = label("Text", field->transform(), "", 80, Text::Align::Left);
  input->textComponent->color = {0.1f, 0.1f, 0.1f, 1};
  // The hint has the same size, alignment and stretch as the typed text, so the two start at the
  // same place.
  input->placeholder = label("Placeholder", field->transform(), "Level", 80, Text::Align::Left);
  input->placeholder->color = {0.5f, 0.5f, 0.5f, 1};
  input->setContentType(InputField::ContentType::IntegerNumber);
  // The limit counts characters, so 999 is the largest number that fits.
  input->setCharacterLimit(3);
}

}  // namespace

// The regions must be frames of makeAtlas(). Slots are listed back to front, arm first. The idle
// animation ends on the values it starts with, so it loops without a jump. The body's colour
// FF8C1EFF is 255, 140, 30, the same as kSkeletonBodyColor.
const char* SampleScene::skeletonJson() {
  return R"({
    "format": 1, "name": "sample_figure", "atlas": "SampleAtlas",
    "bones": [
      {"name": "root"},
      {"name": "body", "parent": "root"},
      {"name": "head", "parent": "body", "y": 0.5},
      {"name": "arm", "parent": "body", "x": 0.25, "y": 0.05}
    ],
    "slots": [
      {"name": "arm", "bone": "arm", "color": "8040FFFF", "attachment": "arm"},
      {"name": "body", "bone": "body", "color": "FF8C1EFF", "attachment": "body"},
      {"name": "head", "bone": "head", "color": "FFD2A0FF", "attachment": "head"}
    ],
    "skins": {
      "default": {
        "body": {"body": {"region": "circle", "width": 0.7, "height": 0.7}},
        "head": {"head": {"region": "circle", "width": 0.45, "height": 0.45}},
        "arm": {"arm": {"region": "square", "x": 0.2, "width": 0.45, "height": 0.12}}
      }
    },
    "animations": {
      "idle": {
        "duration": 1,
        "bones": {
          "body": {"translate": [{"time": 0, "x": 0, "y": 0}, {"time": 0.5, "x": 0, "y": 0.08},
                                 {"time": 1, "x": 0, "y": 0}]},
          "arm": {"rotate": [{"time": 0, "angle": -30}, {"time": 0.5, "angle": 40},
                             {"time": 1, "angle": -30}]}
        }
      }
    }
  })";
}

// Paints the shapes on a CPU surface, turns that into a texture and names its frames. Returns null
// when the surface or the texture cannot be made.
std::shared_ptr<SpriteAtlas> SampleScene::makeAtlas(Renderer& renderer) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, kPageW, kPageH, 32, SDL_PIXELFORMAT_RGBA32);
  if (!s) return nullptr;
  // The shapes do not cover the whole page, so the rest is cleared to transparent first.
  SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 0, 0, 0, 0));
  // A flat-topped hexagon.
  paint(
      s, 0, 0, 64, 64,
      [](float u, float v) {
        float ax = std::fabs(u), ay = std::fabs(v);
        // The first test cuts the flat top and bottom, the second the four slanted sides. The
        // corners (1, 0) and (0.5, 0.866) both give 0.866 in the second test, so they lie exactly
        // on the edge.
        return ay <= 0.866f && ax * 0.866f + ay * 0.5f <= 0.866f;
      },
      [](float u, float v) {
        // A lighter rim so tiles read as tiles.
        float ax = std::fabs(u), ay = std::fabs(v);
        // The same outline drawn in to 0.76; what lies between the two is the rim.
        bool rim = ay > 0.76f || ax * 0.866f + ay * 0.5f > 0.76f;
        uint8_t k = rim ? 255 : 230;
        return SDL_Color{k, k, k, 255};
      });
  paint(
      s, 64, 0, 64, 64, [](float u, float v) { return u * u + v * v <= 1; }, white);
  paint(
      s, 128, 0, 16, 16, [](float, float) { return true; }, white);
  paint(
      s, 128, 16, 64, 16, [](float, float) { return true; },
      [](float u, float v) {
        // On 64 by 16 pixels this darkens three pixels along each side: the third column has u =
        // -0.922, the fourth -0.891; the third row has v = -0.688, the fourth -0.563.
        bool edge = std::fabs(u) > 0.9f || std::fabs(v) > 0.6f;
        uint8_t k = edge ? 200 : 255;
        return SDL_Color{k, k, k, 255};
      });
  paint(
      s, 192, 0, 32, 8, [](float, float) { return true; },
      [](float u, float) {
        // The left 16 pixels take one colour and the right 16 the other, so repeating the frame
        // gives even stripes.
        return u < 0 ? SDL_Color{to8(kLineA.r), to8(kLineA.g), to8(kLineA.b), 255}
                     : SDL_Color{to8(kLineB.r), to8(kLineB.g), to8(kLineB.b), 255};
      });
  paint(
      s, 224, 0, 16, 16, [](float u, float v) { return u * u + v * v <= 1; }, white);

  auto page = renderer.createTexture(s, "SampleAtlas");
  // Freed before the check below, so a failed texture does not leak the surface.
  SDL_FreeSurface(s);
  if (!page) return nullptr;
  auto atlas = std::make_shared<SpriteAtlas>("SampleAtlas", page);
  atlas->add(frame(page, "hex", 0, 0, 64, 64));
  atlas->add(frame(page, "circle", 64, 0, 64, 64));
  atlas->add(frame(page, "square", 128, 0, 16, 16));
  auto bar = frame(page, "bar", 128, 16, 64, 16);
  // Four pixels enclose the three pixel dark edge, so slicing keeps the edge's thickness while the
  // middle stretches.
  bar->borderLeft = bar->borderRight = 4;
  bar->borderTop = bar->borderBottom = 4;
  atlas->add(bar);
  atlas->add(frame(page, "stripes", 192, 0, 32, 8));
  atlas->add(frame(page, "spark", 224, 0, 16, 16));
  return atlas;
}

// The builder runs at scene load, not here, and holds the renderer by reference: the renderer must
// live as long as the scene can be loaded.
void SampleScene::registerScene(SceneManager& scenes, Renderer& renderer) {
  scenes.registerScene(kName, [&renderer](Scene&) {
    auto atlas = makeAtlas(renderer);
    // Without an atlas the scene stays empty, interface included.
    if (!atlas) return;
    auto sprite = [&](const char* n) { return atlas->getSprite(n); };

    // Background: one big square far back.
    spriteObject("Background", sprite("square"), {0, 0}, 80, "Default", -100, kBackground);

    // A row of tiles; the middle one turns.
    for (int i = 0; i < 5; ++i) {
      // Tiles 0.9 wide stand one unit apart, which leaves a gap of 0.1 between neighbours.
      GameObject* t =
          spriteObject("Tile", sprite("hex"), kTilePoints[i], 0.9f, "Default", 1, kTiles[i]);
      if (i == 2) t->addComponent<SampleSpin>();
    }

    // The boss, and an effect on a higher layer with a lower order: the layer wins.
    spriteObject("Boss", sprite("circle"), kBossCentre, 2.4f, "Boss", 10, kBoss);
    // The 0.25 unit square at scale 3.2 is 0.8 wide, covering x 0.5 to 1.3 and y 2.9 to 3.7. It
    // overlaps the boss at kEffectOverBoss and leaves kBossOnly free.
    spriteObject("Effect", sprite("square"), {0.9f, 3.3f}, 3.2f, "Effect", -5, kEffect);

    // Two pets, each a sorting group of a body and an eye; the right one faces the other way.
    for (int side = -1; side <= 1; side += 2) {
      GameObject* pet = GameObject::create(side < 0 ? "PetLeft" : "PetRight");
      pet->transform().setLocalPosition({1.6f * float(side), -1.2f, 0});
      auto* group = pet->addComponent<SortingGroup>();
      // The group's layer and order place the whole pet; the body's and eye's "Default" layer and
      // orders 0 and 1 matter only inside it.
      group->sortingLayerName = "Pet";
      group->sortingOrder = 6;
      GameObject* body = spriteObject("Body", sprite("circle"), {0, 0}, 1.0f, "Default", 0,
                                      kPetBody, &pet->transform());
      body->getComponent<SpriteRenderer>()->flipX = side > 0;
      // The offset from body to eye is (0.15, 0.25). Multiplied by -side, x stays 0.15 on the left
      // pet and becomes -0.15 on the right one, so the pets face each other.
      Vec2 eye = kPetEyePoint - kPetBodyPoint;
      spriteObject("Eye", sprite("circle"), {eye.x * float(-side), eye.y}, 0.24f, "Default", 1,
                   kPetEye, &pet->transform());
    }

    // A bar whose fill shows only inside a mask covering its left 60 %.
    GameObject* bar = GameObject::create("Bar");
    bar->transform().setLocalPosition({0, 1, 0});
    auto* empty =
        spriteObject("Empty", sprite("bar"), {0, 0}, 1, "Popup", 0, kBarEmpty, &bar->transform())
            ->getComponent<SpriteRenderer>();
    empty->drawMode = SpriteRenderer::DrawMode::Sliced;
    // Both bars have the same size and place, so the empty one shows wherever the mask hides the
    // fill.
    empty->size = {3, 0.3f};
    auto* fill =
        spriteObject("Fill", sprite("bar"), {0, 0}, 1, "Popup", 1, kBarFill, &bar->transform())
            ->getComponent<SpriteRenderer>();
    fill->drawMode = SpriteRenderer::DrawMode::Sliced;
    fill->size = {3, 0.3f};
    fill->maskInteraction = SpriteMaskInteraction::VisibleInsideMask;
    GameObject* maskObject = GameObject::create("Mask", &bar->transform());
    // The bar runs from -1.5 to 1.5. A 1.8 wide mask centred on -0.6 covers -1.5 to 0.3, which is
    // 60 % of it, and its height of 0.5 clears the bar's 0.3.
    maskObject->transform().setLocalPosition({-0.6f, 0, 0});
    maskObject->addComponent<SpriteMask>()->size = {1.8f, 0.5f};

    // A link line with a scrolling striped texture, above the particles.
    GameObject* line = GameObject::create("Line");
    auto* lr = line->addComponent<LineRenderer>();
    lr->setPositions({-2.2f, kLinePoint.y, 0}, {2.2f, kLinePoint.y, 0});
    lr->width = 0.25f;
    lr->texture = sprite("stripes");
    lr->textureTilesPerUnit = 2;
    lr->scrollSpeed = 1;
    lr->setSortingLayerName("Popup");

    // Sparks rising from the bottom.
    GameObject* sparks = GameObject::create("Sparks");
    sparks->transform().setLocalPosition({0, -4.4f, 0});
    // The object stays inactive during setup, so that it becomes active with its sprite and
    // settings in place.
    sparks->setActive(false);
    auto* ps = sparks->addComponent<ParticleSystem>();
    ps->sprite = sprite("spark");
    ps->setSortingLayerName("Effect");
    auto& st = ps->settings();
    st.duration = 1;
    st.looping = true;
    st.rateOverTime = 40;
    st.bursts = {{0, 20}};
    st.startLifetime = {0.8f, 1.0f};
    st.startSpeed = {0.6f, 1.2f};
    st.startSize = {0.12f, 0.2f};
    st.startColor = kParticle;
    st.sizeOverLifeEnd = 0.4f;
    st.colorOverLifeEnd = {1, 1, 1, 0.3f};
    st.gravity = 0.4f;
    st.spread = 35;
    st.radius = 0.2f;
    sparks->setActive(true);

    // A small figure, animating on the "Pet" layer.
    std::string error;
    auto data = SkeletonData::loadFromJson(skeletonJson(), &error);
    if (data) {
      GameObject* figure = GameObject::create("Figure");
      // The body bobs from 0 to 0.08 above the figure's origin, so its centre stays 0.1 to 0.18
      // above kSkeletonBody. With a radius of 0.35 it covers that point in each pose.
      figure->transform().setLocalPosition({kSkeletonBody.x, kSkeletonBody.y + 0.1f, 0});
      auto* anim = figure->addComponent<SkeletonAnimation>();
      anim->atlas = atlas;
      anim->setSkeletonData(data);
      anim->setSortingLayerName("Pet");
      // The name must match an animation in skeletonJson(), and the data has to be set before it
      // is chosen.
      anim->state().setAnimation("idle", true);
    } else {
      // A skeleton that fails to load costs only the figure; the interface is still built.
      Log::error("sample: " + error);
    }

    buildInterface();
  });
}

}  // namespace qv
