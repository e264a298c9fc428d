#pragma once

#include <memory>

namespace qv {
class BundleCache;
class HttpClient;
}  // namespace qv

// Makes the controllers that "InitScene" holds for the whole run: the start-up controller (its
// bundle registry), the scene loader, the alert, advertising and analytics. Call it from the
// start scene's builder; controllers that already exist are kept, so starting the scene twice
// makes no second copy.
class LongLivedServices {
 public:
  LongLivedServices() = delete;

  // `http` / `cache`: where scene bundles come from (null: the scene loader makes its own).
  static void Create(std::shared_ptr<qv::HttpClient> http = nullptr,
                     std::shared_ptr<qv::BundleCache> cache = nullptr);
};
