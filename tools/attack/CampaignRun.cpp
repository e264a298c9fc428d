/*
 * Surrounds an attack with a server process, an observer and a final verdict. start() launches the
 * server first, since the observer is built from the ports it reports, and passes errors on as
 * text, empty for success. finish() stops the observer before the server and combines the attack's
 * result, the observer's report and whether the server was still running.
 */
#include "tools/attack/CampaignRun.h"

#include <unistd.h>

#include <cstdio>
#include <random>

namespace qv::attack {

std::string baseSettings(bool quick) {
  // The defaults, but for deadlines short enough to be seen within a quick run.
  return quick ? R"("zone": "Quorvent", "login_timeout_s": 1, "http_idle_s": 1,
      "http_header_s": 1, "game_idle_s": 2)"
               : R"("zone": "Quorvent")";
}

CampaignRun::CampaignRun(const CampaignOptions& options, std::string name)
    : options_(options), name_(std::move(name)) {
  if (options_.folder.empty()) {
    std::random_device rd;
    folder_ = std::filesystem::temp_directory_path() /
              ("qv-attack-" + std::to_string(::getpid()) + "-" + std::to_string(rd()));
    ownFolder_ = true;
  } else {
    folder_ = std::filesystem::path(options_.folder) / name_;
  }
  server_ = std::make_unique<ServerProcess>(options_.serverBinary, folder_);
  std::printf("== %s%s\n", name_.c_str(), options_.quick ? " (quick)" : "");
  std::fflush(stdout);
}

CampaignRun::~CampaignRun() {
  observer_.reset();
  server_.reset();
  if (ownFolder_) {
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
  }
}

std::string CampaignRun::start(const std::string& settingsJson, std::size_t fileLimit) {
  std::string error = server_->start(settingsJson, fileLimit);
  if (!error.empty()) return error;
  observer_ = std::make_unique<Observer>(server_->gamePort(), server_->httpPort());
  return observer_->start();
}

double CampaignRun::seconds(double full, double quick) const {
  // An explicit length wins even in a quick run: with the option at 10, seconds(20, 3) gives 10.
  if (options_.seconds > 0) return options_.seconds;
  return options_.quick ? quick : full;
}

bool CampaignRun::finish(bool attackHeld) {
  bool observed = true;
  // Without an observer, as after a failed server start, this part of the verdict stays true.
  if (observer_) {
    observer_->stop();
    observed = observer_->report(50);
  }
  // Asked before stop(), after which a server that survived could not be told from one that died.
  bool running = server_->running();
  server_->stop();
  bool ok = attackHeld && observed && running;
  if (!running) std::printf("  the server is not running any more\n");
  std::printf("  %s: %s\n", name_.c_str(), ok ? "held" : "FAILED");
  if (!ok && ownFolder_) {
    ownFolder_ = false;  // kept for a look at the server's log
    std::printf("  the server's files: %s\n", folder_.c_str());
  }
  std::fflush(stdout);
  return ok;
}

}  // namespace qv::attack
