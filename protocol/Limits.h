#pragma once

#include <cstddef>

namespace qv::proto {

// Bounds on everything a peer can make us allocate or recurse into.
struct Limits {
  std::size_t maxFrameBytes = 1024 * 1024;  // payload of one frame
  int maxDepth = 32;                        // objects nested in objects (top level is depth 1)
  std::size_t maxKeyBytes = 255;
  std::size_t maxStringBytes = 512 * 1024;
  std::size_t maxArrayCount = 256 * 1024;  // elements of one int or object array
  // Values of all kinds in one decoded object tree; bounds the memory a small frame of many
  // empty objects could make us spend.
  std::size_t maxValues = 256 * 1024;
};

}  // namespace qv::proto
