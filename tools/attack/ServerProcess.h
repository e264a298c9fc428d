#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <string>

namespace qv::attack {

// The real quorvent-server binary as a child process, on free loopback ports, with a settings
// file and (optionally) a lower limit of open files, so that its descriptor shares are small
// enough to fill.
class ServerProcess {
 public:
  ServerProcess(std::string binary, std::filesystem::path folder);
  ~ServerProcess();

  // Writes the settings, starts the server and waits for its "listening" line. "" on success.
  std::string start(const std::string& settingsJson, std::size_t fileLimit = 0);
  void kill();  // SIGKILL, at once
  void stop();  // SIGTERM: commits and ends
  // False once the process has ended (a crash shows here).
  bool running();

  std::uint16_t gamePort() const { return gamePort_; }
  std::uint16_t httpPort() const { return httpPort_; }
  pid_t pid() const { return pid_; }
  long rssKb() const;
  const std::filesystem::path& folder() const { return folder_; }
  std::filesystem::path db() const { return folder_ / "server.db"; }
  std::filesystem::path content() const { return folder_ / "content"; }

  // A small content directory in the game's formats, with a 1 MB bundle.
  static void writeContent(const std::filesystem::path& dir);

 private:
  std::string binary_;
  std::filesystem::path folder_;
  pid_t pid_ = -1;
  std::uint16_t gamePort_ = 0;
  std::uint16_t httpPort_ = 0;
};

}  // namespace qv::attack
