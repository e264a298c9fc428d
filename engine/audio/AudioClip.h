#pragma once

#include <string>

struct Mix_Chunk;

namespace qv {

// A sound known by name. The mixer back end keeps its decoded samples; the silent back end only
// knows its length.
class AudioClip {
 public:
  AudioClip(std::string name, float seconds) : name_(std::move(name)), seconds_(seconds) {}
  ~AudioClip();
  AudioClip(const AudioClip&) = delete;
  AudioClip& operator=(const AudioClip&) = delete;

  const std::string& name() const { return name_; }
  // Length in seconds; 0 when unknown.
  float seconds() const { return seconds_; }

  Mix_Chunk* chunk() const { return chunk_; }
  void setChunk(Mix_Chunk* chunk) { chunk_ = chunk; }

 private:
  std::string name_;
  float seconds_ = 0;
  // Freed with the clip; the mixer back end takes it away first if the device closes earlier.
  Mix_Chunk* chunk_ = nullptr;
};

}  // namespace qv
