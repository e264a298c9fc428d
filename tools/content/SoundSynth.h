#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace qv::content {

// Music and effects synthesised into 16-bit mono WAV files; no randomness beyond a fixed seed.
class SoundSynth {
 public:
  static constexpr int kSampleRate = 22050;

  // A named clip of the game; unknown names give a short beep.
  static std::vector<std::uint8_t> clip(std::string_view name);
  static std::vector<std::uint8_t> wav(const std::vector<float>& samples);
};

}  // namespace qv::content
