#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tools/content/AtlasBuilder.h"

namespace qv::content {

// Figures as skeletons of drawn parts: bones, slots, skins and the animations the game plays.
// The part pictures go into the given atlas; the skeleton names that atlas.
class FigureBuilder {
 public:
  // Every animation a monster or boss figure is asked for.
  static const std::vector<std::string>& figureAnimations();
  // The skins of a monster figure ("lvl1" to "lvl5").
  static const std::vector<std::string>& heroSkins();
  // Ice and mud covers: "appear", "normal", "normal2", "disappear".
  static const std::vector<std::string>& coverAnimations();

  static nlohmann::json hero(int monsterId, int branch, AtlasBuilder& atlas);
  static nlohmann::json boss(int bossId, int branch, AtlasBuilder& atlas);
  static nlohmann::json cover(bool ice, AtlasBuilder& atlas);
  // The rewards popup's title: "victory" (a gold ribbon bouncing in, stars) and "defeat" (a grey
  // ribbon dropping and sagging).
  static nlohmann::json endGameTitle(AtlasBuilder& atlas);
};

}  // namespace qv::content
