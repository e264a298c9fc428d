#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qv {
class ContentBundle;
}  // namespace qv

// The player-facing lines the content supplies (the main bundle's "Texts", a JSON object of key
// to text): the tutorial's captions, why a press is refused, the node popup's power lines. A
// key the content lacks reads as empty text, reported once, and the screen shows no line.
class GameTexts {
 public:
  GameTexts() = delete;

  static constexpr const char* kAssetName = "Texts";

  // The line for a key, from the start-up controller's main bundle (read again when it changes).
  static std::string Get(std::string_view key);
  // The line with each "{name}" replaced by its value.
  static std::string Format(std::string_view key,
                            const std::vector<std::pair<std::string, std::string>>& values);
  // Reads the lines from a bundle (tests; the start-up's bundle otherwise); null forgets them.
  static void Use(std::shared_ptr<const qv::ContentBundle> bundle);
};
