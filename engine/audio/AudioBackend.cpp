/*
 * Chooses the back end and reads sound files for it. load() only fetches the bytes and leaves
 * decoding to the virtual loadBytes(), so files and in-memory sounds take the same path.
 */
#include "engine/audio/AudioBackend.h"

#include <fstream>
#include <iterator>
#include <vector>

#include "engine/audio/MixerAudioBackend.h"
#include "engine/audio/SilentAudioBackend.h"
#include "engine/core/Log.h"

namespace qv {

std::unique_ptr<AudioBackend> AudioBackend::create(bool wantDevice) {
  if (wantDevice) {
    std::string error;
    if (auto mixer = MixerAudioBackend::open(&error)) return mixer;
    Log::warning("audio: no device (" + error + "), playing silently");
  }
  return std::make_unique<SilentAudioBackend>();
}

std::shared_ptr<AudioClip> AudioBackend::load(const std::string& name,
                                              const std::filesystem::path& file,
                                              std::string* error) {
  std::ifstream in(file, std::ios::binary);
  std::vector<std::uint8_t> bytes;
  if (in) bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  // A file that did not open has failed without reaching its end; an empty one goes on as zero
  // bytes for loadBytes() to judge.
  if (!in && !in.eof()) {
    if (error) *error = "cannot read sound " + file.string();
    return nullptr;
  }
  return loadBytes(name, bytes.data(), bytes.size(), file.string(), error);
}

}  // namespace qv
