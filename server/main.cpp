#include <cstdio>
#include <iostream>

#include "server/ServerApp.h"
#include "server/ServerLog.h"
#include "server/ServerSettings.h"

int main(int argc, char** argv) {
  using namespace qv::server;
  SettingsParse parsed = parseServerSettings(argc, argv);
  if (parsed.help) {
    std::cout << serverUsage();
    return 0;
  }
  if (!parsed.settings) {
    std::cerr << "quorvent-server: " << parsed.error << "\n" << serverUsage();
    return 2;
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
