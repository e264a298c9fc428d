#pragma once

#include <cstdint>

// Versions of the app and of its cached content. Only AssetHome is read: the cache version of
// the home scene's bundle.
class VersionAsset {
 public:
  VersionAsset() = delete;

  static inline int32_t GameVersion = 1;
  static inline int32_t AssetMain = 0;
  static inline int32_t AssetHome = 0;
  static inline int32_t MapConfig = 0;
};
