/*
 * Stores the completion callback, or runs it at once when the load has already succeeded.
 */
#include "engine/core/AsyncOperation.h"

namespace qv {

void AsyncOperation::setCompleted(std::function<void(AsyncOperation&)> callback) {
  if (done_) {
    if (ok() && callback) callback(*this);
    return;
  }
  completed_ = std::move(callback);
}

}  // namespace qv
