#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/assets/FieldValue.h"
#include "engine/core/GameObject.h"

namespace qv {

// The component types that templates can name, each with its declared fields. The engine's and
// the game's components register themselves here; a template naming anything else is refused.
class ComponentRegistry {
 public:
  struct Field {
    std::string name;
    FieldType type;
    // For ComponentRef / ComponentList: the component type the field needs (may be empty).
    std::string componentType;
    std::function<void(Component&, const FieldValue&)> set;
    // Fields are set in the order they were declared, whatever the file's key order, so a
    // setter may rely on the ones declared before it.
    int order = 0;
  };
  struct Type {
    std::string name;
    std::vector<std::string> bases;  // registered names this type can stand in for
    std::function<Component*(GameObject&)> create;
    std::map<std::string, Field, std::less<>> fields;
    const Field* field(std::string_view fieldName) const {
      auto it = fields.find(fieldName);
      return it == fields.end() ? nullptr : &it->second;
    }
  };

  template <class T>
  class Builder {
   public:
    explicit Builder(Type& type) : type_(&type) {}
    Builder& field(std::string name, FieldType fieldType,
                   std::function<void(T&, const FieldValue&)> set, std::string componentType = {}) {
      Field f{
          name, fieldType, std::move(componentType),
          [set = std::move(set)](Component& c, const FieldValue& v) { set(static_cast<T&>(c), v); },
          static_cast<int>(type_->fields.size())};
      type_->fields[std::move(name)] = std::move(f);
      return *this;
    }
    // A plain data member; its C++ type picks the field type.
    template <class M, class C>
    Builder& member(std::string name, M C::*ptr) {
      static_assert(std::is_base_of_v<C, T>, "a member of the component or of its base");
      if constexpr (std::is_same_v<M, bool>) {
        return field(std::move(name), FieldType::Bool,
                     [ptr](T& c, const FieldValue& v) { c.*ptr = v.flag; });
      } else if constexpr (std::is_integral_v<M>) {
        return field(std::move(name), FieldType::Int,
                     [ptr](T& c, const FieldValue& v) { c.*ptr = static_cast<M>(v.integer); });
      } else if constexpr (std::is_floating_point_v<M>) {
        return field(std::move(name), FieldType::Float,
                     [ptr](T& c, const FieldValue& v) { c.*ptr = static_cast<M>(v.number); });
      } else if constexpr (std::is_same_v<M, std::string>) {
        return field(std::move(name), FieldType::Text,
                     [ptr](T& c, const FieldValue& v) { c.*ptr = v.text; });
      } else if constexpr (std::is_same_v<M, Color>) {
        return field(std::move(name), FieldType::Color,
                     [ptr](T& c, const FieldValue& v) { c.*ptr = v.color; });
      } else if constexpr (std::is_same_v<M, Vec3>) {
        return field(std::move(name), FieldType::Vec3,
                     [ptr](T& c, const FieldValue& v) { c.*ptr = v.vec; });
      } else if constexpr (std::is_same_v<M, Vec2>) {
        return field(std::move(name), FieldType::Vec2, [ptr](T& c, const FieldValue& v) {
          c.*ptr = Vec2{v.vec.x, v.vec.y};
        });
      } else {
        static_assert(sizeof(M) == 0, "use field() with an explicit type for this member");
      }
    }
    Builder& base(std::string baseName) {
      type_->bases.push_back(std::move(baseName));
      return *this;
    }

   private:
    Type* type_;
  };

  // The registry templates use unless given another.
  static ComponentRegistry& global();

  // Registering a name again replaces the earlier type.
  template <class T>
  Builder<T> add(std::string name) {
    static_assert(std::is_base_of_v<Component, T>, "components derive from qv::Component");
    auto type = std::make_unique<Type>();
    type->name = name;
    type->create = [](GameObject& g) -> Component* { return g.addComponent<T>(); };
    Type& ref = *type;
    types_[std::move(name)] = std::move(type);
    return Builder<T>(ref);
  }

  const Type* find(std::string_view name) const;
  bool contains(std::string_view name) const { return find(name) != nullptr; }
  // Whether a component of type `name` can be handed to a field that needs `wanted`.
  bool isA(std::string_view name, std::string_view wanted) const;
  std::vector<std::string> names() const;

 private:
  std::map<std::string, std::unique_ptr<Type>, std::less<>> types_;
};

}  // namespace qv
