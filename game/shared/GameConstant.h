#pragma once

#include <cstdint>
#include <string>

// Constants shared by the whole game. Texts are used exactly as written, case included: scene,
// layer, sound and analytics names are looked up by them. They are std::string so that they
// concatenate ("BulletBoss" + id) and compare without conversions.
class GameConstant {
 public:
  GameConstant() = delete;

  // Reference screen the interface is laid out for (a home-screen page is this wide).
  static constexpr float FIX_WIDTH = 1536.0f;
  static constexpr float FIX_HEIGHT = 2248.0f;
  // Tile colours (branches) are numbered 1 to MAX_BRANCH.
  static constexpr int32_t MAX_BRANCH = 8;
  static constexpr int32_t MAX_LEVEL = 17;
  // Highest level of the player's monsters.
  static constexpr float MAX_LEVEL_PET = 15.0f;
  static constexpr float NODE_RADIUS = 0.9f;
  // Seconds a reshuffled board waits before its tiles fall back in.
  static constexpr float TIME_DROP = 1.5f;
  // Separator of lists and of cell names such as 3_4.
  static constexpr char GACH_DUOI = '_';
  // Separator of lists of ids.
  static constexpr char DAU_PHAY = ',';
  static inline const std::string DAU_TRU = "-";

  // Scenes.
  static inline const std::string SCENE_INIT = "InitScene";
  static inline const std::string SCENE_ARENA = "ArenaScene";
  static inline const std::string SCENE_CAMPAIGN = "CampaignScene";
  static inline const std::string SCENE_HOME = "HomeScene";
  static inline const std::string SCENE_EMPTY = "EmptyScene";
  static inline const std::string SCENE_PREPARE = "PrepareScene";

  // Template name prefixes; the monster or boss id is appended in decimal ("BulletBoss12").
  static inline const std::string PREFAB_HERO = "Hero";
  static inline const std::string PREFAB_BOSS = "Boss";
  static inline const std::string PREFAB_BULLET = "BulletBoss";
  static inline const std::string PREFAB_IMPACT = "ImpactBoss";

  // Sorting layers, in the renderer's naming.
  static inline const std::string LayerDefault = "Default";
  static inline const std::string LayerBoss = "Boss";
  static inline const std::string LayerPet = "Pet";
  static inline const std::string LayerEffect = "Effect";
  static inline const std::string LayerPopUp = "Popup";
  static inline const std::string LayerEditor = "Editor";

  // Music and sound effects.
  static inline const std::string SOUND_HOME = "MainHome";
  static inline const std::string SOUND_GAMEPLAY = "GamePlay";
  static inline const std::string SFX_EAT_HEX = "piece_Buzz";
  static inline const std::string SFX_ATTACK_BOSS = "Attack_Boss";
  static inline const std::string SFX_BOSS_ATTACK = "Boss_Beat";
  static inline const std::string SFX_BOSS_SKILL = "Boss_Skill";
  static inline const std::string SFX_VICTORY_BOSS = "Victory";
  static inline const std::string SFX_DEFEAT_BOSS = "Defeat";

  // Analytics events.
  static inline const std::string NODE_WIN = "node_win";
  static inline const std::string COMPLETE_TUTORIAL = "complete_tutorial";
  static inline const std::string TRANSMISSION_EXP = "transmission_exp";
  static inline const std::string UPGRADE_MONSTER = "upgrade_monster";
  static inline const std::string UPGRADE_MONSTER_SUCCESS = "upgrade_monster_success";
  static inline const std::string CONNECTION_HOST_ERROR = "connection_host_error";
  static inline const std::string CONNECTION_SFS_ERROR = "connection_sfs_error";
  static inline const std::string FIRST_DOWNLOAD_RES = "first_download_res";
  static inline const std::string FIRST_DOWNLOAD_RES_COMPLETE = "first_download_res_complete";
};
