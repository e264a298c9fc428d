#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/ContentBundle.h"
#include "engine/assets/ObjectTemplate.h"
#include "engine/assets/ResourceFolder.h"

namespace qv {

class Scene;
class Transform;
class GameObject;

// Object templates by name, and the one way to turn them into objects. A template is checked
// completely (component types, fields, value types, references, nested templates) before the
// first object is made, so a bad file makes nothing at all.
class TemplateStore {
 public:
  explicit TemplateStore(const ComponentRegistry& registry = ComponentRegistry::global());

  // A later template with the same name replaces the earlier one.
  Status add(std::shared_ptr<const ObjectTemplate> tmpl);
  Status addJson(std::string_view text, std::string file);
  // Every template under a resource folder / in a bundle; stops at the first bad file.
  Status addFolder(const ResourceFolder& folder, std::string_view path);
  Status addBundle(const ContentBundle& bundle);

  const ObjectTemplate* find(std::string_view name) const;
  bool contains(std::string_view name) const { return find(name) != nullptr; }
  std::vector<std::string> names() const;
  const ComponentRegistry& registry() const { return *registry_; }

  Status validate(std::string_view name) const;
  // Under parent (or at the active scene's root when null), or at the root of a given scene.
  Result<GameObject*> instantiate(std::string_view name, Transform* parent = nullptr) const;
  Result<GameObject*> instantiate(const ObjectTemplate& tmpl, Transform* parent = nullptr) const;
  Result<GameObject*> instantiateInScene(std::string_view name, Scene& scene) const;

  // Nodes not owned by a stored template (the roots of scene descriptions).
  Status validateNode(const TemplateNode& node, const std::string& file) const;
  Result<GameObject*> instantiateNode(const TemplateNode& node, const std::string& file,
                                      Transform* parent, Scene* scene) const;

 private:
  struct Plan;
  Result<std::shared_ptr<Plan>> plan(const TemplateNode& root, const std::string& file) const;
  GameObject* build(const Plan& plan, Transform* parent, Scene* scene) const;

  const ComponentRegistry* registry_;
  std::map<std::string, std::shared_ptr<const ObjectTemplate>, std::less<>> templates_;
};

}  // namespace qv
