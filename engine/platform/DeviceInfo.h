#pragma once

#include <filesystem>
#include <string>

namespace qv {

// Who this device is: an identifier made once from 128 random bits and kept in the data folder,
// plus the model and name shown to the server.
class DeviceInfo {
 public:
  // Reads "device_id" from `dataFolder`, making and storing a new one when it is missing or
  // malformed. Without a writable folder the identifier still exists but lasts one run.
  explicit DeviceInfo(const std::filesystem::path& dataFolder);

  const std::string& deviceId() const { return deviceId_; }
  const std::string& deviceModel() const { return deviceModel_; }
  const std::string& deviceName() const { return deviceName_; }

  static std::string makeIdentifier();             // 32 lowercase hex digits
  static bool isIdentifier(const std::string& s);  // the form makeIdentifier gives

 private:
  std::string deviceId_;
  std::string deviceModel_;
  std::string deviceName_;
};

}  // namespace qv
