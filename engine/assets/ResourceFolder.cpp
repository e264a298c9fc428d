/*
 * Maps resource paths without extensions to files below a root folder and reads them. The file
 * name's ending decides the type, and typeOfFile() and stripExtension() share one table so that
 * type and path agree. scan() walks a folder tree for loadAll() and list(), while load() searches
 * just the one directory that would hold the file. The disk is read again on each call, as no
 * listing is cached.
 */
#include "engine/assets/ResourceFolder.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <utility>

namespace qv {
namespace fs = std::filesystem;
namespace {

// Searched from the top, first match wins. Plain ".json" is left out and tested after the table,
// so "hero.atlas.json" is an atlas and "notes.json" is text.
constexpr std::array<std::pair<std::string_view, AssetType>, 9> kExtensions = {{
    {".template.json", AssetType::Template},
    {".scene.json", AssetType::Scene},
    {".atlas.json", AssetType::Atlas},
    {".skel.json", AssetType::Skeleton},
    {".png", AssetType::Texture},
    {".wav", AssetType::AudioClip},
    {".ttf", AssetType::Font},
    {".otf", AssetType::Font},
    {".txt", AssetType::Text},
}};

// Resource paths come from content and callers; keep them inside the root.
bool isSafePath(std::string_view path) {
  // An empty path means the root itself. The check goes part by part: "a/../b" is refused, but
  // "a..b" is an ordinary name.
  if (path.empty()) return true;
  fs::path p{std::string(path)};
  if (p.is_absolute()) return false;
  for (const auto& part : p) {
    if (part == "..") return false;
  }
  return true;
}

std::string trimSlashes(std::string_view path) {
  while (!path.empty() && path.back() == '/')
    path.remove_suffix(1);
  return std::string(path);
}

}  // namespace

ResourceFolder::ResourceFolder(std::string root) : root_(std::move(root)) {}

std::string ResourceFolder::defaultRoot() {
  // A variable that is set but empty counts as not set.
  if (const char* setting = std::getenv("QV_RESOURCES"); setting != nullptr && *setting != 0) {
    return setting;
  }
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  // When the link to the running binary cannot be read, the folder is taken relative to the
  // working directory.
  if (ec) return "resources";
  return (exe.parent_path() / "resources").string();
}

std::optional<AssetType> ResourceFolder::typeOfFile(std::string_view fileName) {
  for (const auto& [ext, type] : kExtensions) {
    // The name must be longer than the ending, so a file called just ".png" has no type.
    if (fileName.size() > ext.size() && fileName.ends_with(ext)) return type;
  }
  if (fileName.ends_with(".json")) return AssetType::Text;
  return std::nullopt;
}

std::string ResourceFolder::stripExtension(std::string_view fileName) {
  for (const auto& [ext, type] : kExtensions) {
    if (fileName.size() > ext.size() && fileName.ends_with(ext)) {
      return std::string(fileName.substr(0, fileName.size() - ext.size()));
    }
  }
  if (fileName.ends_with(".json")) return std::string(fileName.substr(0, fileName.size() - 5));
  return std::string(fileName);
}

std::vector<ResourceFolder::Found> ResourceFolder::scan(std::string_view folder) const {
  std::vector<Found> out;
  if (!isSafePath(folder)) return out;
  std::error_code ec;
  fs::path base = fs::path(root_) / trimSlashes(folder);
  if (!fs::is_directory(base, ec)) return out;
  // The error_code forms keep file system errors from throwing; a failed step ends the walk with
  // what was found so far.
  for (fs::recursive_directory_iterator it(base, ec), end; !ec && it != end; it.increment(ec)) {
    if (!it->is_regular_file(ec)) continue;
    std::string file = it->path().filename().string();
    auto type = typeOfFile(file);
    if (!type) continue;
    std::string rel = fs::relative(it->path(), root_, ec).generic_string();
    if (ec) continue;
    // Swaps the file name for its stripped form: "UI/hero.png" loses its last 8 characters,
    // leaving "UI/", and gains "hero".
    std::string path = rel.substr(0, rel.size() - file.size()) + stripExtension(file);
    out.push_back({it->path().string(), std::move(path), *type});
  }
  // Directory order is unspecified, so sorting makes the result repeatable; files sharing a path
  // are ordered by type.
  std::sort(out.begin(), out.end(), [](const Found& a, const Found& b) {
    return a.path != b.path ? a.path < b.path : a.type < b.type;
  });
  return out;
}

// Does a full load(), so it costs a file read, and a file that cannot be read counts as absent.
bool ResourceFolder::exists(std::string_view path) const {
  return load(path).ok();
}

Result<Asset> ResourceFolder::load(std::string_view path, std::optional<AssetType> type) const {
  if (path.empty() || !isSafePath(path)) {
    return Result<Asset>::failure("bad resource path: " + std::string(path));
  }
  fs::path full = fs::path(root_) / std::string(path);
  std::string stem = full.filename().string();
  std::error_code ec;
  std::optional<Found> best;
  // The extension is not known from the path, so each file in the directory is stripped and
  // compared with the last part of the path: "hero" matches both "hero.png" and "hero.atlas.json".
  for (fs::directory_iterator it(full.parent_path(), ec), end; !ec && it != end; it.increment(ec)) {
    std::string file = it->path().filename().string();
    auto fileType = typeOfFile(file);
    if (!fileType || stripExtension(file) != stem || !it->is_regular_file(ec)) continue;
    if (type && *fileType != *type) continue;
    // Keeps the lowest type in enum order, so reordering AssetType would change which file wins
    // when no type is given.
    if (!best || *fileType < best->type) best = Found{it->path().string(), "", *fileType};
  }
  if (!best) {
    return Result<Asset>::failure("no resource " + std::string(path) + " in " + root_);
  }
  auto bytes = readFileBytes(best->file);
  if (!bytes) return Result<Asset>::failure(bytes.error());
  return Asset{std::string(path), best->type, std::move(*bytes)};
}

Result<std::vector<Asset>> ResourceFolder::loadAll(std::string_view folder,
                                                   std::optional<AssetType> type) const {
  std::vector<Asset> out;
  for (const auto& found : scan(folder)) {
    if (type && found.type != *type) continue;
    auto bytes = readFileBytes(found.file);
    // One unreadable file fails the whole call rather than leaving a gap in the list.
    if (!bytes) return Result<std::vector<Asset>>::failure(bytes.error());
    out.push_back(Asset{found.path, found.type, std::move(*bytes)});
  }
  return out;
}

std::vector<std::string> ResourceFolder::list(std::string_view folder,
                                              std::optional<AssetType> type) const {
  std::vector<std::string> out;
  for (const auto& found : scan(folder)) {
    if (type && found.type != *type) continue;
    out.push_back(found.path);
  }
  return out;
}

}  // namespace qv
