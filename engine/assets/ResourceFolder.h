#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/ContentBundle.h"

namespace qv {

// The read-only resource folder shipped with the client. Resources are addressed by their path
// below the root without extension ("Prefabs/GamePlay/HexaTile"); the extension gives the type
// (".template.json", ".scene.json", ".atlas.json", ".skel.json", ".png", ".wav", ".ttf", other
// files are text).
class ResourceFolder {
 public:
  explicit ResourceFolder(std::string root);

  // The setting QV_RESOURCES if set, otherwise "resources" next to the running binary.
  static std::string defaultRoot();
  static std::optional<AssetType> typeOfFile(std::string_view fileName);
  // The file name without its type extension.
  static std::string stripExtension(std::string_view fileName);

  const std::string& root() const { return root_; }
  bool exists(std::string_view path) const;
  // When several files share the path (an atlas page and its frames), the type picks one;
  // without a type the first in AssetType order wins.
  Result<Asset> load(std::string_view path, std::optional<AssetType> type = std::nullopt) const;
  // Every resource below the folder (recursively), sorted by path; nothing there gives an
  // empty list.
  Result<std::vector<Asset>> loadAll(std::string_view folder,
                                     std::optional<AssetType> type = std::nullopt) const;
  std::vector<std::string> list(std::string_view folder,
                                std::optional<AssetType> type = std::nullopt) const;

 private:
  struct Found {
    std::string file;
    std::string path;
    AssetType type;
  };
  std::vector<Found> scan(std::string_view folder) const;
  std::string root_;
};

}  // namespace qv
