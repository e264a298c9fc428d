/*
 * Keeps typed settings in a map and mirrors them to a JSON file in which each entry holds a type
 * tag and a value. Construction loads the file once, and from then on the getters answer from
 * memory alone. Changes only set the dirty flag; they reach the disk when save is called, which
 * goes through a sibling temporary file. A failed save leaves the dirty flag set, so a later call
 * tries again.
 */
#include "engine/platform/KeyValueStore.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/core/Log.h"

namespace qv {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// A single write may take fewer bytes than asked, so the loop resumes at the first unwritten byte:
// if 4 of 10 bytes go out, the next call passes offset 4 and length 6. A call interrupted by a
// signal is retried; after any other error errno is left for the caller to report.
bool writeAll(int fd, const std::string& data) {
  size_t done = 0;
  while (done < data.size()) {
    ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

// A rename changes the folder's entry, and syncing the folder is what makes that change last
// through a power loss. A bare file name has an empty parent path, which stands for the current
// folder here. Failure is ignored, as the new file is already in place.
void syncFolder(const fs::path& folder) {
  int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

KeyValueStore::KeyValueStore(fs::path file) : file_(std::move(file)) {
  load();
}

fs::path KeyValueStore::temporaryPathFor(const fs::path& file) {
  fs::path tmp = file;
  tmp += ".tmp";
  return tmp;
}

void KeyValueStore::load() {
  std::error_code ec;
  fs::path tmp = temporaryPathFor(file_);
  if (fs::exists(tmp, ec)) {
    // Only a save that died before its rename leaves this behind; the real file is intact.
    Log::warning("settings: removing unfinished " + tmp.string());
    fs::remove(tmp, ec);
  }
  if (!fs::exists(file_, ec)) return;
  std::ifstream in(file_, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  json doc = json::parse(text.str(), nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) {
    lastError_ = "settings file " + file_.string() + " is not a JSON object";
    fs::path bad = file_;
    bad += ".bad";
    fs::rename(file_, bad, ec);
    Log::error(lastError_ + "; kept as " + bad.string() + ", starting empty");
    return;
  }
  for (auto& [key, v] : doc.items()) {
    if (!v.is_object() || !v.contains("v")) continue;
    const json& raw = v["v"];
    std::string type = v.value("t", "");
    if (type == "s" && raw.is_string()) {
      values_[key] = raw.get<std::string>();
    } else if (type == "i" && raw.is_number_integer()) {
      values_[key] = raw.get<int>();
    } else if (type == "f" && raw.is_number()) {
      // Whole numbers are accepted too, so an entry tagged "f" with the value 2 loads as 2.0.
      values_[key] = raw.get<float>();
    } else {
      Log::warning("settings: ignoring malformed entry \"" + key + "\"");
    }
  }
}

bool KeyValueStore::hasKey(const std::string& key) const {
  return values_.count(key) != 0;
}

std::string KeyValueStore::getString(const std::string& key, const std::string& fallback) const {
  auto it = values_.find(key);
  if (it == values_.end()) return fallback;
  // A stored value of another type is not converted: after setInt on a key, getString on it
  // returns the fallback.
  if (auto* s = std::get_if<std::string>(&it->second)) return *s;
  return fallback;
}

int KeyValueStore::getInt(const std::string& key, int fallback) const {
  auto it = values_.find(key);
  if (it == values_.end()) return fallback;
  if (auto* i = std::get_if<int>(&it->second)) return *i;
  return fallback;
}

float KeyValueStore::getFloat(const std::string& key, float fallback) const {
  auto it = values_.find(key);
  if (it == values_.end()) return fallback;
  if (auto* f = std::get_if<float>(&it->second)) return *f;
  return fallback;
}

void KeyValueStore::set(const std::string& key, Value value) {
  values_[key] = std::move(value);
  dirty_ = true;
}

void KeyValueStore::setString(const std::string& key, std::string value) {
  set(key, std::move(value));
}
void KeyValueStore::setInt(const std::string& key, int value) {
  set(key, value);
}
void KeyValueStore::setFloat(const std::string& key, float value) {
  set(key, value);
}

void KeyValueStore::deleteKey(const std::string& key) {
  if (values_.erase(key)) dirty_ = true;
}

void KeyValueStore::deleteAll() {
  if (!values_.empty()) dirty_ = true;
  values_.clear();
}

bool KeyValueStore::save() {
  if (!dirty_) return true;
  json doc = json::object();
  for (const auto& [key, value] : values_) {
    if (auto* s = std::get_if<std::string>(&value)) {
      doc[key] = {{"t", "s"}, {"v", *s}};
    } else if (auto* i = std::get_if<int>(&value)) {
      doc[key] = {{"t", "i"}, {"v", *i}};
    } else {
      doc[key] = {{"t", "f"}, {"v", std::get<float>(value)}};
    }
  }
  std::string text = doc.dump(1);
  std::error_code ec;
  if (file_.has_parent_path()) fs::create_directories(file_.parent_path(), ec);
  fs::path tmp = temporaryPathFor(file_);
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) {
    lastError_ = "cannot write " + tmp.string() + ": " + std::strerror(errno);
    Log::error("settings: " + lastError_);
    return false;
  }
  // The sync must finish before the rename, or a crash could leave the real name pointing at data
  // that never reached the disk.
  bool ok = writeAll(fd, text) && ::fsync(fd) == 0;
  // close may overwrite errno, so the cause of the failed write or sync is kept for the message.
  int savedErrno = errno;
  ::close(fd);
  if (!ok) {
    lastError_ = "cannot write " + tmp.string() + ": " + std::strerror(savedErrno);
    Log::error("settings: " + lastError_);
    fs::remove(tmp, ec);
    return false;
  }
  // The flag is cleared so that just one save is affected. The temporary file stays behind, and
  // the store stays dirty.
  if (failBeforeRename_) {
    failBeforeRename_ = false;
    lastError_ = "save interrupted before rename (test)";
    return false;
  }
  fs::rename(tmp, file_, ec);
  if (ec) {
    lastError_ = "cannot replace " + file_.string() + ": " + ec.message();
    Log::error("settings: " + lastError_);
    fs::remove(tmp, ec);
    return false;
  }
  syncFolder(file_.parent_path());
  lastError_.clear();
  dirty_ = false;
  return true;
}

}  // namespace qv
