/*
 * Turns a request target into a file below the content root, or into nothing. resolve() works in
 * two stages: it first checks the text (query cut off, percent-decoding, segments, top folder),
 * then asks the file system where the path really leads and checks that place against the root.
 * The second stage relies on root_ being canonical, which the constructor ensures.
 */
#include "server/ContentResolver.h"

#include <vector>

namespace qv::server {
namespace {

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Percent-decodes a path, refusing encodings of the characters that shape a path.
std::optional<std::string> decodePath(std::string_view in) {
  std::string out;
  for (std::size_t i = 0; i < in.size(); ++i) {
    char c = in[i];
    if (c == '%') {
      // Both digits must be there: "%41" decodes to 4 * 16 + 1 = 65, 'A', while "%4" at the end is
      // refused.
      if (i + 2 >= in.size()) return std::nullopt;
      int hi = hexValue(in[i + 1]);
      int lo = hexValue(in[i + 2]);
      if (hi < 0 || lo < 0) return std::nullopt;
      char decoded = static_cast<char>(hi * 16 + lo);
      // Refusing an encoded '%' as well means the result never holds a fresh escape: "%252e" stops
      // at "%25".
      if (decoded == '.' || decoded == '/' || decoded == '\\' || decoded == '\0' ||
          decoded == '%') {
        return std::nullopt;
      }
      out.push_back(decoded);
      i += 2;
    } else {
      out.push_back(c);
    }
  }
  return out;
}

// Compares whole path components, so with root /srv/content the path /srv/content2/a is outside,
// though its text begins the same. Both paths must be canonical.
bool isInside(const std::filesystem::path& path, const std::filesystem::path& root) {
  auto p = path.begin();
  for (auto r = root.begin(); r != root.end(); ++r, ++p) {
    if (p == path.end() || *p != *r) return false;
  }
  return p != path.end();  // strictly below the root
}

}  // namespace

ContentResolver::ContentResolver(const std::filesystem::path& root) {
  std::error_code ec;
  auto canonical = std::filesystem::canonical(root, ec);
  // On failure root_ stays empty, and resolve() then refuses every target.
  if (!ec && std::filesystem::is_directory(canonical, ec)) root_ = canonical;
}

std::optional<ContentResolver::File> ContentResolver::resolve(std::string_view target) const {
  if (root_.empty()) return std::nullopt;
  // Origin form only ("/..."); drop a query or fragment.
  if (target.empty() || target[0] != '/') return std::nullopt;
  // Cut before decoding, so an encoded "%3f" stays part of the file name instead of starting a
  // query.
  std::size_t cut = target.find_first_of("?#");
  if (cut != std::string_view::npos) target = target.substr(0, cut);
  auto decoded = decodePath(target.substr(1));
  if (!decoded) return std::nullopt;
  const std::string& rel = *decoded;
  // Catches these characters when sent raw; decodePath refuses only their encoded forms.
  if (rel.find('\0') != std::string::npos || rel.find('\\') != std::string::npos) {
    return std::nullopt;
  }
  std::vector<std::string> segments;
  std::size_t start = 0;
  while (true) {
    std::size_t slash = rel.find('/', start);
    std::string seg =
        rel.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    // An empty segment comes from a doubled or trailing slash, or from the bare target "/".
    if (seg.empty() || seg == "." || seg == "..") return std::nullopt;
    segments.push_back(seg);
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  if (segments.size() < 2) return std::nullopt;
  const std::string& top = segments[0];
  if (top != "configs" && top != "AssetBundlesExport") return std::nullopt;

  std::filesystem::path candidate = root_;
  for (const std::string& seg : segments)
    candidate /= seg;
  std::error_code ec;
  // Follows symbolic links and fails when the file does not exist, so the check below judges the
  // real location.
  auto real = std::filesystem::canonical(candidate, ec);
  if (ec || !isInside(real, root_) || !std::filesystem::is_regular_file(real, ec)) {
    return std::nullopt;
  }
  File file;
  file.path = real;
  std::string ext = real.extension().string();
  if (top == "configs" || ext == ".json") {
    file.contentType = "application/json";
  } else if (ext == ".png") {
    file.contentType = "image/png";
  } else {
    file.contentType = "application/octet-stream";
  }
  return file;
}

}  // namespace qv::server
