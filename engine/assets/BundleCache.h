#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/ContentBundle.h"
#include "engine/assets/HttpClient.h"

namespace qv {

class BundleCache;

// A bundle being fetched through the cache. Poll done() once a frame (after the HttpClient's
// poll); when it is done, result() holds the bundle or the reason it is not usable.
class BundleFetch {
 public:
  bool done();
  float progress() const;
  bool fromCache() const { return fromCache_; }
  const Result<std::shared_ptr<ContentBundle>>& result() const { return result_; }

 private:
  friend class BundleCache;
  BundleFetch() : result_(Result<std::shared_ptr<ContentBundle>>::failure("not finished")) {}
  BundleCache* cache_ = nullptr;
  std::string name_;
  std::string version_;
  std::shared_ptr<HttpRequest> request_;
  bool done_ = false;
  bool fromCache_ = false;
  Result<std::shared_ptr<ContentBundle>> result_;
};

// Downloaded bundles on disk, one file per bundle name and version: <root>/<name>/<version>.
// A version that is an MD5 content hash (32 hex digits) is checked against the file's bytes
// whenever the file is stored or loaded, so a truncated or damaged copy is never used.
class BundleCache {
 public:
  explicit BundleCache(std::string root);

  const std::string& root() const { return root_; }
  bool isCached(std::string_view name, std::string_view version) const;
  std::vector<std::string> versions(std::string_view name) const;
  // A copy that fails its checks is deleted, so the next fetch downloads it again.
  Result<std::shared_ptr<ContentBundle>> load(std::string_view name, std::string_view version);
  // Verifies the bytes (content hash, zip structure) before writing them.
  Result<std::shared_ptr<ContentBundle>> store(std::string_view name, std::string_view version,
                                               Bytes bytes);
  // Removes every cached version of the bundle except keepVersion; returns how many went.
  int removeOtherVersions(std::string_view name, std::string_view keepVersion);

  // Uses the cached copy when it is there and sound, downloads it otherwise. An empty version
  // is downloaded every time and never stored.
  std::shared_ptr<BundleFetch> fetch(HttpClient& http, const std::string& url,
                                     std::string_view name, std::string_view version,
                                     const HttpOptions& options = {});

  // Names and versions become file names; anything but letters, digits, '_', '-' and '.' (or a
  // leading '.') is refused.
  static bool isSafeName(std::string_view text);

 private:
  friend class BundleFetch;
  std::string pathOf(std::string_view name, std::string_view version) const;
  Result<std::shared_ptr<ContentBundle>> verify(std::string_view name, std::string_view version,
                                                Bytes bytes, const std::string& origin) const;
  std::string root_;
};

}  // namespace qv
