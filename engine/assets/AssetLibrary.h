#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/assets/ContentBundle.h"
#include "engine/assets/ResourceFolder.h"

namespace qv {

class Renderer;
class Sprite;
class SpriteAtlas;
class SkeletonData;
class Texture;

// Loaded atlases and skeletons by name, for the template fields that name them ("Atlas/sprite",
// a skeleton name). Filled from bundles and the resource folder; later loads replace earlier ones.
class AssetLibrary {
 public:
  void addAtlas(const std::string& name, std::shared_ptr<SpriteAtlas> atlas);
  void addSkeleton(const std::string& name, std::shared_ptr<const SkeletonData> skeleton);
  void addTexture(const std::string& name, std::shared_ptr<Texture> texture);
  std::shared_ptr<Texture> texture(std::string_view name) const;

  std::shared_ptr<SpriteAtlas> atlas(std::string_view name) const;
  // Null when the atlas or the frame is missing.
  std::shared_ptr<Sprite> sprite(std::string_view atlas, std::string_view frame) const;
  std::shared_ptr<const SkeletonData> skeleton(std::string_view name) const;

  // Every atlas (JSON entry + page texture of the same name), loose texture and skeleton of
  // the bundle.
  Status loadBundle(Renderer& renderer, const ContentBundle& bundle);
  // Every atlas, loose texture and skeleton below a resource folder path.
  Status loadFolder(Renderer& renderer, const ResourceFolder& folder, std::string_view path);

 private:
  Status addAtlasBytes(Renderer& renderer, const std::string& name, std::string_view json,
                       const Bytes& png, const std::string& origin);
  Status addSkeletonText(const std::string& name, std::string_view text, const std::string& origin);
  std::map<std::string, std::shared_ptr<SpriteAtlas>, std::less<>> atlases_;
  std::map<std::string, std::shared_ptr<const SkeletonData>, std::less<>> skeletons_;
  std::map<std::string, std::shared_ptr<Texture>, std::less<>> textures_;
};

}  // namespace qv
