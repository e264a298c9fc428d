#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "engine/analytics/AnalyticsSdk.h"
#include "engine/core/Singleton.h"

// Starts the analytics service and sends the game's named events once it is ready; events sent
// before that (or after a failed start) are dropped. Its state is static: events can be sent
// from anywhere.
class AnalyticsController : public qv::Singleton<AnalyticsController> {
 public:
  // The service writes to the platform's data folder unless given one (SetSdk before creation).
  static void SetSdk(std::shared_ptr<qv::AnalyticsSdk> sdk);
  static qv::AnalyticsSdk* Sdk() { return sdk_.get(); }
  // Makes the controller at the active scene's root, which starts the service.
  static AnalyticsController* Create();

  static void LogEvent(const std::string& eventName, const qv::AnalyticsParameter& param);
  static void LogEvent(const std::string& eventName);

  // Written once (false to true) by the service's start-up thread, read on the main thread.
  static inline std::atomic<bool> isComplete{false};

  // Stops the service, waiting for its start-up, and forgets readiness (a fresh run).
  static void Shutdown();

 protected:
  void awake() override;

 private:
  static inline std::shared_ptr<qv::AnalyticsSdk> sdk_;
};
