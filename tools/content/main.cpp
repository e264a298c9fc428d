/*
 * Turns the command line into a ContentOptions, runs one ContentGenerator over it and reports the
 * outcome. The time zone is fixed before anything else, then the arguments are read from left to
 * right, so the last use of a repeated option wins. The exit code tells callers what went wrong: 2
 * for a bad command line, 1 when the generator fails, 0 for success or the help text.
 */
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <string_view>

#include "tools/content/ContentGenerator.h"

namespace {

void usage(std::FILE* to) {
  std::fputs(
      "Usage: quorvent-content [options]\n"
      "Writes the game's content directory: configs/ (gameconfig and the four data files),\n"
      "AssetBundlesExport/<Platform>/<bundle> and the client's built-in resources/.\n"
      "The same options always give byte-identical files.\n\n"
      "  --out DIR            where to write (default: content)\n"
      "  --server-host H      game server host written into gameconfig (default 127.0.0.1)\n"
      "  --server-port N      game server port written into gameconfig (default 9933)\n"
      "  --server-web-port N  web-build port written into gameconfig (default 9934)\n"
      "  --zone NAME          server zone (default Quorvent)\n"
      "  --min-version V      lowest app version allowed, a decimal number (default 0)\n"
      "  --resources DIR      where the client's resource folder goes (default DIR/resources)\n"
      "  --contact-sheet PNG  also draw every sprite, texture and figure pose on one sheet\n"
      "  --help               this text\n",
      to);
}

// Accepts a whole decimal number from 0 to 65535 and leaves port untouched otherwise. The end
// pointer catches both empty text and trailing characters: "80x" stops at the x and is refused.
bool parsePort(const char* text, int& port) {
  char* end = nullptr;
  long v = std::strtol(text, &end, 10);
  if (end == text || *end != 0 || v < 0 || v > 65535) return false;
  port = static_cast<int>(v);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  // Zip entries carry local DOS times; a fixed zone keeps the bytes (and hashes) the same
  // wherever and whenever the generator runs.
  setenv("TZ", "UTC", 1);
  // Changing the environment is not enough, as localtime_r need not look at TZ again by itself;
  // tzset makes the C library load the new zone.
  tzset();
  qv::content::ContentOptions options;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    // Takes the next argument as the option's value and moves the loop's i past it, so call it
    // once per option.
    auto value = [&]() -> const char* {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "quorvent-content: %s needs a value\n", argv[i]);
        std::exit(2);
      }
      return argv[++i];
    };
    if (arg == "--help" || arg == "-h") {
      usage(stdout);
      return 0;
    } else if (arg == "--out") {
      options.out = value();
    } else if (arg == "--server-host") {
      options.serverHost = value();
    } else if (arg == "--server-port" || arg == "--server-web-port") {
      // The reference picks which field parsePort fills, so both port options share one check.
      int& port = arg == "--server-port" ? options.serverPort : options.serverWebPort;
      const char* v = value();
      if (!parsePort(v, port)) {
        std::fprintf(stderr, "quorvent-content: bad port %s\n", v);
        return 2;
      }
    } else if (arg == "--zone") {
      options.zone = value();
    } else if (arg == "--min-version") {
      options.minVersion = value();
    } else if (arg == "--resources") {
      options.resourcesOut = value();
    } else if (arg == "--contact-sheet") {
      options.contactSheet = value();
    } else {
      std::fprintf(stderr, "quorvent-content: unknown option %s\n", argv[i]);
      usage(stderr);
      return 2;
    }
  }
  qv::content::ContentGenerator generator(options);
  auto status = generator.run();
  if (!status) {
    std::fprintf(stderr, "quorvent-content: %s\n", status.error().c_str());
    return 1;
  }
  std::printf("content written to %s (%zu bundles)\n", options.out.c_str(),
              generator.bundleHashes().size());
  return 0;
}
