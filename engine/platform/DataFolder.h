#pragma once

#include <filesystem>
#include <string>

namespace qv {

// Where this device keeps its settings, identifier and caches. `--data-dir DIR` picks another
// folder, so several clients on one machine act as different devices.
class DataFolder {
 public:
  // Explicit folder when given, else $XDG_DATA_HOME/quorvent, else ~/.local/share/quorvent,
  // else ./quorvent-data when no home is known.
  static std::filesystem::path resolve(const std::string& explicitFolder = "");
  // Finds "--data-dir DIR" or "--data-dir=DIR" in the command line; empty when absent.
  static std::string fromArgs(int argc, const char* const* argv);
  // Creates the folder when missing. False (and logged) when it cannot be created.
  static bool ensure(const std::filesystem::path& folder);
  // Creates the folder when missing and checks that files can be written in it. False with the
  // reason in `why` when it is a file, cannot be created or is read-only: a device whose
  // identifier cannot be kept would be a new player on every start.
  static bool prepare(const std::filesystem::path& folder, std::string* why);
};

}  // namespace qv
