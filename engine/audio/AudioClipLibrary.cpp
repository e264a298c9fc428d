#include "engine/audio/AudioClipLibrary.h"

#include <algorithm>
#include <vector>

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
    std::transform(ext.begin(), ext.end(), ext.begin(), ::tolower);
    if (entry.is_regular_file(ec) && (ext == ".wav" || ext == ".ogg")) {
      files.push_back(entry.path());
    }
  }
  if (ec) Log::error("audio: cannot list " + folder.string() + ": " + ec.message());
  std::sort(files.begin(), files.end());  // the same clip wins a name clash on every machine
  int loaded = 0;
  for (const auto& f : files)
    loaded += add(f.stem().string(), f) ? 1 : 0;
  return loaded;
}

std::shared_ptr<AudioClip> AudioClipLibrary::find(const std::string& name) const {
  auto it = clips_.find(name);
  return it == clips_.end() ? nullptr : it->second;
}

}  // namespace qv
