/*
 * Wraps the advertising service in one component that starts it, listens to its events and shows
 * rewarded videos on request. ShowVideo stores the caller's action in callbackVideo, and
 * onAdClosed takes it out and runs it, so at most one action is pending. Sdk() builds a default
 * service on first use when Create was given none.
 */
#include "game/services/AdvertisingController.h"

#include "engine/ads/AdvertisingSdk.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/platform/Platform.h"
#include "game/services/UtilitiesLog.h"

AdvertisingController* AdvertisingController::Create(std::shared_ptr<qv::AdvertisingSdk> sdk) {
  qv::GameObject* root = qv::GameObject::create("AdvertisingController");
  // The object is inactive while the component is added, so that sdk_ is in place before onEnable
  // asks Sdk() for a service; otherwise a default one would be built and get the listener.
  root->setActive(false);
  auto* controller = root->addComponent<AdvertisingController>();
  controller->sdk_ = std::move(sdk);
  root->setActive(true);
  return controller;
}

qv::AdvertisingSdk& AdvertisingController::Sdk() {
  if (!sdk_) sdk_ = std::make_shared<qv::AdvertisingSdk>(*engine());
  return *sdk_;
}

void AdvertisingController::awake() {
  qv::Singleton<AdvertisingController>::awake();
  if (qv::Platform* platform = qv::Platform::current()) {
    // The handler holds an object reference instead of this, so a pause reported after the
    // controller is gone does nothing.
    qv::ObjRef<AdvertisingController> self(this);
    platform->app().onPause([self](bool paused) {
      if (AdvertisingController* c = self.get()) c->Sdk().setPaused(paused);
    });
  }
}

void AdvertisingController::start() {
  Sdk().initialize();
}

void AdvertisingController::onEnable() {
  qv::AdvertisingSdk::Listener l;
  l.onConfigurationLoaded = [this] { onConfigurationLoaded(); };
  l.onConfigurationFailed = [this](const qv::AdError& e) { onConfigurationFailed(e); };
  l.onAdClicked = [](const qv::AdEvent& e) { qv::Log::info("OnAdClicked " + e.describe()); };
  l.onAdError = [](const qv::AdEvent& e) { qv::Log::info("OnAdError " + e.describe()); };
  // Nothing is granted for a watched video.
  l.onRewardVideoValidated = [](const qv::AdReward& r) {
    qv::Log::info("OnRewardVideoValidated " + r.describe());
  };
  l.onAdClosed = [this](const qv::AdEvent& e) { onAdClosed(e); };
  listener_ = Sdk().addListener(std::move(l));
}

void AdvertisingController::onDisable() {
  // Tests sdk_ directly, because Sdk() would build a service just to remove a listener from it. A
  // listener_ of 0 means none is registered.
  if (listener_ && sdk_) sdk_->removeListener(listener_);
  listener_ = 0;
}

void AdvertisingController::onConfigurationLoaded() {
  qv::Log::info("Advertising ready: configuration loaded");
}

void AdvertisingController::onConfigurationFailed(const qv::AdError& error) {
  qv::Log::info("Advertising configuration failed: " + error.message + " code " +
                std::to_string(error.code));
  for (const auto& [key, value] : error.subErrors)
    qv::Log::info("item " + key + " --- " + value);
  qv::Log::info("END ------------");
}

void AdvertisingController::onAdClosed(const qv::AdEvent& event) {
  qv::Log::info("OnAdClosed " + event.describe());
  if (callbackVideo) {
    // The action is taken out before it runs, so an action that calls ShowVideo can store the next
    // one without it being cleared here.
    auto callback = std::move(callbackVideo);
    callbackVideo = nullptr;
    callback();
  }
}

void AdvertisingController::RequestVideo(const std::string& type) {
  if (!Sdk().isRewardedVideoReady(type)) Sdk().loadRewardedVideo(type);
}

void AdvertisingController::ShowVideo(const std::string& type, std::function<void()> action) {
  callbackVideo = nullptr;
  callbackVideo = std::move(action);
  const bool ready = Sdk().isRewardedVideoReady(type);
  UtilitiesLog::PrintYellow("Have ads " + type + " ? " + (ready ? "True" : "False"));
  if (ready) Sdk().showRewardedVideo(type);
}
