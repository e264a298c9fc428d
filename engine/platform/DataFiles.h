#pragma once

#include <optional>
#include <string>
#include <vector>

namespace qv {

// Small text files in the device's data folder (the current Platform's), for the game's own
// records such as replays of its last battles. Paths are relative to the data folder and may
// not leave it. Without a Platform every call fails quietly (tests and tools without one).
class DataFiles {
 public:
  DataFiles() = delete;

  // Writes the whole file at once (a temporary file renamed over the old one), making its
  // folder; false (and logged) when it cannot.
  static bool write(const std::string& relativePath, const std::string& text);
  static std::optional<std::string> read(const std::string& relativePath);
  // The names of the files in a folder, sorted; empty when there is none.
  static std::vector<std::string> list(const std::string& relativeFolder);
  static bool remove(const std::string& relativePath);
};

}  // namespace qv
