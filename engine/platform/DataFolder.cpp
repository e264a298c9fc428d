#include "engine/platform/DataFolder.h"

#include <cstdlib>
#include <cstring>

#include "engine/core/Log.h"

namespace qv {

namespace fs = std::filesystem;

fs::path DataFolder::resolve(const std::string& explicitFolder) {
  if (!explicitFolder.empty()) return fs::path(explicitFolder);
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg && *xdg) return fs::path(xdg) / "quorvent";
  const char* home = std::getenv("HOME");
  if (home && *home) return fs::path(home) / ".local" / "share" / "quorvent";
  return fs::path("quorvent-data");
}

std::string DataFolder::fromArgs(int argc, const char* const* argv) {
  static constexpr const char* kFlag = "--data-dir";
  const size_t flagLen = std::strlen(kFlag);
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], kFlag)) {
      if (i + 1 < argc) return argv[i + 1];
      Log::error("--data-dir needs a folder");
      return "";
    }
    if (!std::strncmp(argv[i], kFlag, flagLen) && argv[i][flagLen] == '=') {
      return argv[i] + flagLen + 1;
    }
  }
  return "";
}

bool DataFolder::ensure(const fs::path& folder) {
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec || !fs::is_directory(folder, ec)) {
    Log::error("cannot create data folder " + folder.string() + ": " + ec.message());
    return false;
  }
  return true;
}

}  // namespace qv
