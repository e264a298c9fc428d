/*
 * Renders one still pose of a JSON skeleton into a square canvas. A first pass over the bones adds
 * the sampled animation keys to each rest pose and multiplies by the parent's matrix, keeping the
 * results by bone name. A second pass over the slots uses those matrices to place each part
 * picture taken from the atlas. Both lists are walked once, so a parent must come before its
 * children, and later slots paint over earlier ones.
 */
#include "tools/content/FigurePoser.h"

#include <cmath>
#include <map>
#include <vector>

namespace qv::content {
namespace {

using nlohmann::json;

// Value of a timeline at t: linear between keys, held before the first and after the last.
double sample(const json& keys, double t, const char* field, double fallback) {
  // With no keys the caller's neutral value comes back: 0 for what is added, 1 for what is
  // multiplied.
  if (!keys.is_array() || keys.empty()) return fallback;
  if (t <= keys.front()["time"].get<double>()) return keys.front().value(field, fallback);
  for (size_t i = 1; i < keys.size(); ++i) {
    double t1 = keys[i]["time"].get<double>();
    if (t <= t1) {
      double t0 = keys[i - 1]["time"].get<double>();
      double v0 = keys[i - 1].value(field, fallback), v1 = keys[i].value(field, fallback);
      // Keys at 0 and 0.5 holding 10 and 20, asked at 0.25, give u = 0.5 and so 15.
      double u = t1 > t0 ? (t - t0) / (t1 - t0) : 1.0;
      return v0 + (v1 - v0) * u;
    }
  }
  return keys.back().value(field, fallback);
}

// The matrix scales first, then rotates, then moves, so a bone's offset is not affected by its own
// scale or angle.
cairo_matrix_t local(double x, double y, double rotation, double sx, double sy) {
  cairo_matrix_t m;
  double r = rotation * M_PI / 180.0;
  cairo_matrix_init(&m, std::cos(r) * sx, std::sin(r) * sx, -std::sin(r) * sy, std::cos(r) * sy, x,
                    y);
  return m;
}

}  // namespace

Canvas FigurePoser::pose(const json& skeleton, const AtlasBuilder& atlas, const std::string& skin,
                         const std::string& animation, double time, int size) {
  Canvas c(size, size);
  const json empty = json::object();
  // An unknown animation name selects the empty object, which leaves the bones in their rest pose.
  const json& anim = skeleton["animations"].contains(animation)
                         ? skeleton["animations"][animation]["bones"]
                         : empty;
  std::map<std::string, cairo_matrix_t> world;
  for (const auto& b : skeleton["bones"]) {
    std::string name = b["name"].get<std::string>();
    double x = b.value("x", 0.0), y = b.value("y", 0.0), rot = b.value("rotation", 0.0);
    double sx = b.value("scaleX", 1.0), sy = b.value("scaleY", 1.0);
    if (anim.is_object() && anim.contains(name)) {
      const json& tl = anim[name];
      if (tl.contains("translate")) {
        x += sample(tl["translate"], time, "x", 0);
        y += sample(tl["translate"], time, "y", 0);
      }
      if (tl.contains("rotate")) rot += sample(tl["rotate"], time, "angle", 0);
      if (tl.contains("scale")) {
        sx *= sample(tl["scale"], time, "x", 1);
        sy *= sample(tl["scale"], time, "y", 1);
      }
    }
    cairo_matrix_t m = local(x, y, rot, sx, sy);
    if (b.contains("parent")) {
      cairo_matrix_t combined;
      // Cairo applies the first operand first: the bone's own transform, then its parent's.
      cairo_matrix_multiply(&combined, &m, &world[b["parent"].get<std::string>()]);
      m = combined;
    }
    world[name] = m;
  }
  // World units to pixels: the figure stands on the bottom of the cell, y up.
  double ppu = size / 2.6;
  cairo_matrix_t screen;
  // At size 260 one world unit is 100 pixels, and the world origin lands at x 130, y 239.2.
  cairo_matrix_init(&screen, ppu, 0, 0, -ppu, size / 2.0, size * 0.92);
  for (const auto& slot : skeleton["slots"]) {
    if (!slot.contains("attachment")) continue;
    std::string slotName = slot["name"].get<std::string>();
    std::string attachment = slot["attachment"].get<std::string>();
    const json* a = nullptr;
    // The chosen skin wins over "default"; a slot found in neither is skipped.
    for (const std::string& s : {skin, std::string("default")}) {
      if (skeleton["skins"].contains(s) && skeleton["skins"][s].contains(slotName) &&
          skeleton["skins"][s][slotName].contains(attachment)) {
        a = &skeleton["skins"][s][slotName][attachment];
        break;
      }
    }
    if (a == nullptr) continue;
    const Canvas* picture = atlas.find((*a)["region"].get<std::string>());
    if (picture == nullptr) continue;
    double w = (*a)["width"].get<double>(), h = (*a)["height"].get<double>();
    cairo_matrix_t attach = local(a->value("x", 0.0), a->value("y", 0.0), a->value("rotation", 0.0),
                                  a->value("scaleX", 1.0), a->value("scaleY", 1.0));
    cairo_matrix_t image;
    // Maps picture pixels to a w by h box centred on the attachment. The negative y scale cancels
    // the flip in the screen matrix, so pictures come out upright.
    cairo_matrix_init(&image, w / picture->width(), 0, 0, -h / picture->height(), -w / 2, h / 2);
    cairo_matrix_t m1, m2, m3;
    cairo_matrix_multiply(&m1, &attach, &world[slot["bone"].get<std::string>()]);
    cairo_matrix_multiply(&m2, &image, &m1);
    cairo_matrix_multiply(&m3, &m2, &screen);
    cairo_save(c.cr());
    // This replaces the current matrix, so m3 must hold the whole chain. It is set before the
    // source because cairo fixes a source to the matrix in force at that moment.
    cairo_set_matrix(c.cr(), &m3);
    cairo_set_source_surface(c.cr(), picture->surface(), 0, 0);
    cairo_paint(c.cr());
    cairo_restore(c.cr());
  }
  return c;
}

}  // namespace qv::content
