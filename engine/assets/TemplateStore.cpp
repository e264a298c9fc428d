/*
 * Turns declared object trees into live objects in two stages, so that a bad declaration makes no
 * object. plan() expands nested templates into a flat, parent-first list of nodes, looks up the
 * component types, then converts and checks the field values; build() walks that list to create
 * objects, assign fields and wake the root. The Plan passed between them refers to nodes and
 * components by index, because no object exists while it is made. Validation runs the first stage
 * alone and drops the result, while instantiation runs both. Nested templates are looked up by
 * name in the store's map each time a plan is made.
 */
#include "engine/assets/TemplateStore.h"

#include <algorithm>
#include <cstdio>
#include <set>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"

namespace qv {
namespace {

using nlohmann::json;
// Limits how many templates may be open inside one another along one branch; a chain that already
// holds 16 names takes no more.
constexpr int kMaxNesting = 16;
// Counted after expansion, because copies multiply quickly: five levels of ten copies each would
// already make 100000 objects.
constexpr std::size_t kMaxObjects = 20000;

// Takes "#" and six or eight hex digits of either case; with six, alpha stays 255. `out` is
// written only after every digit has passed. "#FF8000" gives 255, 128, 0, 255.
bool parseHexColor(const std::string& text, Color& out) {
  if ((text.size() != 7 && text.size() != 9) || text[0] != '#') return false;
  unsigned v[4] = {0, 0, 0, 255};
  for (size_t i = 0; i < (text.size() - 1) / 2; ++i) {
    unsigned byte = 0;
    for (size_t k = 0; k < 2; ++k) {
      char c = text[1 + i * 2 + k];
      int d = (c >= '0' && c <= '9')   ? c - '0'
              : (c >= 'a' && c <= 'f') ? c - 'a' + 10
              : (c >= 'A' && c <= 'F') ? c - 'A' + 10
                                       : -1;
      if (d < 0) return false;
      // Moves the first digit up one hex place: '8' then '0' gives 8 * 16 + 0 = 128.
      byte = byte * 16 + static_cast<unsigned>(d);
    }
    v[i] = byte;
  }
  out = Color::fromRgba8(static_cast<uint8_t>(v[0]), static_cast<uint8_t>(v[1]),
                         static_cast<uint8_t>(v[2]), static_cast<uint8_t>(v[3]));
  return true;
}

}  // namespace

// The expanded, checked object tree of one instantiation.
struct TemplateStore::Plan {
  // Target of a reference as indexes into `nodes` and that node's `comps`; build() turns them into
  // pointers once the objects exist.
  struct Ref {
    int node = -1;
    int slot = -1;  // component index on that node; -1 for an object reference
  };
  // One field to set. Plain values are ready in `value`, while references wait in `refs`, in list
  // order, until there are objects to point at.
  struct Assign {
    const ComponentRegistry::Field* field;
    FieldValue value;
    std::vector<Ref> refs;
  };
  // A node's `comps` follow the order of the declared components, so one index reaches the
  // declaration, this entry and the component that build() creates.
  struct Comp {
    const ComponentRegistry::Type* type;
    std::vector<Assign> assigns;
  };
  // For a template copy, the name comes from the referring node, the tag, active flag and
  // transform from it where it sets them, and the components and children from the nested
  // template's root.
  struct Node {
    // Points into the caller's tree or a stored template, and is read only while plan() runs.
    const TemplateNode* decl = nullptr;  // holds the components and children
    std::string name;
    std::string tag;
    bool hasTag = false;
    bool active = true;
    Vec3 position{0, 0, 0}, rotation{0, 0, 0}, scale{1, 1, 1};
    std::string file;  // file that declares the components
    std::string path;  // path in that file, for messages
    int scope = 0;     // root of the template that declared this node
    int parent = -1;
    std::vector<int> children;
    std::vector<Comp> comps;
  };
  // Index 0 is the root and a parent comes before its children; build() depends on both.
  std::vector<Node> nodes;
};

// Keeps only a pointer, so the registry must outlive the store.
TemplateStore::TemplateStore(const ComponentRegistry& registry) : registry_(&registry) {}

Status TemplateStore::add(std::shared_ptr<const ObjectTemplate> tmpl) {
  if (!tmpl) return Status::failure("no template");
  // Copied out first, because the pointer is moved into the map on the next line.
  std::string name = tmpl->name();
  templates_[name] = std::move(tmpl);
  return success();
}

// A parse failure is logged as well as returned, and leaves the store as it was.
Status TemplateStore::addJson(std::string_view text, std::string file) {
  auto t = ObjectTemplate::parse(text, std::move(file));
  if (!t) {
    Log::error(t.error());
    return Status::failure(t.error());
  }
  return add(*t);
}

// Nothing is rolled back: templates added before a bad file stay in the store.
Status TemplateStore::addFolder(const ResourceFolder& folder, std::string_view path) {
  auto assets = folder.loadAll(path, AssetType::Template);
  if (!assets) return Status::failure(assets.error());
  for (const auto& asset : *assets) {
    if (auto s = addJson(asset.text(), asset.name); !s) return s;
  }
  return success();
}

Status TemplateStore::addBundle(const ContentBundle& bundle) {
  auto assets = bundle.loadAllOfType(AssetType::Template);
  if (!assets) return Status::failure(assets.error());
  for (const auto& asset : *assets) {
    // The bundle name in front lets later messages tell which bundle a bad template came from.
    if (auto s = addJson(asset.text(), bundle.name() + "/" + asset.name); !s) return s;
  }
  return success();
}

// The store keeps ownership. Adding another template under the same name drops the store's hold on
// this one, so don't keep the pointer across add().
const ObjectTemplate* TemplateStore::find(std::string_view name) const {
  auto it = templates_.find(name);
  return it == templates_.end() ? nullptr : it->second.get();
}

// Sorted by name, since the map iterates in key order.
std::vector<std::string> TemplateStore::names() const {
  std::vector<std::string> out;
  for (const auto& [name, t] : templates_)
    out.push_back(name);
  return out;
}

// Reports the first failure it meets and changes nothing in the store. The three passes can't be
// merged: a reference may point at a node or component declared later, so the whole tree and its
// component types must be known before fields are checked.
Result<std::shared_ptr<TemplateStore::Plan>> TemplateStore::plan(
    const TemplateNode& rootDecl, const std::string& rootFile) const {
  using R = Result<std::shared_ptr<Plan>>;
  auto p = std::make_shared<Plan>();
  std::string failure;

  // 1. Expand nested templates into one tree (pre-order: parents before children).
  struct Frame {
    const TemplateNode* decl;
    std::string file;
    std::string path;
    int parent;
    int scope;                       // -1: this node starts a new scope
    std::vector<std::string> chain;  // templates being expanded, to catch a template in itself
  };
  // An explicit stack stands in for recursion, so deep child trees don't use up the call stack.
  std::vector<Frame> todo = {{&rootDecl, rootFile, rootDecl.name, -1, -1, {}}};
  while (!todo.empty() && failure.empty()) {
    Frame f = std::move(todo.back());
    todo.pop_back();
    if (p->nodes.size() >= kMaxObjects) {
      failure = rootFile + ": more than " + std::to_string(kMaxObjects) + " objects";
      break;
    }
    Plan::Node node;
    const TemplateNode* decl = f.decl;
    node.name = decl->name;
    node.active = decl->active;
    node.tag = decl->tag;
    node.hasTag = decl->hasTag;
    node.position = decl->position;
    node.rotation = decl->rotation;
    node.scale = decl->scale;
    node.file = f.file;
    node.path = f.path;
    node.parent = f.parent;
    int index = static_cast<int>(p->nodes.size());
    node.scope = f.scope < 0 ? index : f.scope;
    // Each branch has its own copy of the chain, so the same template may appear many times side
    // by side; only a repeat along one branch is an error.
    std::vector<std::string> chain = f.chain;
    if (!decl->templateName.empty()) {
      const ObjectTemplate* nested = find(decl->templateName);
      if (nested == nullptr) {
        failure = f.file + ": object " + f.path + ": unknown template " + decl->templateName;
        break;
      }
      // The chain starts without the name of the template being planned. If A holds a copy of B
      // and B a copy of A, the chain grows to B, A, and the second B is what fails.
      for (const auto& c : chain) {
        if (c == decl->templateName) {
          failure = f.file + ": object " + f.path + ": template " + decl->templateName +
                    " contains itself";
        }
      }
      if (!failure.empty()) break;
      // Tested after the loop check, so a template that contains itself gets that message rather
      // than this one.
      if (static_cast<int>(chain.size()) >= kMaxNesting) {
        failure = f.file + ": object " + f.path + ": templates nested too deep";
        break;
      }
      chain.push_back(decl->templateName);
      const TemplateNode& inner = nested->root();
      // The copy keeps the nested root's set-up unless the reference overrides it.
      if (!decl->hasActive) node.active = inner.active;
      // The tag and its flag travel together; an untagged result makes build() skip setTag().
      if (!decl->hasTag) node.tag = inner.tag, node.hasTag = inner.hasTag;
      if (!decl->hasPosition) node.position = inner.position;
      if (!decl->hasRotation) node.rotation = inner.rotation;
      if (!decl->hasScale) node.scale = inner.scale;
      // Messages from here on name the nested file, because that is where the components are
      // written.
      node.file = nested->file();
      node.path = inner.name;
      // References inside a copy start at the copy, not at the outer root. If this is node 5, its
      // components and descendants get scope 5, down to the next nested copy.
      node.scope = index;
      decl = &inner;  // never itself a copy: template roots are plain objects
    }
    node.decl = decl;
    if (f.parent >= 0) p->nodes[static_cast<size_t>(f.parent)].children.push_back(index);
    p->nodes.push_back(std::move(node));
    const Plan::Node& added = p->nodes.back();
    // Pushed in reverse so that the first child is popped first. Children a, b go on as b, a, and
    // a's whole subtree is numbered before b.
    for (auto it = decl->children.rbegin(); it != decl->children.rend(); ++it) {
      todo.push_back({&*it, added.file, added.path + "/" + it->name, index, added.scope, chain});
    }
  }
  if (!failure.empty()) return R::failure(failure);

  // 2. Component types first, so references can point at any component of the tree.
  for (auto& node : p->nodes) {
    for (const auto& decl : node.decl->components) {
      const auto* type = registry_->find(decl.type);
      if (type == nullptr) {
        return R::failure(node.file + ": object " + node.path + ": unknown component " + decl.type);
      }
      node.comps.push_back({type, {}});
    }
  }

  // Walks down from the scope's root by child name and returns a node index, or -1 when a part is
  // missing. An empty path or "." is the root itself. ".." is refused, so a path can't climb out
  // of its template, though it may go down into a nested copy.
  auto resolve = [&](int scope, const std::string& path) -> int {
    int at = scope;
    if (path.empty() || path == ".") return at;
    size_t start = 0;
    // The <= lets a trailing slash produce an empty last part, which is refused: for "Arm/", start
    // reaches 4, the size of the path.
    while (start <= path.size()) {
      size_t slash = path.find('/', start);
      std::string part =
          path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
      if (part.empty() || part == "..") return -1;
      if (part != ".") {
        int next = -1;
        // Siblings may share a name; the first in declared order wins.
        for (int c : p->nodes[static_cast<size_t>(at)].children) {
          if (p->nodes[static_cast<size_t>(c)].name == part) {
            next = c;
            break;
          }
        }
        if (next < 0) return -1;
        at = next;
      }
      if (slash == std::string::npos) break;
      start = slash + 1;
    }
    return at;
  };

  // 3. Every field: declared, of the right type, references inside the template.
  for (auto& node : p->nodes) {
    for (size_t ci = 0; ci < node.comps.size(); ++ci) {
      const auto& decl = node.decl->components[ci];
      auto& comp = node.comps[ci];
      for (const auto& [fieldName, value] : decl.fields.items()) {
        std::string where = node.file + ": object " + node.path + ", component " + decl.type +
                            ", field " + fieldName + ": ";
        const auto* field = comp.type->field(fieldName);
        if (field == nullptr) return R::failure(where + "unknown field");
        Plan::Assign assign{field, {}, {}};
        FieldValue& v = assign.value;
        v.type = field->type;
        auto wrong = [&]() {
          return R::failure(where + "expects " + std::string(fieldTypeName(field->type)));
        };
        // Returns an empty string on success, otherwise a message to which the caller adds the
        // location. The value has the form {"object": path} with an optional "component" that asks
        // for a narrower type than the field's own.
        auto readRef = [&](const json& r, bool wantComponent, Plan::Ref& out) -> std::string {
          if (!r.is_object() || !r.contains("object") || !r["object"].is_string()) {
            return "expects " + std::string(fieldTypeName(field->type));
          }
          std::string path = r["object"].get<std::string>();
          int target = resolve(node.scope, path);
          if (target < 0) return "no object " + path + " in this template";
          out.node = target;
          if (!wantComponent) return {};
          std::string type = field->componentType;
          if (r.contains("component")) {
            if (!r["component"].is_string()) return "\"component\" must be a type name";
            type = r["component"].get<std::string>();
          }
          if (type.empty()) return "names no component type";
          // The component found will be stored in this field, so the requested type has to satisfy
          // the field's type too.
          if (!registry_->isA(type, field->componentType)) {
            return "needs a " + field->componentType + ", not a " + type;
          }
          const auto& targetNode = p->nodes[static_cast<size_t>(target)];
          // Matches through isA() rather than by equal name, and takes the first match in declared
          // order.
          for (size_t k = 0; k < targetNode.comps.size(); ++k) {
            if (registry_->isA(targetNode.comps[k].type->name, type)) {
              out.slot = static_cast<int>(k);
              return {};
            }
          }
          return "object " + path + " has no component " + type;
        };
        switch (field->type) {
          case FieldType::Int:
            // A whole number written as 3.0 parses as a float and is refused here, while a Float
            // field takes both 3 and 3.0.
            if (!value.is_number_integer()) return wrong();
            v.integer = value.get<std::int64_t>();
            break;
          case FieldType::Float:
            if (!value.is_number()) return wrong();
            v.number = value.get<double>();
            break;
          case FieldType::Bool:
            if (!value.is_boolean()) return wrong();
            v.flag = value.get<bool>();
            break;
          case FieldType::Text:
            if (!value.is_string()) return wrong();
            v.text = value.get<std::string>();
            break;
          case FieldType::Color:
            if (value.is_string()) {
              if (!parseHexColor(value.get<std::string>(), v.color)) return wrong();
            } else if (value.is_array() && (value.size() == 3 || value.size() == 4)) {
              // Array parts are used as given, without scaling or clamping; three parts leave
              // alpha at 1.
              float c[4] = {1, 1, 1, 1};
              for (size_t k = 0; k < value.size(); ++k) {
                if (!value[k].is_number()) return wrong();
                c[k] = value[k].get<float>();
              }
              v.color = Color{c[0], c[1], c[2], c[3]};
            } else {
              return wrong();
            }
            break;
          case FieldType::Vec2:
          case FieldType::Vec3: {
            // Vec3 also accepts two numbers and leaves z at 0, so [4, 5] becomes (4, 5, 0).
            size_t n = field->type == FieldType::Vec2 ? 2 : 3;
            if (!value.is_array() || value.size() < 2 || value.size() > n) return wrong();
            float c[3] = {0, 0, 0};
            for (size_t k = 0; k < value.size(); ++k) {
              if (!value[k].is_number()) return wrong();
              c[k] = value[k].get<float>();
            }
            v.vec = Vec3{c[0], c[1], c[2]};
            break;
          }
          case FieldType::Sprite: {
            if (!value.is_string()) return wrong();
            v.text = value.get<std::string>();
            // Splits at the first slash, and both sides must be non-empty: "ui/icons/star" gives
            // atlas "ui" and sprite "icons/star". Whether the atlas holds that sprite is not
            // checked here.
            size_t slash = v.text.find('/');
            if (slash == std::string::npos || slash == 0 || slash + 1 == v.text.size())
              return wrong();
            v.atlas = v.text.substr(0, slash);
            v.sprite = v.text.substr(slash + 1);
            break;
          }
          case FieldType::Easing: {
            if (!value.is_string()) return wrong();
            v.text = value.get<std::string>();
            bool known = false;
            for (const auto& e : easingNames())
              known = known || e == v.text;
            if (!known) return R::failure(where + "unknown easing " + v.text);
            break;
          }
          case FieldType::IntList:
          case FieldType::FloatList:
            if (!value.is_array()) return wrong();
            for (const auto& e : value) {
              if (field->type == FieldType::IntList) {
                if (!e.is_number_integer()) return wrong();
                v.integers.push_back(e.get<std::int64_t>());
              } else {
                if (!e.is_number()) return wrong();
                v.numbers.push_back(e.get<double>());
              }
            }
            break;
          case FieldType::Object:
          case FieldType::ComponentRef: {
            Plan::Ref ref;
            std::string err = readRef(value, field->type == FieldType::ComponentRef, ref);
            if (!err.empty()) return R::failure(where + err);
            assign.refs.push_back(ref);
            break;
          }
          case FieldType::ObjectList:
          case FieldType::ComponentList: {
            if (!value.is_array()) return wrong();
            for (const auto& e : value) {
              Plan::Ref ref;
              std::string err = readRef(e, field->type == FieldType::ComponentList, ref);
              if (!err.empty()) return R::failure(where + err);
              assign.refs.push_back(ref);
            }
            break;
          }
        }
        comp.assigns.push_back(std::move(assign));
      }
      // Setters run in the registry's field order, whatever the order of the JSON keys; fields of
      // equal order keep their sequence.
      std::stable_sort(comp.assigns.begin(), comp.assigns.end(),
                       [](const Plan::Assign& a, const Plan::Assign& b) {
                         return a.field->order < b.field->order;
                       });
    }
  }
  return p;
}

// Creates all objects and components first, because references may point forward in the list, then
// sets fields, then applies active flags. Expects a plan from plan(), which holds at least the
// root.
GameObject* TemplateStore::build(const Plan& plan, Transform* parent, Scene* scene) const {
  std::vector<GameObject*> objects(plan.nodes.size(), nullptr);
  std::vector<std::vector<Component*>> comps(plan.nodes.size());
  for (size_t i = 0; i < plan.nodes.size(); ++i) {
    const auto& n = plan.nodes[i];
    GameObject* go;
    // The parent's object already exists, thanks to the list's order. Only the root takes the
    // other branches, where a given scene wins over `parent`.
    if (n.parent >= 0) {
      go = GameObject::create(n.name, &objects[static_cast<size_t>(n.parent)]->transform());
    } else if (scene != nullptr) {
      go = GameObject::create(n.name, *scene);
    } else {
      go = GameObject::create(n.name, parent);
    }
    // Nothing wakes until every value is set: the root stays inactive until the end.
    if (i == 0) go->setActive(false);
    objects[i] = go;
    if (n.hasTag) go->setTag(n.tag);
    go->transform().setLocalPosition(n.position);
    go->transform().setLocalEulerAngles(n.rotation);
    go->transform().setLocalScale(n.scale);
    for (const auto& c : n.comps)
      comps[i].push_back(c.type->create(*go));
  }
  for (size_t i = 0; i < plan.nodes.size(); ++i) {
    const auto& n = plan.nodes[i];
    for (size_t ci = 0; ci < n.comps.size(); ++ci) {
      for (const auto& a : n.comps[ci].assigns) {
        // Copied because the plan is const and the pointers belong to this one set of objects.
        FieldValue v = a.value;
        for (const auto& r : a.refs) {
          GameObject* target = objects[static_cast<size_t>(r.node)];
          Component* comp = r.slot >= 0
                                ? comps[static_cast<size_t>(r.node)][static_cast<size_t>(r.slot)]
                                : nullptr;
          if (a.field->type == FieldType::Object) v.object = target;
          if (a.field->type == FieldType::ComponentRef) v.component = comp, v.object = target;
          if (a.field->type == FieldType::ObjectList) v.objects.push_back(target);
          if (a.field->type == FieldType::ComponentList) v.components.push_back(comp);
        }
        a.field->set(*comps[i][ci], v);
      }
    }
  }
  // Done while the root is still inactive, so that a child declared inactive doesn't wake along
  // with the tree.
  for (size_t i = 1; i < plan.nodes.size(); ++i) {
    if (!plan.nodes[i].active) objects[i]->setActive(false);
  }
  // Comes last, when all fields are set. A root declared inactive stays so until someone activates
  // it.
  if (plan.nodes[0].active) objects[0]->setActive(true);
  return objects[0];
}

// Nested names are resolved at the time of the call, so adding or replacing another template can
// change the answer.
Status TemplateStore::validate(std::string_view name) const {
  const ObjectTemplate* t = find(name);
  if (t == nullptr) return Status::failure("unknown template " + std::string(name));
  return validateNode(t->root(), t->file());
}

Status TemplateStore::validateNode(const TemplateNode& node, const std::string& file) const {
  auto p = plan(node, file);
  if (!p) return Status::failure(p.error());
  return success();
}

// Plans afresh on each call. A failed plan is logged and returned before any object is made.
Result<GameObject*> TemplateStore::instantiateNode(const TemplateNode& node,
                                                   const std::string& file, Transform* parent,
                                                   Scene* scene) const {
  auto p = plan(node, file);
  if (!p) {
    Log::error(p.error());
    return Result<GameObject*>::failure(p.error());
  }
  // The first star opens the Result, the second the shared pointer.
  return build(**p, parent, scene);
}

// The template itself need not be in the store, but the templates it nests must be.
Result<GameObject*> TemplateStore::instantiate(const ObjectTemplate& tmpl,
                                               Transform* parent) const {
  return instantiateNode(tmpl.root(), tmpl.file(), parent, nullptr);
}

Result<GameObject*> TemplateStore::instantiate(std::string_view name, Transform* parent) const {
  const ObjectTemplate* t = find(name);
  if (t == nullptr) {
    Log::error("unknown template " + std::string(name));
    return Result<GameObject*>::failure("unknown template " + std::string(name));
  }
  return instantiate(*t, parent);
}

// An unknown name is returned without a log entry; a failed plan is still logged by
// instantiateNode().
Result<GameObject*> TemplateStore::instantiateInScene(std::string_view name, Scene& scene) const {
  const ObjectTemplate* t = find(name);
  if (t == nullptr) return Result<GameObject*>::failure("unknown template " + std::string(name));
  return instantiateNode(t->root(), t->file(), nullptr, &scene);
}

}  // namespace qv
