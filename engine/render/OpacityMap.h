#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct SDL_Surface;

namespace qv {

// How much every texel of a picture covers, kept row by row as runs: clear (alpha 0), partial
// and full (alpha 255). Made once when a texture is loaded for the off-screen back end. It tells
// whether a frame of an atlas has no translucent texel (a quad drawing it with an opaque tint
// hides everything under it), and lets the blitter skip the clear parts of a sprite's rows and
// copy the full ones without blending.
class OpacityMap {
 public:
  enum class Cover : uint8_t { Clear, Partial, Full };
  struct Run {
    int32_t begin;  // the run goes on to the next run's begin, the last one to the row's end
    Cover cover;
  };

  OpacityMap() = default;
  // surface: ARGB8888; anything else gives an empty map (no texel known opaque).
  explicit OpacityMap(const SDL_Surface* surface);

  int width() const { return width_; }
  int height() const { return height_; }
  // True when every texel of columns u0..u1 and rows v0..v1 (inclusive) has alpha 255.
  bool opaque(int u0, int v0, int u1, int v1) const;
  // Row v's runs, left to right: [first, last). 0 <= v < height().
  const Run* rowBegin(int v) const { return runs_.data() + rowStart_[size_t(v)]; }
  const Run* rowEnd(int v) const { return runs_.data() + rowStart_[size_t(v) + 1]; }
  // The run of row v that holds column u (0 <= u < width()): a look-up per 64 columns, then a
  // few steps (an atlas row holds the runs of every frame beside each other).
  const Run* runAt(int v, int u) const {
    const Run* r = runs_.data() + blockRun_[size_t(v) * size_t(blocksPerRow_) + size_t(u >> 6)];
    const Run* end = rowEnd(v);
    while (r + 1 != end && (r + 1)->begin <= u)
      ++r;
    return r;
  }

 private:
  int width_ = 0, height_ = 0, blocksPerRow_ = 0;
  std::vector<Run> runs_;
  std::vector<uint32_t> rowStart_;  // height_ + 1 entries
  std::vector<uint32_t> blockRun_;  // per row, per 64 columns: the run holding its first column
};

}  // namespace qv
