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
  std::string contactSheet;  // empty: none
  std::string fontDir = "/usr/share/fonts/truetype/dejavu";
};

// Writes the whole content directory: configs/, AssetBundlesExport/<Platform>/<bundle> and the
// client's built-in resource folder under resources/.
class ContentGenerator {
 public:
  // Platform folder names under AssetBundlesExport and their lower-case keys in "version".
  static const std::vector<std::pair<std::string, std::string>>& platforms();
  static std::vector<std::string> bundleNames();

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
