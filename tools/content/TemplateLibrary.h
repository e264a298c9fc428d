#pragma once

#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace qv::content {

// The object templates and scene descriptions of the game, by name.
class TemplateLibrary {
 public:
  // Names the battle pool asks for, with the colour-numbered variants formed the way the game
  // forms them (base name + colour 1..8) and the monster projectiles "Projectile_c_l".
  static std::vector<std::string> gamePlayTemplateNames();

  // Templates of the resource folder "Prefabs/GamePlay", keyed by template name.
  static std::map<std::string, nlohmann::json> gamePlayTemplates();
  static nlohmann::json spinScrollMonster();
  static nlohmann::json heroTemplate(int monsterId);
  static nlohmann::json bossTemplate(int bossId);
  static nlohmann::json bossBullet(int bossId, int branch);
  static nlohmann::json bossImpact(int bossId, int branch);
  static nlohmann::json focusBoss();

  // Scene descriptions: {"name", "roots": [...]}.
  static nlohmann::json scene(const std::string& sceneName);
};

}  // namespace qv::content
