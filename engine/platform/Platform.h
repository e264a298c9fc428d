#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "engine/platform/Application.h"
#include "engine/platform/DeviceInfo.h"
#include "engine/platform/KeyValueStore.h"

namespace qv {

// The platform services of one running client, made once by the app from its command line and
// reached by the game through `Platform::current()`.
class Platform {
 public:
  // `dataFolder` empty: the default folder (see DataFolder::resolve).
  explicit Platform(const std::string& dataFolder = "");
  ~Platform();
  Platform(const Platform&) = delete;
  Platform& operator=(const Platform&) = delete;

  const std::filesystem::path& dataFolder() const { return dataFolder_; }
  KeyValueStore& prefs() { return *prefs_; }
  const DeviceInfo& device() const { return *device_; }
  Application& app() { return app_; }
  bool openUrl(const std::string& url, std::string* error = nullptr);

  // The most recently made Platform still alive, or null.
  static Platform* current();

 private:
  std::filesystem::path dataFolder_;
  std::unique_ptr<KeyValueStore> prefs_;
  std::unique_ptr<DeviceInfo> device_;
  Application app_;
  Platform* previous_ = nullptr;
};

}  // namespace qv
