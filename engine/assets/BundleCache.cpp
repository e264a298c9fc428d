/*
 * Keeps bundles as files below a root folder and gives out only bundles that passed verification.
 * A fetch first tries the file on disk; if that is absent or refused it starts an HTTP request,
 * and the first BundleFetch::done() call after the request ends verifies the bytes and stores
 * them. Loading, storing and unversioned downloads all go through verify, so they share the same
 * checks. A BundleFetch holds a plain pointer to its cache, so the cache must outlive any fetch
 * still in progress.
 */
#include "engine/assets/BundleCache.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

#include "engine/assets/Md5.h"
#include "engine/core/Log.h"

namespace qv {
namespace fs = std::filesystem;
using BundleResult = Result<std::shared_ptr<ContentBundle>>;

namespace {

// The cast matters: std::tolower is undefined for negative char values.
std::string lower(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

BundleCache::BundleCache(std::string root) : root_(std::move(root)) {}

// The rule keeps a path inside its folder: ".." fails the leading dot test, and a slash or
// backslash fails the character test. pathOf does not check for itself, so callers test names and
// versions first.
bool BundleCache::isSafeName(std::string_view text) {
  if (text.empty() || text.size() > 128 || text.front() == '.') return false;
  return std::all_of(text.begin(), text.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.';
  });
}

// Only the version is lowered, so a hash written as "AB12..." and as "ab12..." finds the same
// file, while names keep their case.
std::string BundleCache::pathOf(std::string_view name, std::string_view version) const {
  return (fs::path(root_) / std::string(name) / lower(version)).string();
}

bool BundleCache::isCached(std::string_view name, std::string_view version) const {
  if (!isSafeName(name) || !isSafeName(version)) return false;
  // With an error code a missing or unreadable path simply counts as not cached instead of
  // throwing.
  std::error_code ec;
  return fs::is_regular_file(pathOf(name, version), ec);
}

std::vector<std::string> BundleCache::versions(std::string_view name) const {
  std::vector<std::string> out;
  if (!isSafeName(name)) return out;
  std::error_code ec;
  fs::path dir = fs::path(root_) / std::string(name);
  // A folder that does not exist sets ec at once, the loop body never runs, and the list comes
  // back empty.
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    if (it->is_regular_file(ec) && isSafeName(it->path().filename().string())) {
      out.push_back(it->path().filename().string());
    }
  }
  // Directory order is unspecified, so the names are sorted. The order is by character, which puts
  // "10" before "9".
  std::sort(out.begin(), out.end());
  return out;
}

BundleResult BundleCache::verify(std::string_view name, std::string_view version, Bytes bytes,
                                 const std::string& origin) const {
  // Only a version that looks like an MD5 can vouch for the content; for any other version the
  // archive checks below are all there is.
  if (Md5::isHash(version)) {
    std::string actual = Md5::hex(bytes.data(), bytes.size());
    if (actual != lower(version)) {
      return BundleResult::failure("bundle " + std::string(name) + " from " + origin +
                                   " is damaged or incomplete: content hash " + actual +
                                   ", expected " + lower(version));
    }
  }
  auto bundle = ContentBundle::fromBytes(std::move(bytes), origin);
  if (!bundle) return bundle;
  // Check every entry now, so a damaged bundle is refused as a whole instead of failing later.
  auto all = (*bundle)->loadAll();
  if (!all) return BundleResult::failure(all.error());
  return bundle;
}

BundleResult BundleCache::load(std::string_view name, std::string_view version) {
  if (!isSafeName(name) || !isSafeName(version)) {
    return BundleResult::failure("bad bundle name or version: " + std::string(name) + " " +
                                 std::string(version));
  }
  std::string path = pathOf(name, version);
  auto bytes = readFileBytes(path);
  if (!bytes) return BundleResult::failure(bytes.error());
  auto bundle = verify(name, version, std::move(*bytes), path);
  if (!bundle) {
    // Deleted, so a fetch downloads it again: a warning, not yet a failure.
    Log::warning(bundle.error() + "; removed from the cache");
    std::error_code ec;
    fs::remove(path, ec);
  }
  return bundle;
}

BundleResult BundleCache::store(std::string_view name, std::string_view version, Bytes bytes) {
  if (!isSafeName(name) || !isSafeName(version)) {
    return BundleResult::failure("bad bundle name or version: " + std::string(name) + " " +
                                 std::string(version));
  }
  // verify takes the bytes over, so a copy is kept for writing the file afterwards.
  Bytes copy = bytes;
  // Checked before anything is written, so a bad download does not replace a file already in the
  // cache.
  auto bundle = verify(name, version, std::move(bytes), pathOf(name, version));
  if (!bundle) return bundle;
  auto written = writeFileAtomically(pathOf(name, version), copy.data(), copy.size());
  if (!written) Log::error(written.error());  // still usable in memory for this run
  return bundle;
}

int BundleCache::removeOtherVersions(std::string_view name, std::string_view keepVersion) {
  int removed = 0;
  // Files are stored under lowered versions, so the version to keep is lowered as well; otherwise
  // an upper-case hash would match nothing and its own file would be removed.
  std::string keep = lower(keepVersion);
  for (const auto& version : versions(name)) {
    if (version == keep) continue;
    std::error_code ec;
    if (fs::remove(fs::path(root_) / std::string(name) / version, ec)) ++removed;
  }
  return removed;
}

// Returns either a fetch that is already done, from the cache or refused for a bad name, or one
// with a running request that done() will finish.
std::shared_ptr<BundleFetch> BundleCache::fetch(HttpClient& http, const std::string& url,
                                                std::string_view name, std::string_view version,
                                                const HttpOptions& options) {
  std::shared_ptr<BundleFetch> fetch(new BundleFetch());
  fetch->cache_ = this;
  fetch->name_ = std::string(name);
  fetch->version_ = std::string(version);
  // When load refuses the cached file, control falls through to the download below, which writes a
  // fresh copy.
  if (!version.empty() && isCached(name, version)) {
    auto cached = load(name, version);
    if (cached) {
      fetch->fromCache_ = true;
      fetch->done_ = true;
      fetch->result_ = std::move(cached);
      return fetch;
    }
  }
  // An empty version skips this test because nothing will be written under that name.
  if (!version.empty() && (!isSafeName(name) || !isSafeName(version))) {
    fetch->done_ = true;
    fetch->result_ = BundleResult::failure("bad bundle name or version: " + std::string(name) +
                                           " " + std::string(version));
    return fetch;
  }
  fetch->request_ = http.get(url, options);
  return fetch;
}

// The checking and storing happen inside the one call that first sees the request finished, so
// that call can take noticeably longer. Later calls return at once and leave the result alone.
bool BundleFetch::done() {
  if (done_) return true;
  if (!request_ || !request_->done()) return false;
  done_ = true;
  if (!request_->ok()) {
    result_ = BundleResult::failure(request_->error());
  } else if (version_.empty()) {
    result_ = cache_->verify(name_, version_, request_->takeBytes(), request_->url());
  } else {
    result_ = cache_->store(name_, version_, request_->takeBytes());
  }
  if (!result_) Log::error(result_.error());
  // The bytes were moved out and the result is settled, so the request can go; progress() answers
  // from done_ from now on.
  request_.reset();
  return true;
}

float BundleFetch::progress() const {
  if (fromCache_) return 0.0f;
  if (done_) return 1.0f;
  return request_ ? request_->progress() : 0.0f;
}

}  // namespace qv
