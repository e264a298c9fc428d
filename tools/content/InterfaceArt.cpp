/*
 * Draws the interface pictures with cairo, from single icons and buttons to full-screen
 * backgrounds. Each picture is painted back to front on its own canvas: helpers build a path, fill
 * it with a gradient and outline it in a darker shade of the same colour. Fills and strokes use up
 * the path unless told to preserve it, so the order of calls matters. Buttons, node plates,
 * chapter badges and counters all stamp their symbol through the shared icon method, and button
 * takes its text layout from buttonLabel. Scattered details come from a hash of fixed numbers, so
 * equal arguments give equal pictures.
 */
#include "tools/content/InterfaceArt.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <tuple>
#include <vector>

#include "tools/content/SpriteArt.h"

namespace qv::content {
namespace {

using Icon = InterfaceArt::Icon;

// Hashes two integers into a value from 0 to 1, both ends possible, using unsigned arithmetic that
// wraps. Callers use the first argument as a channel (one for x, another for y, another for size)
// and the second as the item's index, so a repeated pair gives the same value again.
double noise(int a, int b) {
  std::uint32_t h =
      static_cast<std::uint32_t>(a) * 2246822519u + static_cast<std::uint32_t>(b) * 3266489917u;
  h = (h ^ (h >> 15)) * 668265263u;
  return double(h ^ (h >> 13)) / 4294967295.0;
}

void stop(cairo_pattern_t* p, double at, Color c) {
  cairo_pattern_add_color_stop_rgba(p, at, c.r, c.g, c.b, c.a);
}

// Fills the current path with a two-stop pattern, which it then releases.
void fillPattern(Canvas& c, cairo_pattern_t* p, Color from, Color to, bool preserve) {
  stop(p, 0, from);
  stop(p, 1, to);
  cairo_set_source(c.cr(), p);
  if (preserve) {
    cairo_fill_preserve(c.cr());
  } else {
    cairo_fill(c.cr());
  }
  // The context took its own reference in cairo_set_source, so dropping the creator's reference
  // here leaves the source usable until another one replaces it.
  cairo_pattern_destroy(p);
}

// Fills the current path with a vertical gradient from `top` to `bottom` over [y0, y1].
void fillVertical(Canvas& c, double y0, double y1, Color top, Color bottom, bool preserve = false) {
  // Outside y0 to y1 cairo continues a gradient with its end colours, so a path that is taller
  // than the range is still filled completely.
  fillPattern(c, cairo_pattern_create_linear(0, y0, 0, y1), top, bottom, preserve);
}

// The inner colour sits at (cx, cy) and the outer one at distance r and beyond. The centre need
// not be the shape's own: moving it up and left makes a disc look like a lit ball.
void fillRadial(Canvas& c, double cx, double cy, double r, Color inner, Color outer,
                bool preserve = false) {
  fillPattern(c, cairo_pattern_create_radial(cx, cy, 0, cx, cy, r), inner, outer, preserve);
}

// Fades to the same colour at zero alpha rather than to black, so the hue stays constant out to
// the edge. The path is cleared first because cairo_arc would otherwise draw a line from the
// current point to the start of the circle.
void glow(Canvas& c, double cx, double cy, double r, Color color) {
  cairo_new_path(c.cr());
  cairo_arc(c.cr(), cx, cy, r, 0, 2 * M_PI);
  fillRadial(c, cx, cy, r, color, Color{color.r, color.g, color.b, 0});
}

Color lighter(Color c, float t) {
  return mix(c, Color::white(), t);
}
Color darker(Color c, float t) {
  return mix(c, Color::black(), t);
}
// Replaces the alpha outright; it does not multiply the one the colour already had.
Color alpha(Color c, float a) {
  return Color{c.r, c.g, c.b, a};
}

// The line is centred on the path, so half of its width lies outside the shape. Cairo measures the
// width in the coordinates in force when stroking, which is why callers that squeeze a circle into
// an ellipse restore the matrix before they come here.
void stroke(Canvas& c, Color color, double width, bool preserve = false) {
  c.setColor(color);
  cairo_set_line_width(c.cr(), width);
  cairo_set_line_join(c.cr(), CAIRO_LINE_JOIN_ROUND);
  cairo_set_line_cap(c.cr(), CAIRO_LINE_CAP_ROUND);
  if (preserve) {
    cairo_stroke_preserve(c.cr());
  } else {
    cairo_stroke(c.cr());
  }
}

// Fill with a top-lit gradient and a dark outline, the look every icon shares.
void shade(Canvas& c, double y0, double y1, Color base, double outline) {
  // The fill preserves the path so that the stroke can follow the same edge. y0 and y1 only place
  // the gradient and do not clip anything; callers pass roughly the top and bottom of the shape.
  fillVertical(c, y0, y1, lighter(base, 0.35f), darker(base, 0.2f), true);
  stroke(c, darker(base, 0.65f), outline);
}

// Builds a closed path and leaves filling to the caller. Corners alternate between r and r times
// inner, so inner is a fraction and not a length. Five points give ten corners 36 degrees apart;
// since y grows downwards, a rot of -pi/2 puts the first tip at the top.
void star(Canvas& c, double cx, double cy, double r, double inner, int points, double rot) {
  cairo_new_path(c.cr());
  for (int i = 0; i < points * 2; ++i) {
    double a = rot + i * M_PI / points;
    double rr = i % 2 == 0 ? r : r * inner;
    double x = cx + rr * std::cos(a), y = cy + rr * std::sin(a);
    if (i == 0) {
      cairo_move_to(c.cr(), x, y);
    } else {
      cairo_line_to(c.cr(), x, y);
    }
  }
  cairo_close_path(c.cr());
}

// Points are in units of s measured from (ox, oy), with y growing downwards. Shapes written for a
// box from about -0.5 to 0.5 therefore scale with their icon, while an origin of 0 and a scale of
// 1 make the numbers plain pixels, as ribbon does. Any unfinished path is thrown away first.
void poly(Canvas& c, std::initializer_list<std::pair<double, double>> points, double ox, double oy,
          double s) {
  cairo_new_path(c.cr());
  bool first = true;
  for (const auto& [x, y] : points) {
    if (first) {
      cairo_move_to(c.cr(), ox + x * s, oy + y * s);
      first = false;
    } else {
      cairo_line_to(c.cr(), ox + x * s, oy + y * s);
    }
  }
  cairo_close_path(c.cr());
}

// The cone ends at 0.05 to the right of x, which leaves the right side free for the waves or the
// cross that icon adds.
void speaker(Canvas& c, double x, double y, double s) {
  poly(c, {{-0.42, -0.14}, {-0.2, -0.14}, {0.05, -0.36}, {0.05, 0.36}, {-0.2, 0.14}, {-0.42, 0.14}},
       x, y, s);
  shade(c, y - s * 0.36, y + s * 0.36, hexColor(0xECEFF1), s * 0.05);
}

// The sword is drawn upright around the origin and then turned as a whole, shading included. At
// angle 0 the tip points up, and a positive angle leans it to the right.
void sword(Canvas& c, double cx, double cy, double s, double angle) {
  cairo_save(c.cr());
  cairo_translate(c.cr(), cx, cy);
  cairo_rotate(c.cr(), angle);
  poly(c, {{-0.06, 0.18}, {-0.06, -0.36}, {0, -0.46}, {0.06, -0.36}, {0.06, 0.18}}, 0, 0, s);
  shade(c, -s * 0.46, s * 0.18, hexColor(0xE0E0E0), s * 0.03);
  // The guard starts at 0.16 while the blade runs down to 0.18, so the guard, painted later, hides
  // the end of the blade.
  c.roundedRect(-s * 0.2, s * 0.16, s * 0.4, s * 0.07, s * 0.03);
  shade(c, s * 0.16, s * 0.23, hexColor(0xFFB300), s * 0.025);
  c.roundedRect(-s * 0.045, s * 0.23, s * 0.09, s * 0.2, s * 0.03);
  shade(c, s * 0.23, s * 0.43, hexColor(0x6D4C41), s * 0.025);
  cairo_restore(c.cr());
}

void arrowUp(Canvas& c, double cx, double cy, double s, Color color) {
  poly(c, {{0, -0.45}, {0.4, 0}, {0.16, 0}, {0.16, 0.42}, {-0.16, 0.42}, {-0.16, 0}, {-0.4, 0}}, cx,
       cy, s);
  shade(c, cy - s * 0.45, cy + s * 0.42, color, s * 0.06);
}

}  // namespace

void InterfaceArt::plate(Canvas& c, double x, double y, double w, double h, double radius,
                         Color base) {
  // Outline and lip grow with the plate but never fall below 2 and 3 pixels. For a plate of 300 by
  // 100, lw is 5, lip is 8, and the body is 92.8 high with 7.2 left for the shadow below it.
  double lw = std::max(2.0, std::min(w, h) * 0.05);
  double lip = std::max(3.0, h * 0.08);
  // Shadow below, then the outline, then the body lifted above its darker lip.
  c.roundedRect(x + lw * 0.3, y + lip * 0.9, w - lw * 0.6, h - lip * 0.9, radius);
  c.setColor(Color{0, 0, 0, 0.3f});
  cairo_fill(c.cr());
  double bh = h - lip * 0.9;
  c.roundedRect(x, y, w, bh, radius);
  c.setColor(darker(base, 0.7f));
  cairo_fill(c.cr());
  // Each layer is a smaller shape laid over the one before, so what remains visible of the
  // near-black body is a ring lw wide: the outline. The radius shrinks by the same amount to keep
  // the corners parallel, with a floor of 1 for small radii.
  c.roundedRect(x + lw, y + lw, w - 2 * lw, bh - 2 * lw, std::max(1.0, radius - lw));
  c.setColor(darker(base, 0.35f));
  cairo_fill(c.cr());
  // The face has the same left, right and top as the layer under it but stops one lip higher, so a
  // strip of the darker colour stays visible along the bottom.
  c.roundedRect(x + lw, y + lw, w - 2 * lw, bh - 2 * lw - lip, std::max(1.0, radius - lw));
  fillVertical(c, y + lw, y + bh - lip, lighter(base, 0.28f), darker(base, 0.08f));
  // Gloss over the upper half.
  double gh = (bh - 2 * lw - lip) * 0.48;
  c.roundedRect(x + lw * 2, y + lw * 1.6, w - 4 * lw, gh, std::max(1.0, radius - 2 * lw));
  fillVertical(c, y + lw, y + lw + gh, Color{1, 1, 1, 0.45f}, Color{1, 1, 1, 0.05f});
  // A thin pale line just inside the face gives it a bevelled edge. It follows the face and not
  // the whole body, hence the lip taken off the height.
  c.roundedRect(x + lw * 1.5, y + lw * 1.5, w - 3 * lw, bh - 3 * lw - lip,
                std::max(1.0, radius - lw * 1.5));
  stroke(c, Color{1, 1, 1, 0.25f}, lw * 0.5);
}

// Draws a symbol centred on (cx, cy) in a box of about size by size, with offsets given as
// fractions of s. Save and restore keep the caller's colour, line settings and matrix unchanged.
// The path is not part of that saved state, so it is cleared here in case the caller left one.
void InterfaceArt::icon(Canvas& c, Icon icon, double cx, double cy, double size) {
  cairo_t* cr = c.cr();
  const double s = size;
  cairo_save(cr);
  cairo_new_path(cr);
  switch (icon) {
    case Icon::None:
      break;
    case Icon::Monster: {
      // A horned blob with big eyes: the roster.
      Color body = hexColor(0x66BB6A);
      // The horns are painted before the body so that the body covers their lower ends. The factor
      // side mirrors the same three points to the left and to the right.
      for (double side : {-1.0, 1.0}) {
        poly(c, {{side * 0.22, -0.22}, {side * 0.36, -0.48}, {side * 0.4, -0.16}}, cx, cy, s);
        shade(c, cy - s * 0.48, cy - s * 0.16, hexColor(0xFFF3E0), s * 0.03);
      }
      cairo_new_path(cr);
      // The ellipse is a unit circle drawn under a stretched matrix. The path keeps its shape
      // after the restore, while the outline drawn later gets an even width instead of a squashed
      // one.
      cairo_save(cr);
      cairo_translate(cr, cx, cy + s * 0.06);
      cairo_scale(cr, s * 0.44, s * 0.38);
      cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
      cairo_restore(cr);
      shade(c, cy - s * 0.32, cy + s * 0.44, body, s * 0.05);
      for (double side : {-1.0, 1.0}) {
        cairo_arc(cr, cx + side * 0.16 * s, cy, s * 0.11, 0, 2 * M_PI);
        c.setColor(Color::white());
        cairo_fill(cr);
        // Both pupils are shifted the same way, right and slightly down, so the eyes look in one
        // direction.
        cairo_arc(cr, cx + side * 0.16 * s + s * 0.03, cy + s * 0.01, s * 0.055, 0, 2 * M_PI);
        c.setColor(hexColor(0x1A1A1A));
        cairo_fill(cr);
      }
      // With y growing downwards, the arc from 0.15 pi to 0.85 pi passes through the bottom of the
      // circle, which makes it a smile.
      cairo_arc(cr, cx, cy + s * 0.2, s * 0.12, 0.15 * M_PI, 0.85 * M_PI);
      stroke(c, darker(body, 0.6f), s * 0.04);
      break;
    }
    case Icon::Campaign: {
      // A flag on a hill: the campaign map.
      cairo_save(cr);
      cairo_translate(cr, cx, cy + s * 0.42);
      cairo_scale(cr, s * 0.46, s * 0.16);
      // From pi to 2 pi is the upper half of the circle. Closing the path after the restore joins
      // the two ends with the flat foot of the hill.
      cairo_arc(cr, 0, 0, 1, M_PI, 2 * M_PI);
      cairo_restore(cr);
      cairo_close_path(cr);
      shade(c, cy + s * 0.26, cy + s * 0.42, hexColor(0x7CB342), s * 0.03);
      c.roundedRect(cx - s * 0.2, cy - s * 0.46, s * 0.06, s * 0.78, s * 0.03);
      shade(c, cy - s * 0.46, cy + s * 0.32, hexColor(0x8D6E63), s * 0.025);
      cairo_new_path(cr);
      cairo_move_to(cr, cx - s * 0.14, cy - s * 0.44);
      cairo_curve_to(cr, cx + s * 0.05, cy - s * 0.52, cx + s * 0.2, cy - s * 0.34, cx + s * 0.4,
                     cy - s * 0.4);
      // The point at 0.32 lies between two corners at 0.4, which cuts the notch into the flag's
      // free end.
      cairo_line_to(cr, cx + s * 0.32, cy - s * 0.22);
      cairo_line_to(cr, cx + s * 0.4, cy - s * 0.06);
      cairo_curve_to(cr, cx + s * 0.2, cy, cx + s * 0.05, cy - s * 0.18, cx - s * 0.14,
                     cy - s * 0.1);
      cairo_close_path(cr);
      shade(c, cy - s * 0.5, cy, hexColor(0xE53935), s * 0.035);
      star(c, cx + s * 0.1, cy - s * 0.26, s * 0.08, 0.45, 5, -M_PI / 2);
      c.setColor(hexColor(0xFFEB3B));
      cairo_fill(cr);
      break;
    }
    case Icon::Arena:
      sword(c, cx, cy, s, -M_PI / 4);
      sword(c, cx, cy, s, M_PI / 4);
      break;
    case Icon::Sound:
    case Icon::Mute:
      speaker(c, cx - s * 0.08, cy, s);
      if (icon == Icon::Sound) {
        // Two quarter circles facing right, with radii of 0.30 and 0.44. Each is stroked twice,
        // dark at full width and light at half of it, so the dark colour is left as an outline.
        // The arc is built again for the second pass because the first stroke used it up.
        for (int i = 1; i <= 2; ++i) {
          cairo_new_path(cr);
          cairo_arc(cr, cx - s * 0.02, cy, s * (0.16 + 0.14 * i), -M_PI / 4, M_PI / 4);
          stroke(c, hexColor(0x263238), s * 0.1);
          cairo_new_path(cr);
          cairo_arc(cr, cx - s * 0.02, cy, s * (0.16 + 0.14 * i), -M_PI / 4, M_PI / 4);
          stroke(c, hexColor(0xECEFF1), s * 0.05);
        }
      } else {
        // Both dark bars are drawn before either of the red ones. Finishing one bar at a time
        // would let the second bar's dark outline cut across the first bar's red where they cross.
        for (double d : {1.0, -1.0}) {
          cairo_new_path(cr);
          cairo_move_to(cr, cx + s * 0.12, cy - s * 0.16 * d);
          cairo_line_to(cr, cx + s * 0.42, cy + s * 0.16 * d);
          stroke(c, hexColor(0x4A0000), s * 0.14);
        }
        for (double d : {1.0, -1.0}) {
          cairo_new_path(cr);
          cairo_move_to(cr, cx + s * 0.12, cy - s * 0.16 * d);
          cairo_line_to(cr, cx + s * 0.42, cy + s * 0.16 * d);
          stroke(c, hexColor(0xFF5252), s * 0.08);
        }
      }
      break;
    case Icon::Gem: {
      // A cut gem: crown facets above, a point below.
      Color g = hexColor(0xE040FB);
      poly(c, {{-0.44, -0.12}, {-0.24, -0.38}, {0.24, -0.38}, {0.44, -0.12}, {0, 0.44}}, cx, cy, s);
      fillVertical(c, cy - s * 0.38, cy + s * 0.44, lighter(g, 0.3f), darker(g, 0.35f), true);
      stroke(c, darker(g, 0.7f), s * 0.05);
      // The facets are translucent shapes over the finished gem, so its gradient still shows
      // through: a darker lower part, a light middle facet and a brighter one on the upper left.
      poly(c, {{-0.44, -0.12}, {0.44, -0.12}, {0, 0.44}}, cx, cy, s);
      c.setColor(alpha(darker(g, 0.3f), 0.6f));
      cairo_fill(cr);
      poly(c, {{-0.16, -0.12}, {0, -0.38}, {0.16, -0.12}, {0, 0.44}}, cx, cy, s);
      c.setColor(Color{1, 1, 1, 0.35f});
      cairo_fill(cr);
      poly(c, {{-0.24, -0.38}, {-0.06, -0.38}, {-0.16, -0.12}, {-0.44, -0.12}}, cx, cy, s);
      c.setColor(Color{1, 1, 1, 0.5f});
      cairo_fill(cr);
      // Four points with an inner radius of only a quarter give a thin sparkle instead of a solid
      // star.
      star(c, cx + s * 0.2, cy - s * 0.3, s * 0.12, 0.25, 4, 0);
      c.setColor(Color::white());
      cairo_fill(cr);
      break;
    }
    case Icon::Gold: {
      Color g = hexColor(0xFFC107);
      // A darker disc a little lower stays visible under the coin's bottom edge and gives the coin
      // its thickness.
      cairo_arc(cr, cx, cy + s * 0.03, s * 0.44, 0, 2 * M_PI);
      c.setColor(darker(g, 0.45f));
      cairo_fill(cr);
      cairo_arc(cr, cx, cy, s * 0.44, 0, 2 * M_PI);
      fillRadial(c, cx - s * 0.15, cy - s * 0.15, s * 0.6, lighter(g, 0.6f), darker(g, 0.1f), true);
      stroke(c, darker(g, 0.6f), s * 0.045);
      cairo_arc(cr, cx, cy, s * 0.32, 0, 2 * M_PI);
      stroke(c, darker(g, 0.25f), s * 0.04);
      // The star is drawn twice, dark first and then light, moved up and left by a small step. The
      // dark rim that remains makes it look raised from the coin.
      star(c, cx, cy + s * 0.02, s * 0.2, 0.45, 5, -M_PI / 2);
      c.setColor(darker(g, 0.3f));
      cairo_fill(cr);
      star(c, cx - s * 0.01, cy, s * 0.2, 0.45, 5, -M_PI / 2);
      c.setColor(lighter(g, 0.5f));
      cairo_fill(cr);
      break;
    }
    case Icon::Power:
      poly(c,
           {{0.08, -0.48},
            {-0.3, 0.06},
            {-0.04, 0.06},
            {-0.14, 0.48},
            {0.3, -0.1},
            {0.04, -0.1},
            {0.16, -0.48}},
           cx, cy, s);
      // The bolt runs from pale yellow to orange, two different hues, so it fills and outlines
      // itself instead of using shade, which derives both ends from one base colour.
      fillVertical(c, cy - s * 0.48, cy + s * 0.48, hexColor(0xFFF59D), hexColor(0xFF8F00), true);
      stroke(c, hexColor(0x8D3B00), s * 0.05);
      break;
    case Icon::Exp: {
      // A round flask of blue essence.
      Color g = hexColor(0x29B6F6);
      // The neck ends at -0.24, exactly where the round flask begins (0.1 - 0.34). The stopper
      // comes after the neck and overlaps its top.
      c.roundedRect(cx - s * 0.1, cy - s * 0.46, s * 0.2, s * 0.22, s * 0.04);
      shade(c, cy - s * 0.46, cy - s * 0.24, hexColor(0xB0BEC5), s * 0.035);
      c.roundedRect(cx - s * 0.13, cy - s * 0.5, s * 0.26, s * 0.08, s * 0.03);
      shade(c, cy - s * 0.5, cy - s * 0.42, hexColor(0x8D6E63), s * 0.03);
      cairo_new_path(cr);
      cairo_arc(cr, cx, cy + s * 0.1, s * 0.34, 0, 2 * M_PI);
      fillRadial(c, cx - s * 0.1, cy, s * 0.45, lighter(g, 0.6f), darker(g, 0.3f), true);
      stroke(c, darker(g, 0.7f), s * 0.05);
      cairo_new_path(cr);
      cairo_arc(cr, cx - s * 0.12, cy - s * 0.02, s * 0.08, 0, 2 * M_PI);
      c.setColor(Color{1, 1, 1, 0.7f});
      cairo_fill(cr);
      c.setColor(Color::white());
      c.textOutlined("XP", cx + s * 0.02, cy + s * 0.14, s * 0.24, Color::white(), darker(g, 0.6f),
                     s * 0.04);
      break;
    }
    case Icon::Hp: {
      Color g = hexColor(0xEF5350);
      double h = s * 0.95;
      // The heart is two mirrored curves: from the bottom point up the left side to the notch at
      // -0.2, then back down the right side.
      cairo_move_to(cr, cx, cy + h * 0.42);
      cairo_curve_to(cr, cx - h * 0.7, cy - h * 0.05, cx - h * 0.32, cy - h * 0.56, cx,
                     cy - h * 0.2);
      cairo_curve_to(cr, cx + h * 0.32, cy - h * 0.56, cx + h * 0.7, cy - h * 0.05, cx,
                     cy + h * 0.42);
      cairo_close_path(cr);
      shade(c, cy - h * 0.45, cy + h * 0.42, g, s * 0.05);
      cairo_new_path(cr);
      cairo_arc(cr, cx - s * 0.2, cy - s * 0.18, s * 0.07, 0, 2 * M_PI);
      c.setColor(Color{1, 1, 1, 0.75f});
      cairo_fill(cr);
      break;
    }
    case Icon::Damage:
      // At this scale the tip is 0.506 of the size from the centre, but the 45 degree tilt brings
      // that down to about 0.36 along each axis, so the larger sword still fits the icon's box.
      sword(c, cx, cy, s * 1.1, M_PI / 4);
      break;
    case Icon::Lock: {
      cairo_new_path(cr);
      // The shackle is stroked before the body, which then covers its round line ends. As with the
      // sound waves, a wide dark stroke under a narrower light one forms the outline.
      cairo_arc(cr, cx, cy - s * 0.1, s * 0.22, M_PI, 2 * M_PI);
      stroke(c, hexColor(0x37474F), s * 0.16);
      cairo_new_path(cr);
      cairo_arc(cr, cx, cy - s * 0.1, s * 0.22, M_PI, 2 * M_PI);
      stroke(c, hexColor(0xB0BEC5), s * 0.09);
      c.roundedRect(cx - s * 0.36, cy - s * 0.1, s * 0.72, s * 0.56, s * 0.1);
      shade(c, cy - s * 0.1, cy + s * 0.46, hexColor(0xFFB300), s * 0.05);
      cairo_new_path(cr);
      cairo_arc(cr, cx, cy + s * 0.1, s * 0.08, 0, 2 * M_PI);
      c.setColor(hexColor(0x3E2723));
      cairo_fill(cr);
      // This slot below the round hole is filled with the colour set for the hole, since a fill
      // does not change the current source.
      c.roundedRect(cx - s * 0.035, cy + s * 0.12, s * 0.07, s * 0.18, s * 0.03);
      cairo_fill(cr);
      break;
    }
    case Icon::Hourglass: {
      c.roundedRect(cx - s * 0.34, cy - s * 0.48, s * 0.68, s * 0.1, s * 0.04);
      shade(c, cy - s * 0.48, cy - s * 0.38, hexColor(0x8D6E63), s * 0.03);
      c.roundedRect(cx - s * 0.34, cy + s * 0.38, s * 0.68, s * 0.1, s * 0.04);
      shade(c, cy + s * 0.38, cy + s * 0.48, hexColor(0x8D6E63), s * 0.03);
      poly(c, {{-0.26, -0.38}, {0.26, -0.38}, {0.04, 0}, {0.26, 0.38}, {-0.26, 0.38}, {-0.04, 0}},
           cx, cy, s);
      c.setColor(Color{0.85f, 0.95f, 1.0f, 0.6f});
      cairo_fill_preserve(cr);
      stroke(c, hexColor(0x455A64), s * 0.04);
      // The sand above stops at -0.02, just short of the waist, and the pile below starts at 0.16.
      // Both use the one colour set between them.
      poly(c, {{-0.16, -0.22}, {0.16, -0.22}, {0, -0.02}}, cx, cy, s);
      c.setColor(hexColor(0xFFCA28));
      cairo_fill(cr);
      poly(c, {{-0.22, 0.36}, {0.22, 0.36}, {0, 0.16}}, cx, cy, s);
      cairo_fill(cr);
      break;
    }
    case Icon::Upgrade:
      arrowUp(c, cx, cy, s, hexColor(0x76FF03));
      break;
    case Icon::Transfer:
      // Draws the experience flask by calling this method again at 85 percent size, moved a little
      // to the lower left. That leaves the upper right corner for the arrow, which is painted over
      // it.
      InterfaceArt::icon(c, Icon::Exp, cx - s * 0.08, cy + s * 0.05, s * 0.85);
      arrowUp(c, cx + s * 0.28, cy - s * 0.18, s * 0.45, hexColor(0x76FF03));
      break;
    case Icon::ExpMax:
      // Two chevrons, shifted by -0.22 and +0.08 of the size. Both are shaded over the same range,
      // so the gradient runs through the pair as if it were one shape.
      for (int i = 0; i < 2; ++i) {
        poly(c, {{-0.36, 0.12}, {0, -0.22}, {0.36, 0.12}, {0.36, 0.3}, {0, -0.04}, {-0.36, 0.3}},
             cx, cy - s * 0.22 + i * s * 0.3, s);
        shade(c, cy - s * 0.44, cy + s * 0.4, hexColor(0xFFEE58), s * 0.045);
      }
      break;
    case Icon::Play:
      // The triangle reaches further right (0.4) than left (-0.26) because its mass lies near the
      // flat side; the average of its corners is at about -0.04, so it looks centred.
      poly(c, {{-0.26, -0.4}, {0.4, 0}, {-0.26, 0.4}}, cx, cy, s);
      shade(c, cy - s * 0.4, cy + s * 0.4, Color::white(), s * 0.05);
      break;
    case Icon::Replay:
      cairo_new_path(cr);
      // The arc covers 315 degrees and leaves a gap at the top, where the arrow head is placed
      // afterwards. Dark and light strokes need the path built twice.
      cairo_arc(cr, cx, cy, s * 0.3, -0.35 * M_PI, 1.4 * M_PI);
      stroke(c, hexColor(0x263238), s * 0.2);
      cairo_new_path(cr);
      cairo_arc(cr, cx, cy, s * 0.3, -0.35 * M_PI, 1.4 * M_PI);
      stroke(c, Color::white(), s * 0.12);
      poly(c, {{0.02, -0.5}, {0.34, -0.3}, {0.02, -0.08}}, cx, cy, s);
      shade(c, cy - s * 0.5, cy, Color::white(), s * 0.04);
      break;
    case Icon::Next:
      // The second chevron is 0.26 of the size further right and painted later, so where the two
      // overlap its outline stays whole.
      for (int i = 0; i < 2; ++i) {
        poly(c, {{-0.3, -0.36}, {0.06, 0}, {-0.3, 0.36}, {-0.1, 0.36}, {0.26, 0}, {-0.1, -0.36}},
             cx - s * 0.12 + i * s * 0.26, cy, s);
        shade(c, cy - s * 0.36, cy + s * 0.36, Color::white(), s * 0.04);
      }
      break;
    case Icon::Close:
      // Both dark strokes come first, as in the mute cross, so that the white bars join cleanly in
      // the middle.
      for (double d : {1.0, -1.0}) {
        cairo_new_path(cr);
        cairo_move_to(cr, cx - s * 0.28, cy - s * 0.28 * d);
        cairo_line_to(cr, cx + s * 0.28, cy + s * 0.28 * d);
        stroke(c, hexColor(0x4A0000), s * 0.24);
      }
      for (double d : {1.0, -1.0}) {
        cairo_new_path(cr);
        cairo_move_to(cr, cx - s * 0.28, cy - s * 0.28 * d);
        cairo_line_to(cr, cx + s * 0.28, cy + s * 0.28 * d);
        stroke(c, Color::white(), s * 0.14);
      }
      break;
    case Icon::Check:
      cairo_new_path(cr);
      cairo_move_to(cr, cx - s * 0.32, cy);
      cairo_line_to(cr, cx - s * 0.08, cy + s * 0.26);
      cairo_line_to(cr, cx + s * 0.34, cy - s * 0.28);
      stroke(c, hexColor(0x1B5E20), s * 0.24);
      cairo_new_path(cr);
      cairo_move_to(cr, cx - s * 0.32, cy);
      cairo_line_to(cr, cx - s * 0.08, cy + s * 0.26);
      cairo_line_to(cr, cx + s * 0.34, cy - s * 0.28);
      stroke(c, hexColor(0xB9F6CA), s * 0.13);
      break;
  }
  cairo_restore(cr);
}

// The symbol takes 92 percent of the picture, which leaves a margin of 4 percent on each side for
// outlines that extend past its box.
Canvas InterfaceArt::iconPicture(Icon which, int size) {
  Canvas c(size, size);
  icon(c, which, size / 2.0, size / 2.0, size * 0.92);
  return c;
}

// Works out the text size and position for a button without drawing it; button uses the result as
// it is. The box holds the text's left and right edges including the outline, and the limits the
// content should stay within. The icon is not part of left and right, but its size is counted when
// the group is centred.
InterfaceArt::LabelBox InterfaceArt::buttonLabel(int width, int height, Icon which,
                                                 std::string_view label) {
  LabelBox box;
  const double face = height * 0.9;
  // The size follows the height but takes at most half the width. A height of 150 gives a face of
  // 135 and an icon of 83.7. The same formula is in button and the two must agree, or the icon
  // would not stand in the space reserved for it.
  const double iconSize = which == Icon::None ? 0.0 : std::min(face * 0.62, width * 0.5);
  const double outline = height * 0.07;
  // The plate's rounded ends leave this much of the width to what stands on it.
  const double end = std::min(width, height) * 0.2;
  box.roomLeft = end;
  box.roomRight = width - end;
  // For a button of 360 by 150 with an icon, the ends take 30 each, the icon 83.7 and the outline
  // 10.5, so the text may be 205.8 wide.
  const double room = box.roomRight - box.roomLeft - iconSize - outline;
  const Canvas measure(1, 1);
  box.size = height * 0.34;
  const double natural = measure.textWidth(label, box.size);
  // One proportional step handles long labels: text twice as wide as the room gets half the size.
  // Text that already fits keeps its size and is never enlarged.
  if (natural > room && natural > 0) box.size *= room / natural;
  // Hinting keeps widths from scaling exactly with the size: step down until it fits.
  double textWidth = measure.textWidth(label, box.size);
  // Each step takes off 2 percent. The limit of 20 steps, about two thirds of the starting size,
  // ends the loop even if the text still does not fit.
  for (int i = 0; i < 20 && textWidth > room; ++i)
    textWidth = measure.textWidth(label, box.size *= 0.98);
  // Icon and label as one centred group.
  const double group = iconSize + textWidth;
  // Text 150 wide beside an icon of 83.7 makes a group of 233.7. On a button of 360 that leaves
  // 63.15 on each side, so the text starts at 146.85.
  const double left = (width - group) / 2.0 + iconSize;
  // Half of the outline's width lies outside the letters, so the box is widened by that much on
  // both sides.
  box.left = left - outline / 2;
  box.right = left + textWidth + outline / 2;
  return box;
}

const std::vector<InterfaceArt::LabelledButton>& InterfaceArt::LabelledButtons() {
  // Built on the first call and kept until the program ends, so the returned reference stays
  // valid. Each row gives name, width, height, colour, icon and label.
  static const std::vector<LabelledButton> kButtons = {
      {"button_play", 360, 150, 0x43A047, Icon::Play, "PLAY"},
      {"button_next", 360, 150, 0x43A047, Icon::Next, "NEXT"},
      {"button_replay", 360, 150, 0x1E88E5, Icon::Replay, "REPLAY"},
      {"button_upgrade", 360, 150, 0xFB8C00, Icon::Upgrade, "UPGRADE"},
      {"button_ok", 300, 130, 0x43A047, Icon::None, "OK"},
      {"button_edit", 120, 80, 0x757575, Icon::None, "EDIT"},
      {"btnExpMax", 260, 130, 0x1E88E5, Icon::ExpMax, "MAX"},
      {"btnUpgrade", 420, 150, 0xFB8C00, Icon::Upgrade, "UPGRADE"},
  };
  return kButtons;
}

// Draws the plate, then the icon and label placed by buttonLabel, or only a centred icon when the
// label is empty. Content is centred on the face and not on the full height, because the lip below
// would make it look too low.
Canvas InterfaceArt::button(int width, int height, Color base, Icon which, std::string_view label,
                            bool enabled) {
  Canvas c(width, height);
  // The base is greyed before anything is drawn, so the plate's shades and the text outline, which
  // derive from it, turn grey as well.
  if (!enabled) base = mix(base, hexColor(0x808080), 0.8f);
  plate(c, 2, 2, width - 4, height - 4, std::min(width, height) * 0.28, base);
  double face = height * 0.9;  // the lip takes the rest
  double iconSize = std::min(face * 0.62, width * 0.5);
  Color ink = enabled ? Color::white() : hexColor(0xE0E0E0);
  if (label.empty()) {
    icon(c, which, width / 2.0, face / 2.0, iconSize);
  } else {
    const LabelBox box = buttonLabel(width, height, which, label);
    const double outline = height * 0.07;
    // Takes away the half outline that buttonLabel added, to get back the edges of the bare text.
    const double textLeft = box.left + outline / 2, textRight = box.right - outline / 2;
    // The icon's centre is 0.55 of its size left of the text, so a gap of 0.05 remains between
    // them: about 4 pixels for an icon of 83.7.
    if (which != Icon::None) icon(c, which, textLeft - iconSize * 0.55, face / 2.0, iconSize);
    c.textOutlined(label, (textLeft + textRight) / 2.0, face / 2.0, box.size, ink,
                   darker(base, 0.7f), outline);
  }
  if (!enabled) {
    // Dim it: a grey veil over the whole face.
    c.roundedRect(2, 2, width - 4, height - 4, std::min(width, height) * 0.28);
    c.setColor(Color{0.25f, 0.25f, 0.25f, 0.3f});
    cairo_fill(c.cr());
  }
  return c;
}

Canvas InterfaceArt::roundButton(int size, Color base, Icon which, bool enabled) {
  Canvas c(size, size);
  if (!enabled) base = mix(base, hexColor(0x808080), 0.8f);
  // The centre is slightly above the middle to leave room for the shadow. At size 100 the button
  // spans 1 to 93 and its shadow, 4 lower, ends at 97.
  double r = size * 0.46, cx = size / 2.0, cy = size * 0.47;
  cairo_arc(c.cr(), cx, cy + size * 0.04, r, 0, 2 * M_PI);
  c.setColor(Color{0, 0, 0, 0.35f});
  cairo_fill(c.cr());
  cairo_arc(c.cr(), cx, cy, r, 0, 2 * M_PI);
  c.setColor(darker(base, 0.7f));
  cairo_fill(c.cr());
  // The face covers 90 percent of the dark disc's radius, which leaves the rest as the outline.
  // Its bright spot is up and to the left, like light from above.
  cairo_arc(c.cr(), cx, cy, r * 0.9, 0, 2 * M_PI);
  fillRadial(c, cx - r * 0.3, cy - r * 0.4, r * 1.4, lighter(base, 0.35f), darker(base, 0.3f));
  cairo_save(c.cr());
  cairo_translate(c.cr(), cx, cy - r * 0.4);
  cairo_scale(c.cr(), r * 0.65, r * 0.38);
  cairo_arc(c.cr(), 0, 0, 1, 0, 2 * M_PI);
  // Restored before the fill so that the gradient's ends are read in picture coordinates. Under
  // the squeezed matrix they would land somewhere else.
  cairo_restore(c.cr());
  fillVertical(c, cy - r * 0.8, cy, Color{1, 1, 1, 0.5f}, Color{1, 1, 1, 0.02f});
  icon(c, which, cx, cy, r * 1.15);
  // The veil covers the icon too, which is drawn in its own full colours and is not affected by
  // the greyed base.
  if (!enabled) {
    cairo_arc(c.cr(), cx, cy, r, 0, 2 * M_PI);
    c.setColor(Color{0.25f, 0.25f, 0.25f, 0.35f});
    cairo_fill(c.cr());
  }
  return c;
}

Canvas InterfaceArt::tabButton(Icon which, std::string_view label, bool focused) {
  // The home screen's tab buttons are 440 x 176.
  const int w = 440, h = 176;
  Canvas c(w, h);
  Color base = focused ? hexColor(0xFFB300) : hexColor(0x3F51B5);
  // The glow goes under the plate, so only the part that reaches past the plate's edge remains
  // visible as a halo.
  if (focused) {
    glow(c, w / 2.0, h * 0.45, w * 0.5, Color{1.0f, 0.95f, 0.6f, 0.55f});
  }
  plate(c, 12, 8, w - 24, h - 14, 38, base);
  // The icon sits in the upper part and the label below it. The focused tab differs by colour and
  // halo, and its icon grows from 84 to 96.
  icon(c, which, w / 2.0, h * 0.37, focused ? 96 : 84);
  c.textOutlined(label, w / 2.0, h * 0.74, 36, Color::white(), darker(base, 0.75f), 7);
  return c;
}

Canvas InterfaceArt::frame(int size, Color rim, bool withGlow, bool spikes) {
  Canvas c(size, size);
  double s = size;
  if (withGlow) {
    // A halo just outside the rim.
    c.roundedRect(s * 0.035, s * 0.035, s * 0.93, s * 0.93, s * 0.18);
    // The stroke is 0.07 wide around a line at 0.035, so it fills the margin from the picture's
    // edge to 0.07. The rim starts at 0.06 and covers the inner part.
    stroke(c, Color{1.0f, 0.93f, 0.5f, 0.8f}, s * 0.07);
  }
  if (spikes) {
    // Boss frames: a spike on every corner.
    for (int i = 0; i < 4; ++i) {
      // Bit 0 of i picks left or right and the upper half of the range picks top or bottom, so i =
      // 0 is the upper left and 3 the lower right. dx and dy point inwards from that corner, which
      // lets one set of offsets draw all four spikes.
      double x = (i % 2 == 0) ? s * 0.04 : s * 0.96, y = (i < 2) ? s * 0.04 : s * 0.96;
      double dx = (i % 2 == 0) ? 1 : -1, dy = (i < 2) ? 1 : -1;
      cairo_new_path(c.cr());
      cairo_move_to(c.cr(), x, y);
      cairo_line_to(c.cr(), x + dx * s * 0.3, y + dy * s * 0.08);
      cairo_line_to(c.cr(), x + dx * s * 0.08, y + dy * s * 0.3);
      cairo_close_path(c.cr());
      shade(c, 0, s, hexColor(0xCFD8DC), 2);
    }
  }
  // Hollow: the screens draw the frame over or under the portrait, so only the rim is opaque.
  double m = s * 0.06, in = s * 0.13;
  c.roundedRect(m, m, s - 2 * m, s - 2 * m, s * 0.16);
  // Both outlines are copied because they are needed twice: together for the hollow fill, then one
  // at a time for the strokes. The copies belong to this method and are freed once the strokes are
  // done.
  cairo_path_t* outer = cairo_copy_path(c.cr());
  c.roundedRect(in, in, s - 2 * in, s - 2 * in, s * 0.1);
  cairo_path_t* inner = cairo_copy_path(c.cr());
  cairo_new_path(c.cr());
  cairo_append_path(c.cr(), outer);
  cairo_append_path(c.cr(), inner);
  // Under the even-odd rule a point between the outlines is enclosed once and filled, while a
  // point inside both is enclosed twice and left empty. The default rule would fill the opening,
  // as both outlines run the same way round. It is put back right after, for the shapes that
  // follow.
  cairo_set_fill_rule(c.cr(), CAIRO_FILL_RULE_EVEN_ODD);
  fillVertical(c, m, s - m, lighter(rim, 0.45f), darker(rim, 0.35f));
  cairo_set_fill_rule(c.cr(), CAIRO_FILL_RULE_WINDING);
  cairo_new_path(c.cr());
  cairo_append_path(c.cr(), outer);
  stroke(c, darker(rim, 0.7f), s * 0.025);
  // No clearing is needed before this append, because the stroke above used up the outer outline.
  cairo_append_path(c.cr(), inner);
  stroke(c, darker(rim, 0.6f), s * 0.02);
  cairo_path_destroy(outer);
  cairo_path_destroy(inner);
  // A spark on the upper left of the rim.
  star(c, m + s * 0.1, m + s * 0.1, s * 0.06, 0.3, 4, 0);
  c.setColor(Color{1, 1, 1, 0.9f});
  cairo_fill(c.cr());
  return c;
}

// Status 1 is gold with a glow, 0 is blue with a check, and any other value is grey; only 2 also
// gets the lock.
Canvas InterfaceArt::nodePlate(int status) {
  const int s = 150;
  Canvas c(s, s);
  Color base = status == 1   ? hexColor(0xFFB300)
               : status == 0 ? hexColor(0x1E88E5)
                             : hexColor(0x78909C);
  double cx = s / 2.0, cy = s / 2.0;
  if (status == 1) glow(c, cx, cy, s * 0.5, Color{1.0f, 0.95f, 0.5f, 0.8f});
  // A medallion: shadow, rim with eight studs, sunken face.
  cairo_arc(c.cr(), cx, cy + 5, s * 0.4, 0, 2 * M_PI);
  c.setColor(Color{0, 0, 0, 0.4f});
  cairo_fill(c.cr());
  cairo_arc(c.cr(), cx, cy, s * 0.4, 0, 2 * M_PI);
  fillVertical(c, cy - s * 0.4, cy + s * 0.4, lighter(base, 0.5f), darker(base, 0.4f), true);
  stroke(c, darker(base, 0.75f), 4);
  for (int i = 0; i < 8; ++i) {
    // The half step of 22.5 degrees keeps the studs off the vertical axis, so none lies under the
    // mark at the bottom. Their distance of 0.345 is midway between the face's edge at 0.29 and
    // the rim's at 0.4.
    double a = i * M_PI / 4 + M_PI / 8;
    cairo_new_path(c.cr());
    cairo_arc(c.cr(), cx + std::cos(a) * s * 0.345, cy + std::sin(a) * s * 0.345, 4, 0, 2 * M_PI);
    c.setColor(lighter(base, 0.6f));
    cairo_fill(c.cr());
  }
  cairo_new_path(c.cr());
  cairo_arc(c.cr(), cx, cy, s * 0.29, 0, 2 * M_PI);
  // The gradient runs from dark at the top to lighter at the bottom, the reverse of the rim around
  // it, and that makes the face look sunken.
  fillVertical(c, cy - s * 0.29, cy + s * 0.29, darker(base, 0.55f), darker(base, 0.15f), true);
  stroke(c, darker(base, 0.8f), 3);
  cairo_new_path(c.cr());
  cairo_arc(c.cr(), cx, cy, s * 0.29, 1.1 * M_PI, 1.9 * M_PI);
  stroke(c, Color{1, 1, 1, 0.35f}, 3);
  if (status == 0) {
    // Beaten: a small check at the bottom of the rim.
    cairo_new_path(c.cr());
    // The mark is centred on the rim's lowest point. With a picture of 150 that is y = 135, so its
    // radius of 14 reaches 149 and just fits.
    cairo_arc(c.cr(), cx, cy + s * 0.4, 14, 0, 2 * M_PI);
    shade(c, cy + s * 0.4 - 14, cy + s * 0.4 + 14, hexColor(0x43A047), 2.5);
    icon(c, Icon::Check, cx, cy + s * 0.4, 24);
  } else if (status == 2) {
    icon(c, Icon::Lock, cx, cy + s * 0.4, 30);
  }
  return c;
}

Canvas InterfaceArt::chapterBadge(bool comingSoon) {
  const int s = 300;
  Canvas c(s, s);
  Color base = comingSoon ? hexColor(0x7E57C2) : hexColor(0x546E7A);
  double cx = s / 2.0;
  // Builds the shield's path and leaves painting to the caller. A larger inset draws the edges
  // inwards: 0 gives x from 36 to 264 and y from 14 to 286, while 16 gives 52 to 248 and 30 to
  // 270. The gold trim is what the second, smaller shield leaves uncovered.
  auto shield = [&](double inset) {
    cairo_new_path(c.cr());
    cairo_move_to(c.cr(), cx, 14 + inset);
    cairo_curve_to(c.cr(), cx + 60, 40 + inset, cx + 100, 36 + inset, s - 36 - inset, 40 + inset);
    cairo_curve_to(c.cr(), s - 36 - inset, 170, cx + 80, 240 - inset, cx, s - 14 - inset);
    cairo_curve_to(c.cr(), cx - 80, 240 - inset, 36 + inset, 170, 36 + inset, 40 + inset);
    cairo_curve_to(c.cr(), cx - 100, 36 + inset, cx - 60, 40 + inset, cx, 14 + inset);
    cairo_close_path(c.cr());
  };
  cairo_save(c.cr());
  // Only the shadow is moved down by 8. The shield is then built again at its real place, because
  // the shadow's fill used up the path.
  cairo_translate(c.cr(), 0, 8);
  shield(0);
  c.setColor(Color{0, 0, 0, 0.35f});
  cairo_fill(c.cr());
  cairo_restore(c.cr());
  shield(0);
  fillVertical(c, 14, s - 14, hexColor(0xFFE082), hexColor(0xB28704), true);
  stroke(c, hexColor(0x5D4037), 5);
  shield(16);
  fillVertical(c, 30, s - 30, lighter(base, 0.3f), darker(base, 0.35f), true);
  stroke(c, darker(base, 0.7f), 3);
  icon(c, comingSoon ? Icon::Hourglass : Icon::Lock, cx, 140, 150);
  return c;
}

Canvas InterfaceArt::panel(int width, int height, Color base, Color trim, double radius) {
  Canvas c(width, height);
  double w = width, h = height;
  // The shadow ends at h - 2 and the trim at h - 8, so a strip of shadow about 6 pixels high shows
  // under the panel.
  c.roundedRect(4, 10, w - 8, h - 12, radius);
  c.setColor(Color{0, 0, 0, 0.35f});
  cairo_fill(c.cr());
  c.roundedRect(2, 2, w - 4, h - 10, radius);
  fillVertical(c, 2, h - 8, lighter(trim, 0.4f), darker(trim, 0.35f), true);
  stroke(c, darker(trim, 0.75f), 4);
  // The trim gets wider with rounder corners, but is at least 10: a radius of 60 gives 21, a
  // radius of 20 gives 10. The inner radius shrinks by the same amount so that the two edges stay
  // parallel, with a floor of 4.
  double in = std::max(10.0, radius * 0.35);
  c.roundedRect(in, in, w - 2 * in, h - 8 - 2 * in, std::max(4.0, radius - in));
  fillVertical(c, in, h - in, lighter(base, 0.15f), darker(base, 0.25f), true);
  stroke(c, darker(trim, 0.6f), 3);
  c.roundedRect(in + 4, in + 4, w - 2 * in - 8, h - 8 - 2 * in - 8, std::max(4.0, radius - in - 4));
  stroke(c, Color{1, 1, 1, 0.12f}, 2);
  return c;
}

Canvas InterfaceArt::counterPlate(int width, int height, Icon which) {
  Canvas c(width, height);
  double w = width, h = height;
  // With an icon, the bar starts behind the round medallion. At a height of 100 it begins at 45
  // while the medallion spans 2 to 94, so the bar's left end is hidden. Without one it uses the
  // full width.
  double left = which == Icon::None ? 4 : h * 0.45;
  c.roundedRect(left, h * 0.16, w - left - 4, h * 0.7, h * 0.35);
  c.setColor(Color{0, 0, 0, 0.3f});
  cairo_fill(c.cr());
  c.roundedRect(left, h * 0.12, w - left - 4, h * 0.68, h * 0.34);
  fillVertical(c, h * 0.12, h * 0.8, hexColor(0x0D1B3E), hexColor(0x24345F), true);
  stroke(c, hexColor(0xFFD54F), 4);
  c.roundedRect(left + 6, h * 0.12 + 6, w - left - 16, h * 0.2, h * 0.1);
  c.setColor(Color{1, 1, 1, 0.08f});
  cairo_fill(c.cr());
  if (which != Icon::None) {
    cairo_arc(c.cr(), h * 0.48, h * 0.48, h * 0.46, 0, 2 * M_PI);
    fillRadial(c, h * 0.4, h * 0.4, h * 0.5, hexColor(0x3949AB), hexColor(0x0D1B3E), true);
    stroke(c, hexColor(0xFFD54F), 4);
    // At 0.72 of the height the icon is smaller than the medallion's diameter of 0.92, so the gold
    // ring stays visible around it.
    icon(c, which, h * 0.48, h * 0.48, h * 0.72);
  }
  return c;
}

Canvas InterfaceArt::tabBar(int width, int height) {
  Canvas c(width, height);
  double w = width, h = height;
  cairo_rectangle(c.cr(), 0, 0, w, h);
  fillVertical(c, 0, h, hexColor(0x3A2A6B), hexColor(0x140D2E));
  // Gold trim along the top with studs, a darker band at the bottom.
  cairo_rectangle(c.cr(), 0, 0, w, 14);
  fillVertical(c, 0, 14, hexColor(0xFFE082), hexColor(0xB28704));
  cairo_rectangle(c.cr(), 0, 14, w, 3);
  c.setColor(hexColor(0x4E342E));
  cairo_fill(c.cr());
  // Studs stand in the middle of each 96 pixel step. A width of 960 gets ten, from 48 to 912, with
  // equal space at both ends; other widths may end unevenly.
  for (double x = 48; x < w; x += 96) {
    cairo_arc(c.cr(), x, 7, 4, 0, 2 * M_PI);
    c.setColor(hexColor(0xFFF8E1));
    cairo_fill(c.cr());
  }
  // Twelve faint vertical stripes, each in the middle of its twelfth of the width: at 1200 they
  // stand at 50, 150, 250 and so on.
  for (int i = 0; i < 12; ++i) {
    double x = w * (i + 0.5) / 12;
    cairo_new_path(c.cr());
    cairo_move_to(c.cr(), x, 24);
    cairo_line_to(c.cr(), x, h - 8);
    stroke(c, Color{1, 1, 1, 0.04f}, 30);
  }
  cairo_rectangle(c.cr(), 0, h - 10, w, 10);
  c.setColor(Color{0, 0, 0, 0.35f});
  cairo_fill(c.cr());
  return c;
}

Canvas InterfaceArt::topBar(int width, int height) {
  Canvas c(width, height);
  double w = width, h = height;
  // Here the trim is at the bottom: the last 14 rows are 12 of gold and 2 of dark edge. The body
  // is slightly transparent, so whatever is drawn behind the bar shows faintly through it.
  cairo_rectangle(c.cr(), 0, 0, w, h - 14);
  fillVertical(c, 0, h - 14, hexColor(0x140D2E, 0.95f), hexColor(0x3A2A6B, 0.9f));
  cairo_rectangle(c.cr(), 0, h - 14, w, 12);
  fillVertical(c, h - 14, h - 2, hexColor(0xFFE082), hexColor(0xB28704));
  cairo_rectangle(c.cr(), 0, h - 2, w, 2);
  c.setColor(hexColor(0x4E342E));
  cairo_fill(c.cr());
  return c;
}

Canvas InterfaceArt::ribbon(int width, int height, Color base, std::string_view label) {
  Canvas c(width, height);
  // At a height of 100 the tail is 40: the folded ends run from 0 to 64 with a notch at 24, and
  // the band starts at 40. The overlap of 24 is hidden because the band is painted last.
  double w = width, h = height, tail = h * 0.4;
  // Folded ends behind the band, notched on their outer edges.
  poly(c,
       {{0, h * 0.3},
        {tail * 1.6, h * 0.3},
        {tail * 1.6, h * 0.95},
        {0, h * 0.95},
        {tail * 0.6, h * 0.62}},
       0, 0, 1);
  shade(c, h * 0.3, h, darker(base, 0.35f), 3);
  // The right end has the same points with x measured back from w. An origin of 0 and a scale of 1
  // mean these are pixels.
  poly(c,
       {{w, h * 0.3},
        {w - tail * 1.6, h * 0.3},
        {w - tail * 1.6, h * 0.95},
        {w, h * 0.95},
        {w - tail * 0.6, h * 0.62}},
       0, 0, 1);
  shade(c, h * 0.3, h, darker(base, 0.35f), 3);
  c.roundedRect(tail, h * 0.08, w - 2 * tail, h * 0.72, h * 0.1);
  fillVertical(c, h * 0.08, h * 0.8, lighter(base, 0.3f), darker(base, 0.2f), true);
  stroke(c, darker(base, 0.7f), 4);
  c.roundedRect(tail + 8, h * 0.08 + 6, w - 2 * tail - 16, h * 0.22, h * 0.08);
  c.setColor(Color{1, 1, 1, 0.25f});
  cairo_fill(c.cr());
  if (!label.empty()) {
    c.textOutlined(label, w / 2.0, h * 0.44, h * 0.42, hexColor(0xFFF8E1), darker(base, 0.75f),
                   h * 0.08);
  }
  return c;
}

Canvas InterfaceArt::badge(int size, Color base, std::string_view label) {
  Canvas c(size, size);
  double s = size, cx = s / 2.0;
  // The shadow is the same twelve-pointed shape, slightly larger and 2 pixels lower, so it shows
  // mainly along the bottom.
  star(c, cx, cx + 2, s * 0.48, 0.8, 12, 0);
  c.setColor(Color{0, 0, 0, 0.3f});
  cairo_fill(c.cr());
  star(c, cx, cx, s * 0.47, 0.8, 12, 0);
  shade(c, 0, s, base, s * 0.03);
  cairo_arc(c.cr(), cx, cx, s * 0.3, 0, 2 * M_PI);
  fillVertical(c, cx - s * 0.3, cx + s * 0.3, darker(base, 0.4f), darker(base, 0.1f), true);
  stroke(c, lighter(base, 0.5f), s * 0.025);
  if (!label.empty()) {
    // The text shrinks with the number of bytes in the label, counting at least two, so one and
    // two characters share a size. At 100 pixels that is 31 for one or two and about 20.7 for
    // three.
    c.textOutlined(label, cx, cx, s * 0.62 / std::max<size_t>(2, label.size()), Color::white(),
                   darker(base, 0.75f), s * 0.04);
  }
  return c;
}

Canvas InterfaceArt::barFrame(int width, int height) {
  Canvas c(width, height);
  double w = width, h = height;
  c.roundedRect(2, 2, w - 4, h - 4, h / 2.0);
  fillVertical(c, 2, h - 2, hexColor(0xFFE082), hexColor(0x8D6E00), true);
  stroke(c, hexColor(0x3E2723), 3);
  // The groove is inset by 0.18 of the height on each side, which leaves it 0.64 high. A radius of
  // 0.32 is half of that, so its ends are full half circles like those of the frame.
  c.roundedRect(h * 0.18, h * 0.18, w - h * 0.36, h - h * 0.36, h * 0.32);
  c.setColor(hexColor(0x101018, 0.9f));
  cairo_fill(c.cr());
  return c;
}

// Painted strictly back to front: sky, stars, sun, clouds, mountains, castle, hills with their
// trees, flowers, and a vignette over everything. Later layers cover the lower edges of earlier
// ones, so moving a block changes what hides what.
Canvas InterfaceArt::homeBackground(int width, int height) {
  Canvas c(width, height);
  double w = width, h = height;
  cairo_t* cr = c.cr();
  // Sky: deep blue at the top to a warm horizon.
  cairo_rectangle(cr, 0, 0, w, h);
  // The gradient ends at 0.55 of the height and continues below in its last, warm colour. The
  // mountains and hills then cover that part.
  cairo_pattern_t* sky = cairo_pattern_create_linear(0, 0, 0, h * 0.55);
  stop(sky, 0, hexColor(0x1A237E));
  stop(sky, 0.55, hexColor(0x5C6BC0));
  stop(sky, 1, hexColor(0xFFCC80));
  cairo_set_source(cr, sky);
  cairo_fill(cr);
  cairo_pattern_destroy(sky);
  // Stars in the upper sky, a sun glowing low.
  for (int i = 0; i < 70; ++i) {
    // Channels 1 to 4 give each star its x, y, radius and opacity. Stars stay in the top 30
    // percent, with radii from 1.5 to 4.5 pixels.
    double x = w * noise(1, i), y = h * 0.3 * noise(2, i);
    double r = 1.5 + 3 * noise(3, i);
    cairo_new_path(cr);
    cairo_arc(cr, x, y, r, 0, 2 * M_PI);
    c.setColor(Color{1, 1, 1, float(0.35 + 0.5 * noise(4, i))});
    cairo_fill(cr);
  }
  // The sun's centre at 0.47 of the height is below the lowest point the far ridge can have (0.5 -
  // 0.16 * 0.35 = 0.444). The mountains painted later therefore hide the centre, and only what
  // rises above the ridge is seen.
  glow(c, w * 0.7, h * 0.47, w * 0.45, Color{1.0f, 0.9f, 0.6f, 0.75f});
  cairo_new_path(cr);
  cairo_arc(cr, w * 0.7, h * 0.47, w * 0.08, 0, 2 * M_PI);
  c.setColor(hexColor(0xFFF8E1));
  cairo_fill(cr);
  // Soft clouds.
  for (int i = 0; i < 6; ++i) {
    double x = w * noise(5, i), y = h * (0.12 + 0.28 * noise(6, i));
    // Five glows make one cloud. They are 0.05 of the width apart with radii of 0.06 to 0.09, so
    // neighbours overlap and merge; every second one sits slightly lower.
    for (int k = 0; k < 5; ++k) {
      glow(c, x + (k - 2) * w * 0.05, y + (k % 2) * h * 0.01, w * (0.06 + 0.03 * noise(7, k + i)),
           Color{1, 1, 1, 0.35f});
    }
  }
  // Mountain ranges, farther ones paler; each ridge from a few noisy peaks.
  const std::uint32_t ranges[][2] = {
      {0x7986CB, 0x9FA8DA}, {0x5C6BC0, 0x3949AB}, {0x2E7D32, 0x1B5E20}};
  // Each nearer range stands lower, has smaller peaks and more of them: its base is at 0.50, 0.57
  // and 0.64 of the height, its peaks at most 0.16, 0.12 and 0.08.
  for (int layer = 0; layer < 3; ++layer) {
    double base = h * (0.5 + 0.07 * layer);
    double peak = h * (0.16 - 0.04 * layer);
    cairo_new_path(cr);
    cairo_move_to(cr, 0, h);
    int steps = 9 + layer * 2;
    for (int i = 0; i <= steps; ++i) {
      double x = w * i / steps;
      // Even corners are valleys at 0.35 to 0.65 of the peak height and odd ones are tops at 0.75
      // to 1, so a top is higher than both its neighbours whatever the noise gives.
      double y = base - peak * (i % 2 == 0 ? 0.35 + 0.3 * noise(layer + 10, i)
                                           : 0.75 + 0.25 * noise(layer + 20, i));
      cairo_line_to(cr, x, y);
    }
    cairo_line_to(cr, w, h);
    cairo_close_path(cr);
    fillVertical(c, base - peak, base + h * 0.2, hexColor(ranges[layer][0]),
                 hexColor(ranges[layer][1]));
    if (layer == 0) {
      // Snow caps on the far range.
      for (int i = 1; i <= steps; i += 2) {
        double x = w * i / steps;
        // Repeats the ridge's formula for odd corners with the same noise channel, which puts each
        // cap exactly on its top. The two must be changed together, or the snow would float off
        // the peaks.
        double y = base - peak * (0.75 + 0.25 * noise(layer + 20, i));
        poly(c, {{-0.04, 0.03}, {0, 0}, {0.04, 0.03}, {0.015, 0.025}, {0, 0.035}}, x, y, w);
        c.setColor(Color{1, 1, 1, 0.7f});
        cairo_fill(cr);
      }
    }
  }
  // A castle on the middle ridge.
  {
    double cx = w * 0.28, by = h * 0.56;
    c.setColor(hexColor(0x283593));
    for (int i = -2; i <= 2; ++i) {
      // Five towers, tallest in the middle: 0.10 of the height, then 0.08, then 0.06 at the outer
      // ones.
      double tw = w * 0.035, th = h * (0.06 + 0.02 * (2 - std::abs(i)));
      cairo_rectangle(cr, cx + i * w * 0.045 - tw / 2, by - th, tw, th);
      cairo_fill(cr);
      poly(c, {{-0.025, 0}, {0, -0.05}, {0.025, 0}}, cx + i * w * 0.045, by - th, w);
      c.setColor(hexColor(0xC62828));
      cairo_fill(cr);
      // Back to the wall colour after the red roof, for the next tower and for the wall drawn
      // after the loop.
      c.setColor(hexColor(0x283593));
    }
    cairo_rectangle(cr, cx - w * 0.1, by - h * 0.035, w * 0.2, h * 0.035);
    cairo_fill(cr);
    for (int i = -1; i <= 1; ++i) {
      cairo_rectangle(cr, cx + i * w * 0.045 - 5, by - h * 0.05, 10, 16);
      c.setColor(hexColor(0xFFE082));
      cairo_fill(cr);
    }
  }
  // Rolling meadow and the foreground hills.
  const std::uint32_t hills[][2] = {
      {0x7CB342, 0x558B2F}, {0x558B2F, 0x33691E}, {0x33691E, 0x1B3A0F}};
  // The hills start at 0.66, 0.76 and 0.86 of the height. Trees are drawn inside this loop, right
  // after their own hill, so the next hill can cover the feet of those behind it.
  for (int layer = 0; layer < 3; ++layer) {
    double y0 = h * (0.66 + 0.1 * layer);
    cairo_new_path(cr);
    cairo_move_to(cr, 0, h);
    cairo_line_to(cr, 0, y0);
    double phase = noise(30, layer) * 2 * M_PI;
    for (int i = 1; i <= 24; ++i) {
      double x = w * i / 24.0;
      // The crest is a sine wave in 24 straight pieces, at most 0.03 of the height above or below
      // y0. Phase and layer shift it, so the three crests do not run in parallel. The fill's
      // gradient begins 0.04 above y0, just over the highest crest.
      cairo_line_to(cr, x, y0 - h * 0.03 * std::sin(phase + i * 0.5 + layer));
    }
    cairo_line_to(cr, w, h);
    cairo_close_path(cr);
    fillVertical(c, y0 - h * 0.04, h, hexColor(hills[layer][0]), hexColor(hills[layer][1]));
    // Trees on each hill: pines on the far ones, round crowns in front.
    for (int i = 0; i < 7 + layer * 3; ++i) {
      double x = w * noise(40 + layer, i);
      double y = y0 + h * 0.02 + h * 0.05 * noise(50 + layer, i);
      // Nearer trees are larger: the base size is 0.020, 0.032 and 0.044 of the width by layer,
      // varied by up to 20 percent either way.
      double r = w * (0.02 + 0.012 * layer) * (0.8 + 0.4 * noise(60 + layer, i));
      Color leaf = layer < 2 ? darker(hexColor(hills[layer][1]), 0.15f) : hexColor(0x388E3C);
      cairo_rectangle(cr, x - r * 0.14, y - r * 0.2, r * 0.28, r * 1.1);
      c.setColor(hexColor(0x4E342E));
      cairo_fill(cr);
      if (layer < 2) {
        for (int k = 0; k < 3; ++k) {
          // Tiers go from the bottom up and get narrower, from 1.1 to 0.6 of r on each side. Each
          // is 1.1 r tall but only 0.7 r above the last, so it covers the tip of the one below.
          double ty = y - r * (0.2 + 0.7 * k), tw = r * (1.1 - 0.25 * k);
          poly(c, {{-tw, 0}, {0, -r * 1.1}, {tw, 0}}, x, ty, 1);
          fillVertical(c, ty - r * 1.1, ty, lighter(leaf, 0.25f), darker(leaf, 0.2f), true);
          stroke(c, darker(leaf, 0.5f), 2);
        }
      } else {
        // Horizontal offset, vertical offset and radius in units of r: two side balls and a larger
        // one on top, drawn last so that it overlaps both.
        for (const auto& [dx, dy, rr] :
             {std::tuple{-0.5, 0.0, 0.7}, std::tuple{0.5, 0.0, 0.7}, std::tuple{0.0, -0.45, 0.8}}) {
          cairo_new_path(cr);
          cairo_arc(cr, x + dx * r, y - r * 0.5 + dy * r, rr * r, 0, 2 * M_PI);
          c.setColor(leaf);
          cairo_fill_preserve(cr);
          stroke(c, darker(leaf, 0.5f), 3);
        }
        cairo_new_path(cr);
        cairo_arc(cr, x - r * 0.25, y - r * 1.05, r * 0.35, 0, 2 * M_PI);
        c.setColor(alpha(lighter(leaf, 0.35f), 0.8f));
        cairo_fill(cr);
      }
    }
  }
  // Flowers in the front grass.
  for (int i = 0; i < 60; ++i) {
    double x = w * noise(70, i), y = h * (0.86 + 0.13 * noise(71, i));
    Color col = SpriteArt::branchColor(1 + static_cast<int>(noise(72, i) * 8));
    star(c, x, y, 5 + 4 * noise(73, i), 0.5, 5, 0);
    c.setColor(alpha(lighter(col, 0.3f), 0.85f));
    cairo_fill(cr);
  }
  // Darken the edges so the interface reads on top.
  cairo_rectangle(cr, 0, 0, w, h);
  // Clear up to 0.3 of the height from the centre, then darkening to 45 percent black at a
  // distance of one full height. The middle of the top edge, at 0.5, gets about 13 percent.
  cairo_pattern_t* vignette = cairo_pattern_create_radial(w / 2, h / 2, h * 0.3, w / 2, h / 2, h);
  stop(vignette, 0, Color{0, 0, 0, 0});
  stop(vignette, 1, Color{0, 0, 0, 0.45f});
  cairo_set_source(cr, vignette);
  cairo_fill(cr);
  cairo_pattern_destroy(vignette);
  return c;
}

// Makes either a round joint or a straight strip that fills its picture from left to right, so
// strips can be laid end to end.
Canvas InterfaceArt::roadPiece(bool joint) {
  const int size = 64;
  Canvas c(size, size);
  cairo_t* cr = c.cr();
  const Color verge = hexColor(0x6D4C41), surface = hexColor(0xDCC086), middle = hexColor(0xE8D39F);
  // From the outside in: verge 7, surface, a lighter middle (the worn track), at these radii.
  const double half = size / 2.0, vergeEdge = half - 7, middleEdge = half * 0.35;
  // Discs are painted from the largest to the smallest, each leaving a ring of the one before:
  // radii 31.5, 25 and 11.2. The strip uses the same inner two measures, so surface and track line
  // up where a joint meets it. Half a pixel is kept free at the rim for a smooth edge.
  if (joint) {
    const struct {
      double r;
      Color color;
    } rings[] = {{half - 0.5, verge}, {vergeEdge, surface}, {middleEdge, middle}};
    for (const auto& ring : rings) {
      cairo_new_path(cr);
      cairo_arc(cr, half, half, ring.r, 0, 2 * M_PI);
      c.setColor(ring.color);
      cairo_fill(cr);
    }
    return c;
  }
  // Full-width bands, each over the last: 0 to 64, then 7 to 57, then 20.8 to 43.2. With no margin
  // left or right, neighbouring strips show no gap.
  const struct {
    double from, to;
    Color color;
  } bands[] = {{0, size, verge},
               {half - vergeEdge, half + vergeEdge, surface},
               {half - middleEdge, half + middleEdge, middle}};
  for (const auto& band : bands) {
    cairo_rectangle(cr, 0, band.from, size, band.to - band.from);
    c.setColor(band.color);
    cairo_fill(cr);
  }
  return c;
}

Canvas InterfaceArt::rosterBackground(int width, int height) {
  Canvas c(width, height);
  double w = width, h = height;
  cairo_t* cr = c.cr();
  cairo_rectangle(cr, 0, 0, w, h);
  cairo_pattern_t* p = cairo_pattern_create_radial(w / 2, h * 0.4, 0, w / 2, h * 0.4, h * 0.8);
  stop(p, 0, hexColor(0x5E35B1));
  stop(p, 1, hexColor(0x1A0E3A));
  cairo_set_source(cr, p);
  cairo_fill(cr);
  cairo_pattern_destroy(p);
  // Faint hexagon pattern, the board's shape.
  double r = w / 16;
  // Columns are 1.5 r apart and rows 1.732 r, the height of a hexagon of radius r; odd columns
  // move down by half a row to interlock. Drawing at 0.92 r leaves thin gaps between the cells.
  for (int col = 0; col <= 17; ++col) {
    for (int row = 0; row <= int(h / (r * 1.73)) + 1; ++row) {
      double x = col * r * 1.5, y = row * r * 1.732 + (col % 2) * r * 0.866;
      c.polygon(x, y, r * 0.92, 6);
      stroke(c, Color{1, 1, 1, float(0.03 + 0.05 * noise(col, row))}, 3);
    }
  }
  // Light rays from above on the pedestal, and the pedestal itself.
  for (int i = 0; i < 7; ++i) {
    // Seven narrow triangles from a point above the top edge, 0.16 radians apart and 0.08 wide, so
    // the gaps are as wide as the rays. The middle one, i = 3, points straight down.
    double t = (i - 3) * 0.16, reach = h * 1.2;
    cairo_new_path(cr);
    cairo_move_to(cr, w / 2, -h * 0.1);
    cairo_line_to(cr, w / 2 + std::sin(t - 0.04) * reach, -h * 0.1 + std::cos(t - 0.04) * reach);
    cairo_line_to(cr, w / 2 + std::sin(t + 0.04) * reach, -h * 0.1 + std::cos(t + 0.04) * reach);
    cairo_close_path(cr);
    c.setColor(Color{1, 1, 0.85f, 0.05f});
    cairo_fill(cr);
  }
  cairo_save(cr);
  cairo_translate(cr, w / 2, h * 0.5);
  // The ellipse reaches 0.06 of the height above and below the middle, which matches the gradient
  // range of 0.44 to 0.56 used after the restore.
  cairo_scale(cr, w * 0.32, h * 0.06);
  cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
  cairo_restore(cr);
  fillVertical(c, h * 0.44, h * 0.56, hexColor(0x9575CD), hexColor(0x311B92), true);
  stroke(c, hexColor(0xFFD54F), 5);
  // Every border fades into the flat edge colour: the last rows and columns are that colour
  // exactly, so a fill of it beyond the picture shows no seam.
  const Color edge = kRosterEdge;
  const double fade = std::min(w, h) * 0.14;
  const struct {
    double x0, y0, x1, y1;
  } sides[] = {{0, 0, 0, fade}, {0, h, 0, h - fade}, {0, 0, fade, 0}, {w, 0, w - fade, 0}};
  // Each gradient runs inwards from one border. With a shorter side of 1000 the fade is 140
  // pixels: the first 8 percent, about 11, are solid and the rest thins out to nothing. Past its
  // end a gradient stays fully transparent, so painting the whole picture four times changes only
  // the borders.
  for (const auto& side : sides) {
    cairo_pattern_t* g = cairo_pattern_create_linear(side.x0, side.y0, side.x1, side.y1);
    cairo_pattern_add_color_stop_rgba(g, 0, edge.r, edge.g, edge.b, 1);
    cairo_pattern_add_color_stop_rgba(g, 0.08, edge.r, edge.g, edge.b, 1);
    cairo_pattern_add_color_stop_rgba(g, 1, edge.r, edge.g, edge.b, 0);
    cairo_rectangle(cr, 0, 0, w, h);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
  }
  return c;
}

// The same colour as the outer stop of the radial background in rosterBackground, so the fade at
// the borders blends in without a visible change of hue.
const Color InterfaceArt::kRosterEdge = hexColor(0x1A0E3A);

// Style 1 is daytime with grass; any other value gives the dusk colours with stones. The style is
// also added to the noise channels, so styles differ in the placing of clouds, peaks and ground
// details and not just in colour.
Canvas InterfaceArt::battleBackdrop(int width, int height, int style) {
  Canvas c(width, height);
  cairo_t* cr = c.cr();
  const double w = width, h = height;
  const bool day = style == 1;
  cairo_rectangle(cr, 0, 0, w, h * 0.7);
  // The sky stops at 0.7 of the height. The ground's edge is at 0.675 at the lowest, so it
  // overlaps the sky and no empty strip is left between them.
  cairo_pattern_t* sky = cairo_pattern_create_linear(0, 0, 0, h * 0.7);
  stop(sky, 0, day ? hexColor(0x1E88E5) : hexColor(0x311B92));
  stop(sky, 0.7, day ? hexColor(0x90CAF9) : hexColor(0xC2185B));
  stop(sky, 1, day ? hexColor(0xE3F2FD) : hexColor(0xFFAB91));
  cairo_set_source(cr, sky);
  cairo_fill(cr);
  cairo_pattern_destroy(sky);
  glow(c, w * 0.78, h * 0.22, h * 0.3, day ? Color{1, 1, 0.85f, 0.8f} : Color{1, 0.8f, 0.6f, 0.7f});
  cairo_new_path(cr);
  cairo_arc(cr, w * 0.78, h * 0.22, h * 0.07, 0, 2 * M_PI);
  c.setColor(day ? hexColor(0xFFFDE7) : hexColor(0xFFE0B2));
  cairo_fill(cr);
  // Cloud puffs are sized and spaced by the height, so a very wide backdrop does not stretch them.
  // Only their starting x follows the width.
  for (int i = 0; i < 4; ++i) {
    double x = w * noise(80 + style, i), y = h * (0.08 + 0.25 * noise(81 + style, i));
    for (int k = 0; k < 4; ++k)
      glow(c, x + (k - 1.5) * h * 0.07, y + (k % 2) * h * 0.02, h * 0.08, Color{1, 1, 1, 0.4f});
  }
  // Two mountain ranges with snow on the far one.
  for (int layer = 0; layer < 2; ++layer) {
    double base = h * (0.62 + 0.04 * layer), peak = h * (0.3 - 0.1 * layer);
    int steps = 7 + 3 * layer;
    cairo_new_path(cr);
    cairo_move_to(cr, 0, h);
    // The tops are remembered and capped after the range is filled. Drawing a cap during the loop
    // would start a new path and lose the ridge built so far, and the fill would then cover the
    // snow.
    std::vector<std::pair<double, double>> tops;
    for (int i = 0; i <= steps; ++i) {
      double x = w * i / steps;
      double y = base - peak * (i % 2 == 0 ? 0.3 + 0.3 * noise(90 + style + layer, i)
                                           : 0.7 + 0.3 * noise(95 + style + layer, i));
      cairo_line_to(cr, x, y);
      if (i % 2 == 1) tops.push_back({x, y});
    }
    cairo_line_to(cr, w, h);
    cairo_close_path(cr);
    Color far = day ? hexColor(layer == 0 ? 0x9FA8DA : 0x7986CB)
                    : hexColor(layer == 0 ? 0x7E57C2 : 0x5E35B1);
    fillVertical(c, base - peak, base, lighter(far, 0.15f), darker(far, 0.15f));
    if (layer == 0) {
      for (const auto& [x, y] : tops) {
        poly(c, {{-0.06, 0.045}, {0, 0}, {0.06, 0.045}, {0.02, 0.035}, {0, 0.05}}, x, y, h);
        c.setColor(Color{1, 1, 1, 0.8f});
        cairo_fill(cr);
      }
    }
  }
  // The ground the figures stand on, with a lighter stage under their feet.
  cairo_new_path(cr);
  // The ground's edge is a shallow wave around 0.66 of the height, 0.015 up or down, and the style
  // shifts where its bumps fall.
  cairo_move_to(cr, 0, h * 0.66);
  for (int i = 1; i <= 12; ++i)
    cairo_line_to(cr, w * i / 12.0, h * (0.66 - 0.015 * std::sin(i * 1.3 + style)));
  cairo_line_to(cr, w, h);
  cairo_line_to(cr, 0, h);
  cairo_close_path(cr);
  fillVertical(c, h * 0.64, h, day ? hexColor(0x9CCC65) : hexColor(0x90A4AE),
               day ? hexColor(0x558B2F) : hexColor(0x455A64));
  cairo_save(cr);
  cairo_translate(cr, w / 2, h * 0.82);
  cairo_scale(cr, w * 0.48, h * 0.09);
  cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
  cairo_restore(cr);
  // The gradient is a true circle cut to the flat ellipse, so the light fades towards the sides:
  // at the ellipse's ends, 0.48 of the width out, only about 0.014 of alpha is left.
  fillRadial(c, w / 2, h * 0.82, w * 0.5, Color{1, 1, 0.9f, 0.35f}, Color{1, 1, 0.9f, 0});
  // Tufts and stones along the ground.
  for (int i = 0; i < 40; ++i) {
    // Details start at 0.68 of the height, below the lowest point of the ground's edge, so none
    // can hang in the sky.
    double x = w * noise(100 + style, i), y = h * (0.68 + 0.3 * noise(101 + style, i));
    double r = h * (0.008 + 0.01 * noise(102 + style, i));
    if (day) {
      // Three blades per tuft: the middle one is upright and the outer two start r to the side and
      // lean out by a further 0.6 r.
      for (int k = -1; k <= 1; ++k) {
        cairo_new_path(cr);
        cairo_move_to(cr, x + k * r, y);
        cairo_line_to(cr, x + k * r * 1.6, y - r * 2.2);
        stroke(c, hexColor(0x33691E), std::max(1.0, r * 0.5));
      }
    } else {
      c.polygon(x, y, r * 1.4, 5, noise(103, i));
      c.setColor(hexColor(0x78909C));
      cairo_fill_preserve(cr);
      stroke(c, hexColor(0x37474F), 1.5);
    }
  }
  return c;
}

}  // namespace qv::content
