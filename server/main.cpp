#include <cstdio>
#include <filesystem>
#include <iostream>

#include "game/rules/RulesLog.h"
#include "server/ContentImport.h"
#include "server/EditorRules.h"
#include "server/ServerApp.h"
#include "server/ServerLog.h"
#include "server/ServerSettings.h"
#include "server/Store.h"

int main(int argc, char** argv) {
  using namespace qv::server;
  // The battle rules' warnings about records (a gift that is not JSON, ...) go to the log.
  qv::rules::RulesLog::setWarningSink(
      [](std::string_view text) { ServerLog::warning("records: " + std::string(text)); });
  SettingsParse parsed = parseServerSettings(argc, argv);
  if (parsed.help) {
    std::cout << serverUsage();
    return 0;
  }
  if (!parsed.settings) {
    std::cerr << "quorvent-server: " << parsed.error << "\n" << serverUsage();
    return 2;
  }
  if (parsed.hashName) {
    // What the server stores for a user name; --editors and "editors" take it as well.
    std::cout << EditorRules::storedNameOf(*parsed.hashName) << "\n";
    return 0;
  }
  if (parsed.exportConfigDir) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(parsed.settings->dbPath, ec)) {
      std::cerr << "quorvent-server: there is no database " << parsed.settings->dbPath << "\n";
      return 2;
    }
    std::string error;
    auto store = Store::open(parsed.settings->dbPath, error);
    if (!store) {
      std::cerr << "quorvent-server: " << error << "\n";
      return 1;
    }
    error = ContentImport::exportTo(*store, *parsed.exportConfigDir);
    if (!error.empty()) {
      std::cerr << "quorvent-server: " << error << "\n";
      return 1;
    }
    std::cout << "wrote the configuration records to " << *parsed.exportConfigDir << "\n";
    return 0;
  }
  {
    // Without its content the server would serve an empty campaign: refuse before anything.
    std::string error;
    if (!ContentImport::read(parsed.settings->contentDir, error)) {
      std::cerr << "quorvent-server: " << error << "\n";
      return 2;
    }
  }
  ServerApp app(*parsed.settings);
  std::string error = app.open();
  if (!error.empty()) {
    ServerLog::error("quorvent-server: " + error);
    return 1;
  }
  std::printf("listening game=%u http=%u\n", unsigned(app.gamePort()), unsigned(app.httpPort()));
  std::fflush(stdout);
  ServerLog::info("quorvent-server: zone " + parsed.settings->zone + ", content " +
                  parsed.settings->contentDir + ", database " + parsed.settings->dbPath);
  app.run(true);
  return 0;
}
