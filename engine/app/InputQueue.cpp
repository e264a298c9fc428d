/*
 * Creates the process-wide queue on first use and returns it after that.
 */
#include "engine/app/InputQueue.h"

namespace qv {

InputQueue& InputQueue::main() {
  static InputQueue queue;
  return queue;
}

}  // namespace qv
