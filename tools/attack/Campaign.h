#pragma once

#include <cstddef>
#include <string>

namespace qv::attack {

struct CampaignOptions {
  std::string serverBinary;
  bool quick = false;   // the short version CI runs: small numbers, seconds each
  double seconds = 0;   // attack time; 0: the campaign's own (shorter when quick)
  int kills = 0;        // crash campaign; 0: 1000 (5 when quick)
  int clients = 5000;   // soak
  double minutes = 60;  // soak
  std::string folder;   // where servers keep their files (a temporary folder by default)
};

// Each campaign starts its own server, runs its attack beside the observer, prints its figures
// and returns false when something that must hold did not (a lost change, a refused observer,
// an attack the server did not end). Latency goals are printed as met / not met and never fail.
bool slowLorisHttp(const CampaignOptions& o);
bool slowLorisGame(const CampaignOptions& o);
bool idleLogins(const CampaignOptions& o);
bool storeFlood(const CampaignOptions& o);
bool requestFlood(const CampaignOptions& o, double timesTheLimit);
bool crashes(const CampaignOptions& o);
bool soak(const CampaignOptions& o);

}  // namespace qv::attack
