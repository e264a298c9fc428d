#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <variant>

namespace qv {

// Persistent key-value settings (strings, ints, floats) kept in one JSON file. Every save writes
// a temporary file, syncs it and renames it over the old one, so a crash at any point leaves
// either the old or the new file, never a torn one.
class KeyValueStore {
 public:
  using Value = std::variant<std::string, int, float>;

  // Reads `file` if it exists. A leftover temporary file from an interrupted save is removed.
  // An unreadable file is moved aside (".bad") and the store starts empty.
  explicit KeyValueStore(std::filesystem::path file);

  const std::filesystem::path& file() const { return file_; }
  // Error text of the last load or save, empty when it went well.
  const std::string& lastError() const { return lastError_; }

  bool hasKey(const std::string& key) const;
  std::string getString(const std::string& key, const std::string& fallback = "") const;
  int getInt(const std::string& key, int fallback = 0) const;
  float getFloat(const std::string& key, float fallback = 0.f) const;

  void setString(const std::string& key, std::string value);
  void setInt(const std::string& key, int value);
  void setFloat(const std::string& key, float value);
  void deleteKey(const std::string& key);
  void deleteAll();

  // Writes the file now. Setters mark the store dirty; `save` with nothing changed does nothing.
  bool save();
  bool dirty() const { return dirty_; }

  // Test hook: the next save writes and syncs the temporary file, then stops as if the process
  // had died before the rename.
  void failNextSaveBeforeRenameForTest() { failBeforeRename_ = true; }

  static std::filesystem::path temporaryPathFor(const std::filesystem::path& file);

 private:
  void load();
  void set(const std::string& key, Value value);

  std::filesystem::path file_;
  std::map<std::string, Value> values_;
  std::string lastError_;
  bool dirty_ = false;
  bool failBeforeRename_ = false;
};

}  // namespace qv
