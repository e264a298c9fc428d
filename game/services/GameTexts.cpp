/*
 * Looks up text lines by key in a table parsed from a content bundle. The table is one
 * function-local static shared by Get, Format and Use. Get follows the start-up controller's main
 * bundle and parses again when that pointer changes, unless Use has pinned a bundle. Format builds
 * on Get, so a missing key gives empty text there too.
 */
#include "game/services/GameTexts.h"

#include <map>
#include <set>

#include <nlohmann/json.hpp>

#include "engine/assets/ContentBundle.h"
#include "engine/core/Log.h"
#include "game/services/MainGameController.h"

namespace {

struct Lines {
  // The bundle the lines were read from.
  std::weak_ptr<const qv::ContentBundle> source;
  bool loaded = false;
  std::shared_ptr<const qv::ContentBundle> pinned;
  bool pinnedSet = false;
  std::map<std::string, std::string, std::less<>> byKey;
  std::set<std::string, std::less<>> reported;
};

Lines& lines() {
  static Lines l;
  return l;
}

void read(Lines& l, const std::shared_ptr<const qv::ContentBundle>& bundle) {
  l.source = bundle;
  // Set before the early returns, so a bundle without usable lines is not loaded and parsed again
  // on every Get.
  l.loaded = true;
  l.byKey.clear();
  if (!bundle) return;
  auto asset = bundle->load(GameTexts::kAssetName, qv::AssetType::Text);
  if (!asset) {
    qv::Log::warning("texts: the main bundle has no " + std::string(GameTexts::kAssetName) + " (" +
                     asset.error() + ")");
    return;
  }
  const auto parsed = nlohmann::json::parse(asset->text(), nullptr, false);
  // With exceptions off, malformed text parses to a discarded value, which fails this test as
  // well.
  if (!parsed.is_object()) {
    qv::Log::warning("texts: " + std::string(GameTexts::kAssetName) + " is not a JSON object");
    return;
  }
  for (const auto& [key, value] : parsed.items())
    if (value.is_string()) l.byKey[key] = value.get<std::string>();
}

}  // namespace

void GameTexts::Use(std::shared_ptr<const qv::ContentBundle> bundle) {
  Lines& l = lines();
  l.pinned = std::move(bundle);
  // A null bundle unpins, and the next Get goes back to the main bundle.
  l.pinnedSet = l.pinned != nullptr;
  l.reported.clear();
  read(l, l.pinned);
}

std::string GameTexts::Get(std::string_view key) {
  Lines& l = lines();
  if (!l.pinnedSet) {
    const MainGameController* main = MainGameController::Instance();
    std::shared_ptr<const qv::ContentBundle> bundle = main ? main->MainAssetBundle : nullptr;
    if (!l.loaded || bundle != l.source.lock()) read(l, bundle);
  }
  if (auto it = l.byKey.find(key); it != l.byKey.end()) return it->second;
  if (l.reported.insert(std::string(key)).second)
    qv::Log::warning("texts: no line for \"" + std::string(key) + "\"");
  return {};
}

std::string GameTexts::Format(std::string_view key,
                              const std::vector<std::pair<std::string, std::string>>& values) {
  std::string text = Get(key);
  for (const auto& [name, value] : values) {
    const std::string mark = "{" + name + "}";
    // The search goes on behind the inserted value, so a value that contains its own mark cannot
    // loop forever.
    for (std::size_t at = text.find(mark); at != std::string::npos;
         at = text.find(mark, at + value.size()))
      text.replace(at, mark.size(), value);
  }
  return text;
}
