#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/Result.h"
#include "engine/core/Math.h"

namespace qv {

// One object of a template as written in its file. A node with `templateName` stands for a
// copy of that template; it may rename, move, scale, tag or deactivate the copy, nothing more.
struct TemplateNode {
  struct ComponentDecl {
    std::string type;
    nlohmann::json fields = nlohmann::json::object();
  };
  std::string name;
  std::string templateName;
  bool active = true;
  std::string tag;
  bool hasTag = false;
  Vec3 position{0, 0, 0};
  Vec3 rotation{0, 0, 0};
  Vec3 scale{1, 1, 1};
  bool hasPosition = false, hasRotation = false, hasScale = false, hasActive = false;
  std::vector<ComponentDecl> components;
  std::vector<TemplateNode> children;
};

// An object template file: {"name": ..., "root": node}. A node is {"name", "active", "tag",
// "position": [x, y, z], "rotation": [x, y, z] (degrees), "scale": [x, y, z], "components":
// [{"type", "fields": {...}}], "children": [...]} or {"template": name, ...overrides}.
// Parsing checks the shape only; field values are checked against the registry when the
// template is validated or instantiated.
class ObjectTemplate {
 public:
  static Result<std::shared_ptr<const ObjectTemplate>> parse(std::string_view text,
                                                             std::string file);
  static Result<std::shared_ptr<const ObjectTemplate>> fromJson(const nlohmann::json& json,
                                                                std::string file);
  // Reads one node (also used for the roots of scene descriptions).
  static Result<TemplateNode> parseNode(const nlohmann::json& json, const std::string& file,
                                        const std::string& parentPath);

  const std::string& name() const { return name_; }
  const std::string& file() const { return file_; }
  const TemplateNode& root() const { return root_; }

 private:
  std::string name_;
  std::string file_;
  TemplateNode root_;
};

}  // namespace qv
