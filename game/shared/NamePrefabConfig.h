/*
 * Gathers the template names as shared string constants, and builds the per-colour ones from a
 * base name and a number. The numbered members and the functions ending in Of both go through
 * WithColor, so they yield equal text for the same colour. A member's name often differs from the
 * text it holds, and it is the text that must match the template. Because the strings are built at
 * program start in the order they are defined, a base has to stand above the names derived from
 * it.
 */
#pragma once

#include <string>
#include <string_view>

// Names of the object templates the pool hands out. The pool is asked for objects by these exact
// names. Per-colour templates are the base name followed by the colour number (1 to 8) with no
// separator: "ExplosionActive" + 8 = "ExplosionActive8".
class NamePrefabConfig {
 public:
  NamePrefabConfig() = delete;

  // Base name followed by the decimal colour.
  static std::string WithColor(std::string_view baseName, int color);
  // Returns a new string on each call, for a colour known only at run time; the numbered members
  // below are built once.
  static std::string EffectActiveOf(int color) { return WithColor(EffectActive, color); }
  // The text comes from the base's value, not its name: colour 3 gives "ExplosionActive3".
  static std::string EffectExploActiveOf(int color) { return WithColor(EffectExploActive, color); }
  // Colour 2 gives "EffectAbsorbHero2". This base has no numbered members, so its per-colour names
  // come from here.
  static std::string EffectAbsorbAttackOf(int color) {
    return WithColor(EffectAbsorbAttack, color);
  }
  // Another base without numbered members: colour 4 gives "HexagonZone4".
  static std::string HexagonZoneOf(int color) { return WithColor(HexagonZone, color); }

  // Board and link.
  static inline const std::string Hexa = "HexaTile";
  static inline const std::string HexBlocker = "HexBlocker";
  // The member without a digit holds the name ending in 2, and the next one holds the name ending
  // in 1. The space before the digit is part of the name, so WithColor cannot produce either.
  static inline const std::string LightningLinked = "LightningLinked 2";
  static inline const std::string LightningLinked1 = "LightningLinked 1";
  static inline const std::string BlueLightJump = "BlueLightJump";
  static inline const std::string AppearImagePrefab = "AppearImagePrefab";
  static inline const std::string EffectActive = "EffectActive";
  // Must stay below EffectActive: moved above it, this would read the base before it is
  // constructed.
  static inline const std::string EffectActive1 = WithColor(EffectActive, 1);
  static inline const std::string EffectActive2 = WithColor(EffectActive, 2);
  static inline const std::string EffectActive3 = WithColor(EffectActive, 3);
  static inline const std::string EffectActive4 = WithColor(EffectActive, 4);
  static inline const std::string EffectActive5 = WithColor(EffectActive, 5);
  static inline const std::string EffectActive6 = WithColor(EffectActive, 6);
  static inline const std::string EffectActive7 = WithColor(EffectActive, 7);
  static inline const std::string EffectActive8 = WithColor(EffectActive, 8);
  static inline const std::string EffectExploActive = "ExplosionActive";
  // The same order rule holds for this group and its base just above.
  static inline const std::string EffectExploActive1 = WithColor(EffectExploActive, 1);
  static inline const std::string EffectExploActive2 = WithColor(EffectExploActive, 2);
  static inline const std::string EffectExploActive3 = WithColor(EffectExploActive, 3);
  static inline const std::string EffectExploActive4 = WithColor(EffectExploActive, 4);
  static inline const std::string EffectExploActive5 = WithColor(EffectExploActive, 5);
  static inline const std::string EffectExploActive6 = WithColor(EffectExploActive, 6);
  static inline const std::string EffectExploActive7 = WithColor(EffectExploActive, 7);
  static inline const std::string EffectExploActive8 = WithColor(EffectExploActive, 8);
  // The base handed to EffectAbsorbAttackOf; editing this text renames all the per-colour variants
  // at once.
  static inline const std::string EffectAbsorbAttack = "EffectAbsorbHero";
  static inline const std::string SpineIce = "SpineIce";
  static inline const std::string SpineMud = "SpineMud";
  static inline const std::string EffectAppearIce = "EffectAppearIce";
  static inline const std::string EffectAppearMud = "EffectAppearMud";
  // Underscores, spaces and capitals differ from one effect name to the next and must be kept
  // exactly.
  static inline const std::string IceBall = "CFXM3_IceBall_B";
  static inline const std::string MudFly = "MudFly";

  // Battle.
  static inline const std::string TargetPoint = "TargetPoint";
  // The "Prefab" in the member's name is not part of the text.
  static inline const std::string PrefabEffectHitText = "EffectHitText";
  static inline const std::string HexagonZone = "HexagonZone";
  static inline const std::string EffectAppearBoss = "CFXM4 SmokePuff Ground B";
  static inline const std::string ExplosionBossDie = "CFXM3_Skull_Explosion";
  static inline const std::string ExplosionBossGift = "CFXM4 Wave Explosion";
  static inline const std::string EffectExpGain = "EffectExpGain";
  static inline const std::string EffectGoldGain = "EffectGoldGain";

  // Screens.
  static inline const std::string MonsterIcon = "MonsterIcon";
  static inline const std::string SpinScrollMonster = "SpinScrollMonster";

  // Declared templates that no behaviour requests yet.
  static inline const std::string EffectBlocker = "EffectBlocker";
  static inline const std::string EffectMerge = "StarExplosionOrange";
  // The eight numbered merge names end in colour words, not digits, and do not start with
  // EffectMerge's text. WithColor(EffectMerge, 1) would give "StarExplosionOrange1", which is none
  // of them, so these are written out in full.
  static inline const std::string EffectMerge1 = "EffectMergeBlack";
  static inline const std::string EffectMerge2 = "EffectMergeBlue";
  static inline const std::string EffectMerge3 = "EffectMergeBrown";
  static inline const std::string EffectMerge4 = "EffectMergeGreen";
  static inline const std::string EffectMerge5 = "EffectMergePink";
  static inline const std::string EffectMerge6 = "EffectMergeRed";
  static inline const std::string EffectMerge7 = "EffectMergeWhite";
  static inline const std::string EffectMerge8 = "EffectMergeYellow";
  static inline const std::string Tile = "Tile";
  static inline const std::string ExplosionQuick = "CFXM4 Explosion Quick";
  static inline const std::string FireBall = "CFXM3_Fireball_B";
  static inline const std::string LightBall = "CFXM3_LightBall_B";
  static inline const std::string LifeProjectileSmall = "LifeProjectileSmall";
  static inline const std::string ExplosionHitSmall = "CFXM_SmokePuffsAlt+Text";
  static inline const std::string ExplosionHitBig = "MysticExplosionWhite";
  // The bracketed word belongs to the name, as does the bracketed part of FocusNode.
  static inline const std::string EffectChanneling = "CFXM3_VortexTornado (Yellow)";
  static inline const std::string BossIcon = "BossIcon";
  static inline const std::string FocusNode = "CFXM4 Aura Bubble B (CFX Blend)";
  static inline const std::string MapView1 = "MapView 1";
  static inline const std::string ConfettiBlastRainbow = "ConfettiBlastRainbow";
};
