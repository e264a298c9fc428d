/*
 * Starts one analytics service in awake and passes events to it once its dependency check has
 * succeeded. The service and the isComplete flag are static, so both LogEvent forms work without
 * an instance; they drop the event while the flag is false.
 */
#include "game/services/AnalyticsController.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/Platform.h"

void AnalyticsController::SetSdk(std::shared_ptr<qv::AnalyticsSdk> sdk) {
  sdk_ = std::move(sdk);
}

AnalyticsController* AnalyticsController::Create() {
  return qv::GameObject::create("AnalyticsController")->addComponent<AnalyticsController>();
}

void AnalyticsController::Shutdown() {
  // The start-up callback uses the service and may set isComplete, so it has to finish before the
  // service is released and the flag cleared; a late callback would turn the flag on again.
  if (sdk_) sdk_->waitForStartup();
  sdk_.reset();
  isComplete.store(false, std::memory_order_release);
}

void AnalyticsController::awake() {
  qv::Singleton<AnalyticsController>::awake();
  if (!sdk_) {
    qv::Platform* platform = qv::Platform::current();
    sdk_ = std::make_shared<qv::AnalyticsSdk>(platform ? platform->dataFolder()
                                                       : qv::DataFolder::resolve());
  }
  qv::Log::info("Analytics: starting");
  // The service outlives its start-up thread (it joins it), so a plain pointer is safe there.
  qv::AnalyticsSdk* sdk = sdk_.get();
  sdk->checkAndFixDependenciesAsync([sdk](qv::DependencyStatus status) {
    const std::string name = qv::dependencyStatusName(status);
    qv::Log::info("dependencyStatus ne " + name);
    if (status != qv::DependencyStatus::Available) {
      qv::Log::error("Could not resolve all analytics dependencies: " + name);
      return;
    }
    sdk->logEvent(qv::AnalyticsSdk::kEventLogin);
    qv::Log::info("login ne");
    // Set after the login event, so that event goes ahead of those from LogEvent. The release
    // store pairs with the acquire load there.
    isComplete.store(true, std::memory_order_release);
  });
}

void AnalyticsController::LogEvent(const std::string& eventName,
                                   const qv::AnalyticsParameter& param) {
  if (!isComplete.load(std::memory_order_acquire) || !sdk_) return;
  sdk_->logEvent(eventName, param);
}

void AnalyticsController::LogEvent(const std::string& eventName) {
  if (!isComplete.load(std::memory_order_acquire) || !sdk_) return;
  sdk_->logEvent(eventName);
}
