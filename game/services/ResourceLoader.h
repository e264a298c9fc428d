#pragma once

#include <memory>
#include <string>
#include <vector>

namespace qv {
class ObjectTemplate;
class ResourceFolder;
struct Asset;
}  // namespace qv

// Thin wrappers over the resource folder shipped with the app. Each operation hands its result
// back through an output argument; a path that holds nothing yields nothing (an empty list for
// the "all" forms), and a damaged file is logged and skipped.
class ResourceLoader {
 public:
  ResourceLoader() = delete;

  // The folder read from; the default root (QV_RESOURCES or resources/ by the binary) when unset.
  static void SetFolder(std::shared_ptr<const qv::ResourceFolder> folder);
  static const qv::ResourceFolder& Folder();

  // Every object template under "Prefabs/GamePlay".
  static void LoadAllPrefabGamePlay(std::vector<std::shared_ptr<const qv::ObjectTemplate>>& output);
  // One object template at the path ("Prefabs/Campaign/SpinScrollMonster").
  static void LoadPrefab(const std::string& url, std::shared_ptr<const qv::ObjectTemplate>& output);
  // One picture (a sprite's or texture's file) at the path; null when there is none.
  static void LoadSprite(const std::string& url, std::shared_ptr<const qv::Asset>& output);
  static void LoadTexture(const std::string& url, std::shared_ptr<const qv::Asset>& output);
  // Every picture under the path.
  static void LoadAllSprite(const std::string& url,
                            std::vector<std::shared_ptr<const qv::Asset>>& output);

  static inline const std::string kGamePlayFolder = "Prefabs/GamePlay";
};
