#pragma once

#include <memory>
#include <type_traits>

#include "engine/core/Object.h"

namespace qv {

// Weak handle to a game object or component. Reads as absent (null) once the object has been
// destroyed; never keeps anything alive.
template <class T>
class ObjRef {
 public:
  ObjRef() = default;
  ObjRef(std::nullptr_t) {}
  ObjRef(T* object) : ptr_(object) {
    if (object) life_ = static_cast<const Object*>(object)->lifeToken();
  }
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  ObjRef(const ObjRef<U>& other) : ptr_(other.ptr_), life_(other.life_) {}

  T* get() const { return life_.expired() ? nullptr : ptr_; }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool alive() const { return get() != nullptr; }
  void reset() {
    ptr_ = nullptr;
    life_.reset();
  }

  friend bool operator==(const ObjRef& a, const ObjRef& b) { return a.get() == b.get(); }
  friend bool operator==(const ObjRef& a, std::nullptr_t) { return a.get() == nullptr; }
  friend bool operator==(const ObjRef& a, const T* b) { return a.get() == b; }

 private:
  template <class U>
  friend class ObjRef;
  T* ptr_ = nullptr;
  std::weak_ptr<void> life_;
};

}  // namespace qv
