#pragma once

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/ObjRef.h"
#include "engine/core/SceneManager.h"

namespace qv {

// Base of the controllers that exist once. T is the subclass:
//   class SoundController : public Singleton<SoundController> { ... };
// Instance() returns the recorded instance; when none is recorded or the recorded one has been
// destroyed, it looks up the live object of class T in the loaded scenes (inactive objects
// included) and records it. Null when there is none.
// The creation step (awake) keeps the object across scene loads when isDontDestroyOnLoad is
// true (the default); a controller that belongs to one scene clears it in its constructor or in
// its own awake before calling this one.
template <class T>
class Singleton : public Component {
 public:
  static T* Instance() {
    Engine* engine = Engine::current();
    T* recorded = instance.get();
    // An instance recorded by another engine (tests run several) counts as absent here.
    if (recorded && engine && recorded->engine() != engine) recorded = nullptr;
    if (!recorded && engine) {
      recorded = GameObject::findObjectOfType<T>(true);
      instance = ObjRef<T>(recorded);
    }
    return recorded;
  }

 protected:
  void awake() override {
    if (isDontDestroyOnLoad) dontDestroyOnLoad(this);
  }

  bool isDontDestroyOnLoad = true;
  // The recorded instance (weak: reads as absent once destroyed).
  static inline ObjRef<T> instance;
};

}  // namespace qv
