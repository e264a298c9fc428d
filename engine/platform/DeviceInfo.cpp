/*
 * Gathers the identifier, model and name of this machine once, in the constructor. The identifier
 * is read from the store and replaced only when it fails isIdentifier(); model and name are looked
 * up afresh on each run and fall back to fixed texts.
 */
#include "engine/platform/DeviceInfo.h"

#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <random>

#include "engine/core/Log.h"
#include "engine/platform/KeyValueStore.h"

namespace qv {

namespace fs = std::filesystem;

namespace {

// A file that cannot be opened gives an empty string, which the caller replaces.
std::string firstLineOf(const fs::path& file) {
  std::ifstream in(file);
  std::string line;
  std::getline(in, line);
  while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
    line.pop_back();
  return line;
}

}  // namespace

std::string DeviceInfo::makeIdentifier() {
  std::random_device rd;
  static constexpr char kHex[] = "0123456789abcdef";
  std::string id;
  // Four 32-bit words of eight digits give 32 characters, highest four bits first: 0x1234abcd
  // becomes "1234abcd".
  for (int word = 0; word < 4; ++word) {
    uint32_t bits = rd();
    for (int i = 0; i < 8; ++i)
      id.push_back(kHex[(bits >> (28 - 4 * i)) & 0xF]);
  }
  return id;
}

bool DeviceInfo::isIdentifier(const std::string& s) {
  if (s.size() != 32) return false;
  for (char c : s) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

DeviceInfo::DeviceInfo(const fs::path& dataFolder) {
  // The identifier lives in the same atomically written store format as the settings, so a crash
  // on first start cannot leave a half-written identifier behind.
  KeyValueStore store(dataFolder / "device.json");
  deviceId_ = store.getString("device_id");
  if (!isIdentifier(deviceId_)) {
    if (!deviceId_.empty())
      Log::warning("device: stored identifier is malformed, making a new one");
    deviceId_ = makeIdentifier();
    store.setString("device_id", deviceId_);
    if (!store.save()) Log::error("device: identifier will not survive this run");
  }
  deviceModel_ = firstLineOf("/sys/devices/virtual/dmi/id/product_name");
  if (deviceModel_.empty()) deviceModel_ = "Linux PC";
  char host[256] = {};
  // The last byte is held back and stays zero, so a cut-off name is still terminated.
  if (::gethostname(host, sizeof host - 1) == 0 && host[0]) {
    deviceName_ = host;
  } else {
    deviceName_ = "unknown";
  }
}

}  // namespace qv
