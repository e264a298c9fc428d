// quorvent-attack: runs attack campaigns against a real quorvent-server on loopback, each with a
// well-behaved observer beside it, and prints their figures.
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "tools/attack/Campaign.h"

namespace {

using qv::attack::CampaignOptions;

struct Entry {
  const char* name;
  std::function<bool(const CampaignOptions&)> run;
  bool byDefault;
};

const std::vector<Entry>& campaigns() {
  static const std::vector<Entry> all = {
      {"slowloris-http", qv::attack::slowLorisHttp, true},
      {"slowloris-game", qv::attack::slowLorisGame, true},
      {"idle-logins", qv::attack::idleLogins, true},
      {"store-flood", qv::attack::storeFlood, true},
      {"flood-2x", [](const CampaignOptions& o) { return qv::attack::requestFlood(o, 2); }, true},
      {"flood-4x", [](const CampaignOptions& o) { return qv::attack::requestFlood(o, 4); }, true},
      {"flood-100x", [](const CampaignOptions& o) { return qv::attack::requestFlood(o, 100); },
       true},
      {"crash", qv::attack::crashes, true},
      {"soak", qv::attack::soak, false},
  };
  return all;
}

void usage() {
  std::printf(
      "usage: quorvent-attack [--server BIN] [--campaign NAME[,NAME...]] [--quick] [--seconds S]\n"
      "                       [--kills N] [--clients N] [--minutes M] [--folder DIR]\n"
      "  --server BIN     the quorvent-server binary (default: the one built beside this tool)\n"
      "  --campaign LIST  campaigns to run (default: all but soak):\n"
      "                   slowloris-http, slowloris-game, idle-logins, store-flood, flood-2x,\n"
      "                   flood-4x, flood-100x, crash, soak\n"
      "  --quick          small numbers and short deadlines, seconds each (what CI runs)\n"
      "  --seconds S      attack time of each campaign (default: its own)\n"
      "  --kills N        crash campaign: kill -9 this many times (default 1000; quick 5)\n"
      "  --clients N      soak: players (default 5000)\n"
      "  --minutes M      soak: length (default 60)\n"
      "  --folder DIR     keep the servers' files there (default: temporary, removed)\n"
      "Exits 1 when a campaign did not hold (a lost change, a locked-out observer, an attack the\n"
      "server did not end); latency goals are printed as met or not met.\n");
}

}  // namespace

int main(int argc, char** argv) {
  CampaignOptions o;
#ifdef QV_SERVER_BINARY
  o.serverBinary = QV_SERVER_BINARY;
#endif
  std::vector<std::string> chosen;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto value = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
    if (a == "--server") {
      o.serverBinary = value();
    } else if (a == "--campaign") {
      std::stringstream list(value());
      std::string name;
      while (std::getline(list, name, ','))
        if (!name.empty()) chosen.push_back(name);
    } else if (a == "--quick") {
      o.quick = true;
    } else if (a == "--seconds") {
      o.seconds = std::atof(value().c_str());
    } else if (a == "--kills") {
      o.kills = std::atoi(value().c_str());
    } else if (a == "--clients") {
      o.clients = std::atoi(value().c_str());
    } else if (a == "--minutes") {
      o.minutes = std::atof(value().c_str());
    } else if (a == "--folder") {
      o.folder = value();
    } else {
      usage();
      return a == "--help" || a == "-h" ? 0 : 2;
    }
  }
  if (o.serverBinary.empty()) {
    std::fprintf(stderr, "quorvent-attack: --server BIN is needed\n");
    return 2;
  }
  for (const std::string& name : chosen) {
    bool known = false;
    for (const Entry& e : campaigns())
      known = known || name == e.name;
    if (!known) {
      std::fprintf(stderr, "quorvent-attack: unknown campaign %s\n", name.c_str());
      return 2;
    }
  }
  // Attacks hold thousands of connections: take every descriptor the hard limit allows.
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_NOFILE, &limit);
  }
  std::vector<std::string> failed;
  for (const Entry& e : campaigns()) {
    bool wanted = chosen.empty() ? e.byDefault
                                 : std::find(chosen.begin(), chosen.end(), e.name) != chosen.end();
    if (wanted && !e.run(o)) failed.push_back(e.name);
  }
  if (failed.empty()) {
    std::printf("quorvent-attack: every campaign held\n");
    return 0;
  }
  std::printf("quorvent-attack: FAILED:");
  for (const std::string& f : failed)
    std::printf(" %s", f.c_str());
  std::printf("\n");
  return 1;
}
