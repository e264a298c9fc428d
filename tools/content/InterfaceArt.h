#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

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
    Check
  };

  // A raised plate: drop shadow, dark outline, lit body with a lower lip, a gloss on top.
  static void plate(Canvas& c, double x, double y, double w, double h, double radius, Color base);
  // The icon centred on (cx, cy), fitting a square of `size`.
  static void icon(Canvas& c, Icon icon, double cx, double cy, double size);
  static Canvas iconPicture(Icon icon, int size);

  // Where a button's label goes: its size, and the ink's left and right ends (outline
  // included), measured with the font it is drawn in; `room` is the span between the plate's
  // rounded ends that the label and its icon keep to (the label shrinks to fit it).
  struct LabelBox {
    double size = 0;
    double left = 0, right = 0;
    double roomLeft = 0, roomRight = 0;
  };
  static LabelBox buttonLabel(int width, int height, Icon icon, std::string_view label);
  // The labelled buttons of the main atlas: name, size, colour, icon, label.
  struct LabelledButton {
    const char* name;
    int width, height;
    std::uint32_t rgb;
    Icon icon;
    const char* label;
  };
  static const std::vector<LabelledButton>& LabelledButtons();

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
  // The map's road, 64 x 64: a straight stretch (the cross-section — darker verge, sandy
  // surface, verge — the same along its length, so it stretches to any length), or the round
  // joint laid under its bends (the same cross-section, turned round).
  static Canvas roadPiece(bool joint);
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
  // The roster's picture fades into kRosterEdge at every border, so that the screen can
  // continue it with that flat colour ("bgMonstersEdge") on taller or wider screens.
  static Canvas rosterBackground(int width, int height);
  static const Color kRosterEdge;
  // Behind the battle's figures: sky, mountains and the ground they stand on (feet at about 80 %
  // of the height). Style 1: day over a meadow; 2: dusk over snowy rocks.
  static Canvas battleBackdrop(int width, int height, int style);
};

}  // namespace qv::content
