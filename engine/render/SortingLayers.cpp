/*
 * Holds the layer names in one list whose index is the drawing rank, so lookups search by name and
 * changing the list's order changes the ranks.
 */
#include "engine/render/SortingLayers.h"

#include <algorithm>

#include "engine/core/Log.h"

namespace qv {

SortingLayers& SortingLayers::instance() {
  static SortingLayers layers;
  return layers;
}

SortingLayers::SortingLayers() {
  reset();
}

void SortingLayers::reset() {
  names_ = {"Default", "Boss", "Pet", "Effect", "Popup", "Editor"};
  warned_.clear();
}

int SortingLayers::add(std::string_view name) {
  auto it = std::find(names_.begin(), names_.end(), name);
  if (it != names_.end()) return int(it - names_.begin());
  names_.emplace_back(name);
  return int(names_.size()) - 1;
}

bool SortingLayers::insertBefore(std::string_view name, std::string_view before) {
  if (contains(name)) return false;
  auto it = std::find(names_.begin(), names_.end(), before);
  if (it == names_.end()) return false;
  // Layers from this position on move up by one, so ranks fetched for them earlier no longer
  // match.
  names_.insert(it, std::string(name));
  return true;
}

int SortingLayers::rank(std::string_view name) const {
  auto it = std::find(names_.begin(), names_.end(), name);
  if (it != names_.end()) return int(it - names_.begin());
  // Each unknown name is logged once, then stays quiet until reset() empties warned_.
  if (std::find(warned_.begin(), warned_.end(), name) == warned_.end()) {
    warned_.emplace_back(name);
    Log::warning("sorting layer \"" + std::string(name) + "\" is not declared; drawn as Default");
  }
  return 0;
}

bool SortingLayers::contains(std::string_view name) const {
  return std::find(names_.begin(), names_.end(), name) != names_.end();
}

}  // namespace qv
