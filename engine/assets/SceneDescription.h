#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/ObjectTemplate.h"
#include "engine/assets/TemplateStore.h"

namespace qv {

class SceneManager;

// A scene as a file: {"name": scene name, "roots": [object nodes or template copies]}. Each
// root is its own template scope for references.
class SceneDescription {
 public:
  static Result<std::shared_ptr<const SceneDescription>> parse(std::string_view text,
                                                               std::string file);
  // Every scene entry of a bundle (a scene bundle usually holds one).
  static Result<std::vector<std::shared_ptr<const SceneDescription>>> fromBundle(
      const ContentBundle& bundle);

  const std::string& name() const { return name_; }
  const std::string& file() const { return file_; }
  const std::vector<TemplateNode>& roots() const { return roots_; }

  // Checks every root against the store.
  Status validate(const TemplateStore& store) const;
  // Makes the scene loadable by name. The store must outlive the registration. A scene whose
  // description no longer checks out loads empty, with the error logged.
  void registerWith(SceneManager& scenes, const TemplateStore& store) const;

 private:
  std::string name_;
  std::string file_;
  std::vector<TemplateNode> roots_;
};

}  // namespace qv
