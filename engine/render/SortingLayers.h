#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qv {

// The named sorting layers in drawing order (first drawn first, so last on top). It starts with
// the engine's layers "Default", "Boss", "Pet", "Effect", "Popup", "Editor"; content may declare
// more, which go after them unless placed explicitly.
class SortingLayers {
 public:
  static SortingLayers& instance();

  SortingLayers();
  // Appends a layer (or does nothing if it exists). Returns its rank.
  int add(std::string_view name);
  // Inserts a new layer just before an existing one; false when `before` is unknown or name exists.
  bool insertBefore(std::string_view name, std::string_view before);
  // Rank of a layer, 0 for "Default"; an unknown name logs a warning once and sorts as "Default".
  int rank(std::string_view name) const;
  bool contains(std::string_view name) const;
  const std::vector<std::string>& names() const { return names_; }
  // Back to the engine's six layers (tests).
  void reset();

 private:
  std::vector<std::string> names_;
  mutable std::vector<std::string> warned_;
};

}  // namespace qv
