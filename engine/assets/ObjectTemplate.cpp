/*
 * Turns JSON text into a tree of TemplateNode values and reports the first problem with its file
 * and object path. parse() reads the text, fromJson() checks the outer object, and parseNode()
 * calls itself for each child, passing its own path down. Nothing throws on malformed JSON, and a
 * failure anywhere in the tree fails the whole template.
 */
#include "engine/assets/ObjectTemplate.h"

namespace qv {
namespace {

using nlohmann::json;
using NodeResult = Result<TemplateNode>;

// Checks every element before writing, so a refused value leaves out untouched. With two numbers z
// keeps what the caller had: a scale of [2, 2] over the default gives (2, 2, 1).
bool readVec3(const json& j, Vec3& out) {
  if (!j.is_array() || j.size() < 2 || j.size() > 3) return false;
  for (const auto& v : j) {
    if (!v.is_number()) return false;
  }
  out.x = j[0].get<float>();
  out.y = j[1].get<float>();
  if (j.size() == 3) out.z = j[2].get<float>();
  return true;
}

}  // namespace

NodeResult ObjectTemplate::parseNode(const json& j, const std::string& file,
                                     const std::string& parentPath) {
  auto fail = [&](const std::string& path, const std::string& what) {
    return NodeResult::failure(file + ": object " + path + ": " + what);
  };
  // The name is not known yet, so the path ends in "/?" in these early errors.
  if (!j.is_object()) return fail(parentPath + "/?", "is not a JSON object");
  TemplateNode node;
  if (j.contains("template")) {
    if (!j["template"].is_string() || j["template"].get<std::string>().empty()) {
      return fail(parentPath + "/?", "\"template\" must be a template name");
    }
    node.templateName = j["template"].get<std::string>();
  }
  if (j.contains("name")) {
    if (!j["name"].is_string()) return fail(parentPath + "/?", "\"name\" must be a text");
    node.name = j["name"].get<std::string>();
  } else {
    // A copy without its own name takes that of its template; a node with neither ends up empty
    // and is refused below.
    node.name = node.templateName;
  }
  // Names joined by '/' form the path: "Tile" under "Board" is "Board/Tile", while a root is just
  // its own name. That is why a name may not hold the separator.
  const std::string path = parentPath.empty() ? node.name : parentPath + "/" + node.name;
  if (node.name.empty()) return fail(path, "has no name");
  if (node.name.find('/') != std::string::npos) return fail(path, "a name cannot hold '/'");

  static const char* kKnown[] = {"name",     "template", "active",     "tag",     "position",
                                 "rotation", "scale",    "components", "children"};
  // Unknown keys are errors, so a misspelt "postion" is reported instead of being silently
  // ignored. A new key has to be added to this list as well as read below.
  for (const auto& [key, value] : j.items()) {
    bool known = false;
    for (const char* k : kKnown)
      known = known || key == k;
    if (!known) return fail(path, "unknown key \"" + key + "\"");
  }
  if (j.contains("active")) {
    if (!j["active"].is_boolean()) return fail(path, "\"active\" must be true or false");
    node.active = j["active"].get<bool>();
    // Records that the key was written, so an explicit true can be told from the default. The tag
    // and the three vectors have such flags for the same reason.
    node.hasActive = true;
  }
  if (j.contains("tag")) {
    if (!j["tag"].is_string()) return fail(path, "\"tag\" must be a text");
    node.tag = j["tag"].get<std::string>();
    node.hasTag = true;
  }
  struct VecKey {
    const char* key;
    Vec3* out;
    bool* has;
  };
  for (const VecKey& v : {VecKey{"position", &node.position, &node.hasPosition},
                          VecKey{"rotation", &node.rotation, &node.hasRotation},
                          VecKey{"scale", &node.scale, &node.hasScale}}) {
    if (!j.contains(v.key)) continue;
    if (!readVec3(j[v.key], *v.out)) {
      return fail(path, std::string("\"") + v.key + "\" must be [x, y] or [x, y, z]");
    }
    *v.has = true;
  }
  // The test is for the keys' presence, so even an empty "children" list is refused on a copy.
  if (!node.templateName.empty() && (j.contains("components") || j.contains("children"))) {
    return fail(path,
                "a copy of template " + node.templateName + " cannot add components or children");
  }
  if (j.contains("components")) {
    if (!j["components"].is_array()) return fail(path, "\"components\" must be a list");
    for (const auto& c : j["components"]) {
      if (!c.is_object() || !c.contains("type") || !c["type"].is_string()) {
        return fail(path, "a component needs a \"type\" text");
      }
      TemplateNode::ComponentDecl decl;
      decl.type = c["type"].get<std::string>();
      if (c.contains("fields")) {
        if (!c["fields"].is_object()) {
          return fail(path, "component " + decl.type + ": \"fields\" must be an object");
        }
        // Without "fields" the declaration keeps its default, an empty JSON object, not a null.
        decl.fields = c["fields"];
      }
      node.components.push_back(std::move(decl));
    }
  }
  if (j.contains("children")) {
    if (!j["children"].is_array()) return fail(path, "\"children\" must be a list");
    for (const auto& c : j["children"]) {
      auto child = parseNode(c, file, path);
      // The child's error already holds the file and full path, so it goes up unchanged.
      if (!child) return child;
      node.children.push_back(std::move(*child));
    }
  }
  return node;
}

Result<std::shared_ptr<const ObjectTemplate>> ObjectTemplate::fromJson(const json& j,
                                                                       std::string file) {
  using R = Result<std::shared_ptr<const ObjectTemplate>>;
  if (!j.is_object() || !j.contains("name") || !j["name"].is_string() || !j.contains("root")) {
    return R::failure(file + ": a template needs \"name\" and \"root\"");
  }
  auto root = parseNode(j["root"], file, "");
  if (!root) return R::failure(root.error());
  // parseNode() accepts a copy as any node, so the rule for roots has to be checked here.
  if (!root->templateName.empty()) {
    return R::failure(file + ": the root of a template cannot be a copy of another template");
  }
  auto t = std::make_shared<ObjectTemplate>();
  t->name_ = j["name"].get<std::string>();
  t->file_ = std::move(file);
  t->root_ = std::move(*root);
  // The file name was moved into the template above, so the message has to read it from there.
  if (t->name_.empty()) return R::failure(t->file_ + ": the template has an empty name");
  return std::shared_ptr<const ObjectTemplate>(std::move(t));
}

Result<std::shared_ptr<const ObjectTemplate>> ObjectTemplate::parse(std::string_view text,
                                                                    std::string file) {
  // With exceptions off, bad text gives a discarded value instead of a throw.
  auto j = json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (j.is_discarded()) {
    return Result<std::shared_ptr<const ObjectTemplate>>::failure(file + ": not valid JSON");
  }
  return fromJson(j, std::move(file));
}

}  // namespace qv
