/*
 * Scans a surface once into runs of equal cover, stored in one array for all rows, with rowStart_
 * marking where each row begins. A second pass builds an index per 64 columns, so that a look-up
 * can start near its column instead of at the row's start. A rejected surface leaves the size at
 * 0, which makes opaque answer false for any rectangle.
 */
#include "engine/render/OpacityMap.h"

#include <SDL.h>

#include <algorithm>

namespace qv {

namespace {

OpacityMap::Cover coverOf(uint32_t texel) {
  const uint32_t a = texel >> 24;
  return a == 0 ? OpacityMap::Cover::Clear
                : (a == 255 ? OpacityMap::Cover::Full : OpacityMap::Cover::Partial);
}

}  // namespace

OpacityMap::OpacityMap(const SDL_Surface* surface) {
  if (!surface || !surface->pixels || !surface->format ||
      surface->format->format != SDL_PIXELFORMAT_ARGB8888 || surface->w <= 0 || surface->h <= 0)
    return;
  width_ = surface->w;
  height_ = surface->h;
  rowStart_.reserve(size_t(height_) + 1);
  for (int v = 0; v < height_; ++v) {
    rowStart_.push_back(uint32_t(runs_.size()));
    // The pitch is in bytes and may exceed four times the width, so the row address is worked out
    // in bytes before the cast.
    const auto* row = reinterpret_cast<const uint32_t*>(
        static_cast<const uint8_t*>(surface->pixels) + size_t(v) * size_t(surface->pitch));
    Cover current = coverOf(row[0]);
    runs_.push_back({0, current});
    for (int u = 1; u < width_; ++u) {
      const Cover c = coverOf(row[u]);
      if (c != current) {
        runs_.push_back({u, c});
        current = c;
      }
    }
  }
  rowStart_.push_back(uint32_t(runs_.size()));
  runs_.shrink_to_fit();
  // Rounds up so that a partial last block gets an entry: a width of 100 gives 2 blocks.
  blocksPerRow_ = (width_ + 63) / 64;
  blockRun_.resize(size_t(height_) * size_t(blocksPerRow_));
  for (int v = 0; v < height_; ++v) {
    uint32_t r = rowStart_[size_t(v)];
    for (int b = 0; b < blocksPerRow_; ++b) {
      // r only moves forward, as runs are sorted by begin. With runs beginning at 0, 50 and 70,
      // block 1 (column 64) gets the run at 50.
      while (r + 1 < rowStart_[size_t(v) + 1] && runs_[r + 1].begin <= b * 64)
        ++r;
      blockRun_[size_t(v) * size_t(blocksPerRow_) + size_t(b)] = r;
    }
  }
}

bool OpacityMap::opaque(int u0, int v0, int u1, int v1) const {
  if (u0 < 0 || v0 < 0 || u1 >= width_ || v1 >= height_ || u0 > u1 || v0 > v1) return false;
  for (int v = v0; v <= v1; ++v) {
    // The run holding u0 must be full and reach past u1.
    const Run* holder = runAt(v, u0);
    if (holder->cover != Cover::Full) return false;
    // Neighbouring runs in a row differ in cover, so a next run beginning at or before u1 means a
    // texel that is not full.
    if (holder + 1 != rowEnd(v) && (holder + 1)->begin <= u1) return false;
  }
  return true;
}

}  // namespace qv
