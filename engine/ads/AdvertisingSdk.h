#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/ads/AdTypes.h"
#include "engine/core/ObjRef.h"

namespace qv {

class Button;
class Engine;
class GameObject;
class Text;

// A small stand-in for a rewarded-video advertising service. A video is an in-game overlay with
// a countdown and a close button; the reward is validated when the countdown ends, and closing
// the overlay reports the ad closed. Everything runs on the main thread: notifications are
// delivered from a frame hook, never from inside the call that caused them (except the overlay's
// own presses, which arrive from input).
//
// Destroy the service before its engine.
class AdvertisingSdk {
 public:
  struct Listener {
    std::function<void()> onConfigurationLoaded;
    std::function<void(const AdError&)> onConfigurationFailed;
    std::function<void(const AdEvent&)> onAdClicked;
    std::function<void(const AdEvent&)> onAdError;
    std::function<void(const AdReward&)> onRewardVideoValidated;
    std::function<void(const AdEvent&)> onAdClosed;
  };

  explicit AdvertisingSdk(Engine& engine, AdSettings settings = {});
  ~AdvertisingSdk();
  AdvertisingSdk(const AdvertisingSdk&) = delete;
  AdvertisingSdk& operator=(const AdvertisingSdk&) = delete;

  // Reads the configuration; the result is reported on the next frame. Later calls do nothing.
  void initialize();
  bool isInitialized() const { return state_ == State::Ready; }

  int addListener(Listener listener);
  void removeListener(int id);

  bool isRewardedVideoReady(const std::string& placement) const;
  // Starts loading a video; ready after AdSettings::loadSeconds, or an ad error when the
  // placement is not served or the service is not configured.
  void loadRewardedVideo(const std::string& placement);
  // Shows the ready video of the placement; false (nothing shown) when none is ready or one is
  // already playing.
  bool showRewardedVideo(const std::string& placement);

  // The app went to the background (true) or came back: the countdown waits meanwhile.
  void setPaused(bool paused);
  bool paused() const { return paused_; }

  // The overlay while a video plays (null otherwise), and what its parts do.
  GameObject* overlay() const { return overlay_.get(); }
  Button* closeButton() const { return closeButton_.get(); }
  Text* countdownText() const { return countdown_.get(); }
  void pressVideo();
  void pressClose();

  static constexpr int kOverlaySortingOrder = 2000;

 private:
  enum class State { Idle, Configuring, Ready, Failed };
  struct Loading {
    double remaining = 0;
  };

  void tick();
  void buildOverlay(const std::string& placement);
  void showCountdown();
  template <class Fn>
  void notify(Fn&& fn);

  Engine* engine_;
  AdSettings settings_;
  int hook_ = 0;
  State state_ = State::Idle;
  bool configurationPending_ = false;
  bool paused_ = false;
  std::map<std::string, Loading> loading_;
  std::map<std::string, bool> ready_;
  std::vector<AdEvent> pendingErrors_;
  std::vector<std::pair<int, Listener>> listeners_;
  int nextListener_ = 1;

  std::string playing_;
  double playRemaining_ = 0;
  bool rewarded_ = false;
  ObjRef<GameObject> overlay_;
  ObjRef<Button> closeButton_;
  ObjRef<Text> countdown_;
};

}  // namespace qv
