#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace qv::server {

// Maps a request target to a file of the content directory, or to nothing. Only
// "/configs/..." and "/AssetBundlesExport/..." are served; a target that could name anything
// outside the directory (dot segments, encoded dots, slashes or backslashes, NUL, absolute
// paths, symbolic links leading out) resolves to nothing.
class ContentResolver {
 public:
  explicit ContentResolver(const std::filesystem::path& root);

  struct File {
    std::filesystem::path path;
    std::string contentType;
  };
  std::optional<File> resolve(std::string_view target) const;

  bool rootExists() const { return !root_.empty(); }

 private:
  std::filesystem::path root_;  // canonical, empty when the directory does not exist
};

}  // namespace qv::server
