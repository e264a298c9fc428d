/*
 * Reads templates and pictures through one shared resource folder. The public loaders go through
 * loadOne, which finds and loads the raw asset; LoadPrefab then parses its text into a template,
 * while the picture loaders hand the asset over as it is. SetFolder replaces the folder for later
 * calls.
 */
#include "game/services/ResourceLoader.h"

#include "engine/assets/ObjectTemplate.h"
#include "engine/assets/ResourceFolder.h"
#include "engine/core/Log.h"

namespace {
// A function-local static is built on first use, so the slot works even when called during another
// file's static initialisation.
std::shared_ptr<const qv::ResourceFolder>& folderSlot() {
  static std::shared_ptr<const qv::ResourceFolder> folder;
  return folder;
}

// Checking exists first keeps a missing path silent; only a file that is there but fails to load
// is logged.
std::shared_ptr<const qv::Asset> loadOne(const std::string& url, qv::AssetType type) {
  const auto& folder = ResourceLoader::Folder();
  if (!folder.exists(url)) return nullptr;
  auto asset = folder.load(url, type);
  if (!asset) {
    qv::Log::error("resource " + url + ": " + asset.error());
    return nullptr;
  }
  return std::make_shared<const qv::Asset>(*asset);
}
}  // namespace

void ResourceLoader::SetFolder(std::shared_ptr<const qv::ResourceFolder> folder) {
  folderSlot() = std::move(folder);
}

// The reference is into the shared slot's folder, so do not keep it across SetFolder, which may
// release that folder.
const qv::ResourceFolder& ResourceLoader::Folder() {
  auto& folder = folderSlot();
  if (!folder)
    folder = std::make_shared<const qv::ResourceFolder>(qv::ResourceFolder::defaultRoot());
  return *folder;
}

void ResourceLoader::LoadAllPrefabGamePlay(
    std::vector<std::shared_ptr<const qv::ObjectTemplate>>& output) {
  output.clear();
  const auto& folder = Folder();
  for (const std::string& path : folder.list(kGamePlayFolder, qv::AssetType::Template)) {
    // A template that fails to load or parse stays null and is left out, so the output can be
    // shorter than the folder's list.
    std::shared_ptr<const qv::ObjectTemplate> one;
    LoadPrefab(path, one);
    if (one) output.push_back(std::move(one));
  }
  std::string names;
  for (const auto& t : output)
    names += (names.empty() ? "" : ", ") + t->name();
  qv::Log::info("output [" + names + "]");
}

void ResourceLoader::LoadPrefab(const std::string& url,
                                std::shared_ptr<const qv::ObjectTemplate>& output) {
  // Cleared first, so each early return leaves null and not the caller's previous template.
  output = nullptr;
  auto asset = loadOne(url, qv::AssetType::Template);
  if (!asset) return;
  auto parsed = qv::ObjectTemplate::parse(asset->text(), url);
  if (!parsed) {
    qv::Log::error("template " + url + ": " + parsed.error());
    return;
  }
  output = *parsed;
}

void ResourceLoader::LoadSprite(const std::string& url, std::shared_ptr<const qv::Asset>& output) {
  output = loadOne(url, qv::AssetType::Texture);
}

void ResourceLoader::LoadTexture(const std::string& url, std::shared_ptr<const qv::Asset>& output) {
  output = loadOne(url, qv::AssetType::Texture);
}

void ResourceLoader::LoadAllSprite(const std::string& url,
                                   std::vector<std::shared_ptr<const qv::Asset>>& output) {
  qv::Log::info("url " + url);
  output.clear();
  for (const std::string& path : Folder().list(url, qv::AssetType::Texture))
    if (auto one = loadOne(path, qv::AssetType::Texture)) output.push_back(std::move(one));
}
