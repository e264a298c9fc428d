/*
 * Draws the game's sprites with cairo, each on a new Canvas that is returned to the caller: tiles,
 * digits, bars, effects, map pages, portraits and a pointing hand. The branch number ties many of
 * them together, since branchColor and symbol turn it into the same colour and shape on tiles,
 * avatars and boss icons. Scattered detail takes its positions from hashNoise instead of a random
 * generator, so the same arguments give the same picture. Shapes are painted from back to front,
 * and most of them fill a path, keep it and then stroke it as an outline.
 */
#include "tools/content/SpriteArt.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <tuple>
#include <vector>

#include "tools/content/InterfaceArt.h"

namespace qv::content {
namespace {

// Indexed directly by branch number; entry 0 is the grey that branchColor falls back to.
constexpr std::array<std::uint32_t, 9> kBranchRgb = {
    0x808080,  // unused 0
    0xE53935,  // 1 red: flame triangle
    0x1E88E5,  // 2 blue: drop / circle
    0x43A047,  // 3 green: leaf diamond
    0xFDD835,  // 4 yellow: star
    0x8E24AA,  // 5 purple: crescent
    0xFB8C00,  // 6 orange: plus
    0x00ACC1,  // 7 cyan: ring
    0xEC407A,  // 8 pink: heart
};

// Petal colours of the meadow's flowers.
const Color kFlowerPetals[] = {hexColor(0xFFFFFF), hexColor(0xFFEE58), hexColor(0xF48FB1),
                               hexColor(0xB39DDB), hexColor(0x90CAF9)};

// Small deterministic noise for smoke and sparkles.

double hashNoise(int a, int b) {
  // Unsigned arithmetic wraps by definition, so negative or large arguments are fine. The result
  // runs from 0 to 1 with both ends possible, so code that turns it into an array index must guard
  // against exactly 1.
  std::uint32_t h =
      static_cast<std::uint32_t>(a) * 374761393u + static_cast<std::uint32_t>(b) * 668265263u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return double(h ^ (h >> 16)) / 4294967295.0;
}

// Paints a disc that blends from inner at the centre to outer at radius r. Callers pass an outer
// colour with zero alpha so that the disc shows no rim. The path must be empty on entry, because
// cairo would join a leftover current point to the arc with a line.
void radialGlow(Canvas& c, double cx, double cy, double r, Color inner, Color outer) {
  cairo_pattern_t* p = cairo_pattern_create_radial(cx, cy, 0, cx, cy, r);
  cairo_pattern_add_color_stop_rgba(p, 0, inner.r, inner.g, inner.b, inner.a);
  cairo_pattern_add_color_stop_rgba(p, 1, outer.r, outer.g, outer.b, outer.a);
  cairo_set_source(c.cr(), p);
  cairo_arc(c.cr(), cx, cy, r, 0, 2 * M_PI);
  cairo_fill(c.cr());
  // The context holds its own reference to the source, so this releases only the local one.
  cairo_pattern_destroy(p);
}

}  // namespace

// Numbers outside 1 to 8 give the grey of entry 0.
Color SpriteArt::branchColor(int branch) {
  if (branch < 1 || branch > 8) branch = 0;
  return hexColor(kBranchRgb[static_cast<size_t>(branch)]);
}

// Draws the branch's shape in one flat ink, with r as its nominal radius. Numbers outside 1 to 7
// all reach the default case, so 0 gives a heart, while branchColor gives grey for it.
void SpriteArt::symbol(Canvas& c, int branch, double cx, double cy, double r, Color ink) {
  cairo_t* cr = c.cr();
  c.setColor(ink);
  cairo_new_path(cr);
  switch (branch) {
    case 1:  // triangle
      // Cairo's y grows downwards, so the added 0.15 r lowers the triangle a little within the
      // symbol's circle.
      c.polygon(cx, cy + r * 0.15, r, 3, -M_PI / 2);
      cairo_fill(cr);
      break;
    case 2:  // filled circle
      cairo_arc(cr, cx, cy, r * 0.8, 0, 2 * M_PI);
      cairo_fill(cr);
      break;
    case 3:  // diamond
      c.polygon(cx, cy, r, 4, -M_PI / 2);
      cairo_fill(cr);
      break;
    case 4: {  // five-pointed star
      cairo_new_path(cr);
      // Ten points 36 degrees apart, starting straight up, alternate between the tips at r and the
      // notches at 0.42 r. With the tile's r of 26 the notches lie about 10.9 from the centre.
      for (int i = 0; i < 10; ++i) {
        double a = -M_PI / 2 + i * M_PI / 5;
        double rr = i % 2 == 0 ? r : r * 0.42;
        double x = cx + rr * std::cos(a), y = cy + rr * std::sin(a);
        if (i == 0) {
          cairo_move_to(cr, x, y);
        } else {
          cairo_line_to(cr, x, y);
        }
      }
      cairo_close_path(cr);
      cairo_fill(cr);
      break;
    }
    case 5:  // crescent
      cairo_arc(cr, cx, cy, r * 0.85, 0, 2 * M_PI);
      cairo_arc_negative(cr, cx + r * 0.4, cy - r * 0.2, r * 0.7, 2 * M_PI, 0);
      // Even-odd filling leaves out the area that lies in both circles, and this cuts the bite out
      // of the first one.
      cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
      cairo_fill(cr);
      // The fill rule stays set on the context. Without this reset, later shapes with overlapping
      // parts, such as the two bars of the plus, would get a hole where they cross.
      cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
      break;
    case 6:  // plus
      cairo_rectangle(cr, cx - r * 0.28, cy - r * 0.9, r * 0.56, r * 1.8);
      cairo_rectangle(cr, cx - r * 0.9, cy - r * 0.28, r * 1.8, r * 0.56);
      cairo_fill(cr);
      break;
    case 7:  // ring
      // The stroke is centred on 0.65 r, so the band runs from 0.49 r to 0.81 r.
      cairo_set_line_width(cr, r * 0.32);
      cairo_arc(cr, cx, cy, r * 0.65, 0, 2 * M_PI);
      cairo_stroke(cr);
      break;
    default: {  // heart
      // The outline goes from the bottom tip up the left side to the notch, then back down the
      // right side with mirrored control points.
      double s = r * 0.95;
      cairo_move_to(cr, cx, cy + s * 0.8);
      cairo_curve_to(cr, cx - s * 1.3, cy - s * 0.1, cx - s * 0.6, cy - s * 1.0, cx, cy - s * 0.35);
      cairo_curve_to(cr, cx + s * 0.6, cy - s * 1.0, cx + s * 1.3, cy - s * 0.1, cx, cy + s * 0.8);
      cairo_fill(cr);
      break;
    }
  }
}

// Draws a hexagon tile with its branch's symbol. The form changes the base colour first, so the
// gradient and the dark outline, which are mixed from it, follow without cases of their own.
Canvas SpriteArt::tile(int branch, TileForm form) {
  Canvas c(120, 104);
  double cx = 60, cy = 52, r = 58;
  Color base = branchColor(branch);
  if (form == TileForm::Dimmed) base = mix(base, hexColor(0x303030), 0.6f);
  if (form == TileForm::Highlighted) base = mix(base, Color::white(), 0.25f);
  cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 0, 104);
  Color top = mix(base, Color::white(), 0.35f), bottom = mix(base, Color::black(), 0.3f);
  cairo_pattern_add_color_stop_rgba(p, 0, top.r, top.g, top.b, 1);
  cairo_pattern_add_color_stop_rgba(p, 1, bottom.r, bottom.g, bottom.b, 1);
  c.polygon(cx, cy, r, 6);
  cairo_set_source(c.cr(), p);
  // Keeps the hexagon's path for the outline stroked below.
  cairo_fill_preserve(c.cr());
  cairo_pattern_destroy(p);
  c.setColor(form == TileForm::Highlighted ? Color::white() : mix(base, Color::black(), 0.5f));
  cairo_set_line_width(c.cr(), form == TileForm::Highlighted ? 6 : 3);
  cairo_stroke(c.cr());
  // Dimmed tiles get a greyish, slightly transparent symbol, so it fades along with the body.
  Color ink = form == TileForm::Dimmed ? Color{0.75f, 0.75f, 0.75f, 0.8f} : Color::white();
  // A dark shadow under the symbol keeps it readable on the light colours.
  symbol(c, branch, cx + 2, cy + 3, 26, Color{0, 0, 0, 0.35f});
  symbol(c, branch, cx, cy, 26, ink);
  return c;
}

// One character on a cell three quarters as wide as it is high: 48 x 64, or 30 x 40 for the "icon"
// prefix. A prefix that matches none of the tests keeps the white fill and the first outline
// colour.
Canvas SpriteArt::digit(std::string_view prefix, char ch) {
  Color fill = Color::white(), outline = hexColor(0x1A237E);
  int h = 64;
  if (prefix == "red") outline = hexColor(0x8B0000), fill = hexColor(0xFF5252);
  if (prefix == "blue") outline = hexColor(0x0D47A1), fill = hexColor(0xE3F2FD);
  if (prefix == "icon") h = 40, outline = hexColor(0x000000), fill = hexColor(0xFFF59D);
  if (prefix.empty()) outline = hexColor(0x3E2723), fill = hexColor(0xFFFFFF);
  int w = h * 3 / 4;
  Canvas c(w, h);
  c.textOutlined(std::string(1, ch), w / 2.0, h / 2.0, h * 0.78, fill, outline, h * 0.12);
  return c;
}

Canvas SpriteArt::word(std::string_view text, Color fill, int height) {
  // An estimate, not a measurement: 0.6 of the height per byte plus one height of margin, so 4
  // letters at height 50 give 120 + 50 = 170. Multiplying before dividing keeps the integer result
  // from losing the fraction early. Characters of several bytes widen the picture further.
  int width = static_cast<int>(text.size()) * height * 6 / 10 + height;
  Canvas c(width, height);
  c.textOutlined(text, width / 2.0, height / 2.0, height * 0.62, fill, hexColor(0x311B92),
                 height * 0.1);
  return c;
}

// Draws either the empty trough or the filling. For the trough, fill and layer play no part.
Canvas SpriteArt::bar(int width, int height, Color fill, bool empty, bool layer) {
  Canvas c(width, height);
  double r = height / 2.0;
  if (empty) {
    c.roundedRect(1, 1, width - 2, height - 2, r);
    c.setColor(0.1, 0.1, 0.12, 0.85);
    cairo_fill_preserve(c.cr());
    c.setColor(0, 0, 0, 1);
    cairo_set_line_width(c.cr(), 2);
    cairo_stroke(c.cr());
    return c;
  }
  // The layer variant is the same bar in a paler colour; mixing it here carries the change into
  // the gradient and the edge.
  if (layer) fill = mix(fill, Color::white(), 0.55f);
  // The filling lies 2 pixels further in than the trough on every side. Its radius is half of its
  // own height, (height - 6) / 2 = r - 3, so the ends stay fully round.
  c.roundedRect(3, 3, width - 6, height - 6, r - 3);
  cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 0, height);
  Color top = mix(fill, Color::white(), 0.3f);
  cairo_pattern_add_color_stop_rgba(p, 0, top.r, top.g, top.b, 1);
  cairo_pattern_add_color_stop_rgba(p, 1, fill.r, fill.g, fill.b, 1);
  cairo_set_source(c.cr(), p);
  cairo_fill(c.cr());
  cairo_pattern_destroy(p);
  // A gloss along the top third and a darker edge along the bottom give the bar its roundness.
  c.roundedRect(height * 0.3, height * 0.2, width - height * 0.6, height * 0.22, height * 0.11);
  c.setColor(1, 1, 1, 0.4);
  cairo_fill(c.cr());
  // The earlier fill used up the path, so it is built again; stroking last puts the edge over the
  // gloss.
  c.roundedRect(3, 3, width - 6, height - 6, r - 3);
  c.setColor(mix(fill, Color::black(), 0.45f));
  cairo_set_line_width(c.cr(), 2);
  cairo_stroke(c.cr());
  return c;
}

Canvas SpriteArt::panel(int width, int height, Color fill, Color border) {
  Canvas c(width, height);
  // The border is 6 wide and centred on this path, so it reaches 3 pixels outwards and leaves 1 of
  // the 4 pixel inset clear.
  c.roundedRect(4, 4, width - 8, height - 8, std::min(width, height) * 0.12);
  c.setColor(fill);
  cairo_fill_preserve(c.cr());
  c.setColor(border);
  cairo_set_line_width(c.cr(), 6);
  cairo_stroke(c.cr());
  return c;
}

// Shares the plate and lettering of the interface buttons: no icon, and enabled by default.
Canvas SpriteArt::button(int width, int height, Color fill, std::string_view label) {
  return InterfaceArt::button(width, height, fill, InterfaceArt::Icon::None, label);
}

// The glow reaches zero alpha at the middle of each canvas edge, so the square's corners stay
// empty.
Canvas SpriteArt::orb(int size, Color color) {
  Canvas c(size, size);
  radialGlow(c, size / 2.0, size / 2.0, size / 2.0, mix(color, Color::white(), 0.7f),
             Color{color.r, color.g, color.b, 0});
  return c;
}

// Draws pointed rays around a bright core. With no rays the loop is skipped and just the core
// remains.
Canvas SpriteArt::burst(int size, Color color, int rays) {
  Canvas c(size, size);
  double cx = size / 2.0;
  c.setColor(Color{color.r, color.g, color.b, 0.9f});
  // Each ray is a triangle with its tip at 0.48 of the size and its base corners at 0.12, turned
  // 0.12 radians to either side.
  for (int i = 0; i < rays; ++i) {
    double a = 2 * M_PI * i / rays;
    cairo_move_to(c.cr(), cx + std::cos(a - 0.12) * size * 0.12,
                  cx + std::sin(a - 0.12) * size * 0.12);
    cairo_line_to(c.cr(), cx + std::cos(a) * size * 0.48, cx + std::sin(a) * size * 0.48);
    cairo_line_to(c.cr(), cx + std::cos(a + 0.12) * size * 0.12,
                  cx + std::sin(a + 0.12) * size * 0.12);
    cairo_close_path(c.cr());
  }
  // All the rays are filled as one path, so the translucent colour does not build up where their
  // bases overlap.
  cairo_fill(c.cr());
  radialGlow(c, cx, cx, size * 0.25, Color::white(), Color{color.r, color.g, color.b, 0});
  return c;
}

Canvas SpriteArt::ring(int size, Color color, double width) {
  Canvas c(size, size);
  c.setColor(color);
  cairo_set_line_width(c.cr(), width);
  // The radius leaves half a line width free at the edge: size 64 with width 4 gives radius 28,
  // and the stroke ends at 30 of 32.
  cairo_arc(c.cr(), size / 2.0, size / 2.0, size / 2.0 - width, 0, 2 * M_PI);
  cairo_stroke(c.cr());
  return c;
}

// Nine overlapping soft puffs make one cloud. Their centres stay in the middle half of the canvas,
// and seed chooses the arrangement.
Canvas SpriteArt::smoke(int size, Color color, int seed) {
  Canvas c(size, size);
  for (int i = 0; i < 9; ++i) {
    double x = size * (0.25 + 0.5 * hashNoise(seed, i));
    // The offsets 50 and 100 keep the draws for height and radius apart from those for x; with
    // equal arguments the puffs would line up on a diagonal.
    double y = size * (0.25 + 0.5 * hashNoise(seed, i + 50));
    double r = size * (0.12 + 0.14 * hashNoise(seed, i + 100));
    radialGlow(c, x, y, r, Color{color.r, color.g, color.b, 0.7f},
               Color{color.r, color.g, color.b, 0});
  }
  return c;
}

Canvas SpriteArt::wall(int side) {
  // One wall picture per hex side (1 = top, clockwise), drawn on the tile's frame.
  Canvas c(120, 104);
  double a0 = -M_PI / 2 - M_PI / 6 + (side - 1) * M_PI / 3;
  double cx = 60, cy = 52, r = 56;
  double x1 = cx + r * std::cos(a0 - M_PI / 6), y1 = cy + r * std::sin(a0 - M_PI / 6);
  double x2 = cx + r * std::cos(a0 + M_PI / 6), y2 = cy + r * std::sin(a0 + M_PI / 6);
  cairo_set_line_cap(c.cr(), CAIRO_LINE_CAP_ROUND);
  // The wall is one line stroked twice: 14 wide in dark brown, then 6 wide in light brown, which
  // leaves a dark edge of 4 pixels on each side. The path is built again because stroking clears
  // it.
  c.setColor(hexColor(0x4E342E));
  cairo_set_line_width(c.cr(), 14);
  cairo_move_to(c.cr(), x1, y1);
  cairo_line_to(c.cr(), x2, y2);
  cairo_stroke(c.cr());
  c.setColor(hexColor(0xA1887F));
  cairo_set_line_width(c.cr(), 6);
  cairo_move_to(c.cr(), x1, y1);
  cairo_line_to(c.cr(), x2, y2);
  cairo_stroke(c.cr());
  return c;
}

Canvas SpriteArt::cover(bool ice, int frame) {
  Canvas c(120, 104);
  // The cover grows with the frame: radius 33.6 at frame 0, 39.2 at frame 1 and the full 56 from
  // frame 4 on, where the factor is capped at 1.
  double grow = 0.6 + 0.1 * frame;
  c.polygon(60, 52, 56 * std::min(1.0, grow), 6);
  if (ice) {
    c.setColor(0.75, 0.92, 1.0, 0.65);
    cairo_fill_preserve(c.cr());
    c.setColor(1, 1, 1, 0.9);
    cairo_set_line_width(c.cr(), 4);
    cairo_stroke(c.cr());
    c.setColor(1, 1, 1, 0.8);
    cairo_set_line_width(c.cr(), 3);
    cairo_move_to(c.cr(), 35, 30);
    cairo_line_to(c.cr(), 55, 50);
    cairo_line_to(c.cr(), 48, 72);
    cairo_stroke(c.cr());
  } else {
    c.setColor(0.36, 0.25, 0.15, 0.92);
    cairo_fill(c.cr());
    // The frame also feeds the noise, so the lumps of earth shift from one frame to the next.
    for (int i = 0; i < 6; ++i) {
      radialGlow(c, 30 + 60 * hashNoise(frame, i), 25 + 55 * hashNoise(frame, i + 9),
                 8 + 6 * hashNoise(frame, i + 20), Color{0.5f, 0.37f, 0.22f, 1},
                 Color{0.36f, 0.25f, 0.15f, 0});
    }
  }
  return c;
}

// A jagged line across the whole width in eight steps of 16 pixels. It starts at mid-height, and
// each later point strays at most 11 pixels from it, which keeps the 5 pixel stroke inside the 32
// pixel canvas. Another frame number gives another zigzag.
Canvas SpriteArt::lightning(int frame) {
  Canvas c(128, 32);
  c.setColor(0.7, 0.9, 1.0, 0.9);
  cairo_set_line_width(c.cr(), 5);
  cairo_move_to(c.cr(), 0, 16);
  for (int i = 1; i <= 8; ++i) {
    cairo_line_to(c.cr(), i * 16, 16 + (hashNoise(frame, i) - 0.5) * 22);
  }
  cairo_stroke(c.cr());
  return c;
}

// Page 1 is a green meadow, and any other page is a rocky, snowy land. The page number also feeds
// the noise, so each page has its own layout. Positions are fractions of the size, so the same
// page keeps its layout at other sizes. Ground comes first, then ponds, scenery and the small
// flowers or flecks, which can therefore lie over the trees.
Canvas SpriteArt::mapPage(int page, int width, int height) {
  // A wide landscape seen from above. The map scrolls sideways and shows its middle band, where
  // the nodes stand: that band is kept open, the scenery gathers above and below it.
  Canvas c(width, height);
  cairo_t* cr = c.cr();
  const bool meadow = page == 1;
  // Sizes of things are measured against the shorter side, so a very wide map does not inflate its
  // trees and ponds.
  const double w = width, h = height, unit = std::min(w, h);
  cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 0, h);
  Color top = meadow ? hexColor(0x689F38) : hexColor(0x78909C);
  Color middle = meadow ? hexColor(0x9CCC65) : hexColor(0xB0BEC5);
  Color bottom = meadow ? hexColor(0x558B2F) : hexColor(0x607D8B);
  cairo_pattern_add_color_stop_rgba(p, 0, top.r, top.g, top.b, 1);
  cairo_pattern_add_color_stop_rgba(p, 0.5, middle.r, middle.g, middle.b, 1);
  cairo_pattern_add_color_stop_rgba(p, 1, bottom.r, bottom.g, bottom.b, 1);
  cairo_rectangle(cr, 0, 0, w, h);
  cairo_set_source(cr, p);
  cairo_fill(cr);
  cairo_pattern_destroy(p);
  // Soft patches of lighter and darker ground.
  for (int i = 0; i < 30; ++i) {
    double x = w * hashNoise(page + 11, i), y = h * hashNoise(page + 12, i);
    double r = unit * (0.08 + 0.12 * hashNoise(page + 13, i));
    Color tone = i % 2 == 0 ? Color{1, 1, 1, 0.1f} : Color{0, 0, 0, 0.1f};
    radialGlow(c, x, y, r, tone, Color{tone.r, tone.g, tone.b, 0});
  }
  // Ponds near the top and bottom edges (frozen among the rocks).
  const double ponds[4][2] = {{0.16, 0.33}, {0.72, 0.68}, {0.45, 0.31}, {0.9, 0.36}};
  // Tests an ellipse larger than the painted water, 0.1 x 0.05 units against 0.075 x 0.03. Only a
  // thing's centre is tested, so the margin is what keeps its body off the water.
  auto onPond = [&](double x, double y) {
    for (const auto& pond : ponds) {
      double dx = (x - w * pond[0]) / (unit * 0.1), dy = (y - h * pond[1]) / (unit * 0.05);
      if (dx * dx + dy * dy < 1.0) return true;
    }
    return false;
  };
  for (const auto& pond : ponds) {
    double px = w * pond[0], py = h * pond[1];
    // Pass 0 paints the water and its rim, pass 1 a smaller, flatter highlight over it.
    for (int pass = 0; pass < 2; ++pass) {
      // The scaling turns the unit circle into an ellipse. It is undone before stroking because
      // cairo would scale the line width too and make the rim uneven; the path itself survives the
      // restore. The shadows and petals below use the same order.
      cairo_save(cr);
      cairo_translate(cr, px, py);
      cairo_scale(cr, unit * (pass ? 0.055 : 0.075), unit * (pass ? 0.012 : 0.03));
      cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
      cairo_restore(cr);
      if (pass == 0) {
        c.setColor(meadow ? hexColor(0x4FC3F7) : hexColor(0xE1F5FE));
        cairo_fill_preserve(cr);
        c.setColor(meadow ? hexColor(0x0277BD) : hexColor(0x90A4AE));
        cairo_set_line_width(cr, unit * 0.003);
        cairo_stroke(cr);
      } else {
        c.setColor(1, 1, 1, 0.35);
        cairo_fill(cr);
      }
    }
  }
  // Scenery, drawn from the back (top) to the front (bottom) so nearer things overlap.
  struct Thing {
    double x, y, r;
    int kind;  // 0 pine, 1 round tree, 2 rock, 3 bush
  };
  std::vector<Thing> things;
  // These are 260 attempts, not 260 things: a spot that is rejected is not replaced.
  for (int i = 0; i < 260; ++i) {
    // v is the height as a fraction. Between 0.41 and 0.59 a second draw keeps only about one
    // candidate in ten, which leaves the nodes' band open.
    double x = w * hashNoise(page, i), v = hashNoise(page + 7, i);
    // Few things in the band the nodes stand in.
    if (std::abs(v - 0.5) < 0.09 && hashNoise(page + 8, i) > 0.1) continue;
    double y = h * v;
    if (onPond(x, y)) continue;
    double r = unit * (0.012 + 0.012 * hashNoise(page + 3, i));
    // A roll of ten: the meadow gets pines for 0 to 4, round trees for 5 to 7 and bushes above
    // that; the rocky page gets pines for 0 to 5 and rocks otherwise.
    int roll = static_cast<int>(hashNoise(page + 9, i) * 10);
    int kind = meadow ? (roll < 5 ? 0 : roll < 8 ? 1 : 3) : (roll < 6 ? 0 : 2);
    things.push_back({x, y, r, kind});
  }
  std::sort(things.begin(), things.end(), [](const Thing& a, const Thing& b) { return a.y < b.y; });
  for (const Thing& t : things) {
    double x = t.x, y = t.y, r = t.r;
    cairo_new_path(cr);
    // A flat shadow at the thing's foot, 0.9 r below its y. It is drawn before the body so that
    // the body covers its middle.
    cairo_save(cr);
    cairo_translate(cr, x, y + r * 0.9);
    cairo_scale(cr, r, r * 0.35);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_restore(cr);
    c.setColor(0, 0, 0, 0.25);
    cairo_fill(cr);
    if (t.kind == 0) {
      Color leaf = meadow ? hexColor(0x2E7D32) : hexColor(0x37474F);
      c.setColor(hexColor(0x5D4037));
      cairo_rectangle(cr, x - r * 0.12, y, r * 0.24, r * 0.9);
      cairo_fill(cr);
      // Three tiers from the bottom up, each 0.55 r higher, narrower (r, 0.78 r, 0.56 r) and a
      // little lighter. A higher tier overlaps the one below it.
      for (int k = 0; k < 3; ++k) {
        double ty = y - r * 0.55 * k, tw = r * (1.0 - 0.22 * k);
        cairo_new_path(cr);
        cairo_move_to(cr, x - tw, ty + r * 0.2);
        cairo_line_to(cr, x, ty - r);
        cairo_line_to(cr, x + tw, ty + r * 0.2);
        cairo_close_path(cr);
        c.setColor(mix(leaf, Color::white(), 0.1f * k));
        cairo_fill_preserve(cr);
        c.setColor(mix(leaf, Color::black(), 0.45f));
        cairo_set_line_width(cr, unit * 0.0015);
        cairo_stroke(cr);
      }
      // On the rocky page a white triangle on the upper tiers stands for snow.
      if (!meadow) {
        cairo_new_path(cr);
        cairo_move_to(cr, x - r * 0.35, y - r * 1.0);
        cairo_line_to(cr, x, y - r * 1.6);
        cairo_line_to(cr, x + r * 0.35, y - r * 1.0);
        cairo_close_path(cr);
        c.setColor(1, 1, 1, 0.9);
        cairo_fill(cr);
      }
    } else if (t.kind == 1 || t.kind == 3) {
      // Round trees on a trunk; bushes sit on the ground.
      bool tree = t.kind == 1;
      Color leaf = hexColor(tree ? 0x43A047 : 0x689F38);
      // A tree's crown is lifted onto its trunk. A bush is smaller and set lower, so its underside
      // comes to about 0.78 r below y, close to the shadow.
      double cy = tree ? y - r * 0.7 : y + r * 0.3;
      double rr = tree ? r : r * 0.6;
      if (tree) {
        c.setColor(hexColor(0x5D4037));
        cairo_rectangle(cr, x - r * 0.12, y - r * 0.3, r * 0.24, r * 1.2);
        cairo_fill(cr);
      }
      // Three lobes make the crown: left, right, then the top one over both. Offsets and radii are
      // fractions of rr, so trees and bushes share one shape.
      for (const auto& [dx, dy, k] :
           {std::tuple{-0.45, 0.1, 0.7}, std::tuple{0.45, 0.1, 0.7}, std::tuple{0.0, -0.35, 0.8}}) {
        cairo_new_path(cr);
        cairo_arc(cr, x + dx * rr, cy + dy * rr, k * rr, 0, 2 * M_PI);
        c.setColor(leaf);
        cairo_fill_preserve(cr);
        c.setColor(mix(leaf, Color::black(), 0.5f));
        cairo_set_line_width(cr, unit * 0.0015);
        cairo_stroke(cr);
      }
      cairo_new_path(cr);
      cairo_arc(cr, x - rr * 0.25, cy - rr * 0.5, rr * 0.3, 0, 2 * M_PI);
      c.setColor(mix(leaf, Color::white(), 0.35f));
      cairo_fill(cr);
      if (!tree) {
        for (int k = 0; k < 3; ++k) {
          cairo_new_path(cr);
          // The factor k % 2 raises just the middle berry, so the three do not stand in a straight
          // row.
          cairo_arc(cr, x + (k - 1) * rr * 0.5, cy - rr * 0.1 * (k % 2), rr * 0.12, 0, 2 * M_PI);
          c.setColor(hexColor(0xD32F2F));  // berries
          cairo_fill(cr);
        }
      }
    } else {
      // Passing the rock's own size as the angle turns rocks of different sizes differently.
      c.polygon(x, y + r * 0.2, r * 0.9, 5, t.r);
      c.setColor(hexColor(0x78909C));
      cairo_fill_preserve(cr);
      c.setColor(hexColor(0x263238));
      cairo_set_line_width(cr, unit * 0.002);
      cairo_stroke(cr);
      c.polygon(x - r * 0.2, y - r * 0.1, r * 0.35, 5, 0.3);
      c.setColor(1, 1, 1, 0.3);
      cairo_fill(cr);
    }
  }
  if (meadow) {
    // Flowers in small patches, each with its stem, leaf, petals and heart, in a few colours of
    // the meadow (not the tiles' colours, which would read as scattered tiles).
    for (int patch = 0; patch < 70; ++patch) {
      const double px = w * hashNoise(page + 20, patch), py = h * hashNoise(page + 21, patch);
      const int kinds = static_cast<int>(std::size(kFlowerPetals));
      // hashNoise can return exactly 1, which would give index 5 in a table of five; the min holds
      // it at 4.
      const int kind = std::min(kinds - 1, static_cast<int>(hashNoise(page + 23, patch) * kinds));
      const int count = 3 + static_cast<int>(hashNoise(page + 24, patch) * 5);
      for (int k = 0; k < count; ++k) {
        // Steps of 16 keep the patches' noise arguments apart, as long as a patch has no more than
        // 16 flowers; count stays at 8 or below.
        const double x = px + unit * 0.04 * (hashNoise(page + 25, patch * 16 + k) - 0.5);
        const double y = py + unit * 0.025 * (hashNoise(page + 26, patch * 16 + k) - 0.5);
        if (onPond(x, y)) continue;
        const double r = unit * (0.005 + 0.0035 * hashNoise(page + 22, patch * 16 + k));
        flower(c, x, y, r, kFlowerPetals[kind], hashNoise(page + 27, patch * 16 + k));
      }
    }
  } else {
    // Snow flecks among the rocks.
    for (int i = 0; i < 400; ++i) {
      double x = w * hashNoise(page + 20, i), y = h * hashNoise(page + 21, i);
      if (onPond(x, y)) continue;
      c.setColor(Color{1, 1, 1, 0.8f});
      cairo_arc(cr, x, y, unit * (0.002 + 0.002 * hashNoise(page + 22, i)), 0, 2 * M_PI);
      cairo_fill(cr);
    }
  }
  return c;
}

// (x, y) is the centre of the bloom, not the foot of the stem, which ends 2.6 r lower. The petals
// reach 1.1 r from the centre. The turn is a fraction of a full circle, so 0 and 1 look the same.
void SpriteArt::flower(Canvas& c, double x, double y, double r, Color petals, double turn) {
  cairo_t* cr = c.cr();
  // The stem and a leaf below the bloom.
  cairo_new_path(cr);
  cairo_move_to(cr, x, y);
  cairo_curve_to(cr, x - r * 0.3, y + r * 1.2, x + r * 0.3, y + r * 1.8, x, y + r * 2.6);
  c.setColor(hexColor(0x2E7D32));
  // The lower limit keeps the stem visible on tiny flowers: r = 2 would give 0.56, so it is drawn
  // 1 wide. The petal rims and the heart's rim have limits of their own.
  cairo_set_line_width(cr, std::max(1.0, r * 0.28));
  cairo_stroke(cr);
  cairo_save(cr);
  cairo_translate(cr, x + r * 0.45, y + r * 1.7);
  cairo_rotate(cr, -0.6);
  cairo_scale(cr, r * 0.55, r * 0.22);
  cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
  cairo_restore(cr);
  c.setColor(hexColor(0x43A047));
  cairo_fill(cr);
  // Five petals around the heart, with a darker rim so they read on the grass.
  const Color rim = mix(petals, Color::black(), 0.35f);
  // Petals stand 72 degrees apart, each rotated so that its long axis points away from the centre.
  for (int k = 0; k < 5; ++k) {
    const double a = turn * 2 * M_PI + k * 2 * M_PI / 5;
    cairo_new_path(cr);
    cairo_save(cr);
    cairo_translate(cr, x + std::cos(a) * r * 0.55, y + std::sin(a) * r * 0.55);
    cairo_rotate(cr, a);
    cairo_scale(cr, r * 0.55, r * 0.4);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_restore(cr);
    c.setColor(petals);
    cairo_fill_preserve(cr);
    c.setColor(rim);
    cairo_set_line_width(cr, std::max(0.6, r * 0.1));
    cairo_stroke(cr);
  }
  // Drawn last, to cover the point where the inner ends of the petals meet.
  cairo_new_path(cr);
  cairo_arc(cr, x, y, r * 0.32, 0, 2 * M_PI);
  c.setColor(hexColor(0xFFB300));
  cairo_fill_preserve(cr);
  c.setColor(hexColor(0x8D6E63));
  cairo_set_line_width(cr, std::max(0.6, r * 0.08));
  cairo_stroke(cr);
}

// Layers a monster's portrait: plate, glow, shadow, figure, branch symbol and one gold dot per
// level. The figure's width must not be zero, since the scale divides by it.
Canvas SpriteArt::avatar(int monsterId, int level, const Canvas& figure) {
  Canvas c(160, 160);
  // Ids cycle through the first five branches: 1 gives 1, 5 gives 5 and 6 gives 1 again. Ids are
  // expected to start at 1; 0 would give branch 0 and its grey.
  int branch = (monsterId - 1) % 5 + 1;
  Color col = branchColor(branch);
  c.roundedRect(4, 4, 152, 152, 24);
  c.setColor(mix(col, Color::black(), 0.55f));
  cairo_fill(c.cr());
  radialGlow(c, 80, 70, 80, mix(col, Color::white(), 0.45f), Color{col.r, col.g, col.b, 0});
  // The figure itself, standing on a small shadow, a little larger than its cell.
  cairo_save(c.cr());
  cairo_translate(c.cr(), 80, 132);
  cairo_scale(c.cr(), 1, 0.25);
  cairo_arc(c.cr(), 0, 0, 46, 0, 2 * M_PI);
  cairo_restore(c.cr());
  c.setColor(0, 0, 0, 0.3);
  cairo_fill(c.cr());
  // The poser stands the figure at 92 % of its cell's height; put its feet on the shadow.
  double scale = 205.0 / figure.width();
  // The figure is scaled to 205 pixels on a canvas of 160, so about 22 pixels of its cell are cut
  // off on each side. The y offset puts the line at 92 % of its height on y = 138.
  c.paste(figure, 80 - figure.width() * scale / 2, 138 - figure.height() * scale * 0.92, scale);
  symbol(c, branch, 136, 24, 14, Color{0, 0, 0, 0.35f});
  symbol(c, branch, 134, 22, 14, Color::white());
  // Level 0 draws no dots. They are 17 pixels apart, and the eighth, centred on x = 141, is the
  // last to stay within the plate. Each is a brown disc under a smaller gold one set 1 pixel
  // higher, which leaves a thicker rim below.
  for (int i = 0; i < level; ++i) {
    cairo_arc(c.cr(), 22 + i * 17, 142, 6.5, 0, 2 * M_PI);
    c.setColor(hexColor(0x5D4037));
    cairo_fill(c.cr());
    cairo_arc(c.cr(), 22 + i * 17, 141, 5, 0, 2 * M_PI);
    c.setColor(hexColor(0xFFD54F));
    cairo_fill(c.cr());
  }
  return c;
}

Canvas SpriteArt::bossPortrait(int bossId, const Canvas& figure) {
  // Transparent around the figure: the map also draws it as a dark silhouette.
  Canvas c(256, 256);
  (void)bossId;
  cairo_save(c.cr());
  cairo_translate(c.cr(), 128, 236);
  cairo_scale(c.cr(), 1, 0.22);
  cairo_arc(c.cr(), 0, 0, 90, 0, 2 * M_PI);
  cairo_restore(c.cr());
  c.setColor(0, 0, 0, 0.3);
  cairo_fill(c.cr());
  // The figure fills the full 256 pixels of width, and the line at 95 % of its height lands on y =
  // 250, inside the shadow, which spans about 216 to 256.
  double scale = 256.0 / figure.width();
  c.paste(figure, 0, 250 - figure.height() * scale * 0.95, scale);
  return c;
}

Canvas SpriteArt::bossIcon(int branch, const Canvas& portrait) {
  Canvas c(160, 160);
  Color col = branchColor(branch);
  c.roundedRect(14, 14, 132, 132, 18);
  c.setColor(mix(col, Color::black(), 0.7f));
  cairo_fill(c.cr());
  radialGlow(c, 80, 70, 76, mix(col, Color::white(), 0.2f), Color{col.r, col.g, col.b, 0});
  // The portrait is scaled to 140 pixels wide from x = 10, so it reaches 4 pixels past the plate
  // on both sides.
  c.paste(portrait, 10, 8, 140.0 / portrait.width());
  return c;
}

Canvas SpriteArt::hand() {
  // A pointing hand; the fingertip sits at the pivot (30 % across, 10 % from the top).
  Canvas c(96, 128);
  cairo_t* cr = c.cr();
  Color skin = hexColor(0xFFD7B0), line = hexColor(0x6D4C41);
  // Fills and outlines the path the caller has just built. The gradient runs from y0 to y1, which
  // match that shape's top and bottom, so each finger gets its own light and shade. The colours
  // outside that range would stay flat.
  auto fillSkin = [&](double y0, double y1) {
    cairo_pattern_t* p = cairo_pattern_create_linear(0, y0, 0, y1);
    Color top = mix(skin, Color::white(), 0.3f), bottom = mix(skin, hexColor(0xE0A070), 0.5f);
    cairo_pattern_add_color_stop_rgba(p, 0, top.r, top.g, top.b, 1);
    cairo_pattern_add_color_stop_rgba(p, 1, bottom.r, bottom.g, bottom.b, 1);
    cairo_set_source(cr, p);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(p);
    c.setColor(line);
    cairo_set_line_width(cr, 3);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
  };
  // Shadow, then the fist, the folded fingers, the thumb and the raised index finger.
  c.roundedRect(20, 58, 64, 56, 20);
  c.setColor(0, 0, 0, 0.25);
  cairo_fill(cr);
  c.roundedRect(16, 52, 64, 56, 20);
  fillSkin(52, 108);
  // The folded fingers are 14 wide but 13 apart, so neighbours overlap by a pixel and their
  // outlines merge into one line.
  for (int i = 0; i < 3; ++i) {
    c.roundedRect(40 + i * 13, 50, 14, 30, 7);
    fillSkin(50, 80);
  }
  c.roundedRect(8, 64, 26, 18, 9);
  fillSkin(64, 82);
  // The index finger comes after the fist, folded fingers and thumb, so its outline stays whole.
  // Its centre line is x = 30, close to the pivot at 30 % of 96, which is 28.8.
  c.roundedRect(19, 4, 22, 66, 11);
  fillSkin(4, 70);
  c.roundedRect(24, 8, 9, 10, 4);
  c.setColor(1, 1, 1, 0.6);
  cairo_fill(cr);
  // The sleeve.
  c.roundedRect(14, 104, 70, 22, 6);
  // The sleeve starts at y = 104 and hides the bottom edge of the fist, which ends at 108.
  cairo_pattern_t* sleeve = cairo_pattern_create_linear(0, 104, 0, 126);
  cairo_pattern_add_color_stop_rgba(sleeve, 0, 0.36, 0.55, 0.95, 1);
  cairo_pattern_add_color_stop_rgba(sleeve, 1, 0.16, 0.27, 0.65, 1);
  cairo_set_source(cr, sleeve);
  cairo_fill_preserve(cr);
  cairo_pattern_destroy(sleeve);
  c.setColor(hexColor(0x1A237E));
  cairo_set_line_width(cr, 3);
  cairo_stroke(cr);
  return c;
}

}  // namespace qv::content
