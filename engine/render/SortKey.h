#pragma once

#include <array>
#include <cstdint>

namespace qv {

// Where a renderer sits in the drawing order. Each level is one sorting unit: the renderer itself,
// or a sorting group it belongs to (outermost group first, the renderer last). Two keys compare
// level by level; at one level the unit with the lower layer rank draws first, then the lower
// order, then the one farther from the camera (larger z), then the one met first when walking the
// scenes (WorldRenderer). Units of one group share that level exactly, so a group never
// interleaves with anything outside it.
struct SortLevel {
  int layer = 0;     // rank in SortingLayers
  int order = 0;     // sorting order within the layer
  float depth = 0;   // world z
  uint32_t seq = 0;  // unique per renderer or group: walk order

  bool operator==(const SortLevel&) const = default;
};

struct SortKey {
  // Groups nested deeper than this sort as part of their outer groups.
  static constexpr int kMaxLevels = 4;

  std::array<SortLevel, kMaxLevels> levels{};
  int count = 0;

  // Adds a level below the current ones (the next group inwards, or the renderer).
  void push(const SortLevel& level) {
    if (count < kMaxLevels) {
      levels[static_cast<size_t>(count++)] = level;
    } else {
      levels[kMaxLevels - 1] = level;
    }
  }

  static bool levelLess(const SortLevel& a, const SortLevel& b) {
    if (a.layer != b.layer) return a.layer < b.layer;
    if (a.order != b.order) return a.order < b.order;
    if (a.depth != b.depth) return a.depth > b.depth;
    return a.seq < b.seq;
  }

  bool operator<(const SortKey& o) const {
    int n = count < o.count ? count : o.count;
    for (int i = 0; i < n; ++i) {
      const SortLevel& a = levels[static_cast<size_t>(i)];
      const SortLevel& b = o.levels[static_cast<size_t>(i)];
      if (a == b) continue;
      return levelLess(a, b);
    }
    return count < o.count;
  }
};

}  // namespace qv
