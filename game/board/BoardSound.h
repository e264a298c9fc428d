#pragma once

#include <string>

// The board's way to the game's sound. The sound controller sits above the board and plugs
// itself in when it starts; with nothing plugged in the board plays silently.
struct BoardSound {
  using Play = void (*)(const std::string& name);
  static inline Play effect = nullptr;
  static inline Play music = nullptr;
};
