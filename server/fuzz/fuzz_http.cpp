// Coverage-guided fuzzer for what reads the content server's requests: the head reader (Boost
// Beast's parser held to our limits), fed in pieces as a socket delivers them and across
// pipelined requests, and the resolver that maps each request's target to a file.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "server/ContentResolver.h"
#include "server/HttpRequestReader.h"

namespace {

namespace fs = std::filesystem;
using qv::server::ContentResolver;
using qv::server::HttpRequestReader;

constexpr std::size_t kMaxHead = 1024;

void check(bool condition) {
  if (!condition) std::abort();
}

// A small content directory with a file outside it and links that lead out.
struct Content {
  Content() {
    base = fs::temp_directory_path() / ("qv-fuzz-http-" + std::to_string(::getpid()));
    root = base / "content";
    fs::create_directories(root / "configs");
    fs::create_directories(root / "AssetBundlesExport" / "Android");
    std::ofstream(root / "configs" / "mapconfig") << "[]";
    std::ofstream(root / "AssetBundlesExport" / "Android" / "main") << "bundle";
    std::ofstream(base / "secret") << "outside";
    std::error_code ec;
    fs::create_symlink(base / "secret", root / "configs" / "out", ec);
    fs::create_directory_symlink(base, root / "AssetBundlesExport" / "up", ec);
    root = fs::canonical(root);
  }
  ~Content() {
    std::error_code ec;
    fs::remove_all(base, ec);
  }
  fs::path base;
  fs::path root;
};

const Content& content() {
  static const Content c;
  return c;
}

bool inside(const fs::path& path, const fs::path& root) {
  auto p = path.begin();
  for (auto r = root.begin(); r != root.end(); ++r, ++p) {
    if (p == path.end() || *p != *r) return false;
  }
  return p != path.end();
}

void checkTarget(const ContentResolver& resolver, const std::string& target) {
  auto file = resolver.resolve(target);
  if (!file) return;
  check(inside(file->path, content().root));
  check(fs::is_regular_file(file->path));
  auto top = *fs::relative(file->path, content().root).begin();
  check(top == "configs" || top == "AssetBundlesExport");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  static const ContentResolver resolver(content().root);
  // First byte: how to chop the rest into reads.
  const std::size_t chunk = static_cast<std::size_t>(data[0] % 31) + 1;
  const std::string stream(reinterpret_cast<const char*>(data + 1), size - 1);

  HttpRequestReader reader(kMaxHead);
  std::string buffer;
  std::size_t head = 0;  // bytes of the present head consumed
  for (std::size_t pos = 0; pos < stream.size(); pos += chunk) {
    buffer.append(stream, pos, chunk);
    while (!buffer.empty()) {
      std::size_t used = reader.feed(buffer);
      check(used <= buffer.size());
      buffer.erase(0, used);
      head += used;
      auto status = reader.status();
      if (status == HttpRequestReader::Status::NeedMore) {
        // An unfinished head is never longer than the limit.
        check(head + buffer.size() < kMaxHead);
        break;
      }
      if (status != HttpRequestReader::Status::Ready) {
        check(reader.feed(buffer) == 0);  // a refusal is final
        return 0;
      }
      check(head > 0 && head <= kMaxHead);
      check(!reader.request().method.empty());
      checkTarget(resolver, reader.request().target);
      reader.reset();  // the next request of a pipeline
      head = 0;
    }
  }
  // Every target the stream could name, taken whole.
  checkTarget(resolver, stream);
  return 0;
}
