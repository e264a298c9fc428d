/*
 * Looks up component types by name, tells whether one type can stand in for another through its
 * declared bases, and supplies readable field type and easing names. A lookup returns a pointer to
 * a type the registry owns, or null. That pointer holds until the same name is registered again,
 * which destroys the earlier type.
 */
#include "engine/assets/ComponentRegistry.h"

#include <array>
#include <utility>

namespace qv {

std::string_view fieldTypeName(FieldType type) {
  static constexpr std::array<std::pair<FieldType, std::string_view>, 15> kNames = {{
      {FieldType::Int, "a whole number"},
      {FieldType::Float, "a number"},
      {FieldType::Bool, "true or false"},
      {FieldType::Text, "a text"},
      {FieldType::Color, "a colour (\"#RRGGBB\", \"#RRGGBBAA\" or [r, g, b, a])"},
      {FieldType::Vec2, "a vector [x, y]"},
      {FieldType::Vec3, "a vector [x, y, z]"},
      {FieldType::Sprite, "a sprite \"Atlas/sprite\""},
      {FieldType::Easing, "an easing name"},
      {FieldType::IntList, "a list of whole numbers"},
      {FieldType::FloatList, "a list of numbers"},
      {FieldType::Object, "an object reference {\"object\": path}"},
      {FieldType::ComponentRef, "a component reference {\"object\": path, \"component\": type}"},
      {FieldType::ObjectList, "a list of object references"},
      {FieldType::ComponentList, "a list of component references"},
  }};
  for (const auto& [t, n] : kNames) {
    if (t == type) return n;
  }
  return "a value";
}

const std::vector<std::string>& easingNames() {
  // Built once, on the first call: "Unset" and "Linear", then In, Out and InOut of each family in
  // turn (InSine, OutSine, InOutSine, InQuad and so on), 32 names in all.
  static const std::vector<std::string> kNames = [] {
    std::vector<std::string> names = {"Unset", "Linear"};
    for (const char* family :
         {"Sine", "Quad", "Cubic", "Quart", "Quint", "Expo", "Circ", "Elastic", "Back", "Bounce"}) {
      for (const char* kind : {"In", "Out", "InOut"})
        names.push_back(std::string(kind) + family);
    }
    return names;
  }();
  return kNames;
}

ComponentRegistry& ComponentRegistry::global() {
  static ComponentRegistry registry;
  return registry;
}

const ComponentRegistry::Type* ComponentRegistry::find(std::string_view name) const {
  auto it = types_.find(name);
  return it == types_.end() ? nullptr : it->second.get();
}

bool ComponentRegistry::isA(std::string_view name, std::string_view wanted) const {
  if (wanted.empty() || name == wanted) return true;
  // Walk declared bases; bounded in case two types name each other.
  std::vector<std::string_view> todo = {name};
  // The limit counts names taken off the list, not depth, so a base reached by two routes counts
  // twice.
  for (int guard = 0; !todo.empty() && guard < 64; ++guard) {
    const Type* t = find(todo.back());
    todo.pop_back();
    // An unregistered base has no bases of its own to follow, but it could still match by name
    // before it was queued.
    if (t == nullptr) continue;
    for (const auto& b : t->bases) {
      if (b == wanted) return true;
      todo.push_back(b);
    }
  }
  return false;
}

std::vector<std::string> ComponentRegistry::names() const {
  std::vector<std::string> out;
  for (const auto& [name, t] : types_)
    out.push_back(name);
  return out;
}

}  // namespace qv
