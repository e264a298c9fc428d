/*
 * Resolves the data folder, loads the preferences from it and registers the new object as the
 * current one; destruction saves changed preferences and, if the object is still current, puts
 * back the one that was current before it.
 */
#include "engine/platform/Platform.h"

#include "engine/platform/DataFolder.h"
#include "engine/platform/UrlOpener.h"

namespace qv {

namespace {
Platform* gCurrent = nullptr;
}

Platform::Platform(const std::string& dataFolder) : dataFolder_(DataFolder::resolve(dataFolder)) {
  DataFolder::ensure(dataFolder_);
  prefs_ = std::make_unique<KeyValueStore>(dataFolder_ / "prefs.json");
  device_ = std::make_unique<DeviceInfo>(dataFolder_);
  previous_ = gCurrent;
  gCurrent = this;
}

Platform::~Platform() {
  prefs_->save();
  if (gCurrent == this) gCurrent = previous_;
}

bool Platform::openUrl(const std::string& url, std::string* error) {
  return UrlOpener::open(url, error);
}

Platform* Platform::current() {
  return gCurrent;
}

}  // namespace qv
