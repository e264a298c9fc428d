/*
 * Builds the server's settings from built-in defaults, JSON files and command-line flags.
 * parseServerSettings walks the arguments twice: the first pass loads the --config files, the
 * second applies the flags, so a flag wins wherever it stands on the line. applySettingsJson looks
 * up each JSON key in a table of setters that write straight into the settings, then checks the
 * ranges. Errors travel back as text, with "" for success, and the parsed settings are handed out
 * only when no step failed.
 */
#include "server/ServerSettings.h"

#include <charconv>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <type_traits>

namespace qv::server {
namespace {

// Accepts plain decimal digits from 0 to 65535 and leaves out untouched on failure. from_chars
// takes no sign or blank for an unsigned value and fails on empty text; comparing end with the end
// of the text refuses trailing characters, so "80x" fails although 80 was read.
bool parsePort(const std::string& text, std::uint16_t& out) {
  unsigned value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || value > 65535) return false;
  out = static_cast<std::uint16_t>(value);
  return true;
}

// Empty items are dropped, so "a,,b," gives "a" and "b". Blanks are kept: "a, b" gives "a" and "
// b".
std::vector<std::string> splitList(const std::string& text) {
  std::vector<std::string> out;
  std::string item;
  std::istringstream in(text);
  while (std::getline(in, item, ',')) {
    if (!item.empty()) out.push_back(item);
  }
  return out;
}

// The ranges every setting must keep, whichever way it was given.
std::string checkSettings(const ServerSettings& s) {
  // Returns the first rule broken, or "" when none is. Only applySettingsJson calls this: the
  // flags set none of the values tested here. A new flag for one of them would need a call of its
  // own.
  if (s.requestsPerSecond <= 0 || s.requestBurst < 1) return "request rate settings must be > 0";
  if (s.maxFrameBytes < 64) return "max_frame_bytes is too small";
  if (s.maxHttpHeaderBytes < 256) return "max_http_header_bytes is too small";
  if (s.loginTimeoutSeconds < 1 || s.httpIdleSeconds < 1) return "timeouts must be at least 1 s";
  if (s.gameIdleSeconds < 0.1 || s.httpHeaderSeconds < 0.1 || s.httpWriteSeconds < 0.1) {
    return "game_idle_s, http_header_s and http_write_s must be at least 0.1 s";
  }
  if (s.httpMinBytesPerSecond < 1) return "http_min_bytes_per_s must be at least 1";
  if (s.maxConnections < 1 || s.maxHttpConnections < 1 || s.maxConnectionsPerAddress < 1 ||
      s.maxHttpConnectionsPerAddress < 1) {
    return "connection limits must be at least 1";
  }
  if (s.newProfilesPerMinute < 0) return "new_profiles_per_minute must be >= 0 (0: no limit)";
  if (s.storeQueueMax < 1 || s.connectionPendingMax < 1) {
    return "store_queue_max and connection_pending_max must be at least 1";
  }
  if (s.storeMsPerSecond <= 0 || s.storeMsBurst <= 0) {
    return "store_ms_per_s and store_ms_burst must be > 0";
  }
  return "";
}

}  // namespace

// The defaults quoted in this text are copied by hand from ServerSettings and must change together
// with it, as must the list of flags with parseServerSettings.
std::string serverUsage() {
  return "usage: quorvent-server [--config FILE] [--content DIR] [--db PATH] [--host H]\n"
         "                       [--port N] [--http-port N] [--editors NAME,NAME] [--zone NAME]\n"
         "                       [--reimport-config] [--public-host H] [--public-port N]\n"
         "       quorvent-server --hash-name NAME\n"
         "       quorvent-server [--config FILE] [--db PATH] --export-config DIR\n"
         "  --config FILE    JSON settings: host, port, http_port, content, db, zone, editors,\n"
         "                   public_host, public_port, trust_unverified_reports and the\n"
         "                   limits (see server/README.md)\n"
         "  --content DIR    content directory served over HTTP; its configs are imported into "
         "the\n"
         "                   store when they change (records an editor changed are kept)\n"
         "  --db PATH        SQLite database file (created on first start)\n"
         "  --host H         address to listen on (default 127.0.0.1)\n"
         "  --port N         game port (0 picks a free one; default 9933)\n"
         "  --http-port N    content port (0 picks a free one; default 8080)\n"
         "  --editors LIST   comma-separated accounts allowed to edit the configuration: user\n"
         "                   names or their hashes as --hash-name prints them\n"
         "  --reimport-config  import the content's configs again, replacing edited records\n"
         "  --trust-unverified-reports  pay battle reports that carry no journal as they\n"
         "                   claim (clients older than journals; off: only replayed battles pay)\n"
         "  --hash-name NAME print the stored form (SHA-256) of a user name and exit\n"
         "  --export-config DIR  write the store's configuration records as data files to DIR\n"
         "  --zone NAME      the zone clients log in to (default Quorvent)\n"
         "  --public-host H  the game server's address as clients reach it, served in\n"
         "                   configs/gameconfig (default: the address listened on)\n"
         "  --public-port N  the game port as clients reach it (default: the port listened on)\n"
         "The first line of output is: listening game=PORT http=PORT\n";
}

// Changes s key by key as it goes. After an error, the keys handled before it have already been
// written, so the caller must not use s then.
std::string applySettingsJson(const std::string& text, ServerSettings& s) {
  using Json = nlohmann::json;
  // The last argument turns exceptions off: bad syntax gives a discarded value, which the next
  // line tests.
  nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) return "settings file is not a JSON object";
  // Makes a setter for a port. The number is read as an int first, because reading 65536 straight
  // into 16 bits would wrap to 0, which counts as a valid port.
  auto port = [](std::uint16_t& out) {
    return [&out](const Json& v) {
      int p = v.get<int>();
      if (p < 0 || p > 65535) return false;
      out = static_cast<std::uint16_t>(p);
      return true;
    };
  };
  // Makes a setter that takes its JSON type from the field it writes, so a double field asks for
  // get<double>() and the editors list for a vector of strings. The field is captured by
  // reference, so s must outlive the table.
  auto set = [](auto& out) {
    return [&out](const Json& v) {
      out = v.get<std::remove_reference_t<decltype(out)>>();
      return true;
    };
  };
  // Every key the file may hold; any other key is an error, so a typo never goes unnoticed.
  const std::map<std::string, std::function<bool(const Json&)>> keys = {
      {"host", set(s.host)},
      {"port", port(s.port)},
      {"http_port", port(s.httpPort)},
      {"content", set(s.contentDir)},
      {"db", set(s.dbPath)},
      {"zone", set(s.zone)},
      {"editors", set(s.editors)},
      {"public_host", set(s.publicHost)},
      {"public_port", port(s.publicPort)},
      {"requests_per_second", set(s.requestsPerSecond)},
      {"request_burst", set(s.requestBurst)},
      {"max_frame_bytes", set(s.maxFrameBytes)},
      {"max_connections", set(s.maxConnections)},
      {"max_http_connections", set(s.maxHttpConnections)},
      {"max_connections_per_address", set(s.maxConnectionsPerAddress)},
      {"max_http_connections_per_address", set(s.maxHttpConnectionsPerAddress)},
      {"new_profiles_per_minute", set(s.newProfilesPerMinute)},
      {"max_user_config_bytes", set(s.maxUserConfigBytes)},
      {"max_http_header_bytes", set(s.maxHttpHeaderBytes)},
      {"login_timeout_s", set(s.loginTimeoutSeconds)},
      {"http_idle_s", set(s.httpIdleSeconds)},
      {"game_idle_s", set(s.gameIdleSeconds)},
      {"http_header_s", set(s.httpHeaderSeconds)},
      {"http_write_s", set(s.httpWriteSeconds)},
      {"http_min_bytes_per_s", set(s.httpMinBytesPerSecond)},
      {"store_queue_max", set(s.storeQueueMax)},
      {"connection_pending_max", set(s.connectionPendingMax)},
      {"store_ms_per_s", set(s.storeMsPerSecond)},
      {"store_ms_burst", set(s.storeMsBurst)},
      {"trust_unverified_reports", set(s.trustUnverifiedReports)},
      {"ping_delay_ms", set(s.pingDelayMs)},
      {"ping_silent", set(s.pingSilent)},
  };
  try {
    for (auto& [key, value] : doc.items()) {
      auto it = keys.find(key);
      if (it == keys.end()) return "unknown setting \"" + key + "\"";
      // The setters made by set() return true or throw, so a false result can come only from a
      // port setter and the message fits.
      if (!it->second(value)) return "setting \"" + key + "\" is not a port";
    }
  } catch (const nlohmann::json::exception& e) {
    // get() throws when the JSON type does not match the field, such as text for a number.
    return std::string("settings file: wrong value type: ") + e.what();
  }
  // Checked after the loop, so the result does not depend on the order of keys, and values the
  // file left out are checked too.
  return checkSettings(s);
}

SettingsParse parseServerSettings(int argc, const char* const* argv) {
  SettingsParse out;
  ServerSettings s;
  // Skips the program name, so argc must be at least 1.
  std::vector<std::string> args(argv + 1, argv + argc);
  for (std::size_t i = 0; i < args.size(); ++i) {
    // Help ends the parse with settings empty. It is found at any position, unless a --config
    // before it has already failed.
    if (args[i] == "--help" || args[i] == "-h") {
      out.help = true;
      return out;
    }
    // Several --config files are applied in the order given to the same s, so a later file
    // overrides the keys it shares with an earlier one.
    if (args[i] == "--config") {
      if (i + 1 >= args.size()) {
        out.error = "--config needs a file";
        return out;
      }
      std::ifstream in(args[i + 1], std::ios::binary);
      if (!in) {
        out.error = "cannot read settings file " + args[i + 1];
        return out;
      }
      std::stringstream text;
      // An empty file leaves the text empty, which applySettingsJson refuses as not being a JSON
      // object.
      text << in.rdbuf();
      out.error = applySettingsJson(text.str(), s);
      if (!out.error.empty()) return out;
    }
  }
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& flag = args[i];
    // The two flags without a value come before the test for a following argument, so that either
    // may stand last.
    if (flag == "--reimport-config") {
      s.reimportConfig = true;
      continue;
    }
    if (flag == "--trust-unverified-reports") {
      s.trustUnverifiedReports = true;
      continue;
    }
    // A last argument that needs a value and one that is unknown look the same here, hence the
    // double message.
    if (i + 1 >= args.size()) {
      out.error = "unknown flag or missing value: " + flag;
      return out;
    }
    // Takes the next argument as the value, whatever it looks like, and moves i past it so that it
    // is not read as a flag.
    const std::string& value = args[++i];
    // The first pass has read the file; here the flag and its value are just stepped over, or they
    // would end up as an unknown flag.
    if (flag == "--config") {
      continue;
    } else if (flag == "--content") {
      s.contentDir = value;
    } else if (flag == "--db") {
      s.dbPath = value;
    } else if (flag == "--host") {
      s.host = value;
    } else if (flag == "--port") {
      if (!parsePort(value, s.port)) out.error = "--port needs a number from 0 to 65535";
    } else if (flag == "--http-port") {
      if (!parsePort(value, s.httpPort)) out.error = "--http-port needs a number from 0 to 65535";
    } else if (flag == "--editors") {
      // Replaces the list from the settings file instead of adding to it.
      s.editors = splitList(value);
    } else if (flag == "--zone") {
      s.zone = value;
    } else if (flag == "--public-host") {
      s.publicHost = value;
    } else if (flag == "--public-port") {
      if (!parsePort(value, s.publicPort)) {
        out.error = "--public-port needs a number from 0 to 65535";
      }
    } else if (flag == "--hash-name") {
      // This and --export-config are only recorded. The settings are still filled, and the caller
      // decides what to run.
      out.hashName = value;
    } else if (flag == "--export-config") {
      out.exportConfigDir = value;
    } else {
      out.error = "unknown flag " + flag;
    }
    // Tested after each flag, so the first error is the one reported and settings stays empty.
    if (!out.error.empty()) return out;
  }
  out.settings = s;
  return out;
}

}  // namespace qv::server
