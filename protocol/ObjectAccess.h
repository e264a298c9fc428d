#pragma once

#include <string>
#include <utility>

#include "protocol/Object.h"

namespace qv::proto::detail {

// For the decoders only: append a key they have already checked for uniqueness, so building a
// large object stays linear.
struct ObjectAccess {
  static void append(Object& object, std::string key, Object::Value value) {
    object.appendNew(std::move(key), std::move(value));
  }
  // For a key that may already be there: replaces its value in place, or appends.
  static void replace(Object& object, std::string key, Object::Value value) {
    object.put(std::move(key), std::move(value));
  }
};

}  // namespace qv::proto::detail
