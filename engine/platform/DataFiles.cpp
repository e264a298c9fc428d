/*
 * Reads, writes, lists and deletes files below the platform's data folder. Each call first turns
 * its relative path into a full one through resolve() and gives up with an empty or false result
 * when that refuses. Nothing is cached, so each call goes to the disk.
 */
#include "engine/platform/DataFiles.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/platform/Platform.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

// The file under the data folder, or nothing when there is no data folder or the path would
// leave it.
std::optional<fs::path> resolve(const std::string& relative) {
  Platform* platform = Platform::current();
  if (!platform || relative.empty()) return std::nullopt;
  const fs::path rel = fs::path(relative).lexically_normal();
  // Normalising moves any surplus ".." to the front, so checking the first part is enough:
  // "a/../b.txt" becomes "b.txt" and passes, "a/../../b.txt" becomes "../b.txt" and is refused.
  if (rel.is_absolute() || rel.empty() || *rel.begin() == "..") return std::nullopt;
  return platform->dataFolder() / rel;
}

}  // namespace

bool DataFiles::write(const std::string& relativePath, const std::string& text) {
  const std::optional<fs::path> file = resolve(relativePath);
  if (!file) return false;
  std::error_code ec;
  fs::create_directories(file->parent_path(), ec);
  const fs::path temp = file->string() + ".tmp";
  {
    // The inner scope closes the stream before the rename.
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out) {
      Log::warning("DataFiles: cannot write " + temp.string());
      return false;
    }
  }
  // Replaces an existing file in one step, so a reader sees the old text or the new.
  fs::rename(temp, *file, ec);
  if (ec) {
    Log::warning("DataFiles: cannot replace " + file->string() + ": " + ec.message());
    fs::remove(temp, ec);
    return false;
  }
  return true;
}

std::optional<std::string> DataFiles::read(const std::string& relativePath) {
  const std::optional<fs::path> file = resolve(relativePath);
  if (!file) return std::nullopt;
  std::ifstream in(*file, std::ios::binary);
  if (!in) return std::nullopt;
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<std::string> DataFiles::list(const std::string& relativeFolder) {
  std::vector<std::string> names;
  const std::optional<fs::path> folder = resolve(relativeFolder);
  if (!folder) return names;
  std::error_code ec;
  // A missing folder sets ec at once and the loop never starts.
  for (fs::directory_iterator it(*folder, ec), end; !ec && it != end; it.increment(ec))
    if (it->is_regular_file(ec)) names.push_back(it->path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

bool DataFiles::remove(const std::string& relativePath) {
  const std::optional<fs::path> file = resolve(relativePath);
  if (!file) return false;
  std::error_code ec;
  // False also when there was nothing to delete.
  return fs::remove(*file, ec);
}

}  // namespace qv
