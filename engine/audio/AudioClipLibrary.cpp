/*
 * Fills a map of clips by name from loose files or resource entries and hands out shared pointers
 * to them. A clip is stored only once the back end has loaded it, so a failed load leaves an
 * earlier clip of that name in place. A replaced clip lives on for as long as someone still holds
 * it.
 */
#include "engine/audio/AudioClipLibrary.h"

#include <algorithm>
#include <vector>

#include "engine/assets/ResourceFolder.h"
#include "engine/audio/AudioBackend.h"
#include "engine/core/Log.h"

namespace qv {

namespace fs = std::filesystem;

bool AudioClipLibrary::add(const std::string& name, const fs::path& file) {
  std::string error;
  auto clip = backend_.load(name, file, &error);
  if (!clip) {
    Log::error("audio: " + error);
    return false;
  }
  clips_[name] = std::move(clip);
  return true;
}

int AudioClipLibrary::addFolder(const fs::path& folder) {
  std::error_code ec;
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    std::string ext = entry.path().extension().string();
    // Lets "HIT.WAV" pass the extension test below.
    std::transform(ext.begin(), ext.end(), ext.begin(), ::tolower);
    if (entry.is_regular_file(ec) && (ext == ".wav" || ext == ".ogg")) {
      files.push_back(entry.path());
    }
  }
  if (ec) Log::error("audio: cannot list " + folder.string() + ": " + ec.message());
  std::sort(files.begin(), files.end());  // the same clip wins a name clash on every machine
  // Counts loads, not names: "hit.ogg" and "hit.wav" count as 2 but leave one clip, from the .wav,
  // which sorts later and replaces the other.
  int loaded = 0;
  for (const auto& f : files)
    loaded += add(f.stem().string(), f) ? 1 : 0;
  return loaded;
}

int AudioClipLibrary::addResources(const ResourceFolder& folder, std::string_view path) {
  int loaded = 0;
  for (const std::string& resource : folder.list(path, AssetType::AudioClip)) {
    auto asset = folder.load(resource, AssetType::AudioClip);
    if (!asset) {
      Log::error("audio: " + asset.error());
      continue;
    }
    // Without a slash, rfind() gives npos, and npos + 1 wraps to 0, so the whole name is kept.
    const std::string name = resource.substr(resource.rfind('/') + 1);
    std::string error;
    auto clip = backend_.loadBytes(name, asset->bytes.data(), asset->bytes.size(),
                                   folder.root() + "/" + resource, &error);
    if (!clip) {
      Log::error("audio: " + error);
      continue;
    }
    clips_[name] = std::move(clip);
    ++loaded;
  }
  return loaded;
}

std::vector<std::shared_ptr<AudioClip>> AudioClipLibrary::all() const {
  std::vector<std::shared_ptr<AudioClip>> out;
  out.reserve(clips_.size());
  for (const auto& [name, clip] : clips_)
    out.push_back(clip);
  return out;
}

std::shared_ptr<AudioClip> AudioClipLibrary::find(const std::string& name) const {
  auto it = clips_.find(name);
  return it == clips_.end() ? nullptr : it->second;
}

}  // namespace qv
