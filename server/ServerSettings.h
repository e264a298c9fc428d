#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qv::server {

// Everything the server can be told, from a JSON settings file (--config) and command-line flags;
// flags win over the file.
struct ServerSettings {
  std::string host = "127.0.0.1";
  std::uint16_t port = 9933;      // game connections; 0 picks a free port
  std::uint16_t httpPort = 8080;  // content over HTTP; 0 picks a free port
  std::string contentDir = "content";
  std::string dbPath = "data/quorvent.db";
  std::string zone = "Quorvent";
  // The game server's address as clients must reach it, written into the served
  // configs/gameconfig. Empty / 0: the bound address (when it is not a wildcard) and port.
  std::string publicHost;
  std::uint16_t publicPort = 0;

  // Per-connection token bucket for requests.
  double requestsPerSecond = 50.0;
  double requestBurst = 100.0;
  std::size_t maxFrameBytes = 1024 * 1024;
  std::size_t maxOutgoingBytes = 8 * 1024 * 1024;  // unsent answers before a slow reader is dropped
  // Connections; each is also held to its share of the process's descriptors.
  std::size_t maxConnections = 20000;      // game connections
  std::size_t maxHttpConnections = 20000;  // content connections
  std::size_t maxConnectionsPerAddress = 64;
  std::size_t maxHttpConnectionsPerAddress = 64;
  double newProfilesPerMinute = 30;  // per address (and the burst); 0: no limit
  std::size_t maxUserConfigBytes = 4096;
  std::size_t maxHttpHeaderBytes = 8192;
  int loginTimeoutSeconds = 30;   // a game connection must log in within this
  int httpIdleSeconds = 30;       // an HTTP connection waiting for a request is closed after this
  double gameIdleSeconds = 25;    // a logged-in connection silent this long is closed (pings: 5 s)
  double httpHeaderSeconds = 10;  // a request's header must be whole this long after its first byte
  double httpWriteSeconds = 30;   // a response must drain within this, plus the time below
  double httpMinBytesPerSecond = 32768;  // ... one more second for every this many bytes
  // Work for the store thread.
  std::size_t storeQueueMax = 2048;       // commands waiting, all connections together
  std::size_t connectionPendingMax = 16;  // one connection's commands waiting; then it is not read
  double storeMsPerSecond = 50;           // store time one account may use, on average
  double storeMsBurst = 1000;             // ... and at once

  // Content and editing: the accounts allowed to edit the configuration (user names, or the
  // 64-digit hashes that `--hash-name` prints), and whether this start replaces the records an
  // editor changed with the content's own (`--reimport-config`).
  std::vector<std::string> editors;
  bool reimportConfig = false;

  // Campaign reports: a report without the battle's journal (a client older than journals) is
  // refused unless this is on; then it is paid as it claims. Reports with a journal are always
  // replayed and paid only for what the replay earned.
  bool trustUnverifiedReports = false;

  // Test settings: make the ping answer late or never.
  int pingDelayMs = 0;
  bool pingSilent = false;
};

struct SettingsParse {
  std::optional<ServerSettings> settings;  // empty on error or --help
  bool help = false;
  std::string error;
  // One-off operator actions instead of serving: print the stored form of a user name, or
  // write the store's configuration records as data files into a folder.
  std::optional<std::string> hashName;
  std::optional<std::string> exportConfigDir;
};

// Reads --config FILE first (if given), then applies the other flags on top.
SettingsParse parseServerSettings(int argc, const char* const* argv);
// Applies one JSON settings document to `settings`; returns an error text or "".
std::string applySettingsJson(const std::string& text, ServerSettings& settings);
std::string serverUsage();

}  // namespace qv::server
