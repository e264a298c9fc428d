/*
 * Checks the order in which queued quads are drawn, first on sort keys alone and then on real
 * pixels. A key is a list of levels, outermost group first, compared level by level; within a
 * level, layer comes first, then order, depth and creation number. Small helpers turn named units
 * into keys and the resulting order into a string. The layer table that supplies the ranks is
 * tested separately.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/render/Camera.h"
#include "engine/render/QuadBuilder.h"
#include "engine/render/RenderQueue.h"
#include "engine/render/SdlRenderer.h"
#include "engine/render/SortingLayers.h"

namespace qv {
namespace {

// A renderer unit: what a SpriteRenderer contributes, given its groups (outermost first).
struct Unit {
  std::string name;
  std::vector<SortLevel> groups;
  SortLevel self;
};

// The unit's own level goes last, so its layer and order count only among members of the same
// group. In the group case, g1.high has a Popup layer and order 99, yet g1 against g2 is settled
// at the first level, 6 before 7.
SortKey keyOf(const Unit& u) {
  SortKey k;
  for (const SortLevel& g : u.groups)
    k.push(g);
  k.push(u.self);
  return k;
}

// The quads are left empty because only keys matter here. The queue answers with indices in the
// order of adding, which match the positions in units.
std::string drawOrderOf(const std::vector<Unit>& units) {
  RenderQueue q;
  for (const Unit& u : units)
    q.add(keyOf(u), {});
  std::string out;
  for (size_t i : q.drawOrder())
    out += (out.empty() ? "" : " ") + units[i].name;
  return out;
}

// Ranks come from the shared table, and a misspelt name would quietly rank as Default.
int layer(const char* name) {
  return SortingLayers::instance().rank(name);
}

TEST(RenderOrderTest, LayerThenOrderThenGroup) {
  // Groups: g1 on Pet order 6, g2 on Pet order 7; their members sort inside them.
  const SortLevel g1{layer("Pet"), 6, 0, 100}, g2{layer("Pet"), 7, 0, 101};
  struct Case {
    const char* what;
    std::vector<Unit> units;
    const char* expected;
  };
  // A level reads layer, order, z, creation number. "loose" ties with g1 on the first three, so
  // 150 against 100 puts it after the whole group; in the last case z = 3 goes first, and "a"
  // precedes "b" because 8 is below 9.
  const std::vector<Case> cases = {
      {"layer beats order",
       {{"popup", {}, {layer("Popup"), -100, 0, 1}}, {"boss", {}, {layer("Boss"), 50, 0, 2}}},
       "boss popup"},
      {"order within a layer",
       {{"o3", {}, {0, 3, 0, 1}}, {"o-1", {}, {0, -1, 0, 2}}, {"o1", {}, {0, 1, 0, 3}}},
       "o-1 o1 o3"},
      {"declared layers follow the engine's order",
       {{"editor", {}, {layer("Editor"), 0, 0, 1}},
        {"effect", {}, {layer("Effect"), 0, 0, 2}},
        {"default", {}, {layer("Default"), 0, 0, 3}},
        {"pet", {}, {layer("Pet"), 0, 0, 4}}},
       "default pet effect editor"},
      {"a group sorts as one unit by its own layer and order",
       // m1 has a high order inside g1 but g1 as a whole is below g2.
       {{"g2.a", {g2}, {layer("Default"), 0, 0, 1}},
        {"g1.high", {g1}, {layer("Popup"), 99, 0, 2}},
        {"g1.low", {g1}, {layer("Default"), 0, 0, 3}}},
       "g1.low g1.high g2.a"},
      {"nothing outside a group lands between its members",
       {{"g1.a", {g1}, {0, 0, 0, 1}},
        {"loose", {}, {layer("Pet"), 6, 0, 150}},  // same layer and order as g1, made later
        {"g1.b", {g1}, {0, 1, 0, 2}}},
       "g1.a g1.b loose"},
      {"nested groups",
       {{"g1.inner.b", {g1, {0, 5, 0, 200}}, {0, 2, 0, 1}},
        {"g1.after", {g1}, {0, 6, 0, 2}},
        {"g1.inner.a", {g1, {0, 5, 0, 200}}, {0, 1, 0, 3}},
        {"g1.before", {g1}, {0, 4, 0, 4}}},
       "g1.before g1.inner.a g1.inner.b g1.after"},
      {"equal layer and order: farther (larger z) first, then creation",
       {{"near", {}, {0, 0, -1, 1}},
        {"far", {}, {0, 0, 3, 2}},
        {"b", {}, {0, 0, 0, 9}},
        {"a", {}, {0, 0, 0, 8}}},
       "far a b near"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(drawOrderOf(c.units), c.expected) << c.what;
}

TEST(RenderOrderTest, UnknownLayerSortsAsDefaultAndContentLayersAppend) {
  // A table of its own, so the layers added here do not shift the ranks other tests read from the
  // shared one.
  SortingLayers layers;
  EXPECT_EQ(layers.rank("Default"), 0);
  EXPECT_EQ(layers.rank("Editor"), 5);
  EXPECT_EQ(layers.rank("NoSuchLayer"), 0);
  EXPECT_EQ(layers.add("Board"), 6);
  // Adding a known name again returns its existing rank and creates no second layer.
  EXPECT_EQ(layers.add("Board"), 6);
  // Inserting takes over the rank of the named layer and moves that layer up, so Default goes from
  // 0 to 1.
  EXPECT_TRUE(layers.insertBefore("Back", "Default"));
  EXPECT_EQ(layers.rank("Back"), 0);
  EXPECT_EQ(layers.rank("Default"), 1);
  // Refused because Back already exists; the next call is refused because there is no layer to
  // insert before.
  EXPECT_FALSE(layers.insertBefore("Back", "Pet"));
  EXPECT_FALSE(layers.insertBefore("X", "Nowhere"));
}

// The frame's pixels show the order: the quad drawn last covers the others.
TEST(RenderOrderTest, TopmostColourWinsOnScreen) {
  auto r = SdlRenderer::createOffscreen(60, 60);
  ASSERT_TRUE(r);
  Camera cam(60, 60);
  RenderQueue q;
  auto add = [&](int layerRank, int order, Color c) {
    SortKey k;
    k.push({layerRank, order, 0, uint32_t(q.size())});
    q.add(k, QuadBuilder::solid({4, 4}, {}, c));
  };
  // Blue is added first and has the lowest creation number and not the highest order, so only its
  // layer can put it on top.
  add(layer("Popup"), 0, {0, 0, 1, 1});  // blue on top by layer
  add(layer("Default"), 10, {1, 0, 0, 1});
  add(layer("Default"), 5, {0, 1, 0, 1});
  r->beginFrame(Color::black());
  q.draw(*r, cam);
  PixelImage img;
  ASSERT_TRUE(r->readPixels(img));
  // At 6 pixels per unit each quad covers 24 pixels around the centre, so all three overlap at
  // (30, 30).
  EXPECT_EQ(img.at(30, 30), (PixelImage::Rgba{0, 0, 255, 255}));
}

}  // namespace
}  // namespace qv
