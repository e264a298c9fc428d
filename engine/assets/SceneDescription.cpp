/*
 * Reads scene files into lists of root nodes and hooks them up to the scene manager. parse()
 * leaves each root to ObjectTemplate::parseNode(), so scenes and templates share one node format;
 * fromBundle() does this for every scene in a bundle. registerWith() stores a builder that
 * validates the roots against the template store and then creates them.
 */
#include "engine/assets/SceneDescription.h"

#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"

namespace qv {

Result<std::shared_ptr<const SceneDescription>> SceneDescription::parse(std::string_view text,
                                                                        std::string file) {
  using R = Result<std::shared_ptr<const SceneDescription>>;
  auto j = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (j.is_discarded()) return R::failure(file + ": not valid JSON");
  if (!j.is_object() || !j.contains("name") || !j["name"].is_string() || !j.contains("roots") ||
      !j["roots"].is_array()) {
    return R::failure(file + ": a scene needs \"name\" and \"roots\"");
  }
  auto scene = std::make_shared<SceneDescription>();
  scene->name_ = j["name"].get<std::string>();
  scene->file_ = std::move(file);
  for (const auto& root : j["roots"]) {
    // The empty parent path makes each root's path start at its own name.
    auto node = ObjectTemplate::parseNode(root, scene->file_, "");
    if (!node) return R::failure(node.error());
    scene->roots_.push_back(std::move(*node));
  }
  return std::shared_ptr<const SceneDescription>(std::move(scene));
}

Result<std::vector<std::shared_ptr<const SceneDescription>>> SceneDescription::fromBundle(
    const ContentBundle& bundle) {
  using R = Result<std::vector<std::shared_ptr<const SceneDescription>>>;
  auto assets = bundle.loadAllOfType(AssetType::Scene);
  if (!assets) return R::failure(assets.error());
  std::vector<std::shared_ptr<const SceneDescription>> out;
  for (const auto& asset : *assets) {
    auto scene = parse(asset.text(), bundle.name() + "/" + asset.name);
    // One bad scene fails the whole bundle, so callers never get a partial list.
    if (!scene) return R::failure(scene.error());
    out.push_back(*scene);
  }
  return out;
}

Status SceneDescription::validate(const TemplateStore& store) const {
  for (const auto& root : roots_) {
    if (auto s = store.validateNode(root, file_); !s) return s;
  }
  return success();
}

void SceneDescription::registerWith(SceneManager& scenes, const TemplateStore& store) const {
  // The builder keeps its own copy of the description.
  auto self = std::make_shared<SceneDescription>(*this);
  // Only a pointer is kept, so the store must outlive the registered builder.
  const TemplateStore* storePtr = &store;
  scenes.registerScene(name_, [self, storePtr](Scene& scene) {
    // Checking all roots before creating any keeps a bad scene from being half built. This runs on
    // every build, against the store's contents at that time.
    if (auto s = self->validate(*storePtr); !s) {
      Log::error("scene " + self->name() + " not built: " + s.error());
      return;
    }
    for (const auto& root : self->roots()) {
      (void)storePtr->instantiateNode(root, self->file(), nullptr, &scene);
    }
  });
}

}  // namespace qv
