/*
 * Keeps loaded atlases, textures and skeletons in three maps by name and hands out shared pointers
 * to them, or null for an unknown name. Both bulk loaders walk their source by asset type, turn
 * raw bytes into objects through the same helpers, and put each one in its map only once it has
 * loaded. They stop at the first failure, and whatever was added before it stays in the library.
 * Adding under an existing name replaces the map's entry, while holders of the old pointer keep
 * the old object alive.
 */
#include "engine/assets/AssetLibrary.h"

#include "engine/anim/SkeletonData.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteAtlas.h"

namespace qv {

void AssetLibrary::addAtlas(const std::string& name, std::shared_ptr<SpriteAtlas> atlas) {
  atlases_[name] = std::move(atlas);
}

void AssetLibrary::addSkeleton(const std::string& name,
                               std::shared_ptr<const SkeletonData> skeleton) {
  skeletons_[name] = std::move(skeleton);
}

void AssetLibrary::addTexture(const std::string& name, std::shared_ptr<Texture> texture) {
  textures_[name] = std::move(texture);
}

// The maps compare with std::less<>, so a string_view can be looked up without building a
// std::string.
std::shared_ptr<Texture> AssetLibrary::texture(std::string_view name) const {
  auto it = textures_.find(name);
  return it == textures_.end() ? nullptr : it->second;
}

std::shared_ptr<SpriteAtlas> AssetLibrary::atlas(std::string_view name) const {
  auto it = atlases_.find(name);
  return it == atlases_.end() ? nullptr : it->second;
}

std::shared_ptr<Sprite> AssetLibrary::sprite(std::string_view atlasName,
                                             std::string_view frame) const {
  auto a = atlas(atlasName);
  return a ? a->getSprite(frame) : nullptr;
}

std::shared_ptr<const SkeletonData> AssetLibrary::skeleton(std::string_view name) const {
  auto it = skeletons_.find(name);
  return it == skeletons_.end() ? nullptr : it->second;
}

// Loads first and adds last, so a bad atlas leaves an existing one of that name in place. The
// loader may fail without filling in error, in which case a message naming the origin is made
// here.
Status AssetLibrary::addAtlasBytes(Renderer& renderer, const std::string& name,
                                   std::string_view json, const Bytes& png,
                                   const std::string& origin) {
  std::string error;
  auto atlas = SpriteAtlas::loadMemory(renderer, json, png.data(), png.size(), origin, &error);
  if (!atlas) return Status::failure(error.empty() ? "cannot load atlas " + origin : error);
  addAtlas(name, std::move(atlas));
  return success();
}

// The parser is given only the text, so the origin is put in front of its error to tell which
// skeleton failed.
Status AssetLibrary::addSkeletonText(const std::string& name, std::string_view text,
                                     const std::string& origin) {
  std::string error;
  auto data = SkeletonData::loadFromJson(std::string(text), &error);
  if (!data) return Status::failure(origin + ": " + error);
  addSkeleton(name, std::move(data));
  return success();
}

Status AssetLibrary::loadBundle(Renderer& renderer, const ContentBundle& bundle) {
  for (const auto& entry : bundle.entries()) {
    // Used in error messages and passed to the loaders: a bundle with origin "a.zip" and an entry
    // "hero" give "a.zip:hero".
    const std::string origin = bundle.origin() + ":" + entry.name;
    if (entry.type == AssetType::Atlas) {
      auto json = bundle.load(entry.name, AssetType::Atlas);
      if (!json) return Status::failure(json.error());
      // The page is a second entry with the same name but the Texture type, so the pair is fetched
      // together here.
      auto page = bundle.load(entry.name, AssetType::Texture);
      if (!page) return Status::failure(origin + ": atlas without its page texture");
      if (auto s = addAtlasBytes(renderer, entry.name, json->text(), page->bytes, origin); !s) {
        return s;
      }
    } else if (entry.type == AssetType::Texture && !bundle.contains(entry.name, AssetType::Atlas)) {
      // Reached only for textures with no atlas of the same name; the others are atlas pages,
      // already handled by the atlas branch.
      auto png = bundle.load(entry.name, AssetType::Texture);
      if (!png) return Status::failure(png.error());
      std::string error;
      auto tex = renderer.loadTextureMemory(png->bytes.data(), png->bytes.size(), origin, &error);
      if (!tex) return Status::failure(origin + ": " + error);
      addTexture(entry.name, std::move(tex));
    } else if (entry.type == AssetType::Skeleton) {
      auto text = bundle.load(entry.name, AssetType::Skeleton);
      if (!text) return Status::failure(text.error());
      if (auto s = addSkeletonText(entry.name, text->text(), origin); !s) return s;
    }
  }
  return success();
}

// Makes one pass per asset type. Unlike loadBundle, which keeps entry names whole, it registers
// each file under the last part of its path, so two files with the same last part in different
// folders share a name and the later one stays.
Status AssetLibrary::loadFolder(Renderer& renderer, const ResourceFolder& folder,
                                std::string_view path) {
  for (const auto& file : folder.list(path, AssetType::Atlas)) {
    auto json = folder.load(file, AssetType::Atlas);
    auto page = folder.load(file, AssetType::Texture);
    if (!json || !page) return Status::failure("atlas " + file + " or its page is missing");
    // "ui/icons/main" becomes "main". Without a slash find_last_of returns npos, and npos + 1
    // wraps to 0, which keeps the whole string.
    std::string name = file.substr(file.find_last_of('/') + 1);
    if (auto s = addAtlasBytes(renderer, name, json->text(), page->bytes, file); !s) return s;
  }
  for (const auto& file : folder.list(path, AssetType::Texture)) {
    // Only whether the load succeeds matters here. A texture with an atlas beside it was loaded in
    // the first pass and must not be registered a second time as a loose texture.
    if (folder.load(file, AssetType::Atlas)) continue;  // an atlas page
    auto png = folder.load(file, AssetType::Texture);
    if (!png) return Status::failure(png.error());
    std::string error;
    auto tex = renderer.loadTextureMemory(png->bytes.data(), png->bytes.size(), file, &error);
    if (!tex) return Status::failure(file + ": " + error);
    addTexture(file.substr(file.find_last_of('/') + 1), std::move(tex));
  }
  for (const auto& file : folder.list(path, AssetType::Skeleton)) {
    auto text = folder.load(file, AssetType::Skeleton);
    if (!text) return Status::failure(text.error());
    std::string name = file.substr(file.find_last_of('/') + 1);
    if (auto s = addSkeletonText(name, text->text(), file); !s) return s;
  }
  return success();
}

}  // namespace qv
