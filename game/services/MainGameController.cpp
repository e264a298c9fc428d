#include "game/services/MainGameController.h"

#include "engine/assets/ContentBundle.h"

void MainGameController::AddAssetBundle(const std::string& key,
                                        std::shared_ptr<qv::ContentBundle> bundle) {
  DictionaryAssetBundle[key] = std::move(bundle);
}

std::shared_ptr<qv::ContentBundle> MainGameController::GetAssetBundleByKey(
    const std::string& key) const {
  auto it = DictionaryAssetBundle.find(key);
  return it == DictionaryAssetBundle.end() ? nullptr : it->second;
}
