#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/AudioClip.h"

namespace qv {

class AudioBackend;
class ResourceFolder;

// Clips by name, loaded through one back end.
class AudioClipLibrary {
 public:
  explicit AudioClipLibrary(AudioBackend& backend) : backend_(backend) {}

  // Loads `file` under `name` (replacing a clip of that name). False and logged on failure.
  bool add(const std::string& name, const std::filesystem::path& file);
  // Loads every .wav and .ogg file of `folder`, each named by its file name without extension.
  // Returns how many loaded.
  int addFolder(const std::filesystem::path& folder);
  // Loads every sound below `path` of the resource folder ("Sounds/MainHome.wav" becomes the
  // clip "MainHome"). Returns how many loaded; a sound that does not load is logged and skipped.
  int addResources(const ResourceFolder& folder, std::string_view path);
  // Null for an unknown name.
  std::shared_ptr<AudioClip> find(const std::string& name) const;
  // Every clip, by name.
  std::vector<std::shared_ptr<AudioClip>> all() const;
  size_t size() const { return clips_.size(); }

 private:
  AudioBackend& backend_;
  std::map<std::string, std::shared_ptr<AudioClip>> clips_;
};

}  // namespace qv
