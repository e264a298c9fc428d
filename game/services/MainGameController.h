#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Routine.h"
#include "engine/core/Singleton.h"

namespace qv {
class BundleCache;
class ContentBundle;
class HttpClient;
}  // namespace qv

// The start-up controller, created in "InitScene" and kept for the run: fetches the
// configuration file, checks the app's version, fetches the content bundles (from the device's
// cache when the hash matches) and the four data files, connects to the game server and opens
// the home scene after the first login. It also carries the values the screens hand to one
// another and the content-bundle registry.
class MainGameController : public qv::Singleton<MainGameController> {
 public:
  // One bundle named in the configuration file.
  struct DataAsset {
    std::string NameAsset;
    std::string ServerHash;
    std::string CacheHash;
    bool HaveCache = false;
    int32_t ServerVersion = 0;
    int32_t CacheVersion = 0;
  };

  // Makes the controller at the active scene's root; it starts loading at once. `http` and
  // `cache` are where the configuration and bundles come from; null: its own (cache under the
  // platform's data folder).
  static MainGameController* Create(std::shared_ptr<qv::HttpClient> http = nullptr,
                                    std::shared_ptr<qv::BundleCache> cache = nullptr);

  // --- content-bundle registry ---
  // Stores the bundle under the key (case-sensitive), replacing an earlier one.
  void AddAssetBundle(const std::string& key, std::shared_ptr<qv::ContentBundle> bundle);
  // The bundle stored under the key, or null.
  std::shared_ptr<qv::ContentBundle> GetAssetBundleByKey(const std::string& key) const;

  // Loaded bundles by key; never unloaded.
  std::map<std::string, std::shared_ptr<qv::ContentBundle>> DictionaryAssetBundle;

  // --- values handed between screens ---
  bool ShowEditor = true;
  // The login asks the server for the configuration records.
  bool GetDataConfig = true;
  int32_t TurnOfGame = 0;
  int32_t CurrentNodeCampaign = 0;
  // The seed the next campaign battle is played on, when one was issued (the game server's);
  // the battle takes it once. Without one the battle draws its own from the device's entropy.
  std::optional<uint64_t> BattleSeed;
  int32_t CountCheckNodeToShowAd = 0;
  // Boss ids of the node being played; absent before any node was chosen.
  std::optional<std::vector<int32_t>> CurrentListBoss;
  bool IsHaveAd = false;
  std::shared_ptr<qv::ContentBundle> MainAssetBundle;
  // Bundles of the configuration file missing from the device's cache (kept across retries).
  int countNewAsset = 0;
  // The node editor's canvas (its children are the editor's panels) and its entry point
  // (node, mode); both absent until the editor is built.
  qv::GameObject* canvasEditor = nullptr;
  std::function<void(int32_t, int32_t)> EditNode;
  // The editor's ShowGUI (its canvas and its camera); absent: the canvas alone is shown.
  std::function<void()> ShowEditorGUI;
  // The power countdown text for the screens ("04:59", empty at full power).
  std::string TextTimerPower;

  // --- settings ---
  // The app's version text compared with the configuration's "version_build".
  static inline std::string AppVersion;
  // Store pages of the app; empty: nothing to open.
  static inline std::string StoreUrlAndroid;
  static inline std::string StoreUrlIos;
  // Runs as a web build (uses "port_web").
  static inline bool IsWebBuild = false;

  // --- start-up ---
  std::string getUrlPathBundle(const std::string& bundle) const;
  // Local-settings name of a bundle's stored hash (before GetPlayerRef).
  static std::string getCacheAsset(const std::string& asset);
  // One entry per bundle of the "version" object, in its order; counts the missing ones.
  std::vector<DataAsset> getNewAssetDownload(const nlohmann::ordered_json& versionObject);
  // Decimal reading of a version ("1.2" or 1.2); 0 when it is not a number.
  static double ParseVersion(const nlohmann::ordered_json& value);
  // Run by the game-server client after the first login.
  void ConnectServerSuccess();
  void ShowTimerPower();
  void gotoAppStore();
  void OnEditNodeCampaign(int32_t node);
  void OnApplicationPause(bool pause);

  // Where the loading stands (for the app's report and tests).
  enum class Stage {
    Idle,
    LoadingConfig,
    ConfigFailed,
    OutOfDate,
    BadConfig,
    Bundles,
    BadBundle,
    DataFiles,
    BadDataFile,
    Connecting,
    LoggedIn
  };
  Stage stage() const { return stage_; }
  static const char* StageName(Stage stage);
  // Still waiting on the network: loading, or logged in with the home scene not open yet.
  bool IsStartingUp() const;

 protected:
  void awake() override;
  void start() override;
  void onDestroy() override;

 private:
  qv::Routine LoadingFromServer();
  qv::Routine WaitConfigThenStart();
  void StartGame();
  // The "Connection Error" alert whose "Try again" starts loading over; for every failed or
  // damaged download (configuration, bundle, data file). `error` goes to analytics.
  void ShowLoadFailure(const std::string& error);
  void ShowStatus(const std::string& text);
  void ShowProgress(float progress);
  qv::HttpClient& http();
  qv::BundleCache& cache();

  std::shared_ptr<qv::HttpClient> http_;
  std::shared_ptr<qv::BundleCache> cache_;
  Stage stage_ = Stage::Idle;
  bool started_ = false;
  qv::RoutineHandle powerRoutine_;
};
