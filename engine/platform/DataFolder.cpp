/*
 * Chooses the data folder and makes sure it can be used. The text found by fromArgs() can go
 * straight to resolve(), where an empty string means the default place; ensure() is prepare() with
 * the reason logged.
 */
#include "engine/platform/DataFolder.h"

#include <cstdlib>
#include <cstring>
#include <fstream>

#include "engine/core/Log.h"

namespace qv {

namespace fs = std::filesystem;

fs::path DataFolder::resolve(const std::string& explicitFolder) {
  if (!explicitFolder.empty()) return fs::path(explicitFolder);
  const char* xdg = std::getenv("XDG_DATA_HOME");
  // A variable that is set but empty counts as unset.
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
    // The flag has 10 characters, so in "--data-dir=/tmp/a" index 10 is '=' and the value starts
    // at 11. "--data-dirs" matches neither form.
    if (!std::strncmp(argv[i], kFlag, flagLen) && argv[i][flagLen] == '=') {
      return argv[i] + flagLen + 1;
    }
  }
  return "";
}

bool DataFolder::ensure(const fs::path& folder) {
  std::string why;
  if (prepare(folder, &why)) return true;
  Log::error("data folder " + folder.string() + ": " + why);
  return false;
}

bool DataFolder::prepare(const fs::path& folder, std::string* why) {
  auto fail = [why](std::string text) {
    if (why) *why = std::move(text);
    return false;
  };
  std::error_code ec;
  if (fs::exists(folder, ec) && !fs::is_directory(folder, ec)) return fail("not a folder");
  fs::create_directories(folder, ec);
  if (ec) return fail("cannot be created (" + ec.message() + ")");
  if (!fs::is_directory(folder, ec)) return fail("not a folder");
  // Settings are written atomically next to their final name: the folder must take new files.
  const fs::path probe = folder / ".write-check";
  {
    // Only a real write shows whether the folder takes files.
    std::ofstream out(probe, std::ios::trunc);
    out << "ok";
    // Flushing pushes the buffered text out now, so a write error shows here.
    if (!out.flush()) return fail("files cannot be written in it");
  }
  fs::remove(probe, ec);
  return true;
}

}  // namespace qv
