#pragma once

#include <string>
#include <string_view>

#include "tools/content/Canvas.h"

namespace qv::content {

// Every picture of the game, drawn with cairo from a few shapes. Sizes are in pixels at 100
// pixels per world unit.
class SpriteArt {
 public:
  enum class TileForm { Normal, Dimmed, Highlighted };

  static Color branchColor(int branch);
  // Tile of a colour: a hexagon with the colour's own symbol, so colours read without hue.
  static Canvas tile(int branch, TileForm form);
  static void symbol(Canvas& c, int branch, double cx, double cy, double r, Color ink);
  static Canvas digit(std::string_view prefix, char ch);
  static Canvas word(std::string_view text, Color fill, int height);
  static Canvas bar(int width, int height, Color fill, bool empty, bool layer);
  static Canvas panel(int width, int height, Color fill, Color border);
  static Canvas button(int width, int height, Color fill, std::string_view label);
  static Canvas orb(int size, Color color);
  static Canvas burst(int size, Color color, int rays);
  static Canvas ring(int size, Color color, double width);
  static Canvas smoke(int size, Color color, int seed);
  static Canvas wall(int side);
  static Canvas cover(bool ice, int frame);
  static Canvas lightning(int frame);
  static Canvas mapPage(int page, int width, int height);
  // A flower seen from above at (x, y): stem and leaf below, five petals turned by `turn` (0..1)
  // around its heart; `r` is the bloom's radius.
  static void flower(Canvas& c, double x, double y, double r, Color petals, double turn);
  // Portraits from a posed figure (FigurePoser): the roster icon with its colour and level dots,
  // and the boss picture on a transparent ground.
  static Canvas avatar(int monsterId, int level, const Canvas& figure);
  static Canvas bossPortrait(int bossId, const Canvas& figure);
  // The node popup's boss icon: the portrait on a ground of the boss's colour.
  static Canvas bossIcon(int branch, const Canvas& portrait);
  static Canvas hand();
};

}  // namespace qv::content
