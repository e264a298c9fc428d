/*
 * Appends the colour as plain decimal, without padding or range check.
 */
#include "game/shared/NamePrefabConfig.h"

std::string NamePrefabConfig::WithColor(std::string_view baseName, int color) {
  std::string name(baseName);
  name += std::to_string(color);
  return name;
}
