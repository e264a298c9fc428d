#pragma once

#include <string_view>

#include "tools/content/Canvas.h"

namespace qv::content {

// The pictures of the meta screens (home, map, node popup, roster, rewards) and the battle's
// interface plates: bevelled plates with a gloss, icons drawn as vector shapes, painted
// backgrounds. Sizes are in design pixels of the 1536 x 2248 interface.
class InterfaceArt {
 public:
  enum class Icon {
    None,
    Monster,
    Campaign,
    Arena,
    Sound,
    Mute,
    Gem,
    Gold,
    Power,
    Exp,
    Hp,
    Damage,
    Lock,
    Hourglass,
    Upgrade,
    Transfer,
    ExpMax,
    Play,
    Replay,
    Next,
    Close,
    Check,
    Trophy
  };

  // A raised plate: drop shadow, dark outline, lit body with a lower lip, a gloss on top.
  static void plate(Canvas& c, double x, double y, double w, double h, double radius, Color base);
  // The icon centred on (cx, cy), fitting a square of `size`.
  static void icon(Canvas& c, Icon icon, double cx, double cy, double size);
  static Canvas iconPicture(Icon icon, int size);

  // A glossy button with an optional icon left of the label (or alone when there is no label).
  static Canvas button(int width, int height, Color base, Icon icon, std::string_view label,
                       bool enabled = true);
  static Canvas roundButton(int size, Color base, Icon icon, bool enabled = true);
  // Tab of the home screen's bar; the focused one is lit gold and carries a glow.
  static Canvas tabButton(Icon icon, std::string_view label, bool focused);
  // Square frame behind a portrait; `glow` marks the selected one.
  static Canvas frame(int size, Color rim, bool glow, bool spikes = false);
  // Node plate on the map: 0 past, 1 present, 2 future.
  static Canvas nodePlate(int status);
  static Canvas chapterBadge(bool comingSoon);
  // 9-slice friendly panels: the corners are within `radius` of the edges.
  static Canvas panel(int width, int height, Color base, Color trim, double radius);
  static Canvas counterPlate(int width, int height, Icon icon);
  static Canvas tabBar(int width, int height);
  static Canvas topBar(int width, int height);
  static Canvas ribbon(int width, int height, Color base, std::string_view label);
  static Canvas badge(int size, Color base, std::string_view label);
  static Canvas barFrame(int width, int height);

  // Painted backgrounds.
  static Canvas homeBackground(int width, int height);
  static Canvas rosterBackground(int width, int height);
  // The arena tab: a round sand floor in tiered stone stands under a dusk sky, two banners.
  static Canvas arenaBackground(int width, int height);
  // Behind the battle's figures: sky, mountains and the ground they stand on (feet at about 80 %
  // of the height). Style 1: day over a meadow; 2: dusk over snowy rocks.
  static Canvas battleBackdrop(int width, int height, int style);
};

}  // namespace qv::content
