/*
 * Gives each engine object a process-wide id and a life token, and turns destroy into a deferred
 * request.
 */
#include "engine/core/Object.h"

#include <atomic>

namespace qv {

namespace {
std::atomic<uint64_t> gNextInstanceId{1};
}

Object::Object() : life_(std::make_shared<int>(0)), id_(gNextInstanceId++) {}

Object::~Object() = default;

void Object::destroy(Object* object, float delaySeconds) {
  if (!object || object->life_ == nullptr) return;
  object->requestDestroy(delaySeconds);
}

}  // namespace qv
