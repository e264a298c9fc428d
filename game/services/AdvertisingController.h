#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/core/Singleton.h"

namespace qv {
class AdvertisingSdk;
struct AdError;
struct AdEvent;
struct AdReward;
}  // namespace qv

// Asks the advertising service for rewarded videos by placement ("end_game") and runs the
// caller's action when the shown video is closed. Created in "InitScene", kept for the run.
class AdvertisingController : public qv::Singleton<AdvertisingController> {
 public:
  // Makes the controller at the active scene's root; `sdk` null: a service with the default
  // settings on the current engine.
  static AdvertisingController* Create(std::shared_ptr<qv::AdvertisingSdk> sdk = nullptr);

  void RequestVideo(const std::string& type);
  void ShowVideo(const std::string& type, std::function<void()> action);

  qv::AdvertisingSdk& Sdk();

  std::function<void()> callbackVideo;

 protected:
  void awake() override;
  void start() override;
  void onEnable() override;
  void onDisable() override;

 private:
  void onConfigurationLoaded();
  void onConfigurationFailed(const qv::AdError& error);
  void onAdClosed(const qv::AdEvent& event);

  std::shared_ptr<qv::AdvertisingSdk> sdk_;
  int listener_ = 0;
};
