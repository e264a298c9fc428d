#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>

namespace qv::server {

// configs/gameconfig as served: the "server" entry names the game server's real address, so
// neither scripts nor operators patch the file after the server has taken its port. Only the
// "ip" and "port" the file already holds are replaced; a file that is not such a JSON object is
// served as it stands. The result is kept until the file changes.
class ServedGameConfig {
 public:
  // host "": keep the file's "ip"; port 0: keep the file's "port".
  void setAddress(std::string host, std::uint16_t port);
  // The bytes to serve for the file at `path`; nullptr when it cannot be read.
  std::shared_ptr<const std::string> read(const std::filesystem::path& path);

  // The text with the address put in (unchanged when there is nothing to put).
  static std::string patch(const std::string& text, const std::string& host, std::uint16_t port);

 private:
  std::mutex mutex_;
  std::string host_;
  std::uint16_t port_ = 0;
  std::filesystem::path path_;
  std::int64_t mtime_ = 0;  // nanoseconds
  std::uintmax_t size_ = 0;
  std::shared_ptr<const std::string> bytes_;
};

}  // namespace qv::server
