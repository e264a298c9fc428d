#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "engine/audio/AudioClip.h"

namespace qv {

class AudioBackend;

// Clips by name, loaded through one back end.
class AudioClipLibrary {
 public:
  explicit AudioClipLibrary(AudioBackend& backend) : backend_(backend) {}

  // Loads `file` under `name` (replacing a clip of that name). False and logged on failure.
  bool add(const std::string& name, const std::filesystem::path& file);
  // Loads every .wav and .ogg file of `folder`, each named by its file name without extension.
  // Returns how many loaded.
  int addFolder(const std::filesystem::path& folder);
  // Null for an unknown name.
  std::shared_ptr<AudioClip> find(const std::string& name) const;
  size_t size() const { return clips_.size(); }

 private:
  AudioBackend& backend_;
  std::map<std::string, std::shared_ptr<AudioClip>> clips_;
};

}  // namespace qv
