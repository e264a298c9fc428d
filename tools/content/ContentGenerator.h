#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/assets/Result.h"

namespace qv::content {

struct ContentOptions {
  std::string out = "content";
  std::string serverHost = "127.0.0.1";
  int serverPort = 9933;
  int serverWebPort = 9934;
  std::string zone = "Quorvent";
  // Lowest app version allowed to run, per platform ("version_build"). The client compares it
  // as a decimal number with its own version text, which counts as 0 when it is not one.
  std::string minVersion = "0";
  std::string contactSheet;  // empty: none
  std::string resourcesOut;  // the built-in resource folder; empty: <out>/resources
  std::string fontDir = "/usr/share/fonts/truetype/dejavu";
  // Writes only the first N boss bundles (0: all); the rest of the content is unchanged. Lets
  // tests run the whole generator quickly.
  int bossLimit = 0;
};

// Writes the whole content directory: configs/, AssetBundlesExport/<Platform>/<bundle> and the
// client's built-in resource folder under resources/.
class ContentGenerator {
 public:
  // Platform folder names under AssetBundlesExport (the client's platform name, as the build
  // names it) and their keys in "version" ("h_" + key).
  static const std::vector<std::pair<std::string, std::string>>& platforms();
  // Bundles written with the given boss limit (0: every boss).
  static std::vector<std::string> bundleNames(int bossLimit = 0);

  explicit ContentGenerator(ContentOptions options);
  Status run();

  // After run(): bundle name -> content hash; every sprite name per atlas.
  const std::map<std::string, std::string>& bundleHashes() const { return hashes_; }
  const std::map<std::string, std::vector<std::string>>& atlasSprites() const { return sprites_; }

 private:
  ContentOptions options_;
  std::map<std::string, std::string> hashes_;
  std::map<std::string, std::vector<std::string>> sprites_;
};

}  // namespace qv::content
