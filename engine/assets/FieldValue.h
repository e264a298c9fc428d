#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"

namespace qv {

class GameObject;
class Component;

// The kinds of set-up value a component field accepts in a template.
enum class FieldType {
  Int,    // whole JSON number
  Float,  // any JSON number
  Bool,
  Text,
  Color,   // "#RRGGBB", "#RRGGBBAA" or [r, g, b(, a)] in 0..1
  Vec2,    // [x, y]
  Vec3,    // [x, y] or [x, y, z]
  Sprite,  // "Atlas/sprite"
  Easing,  // a standard easing name ("Linear", "OutBack", ...)
  IntList,
  FloatList,
  Object,         // {"object": "path/inside/template"}
  ComponentRef,   // {"object": "path", "component": "Type"}
  ObjectList,     // [{"object": ...}, ...]
  ComponentList,  // [{"object": ..., "component": ...}, ...]
};

std::string_view fieldTypeName(FieldType type);
// The easing names a template may use.
const std::vector<std::string>& easingNames();

// A converted value, handed to the field's setter; only the member for its type is set.
struct FieldValue {
  FieldType type = FieldType::Int;
  std::int64_t integer = 0;
  double number = 0;
  bool flag = false;
  std::string text;    // Text, Easing, Sprite (whole "Atlas/sprite")
  std::string atlas;   // Sprite: the part before '/'
  std::string sprite;  // Sprite: the part after '/'
  Color color;
  Vec3 vec;
  std::vector<std::int64_t> integers;
  std::vector<double> numbers;
  GameObject* object = nullptr;
  Component* component = nullptr;
  std::vector<GameObject*> objects;
  std::vector<Component*> components;
};

}  // namespace qv
