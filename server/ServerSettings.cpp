#include "server/ServerSettings.h"

#include <charconv>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace qv::server {
namespace {

bool parsePort(const std::string& text, std::uint16_t& out) {
  unsigned value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || value > 65535) return false;
  out = static_cast<std::uint16_t>(value);
  return true;
}

std::vector<std::string> splitList(const std::string& text) {
  std::vector<std::string> out;
  std::string item;
  std::istringstream in(text);
  while (std::getline(in, item, ',')) {
    if (!item.empty()) out.push_back(item);
  }
  return out;
}

}  // namespace

std::string serverUsage() {
  return "usage: quorvent-server [--config FILE] [--content DIR] [--db PATH] [--host H]\n"
         "                       [--port N] [--http-port N] [--editors NAME,NAME] [--zone NAME]\n"
         "                       [--reimport-config]\n"
         "       quorvent-server --hash-name NAME\n"
         "       quorvent-server [--config FILE] [--db PATH] --export-config DIR\n"
         "  --config FILE    JSON settings: host, port, http_port, content, db, zone, editors,\n"
         "                   requests_per_second, request_burst, max_frame_bytes,\n"
         "                   max_connections, max_user_config_bytes, login_timeout_s,\n"
         "                   http_idle_s, trust_unverified_reports, ping_delay_ms,\n"
         "                   ping_silent, arena_* (README)\n"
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
         "The first line of output is: listening game=PORT http=PORT\n";
}

std::string applySettingsJson(const std::string& text, ServerSettings& s) {
  nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) return "settings file is not a JSON object";
  try {
    for (auto& [key, value] : doc.items()) {
      if (key == "host") {
        s.host = value.get<std::string>();
      } else if (key == "port" || key == "http_port") {
        int p = value.get<int>();
        if (p < 0 || p > 65535) return "setting \"" + key + "\" is not a port";
        (key == "port" ? s.port : s.httpPort) = static_cast<std::uint16_t>(p);
      } else if (key == "content") {
        s.contentDir = value.get<std::string>();
      } else if (key == "db") {
        s.dbPath = value.get<std::string>();
      } else if (key == "zone") {
        s.zone = value.get<std::string>();
      } else if (key == "editors") {
        s.editors = value.get<std::vector<std::string>>();
      } else if (key == "requests_per_second") {
        s.requestsPerSecond = value.get<double>();
      } else if (key == "request_burst") {
        s.requestBurst = value.get<double>();
      } else if (key == "max_frame_bytes") {
        s.maxFrameBytes = value.get<std::size_t>();
      } else if (key == "max_connections") {
        s.maxConnections = value.get<std::size_t>();
      } else if (key == "max_user_config_bytes") {
        s.maxUserConfigBytes = value.get<std::size_t>();
      } else if (key == "login_timeout_s") {
        s.loginTimeoutSeconds = value.get<int>();
      } else if (key == "http_idle_s") {
        s.httpIdleSeconds = value.get<int>();
      } else if (key == "trust_unverified_reports") {
        s.trustUnverifiedReports = value.get<bool>();
      } else if (key == "ping_delay_ms") {
        s.pingDelayMs = value.get<int>();
      } else if (key == "ping_silent") {
        s.pingSilent = value.get<bool>();
      } else {
        bool known = false;
        std::string error = applyArenaSetting(key, value, s.arena, known);
        if (!known) return "unknown setting \"" + key + "\"";
        if (!error.empty()) return error;
      }
    }
  } catch (const nlohmann::json::exception& e) {
    return std::string("settings file: wrong value type: ") + e.what();
  }
  if (s.requestsPerSecond <= 0 || s.requestBurst < 1) return "request rate settings must be > 0";
  if (s.maxFrameBytes < 64) return "max_frame_bytes is too small";
  if (s.loginTimeoutSeconds < 1 || s.httpIdleSeconds < 1) return "timeouts must be at least 1 s";
  return checkArenaSettings(s.arena);
}

SettingsParse parseServerSettings(int argc, const char* const* argv) {
  SettingsParse out;
  ServerSettings s;
  std::vector<std::string> args(argv + 1, argv + argc);
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--help" || args[i] == "-h") {
      out.help = true;
      return out;
    }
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
      text << in.rdbuf();
      out.error = applySettingsJson(text.str(), s);
      if (!out.error.empty()) return out;
    }
  }
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& flag = args[i];
    if (flag == "--reimport-config") {
      s.reimportConfig = true;
      continue;
    }
    if (flag == "--trust-unverified-reports") {
      s.trustUnverifiedReports = true;
      continue;
    }
    if (i + 1 >= args.size()) {
      out.error = "unknown flag or missing value: " + flag;
      return out;
    }
    const std::string& value = args[++i];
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
      s.editors = splitList(value);
    } else if (flag == "--zone") {
      s.zone = value;
    } else if (flag == "--hash-name") {
      out.hashName = value;
    } else if (flag == "--export-config") {
      out.exportConfigDir = value;
    } else {
      out.error = "unknown flag " + flag;
    }
    if (!out.error.empty()) return out;
  }
  out.settings = s;
  return out;
}

}  // namespace qv::server
