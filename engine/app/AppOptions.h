#pragma once

#include <string>

namespace qv {

// The client's command line.
struct AppOptions {
  bool help = false;
  bool headless = false;          // software renderer off screen, virtual clock, no audio device
  bool nullRenderer = false;      // no pixels at all (logic runs)
  bool softwareRenderer = false;  // a window, but drawn by SDL's software renderer
  // Open the audio device even off screen (headless and null runs play silently otherwise);
  // SDL_AUDIODRIVER picks the driver, e.g. "disk" writes the samples to SDL_DISKAUDIOFILE.
  bool audio = false;
  int width = 540, height = 960;
  int frames = -1;         // stop after this many frames; -1 runs until quit
  std::string screenshot;  // PNG written after the last frame
  std::string scene;
  std::string dataDir;
  std::string url;
  bool autoplay = false;
  bool editor = false;     // offer the content editor's entry points (the map's edit buttons)
  bool loginName = false;  // print the name this device logs in with (for the server's editors)
  int battle = 0;  // a campaign node whose battle opens after start-up instead of the home screen

  // Frames a headless run makes when --frames is not given (ten seconds of virtual time).
  static constexpr int kDefaultHeadlessFrames = 600;

  // Parses argv; false with a message in error on a bad or unknown flag.
  static bool parse(int argc, const char* const* argv, AppOptions& out, std::string& error);
  static std::string usage();
};

}  // namespace qv
