#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Singleton.h"

namespace qv {
class ContentBundle;
}

// The start-up controller, created in "InitScene" and kept for the run.
//
// This file holds its content-bundle registry and the battle state the pool reads; the start-up
// sequence (configuration file, bundle download, version check, server connection) is added here
// later.
class MainGameController : public qv::Singleton<MainGameController> {
 public:
  // --- content-bundle registry ---
  // Stores the bundle under the key (case-sensitive), replacing an earlier one.
  void AddAssetBundle(const std::string& key, std::shared_ptr<qv::ContentBundle> bundle);
  // The bundle stored under the key, or null.
  std::shared_ptr<qv::ContentBundle> GetAssetBundleByKey(const std::string& key) const;

  // Loaded bundles by key; never unloaded.
  std::map<std::string, std::shared_ptr<qv::ContentBundle>> DictionaryAssetBundle;

  // --- battle state chosen on the map ---
  // Boss ids of the node being played; absent before any node was chosen.
  std::optional<std::vector<int32_t>> CurrentListBoss;
  // Campaign node being played and its move limit.
  int32_t CurrentNodeCampaign = 0;
  int32_t CurrentTurnCampaign = 0;
  // Battles counted towards the next end-of-battle video.
  int32_t CountCheckNodeToShowAd = 0;

  // --- start-up sequence: to be added ---
};
