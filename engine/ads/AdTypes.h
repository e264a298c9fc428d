#pragma once

#include <string>
#include <utility>
#include <vector>

namespace qv {

// What the advertising service says about one ad.
struct AdEvent {
  std::string placement;
  std::string adUnit = "rewarded_video";
  std::string detail;  // error text, empty otherwise
  std::string describe() const;
};

struct AdError {
  std::string message;
  int code = 0;
  std::vector<std::pair<std::string, std::string>> subErrors;
};

struct AdReward {
  std::string placement;
  std::string name = "reward";
  int amount = 1;
  std::string describe() const;
};

// The stand-in service's set-up: which placements it fills and how long a video takes.
struct AdSettings {
  std::vector<std::string> placements{"end_game"};
  // Real seconds from a load request to a ready video.
  double loadSeconds = 0.5;
  // Real seconds a video plays before its reward is validated.
  double videoSeconds = 5.0;
};

}  // namespace qv
