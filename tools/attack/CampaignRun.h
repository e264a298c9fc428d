#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "tools/attack/Campaign.h"
#include "tools/attack/Observer.h"
#include "tools/attack/ServerProcess.h"

namespace qv::attack {

// What every campaign does around its attack: a fresh server in a folder of its own, the
// observer beside it, and the closing figures.
class CampaignRun {
 public:
  CampaignRun(const CampaignOptions& options, std::string name);
  ~CampaignRun();

  // Starts the server (with `fileLimit` open files, 0: as inherited) and then the observer.
  std::string start(const std::string& settingsJson, std::size_t fileLimit = 0);
  ServerProcess& server() { return *server_; }
  Observer& observer() { return *observer_; }
  // The attack's length: the option, or the campaign's full or quick figure.
  double seconds(double full, double quick) const;
  bool quick() const { return options_.quick; }

  // Stops the observer and prints its figures; false when the attack or the observer failed.
  bool finish(bool attackHeld);

 private:
  CampaignOptions options_;
  std::string name_;
  std::filesystem::path folder_;
  bool ownFolder_ = false;
  std::unique_ptr<ServerProcess> server_;
  std::unique_ptr<Observer> observer_;
};

// The settings every campaign's server starts from (JSON members, without braces).
std::string baseSettings(bool quick);

}  // namespace qv::attack
