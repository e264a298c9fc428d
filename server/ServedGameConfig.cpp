/*
 * Serves a JSON configuration with the game server's address filled in, and caches the result
 * under the file's path, time and size. One mutex guards both address and cache, so bytes are
 * never built from a half-changed address.
 */
#include "server/ServedGameConfig.h"

#include <sys/stat.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace qv::server {

void ServedGameConfig::setAddress(std::string host, std::uint16_t port) {
  std::lock_guard<std::mutex> lock(mutex_);
  host_ = std::move(host);
  port_ = port;
  // The file itself has not changed, so only dropping the cache makes the next read use the new
  // address.
  bytes_.reset();
}

std::string ServedGameConfig::patch(const std::string& text, const std::string& host,
                                    std::uint16_t port) {
  // Parsing without exceptions yields a discarded value on bad JSON; the ordered type keeps the
  // file's key order.
  auto config = nlohmann::ordered_json::parse(text, nullptr, false);
  if (config.is_discarded() || !config.is_object()) return text;
  auto server = config.find("server");
  if (server == config.end() || !server->is_object()) return text;
  bool changed = false;
  auto ip = server->find("ip");
  if (!host.empty() && ip != server->end() && ip->is_string() && *ip != host) {
    *ip = host;
    changed = true;
  }
  auto p = server->find("port");
  if (port != 0 && p != server->end() && p->is_number_integer() && *p != port) {
    *p = port;
    changed = true;
  }
  // Without a change the original text is returned, so its formatting survives.
  return changed ? config.dump(1) : text;
}

std::shared_ptr<const std::string> ServedGameConfig::read(const std::filesystem::path& path) {
  // One stat a request: the file's time and size tell whether the kept bytes still hold.
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return nullptr;
  // Seconds and nanoseconds in one number: 5 s and 20 ns give 5000000020.
  const std::int64_t mtime =
      static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec;
  const auto size = static_cast<std::uintmax_t>(info.st_size);
  std::lock_guard<std::mutex> lock(mutex_);
  if (bytes_ && path == path_ && mtime == mtime_ && size == size_) return bytes_;
  std::ifstream in(path, std::ios::binary);
  if (!in) return nullptr;
  std::stringstream text;
  text << in.rdbuf();
  // A configuration is a few kilobytes; anything far larger is not one and is served as is.
  constexpr std::uintmax_t kMaxParsed = 4 * 1024 * 1024;
  std::string body = text.str();
  if (body.size() <= kMaxParsed) body = patch(body, host_, port_);
  path_ = path;
  mtime_ = mtime;
  size_ = size;
  // A new string replaces the old one, so a response still holding the earlier pointer keeps its
  // bytes.
  bytes_ = std::make_shared<const std::string>(std::move(body));
  return bytes_;
}

}  // namespace qv::server
