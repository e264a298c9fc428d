// The game client. For now: the frame loop skeleton; the window and the game arrive with the
// engine.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/core/Log.h"

int main(int argc, char** argv) {
  int frames = 60;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--help")) {
      std::printf("usage: quorvent [--headless] [--frames N]\n");
      return 0;
    }
    if (!std::strcmp(argv[i], "--frames") && i + 1 < argc) frames = std::atoi(argv[++i]);
  }
  for (int f = 0; f < frames; ++f) {
  }
  qv::Log::info("quorvent: ran " + std::to_string(frames) + " frames");
  return 0;
}
