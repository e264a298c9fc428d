/*
 * Turns the command line into an AppOptions in one pass over argv, and holds the help text. The
 * parser fills a local copy and assigns it to the caller's object only at the end, so a failed
 * parse leaves that object as it was and sets only the error message. Numbers go through one
 * strict helper, and each option then checks its own range. The help text is written by hand, so a
 * new flag needs both a branch in the parser and a line there.
 */
#include "engine/app/AppOptions.h"

#include <charconv>
#include <cstring>
#include <string_view>

namespace qv {

namespace {

// Accepts the text only if from_chars consumes all of it: "12x" stops at the x and fails the end
// test, and a value too big for int fails through ec. A leading minus is accepted, so callers
// check the range themselves.
bool parseInt(std::string_view text, int& out) {
  if (text.empty()) return false;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && end == text.data() + text.size();
}

}  // namespace

bool AppOptions::parse(int argc, const char* const* argv, AppOptions& out, std::string& error) {
  AppOptions o;
  bool framesGiven = false;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    // Advances the loop's own i, so the value is not then read as an option. The next argument is
    // taken whatever it looks like, which lets "--frames -1" reach the range check.
    auto value = [&](std::string& into) {
      if (i + 1 >= argc) {
        error = std::string(arg) + " needs a value";
        return false;
      }
      into = argv[++i];
      return true;
    };
    std::string v;
    if (arg == "--help" || arg == "-h") {
      o.help = true;
    } else if (arg == "--headless") {
      o.headless = true;
    } else if (arg == "--null-renderer") {
      o.nullRenderer = true;
    } else if (arg == "--software") {
      o.softwareRenderer = true;
    } else if (arg == "--audio") {
      o.audio = true;
    } else if (arg == "--autoplay") {
      o.autoplay = true;
    } else if (arg == "--editor") {
      o.editor = true;
    } else if (arg == "--login-name") {
      o.loginName = true;
    } else if (arg == "--size") {
      if (!value(v)) return false;
      // For "540x960" x is 3, giving "540" and "960". The npos test must come first, because npos
      // + 1 would wrap to 0.
      auto x = v.find_first_of("xX");
      int w = 0, h = 0;
      if (x == std::string::npos || !parseInt(std::string_view(v).substr(0, x), w) ||
          !parseInt(std::string_view(v).substr(x + 1), h) || w < 16 || h < 16 || w > 16384 ||
          h > 16384) {
        error = "--size wants WIDTHxHEIGHT in pixels (16 to 16384 each), got \"" + v + "\"";
        return false;
      }
      o.width = w;
      o.height = h;
    } else if (arg == "--frames") {
      if (!value(v)) return false;
      // Zero is valid and runs no frames; the -1 that means "until quit" can come only from the
      // default.
      if (!parseInt(v, o.frames) || o.frames < 0) {
        error = "--frames wants a whole number >= 0, got \"" + v + "\"";
        return false;
      }
      framesGiven = true;
    } else if (arg == "--screenshot") {
      if (!value(o.screenshot)) return false;
    } else if (arg == "--scene") {
      if (!value(o.scene)) return false;
    } else if (arg == "--data-dir") {
      if (!value(o.dataDir)) return false;
    } else if (arg == "--battle") {
      if (!value(v)) return false;
      if (!parseInt(v, o.battle) || o.battle < 1) {
        error = "--battle wants a campaign node number >= 1, got \"" + v + "\"";
        return false;
      }
    } else if (arg == "--url") {
      if (!value(o.url)) return false;
    } else {
      error = "unknown option \"" + std::string(arg) + "\" (see --help)";
      return false;
    }
  }
  // Decided after the loop so that the order of flags does not matter: "--frames 10 --headless"
  // keeps 10.
  if ((o.headless || o.nullRenderer) && !framesGiven) o.frames = kDefaultHeadlessFrames;
  out = std::move(o);
  return true;
}

// The 600 and 540x960 below are plain text and must follow kDefaultHeadlessFrames and the default
// width and height.
std::string AppOptions::usage() {
  return "usage: quorvent [options]\n"
         "  --headless          no window, no audio device (unless --audio): software renderer\n"
         "                      off screen and a virtual clock (runs 600 frames unless --frames\n"
         "                      says otherwise)\n"
         "  --null-renderer     like --headless but draws nothing (logic only)\n"
         "  --software          in a window, use SDL's software renderer\n"
         "  --audio             open the audio device even with --headless or --null-renderer\n"
         "                      (SDL_AUDIODRIVER picks the driver: SDL_AUDIODRIVER=disk\n"
         "                      SDL_DISKAUDIOFILE=FILE writes the samples to FILE)\n"
         "  --size WxH          output size in pixels (default 540x960, portrait)\n"
         "  --frames N          stop after N frames\n"
         "  --screenshot PATH   write the last frame as PNG when the run ends\n"
         "  --scene NAME        open a scene directly (Sample: the engine's sample scene)\n"
         "  --data-dir DIR      the device's data folder (one folder per device)\n"
         "  --url URL           the content server's base address\n"
         "  --autoplay          the bot plays\n"
         "  --editor            show the node editor's entry points (edit buttons on the map)\n"
         "  --login-name        print the user name this device logs in with, and exit (an\n"
         "                      operator names it in the server's --editors)\n"
         "  --battle N          after start-up (download, login) open the battle of campaign\n"
         "                      node N instead of the home screen\n"
         "  --help              this text\n";
}

}  // namespace qv
