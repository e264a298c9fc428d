#pragma once

#include <SDL.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "engine/render/SoftwareBlitter.h"

namespace qv {

class OpacityMap;

// The off-screen back end's frame: the quads SoftwareBlitter can draw are collected as they come
// and drawn together when the frame is read, shown, or something else must draw over them. Then
//  - whatever a later opaque quad covers is not drawn at all, row by row (the clear under a
//    full-screen picture, map pages under the next page, a backdrop under an opaque panel);
//  - the rows are drawn in bands shared out between a few threads; each band draws every quad of
//    the frame in order over its own rows only, so the pixels are the same whatever the number
//    of threads and however they are scheduled.
// The pixels come out exactly as drawing each quad at once with SoftwareBlitter::drawQuad makes
// them (tests/engine/render/SoftwareFrameTest.cpp holds the two to the same bytes).
class SoftwareFrame {
 public:
  // threads: how many threads draw, the caller's included; 0 picks from the processor count.
  explicit SoftwareFrame(int threads = 0);
  ~SoftwareFrame();
  SoftwareFrame(const SoftwareFrame&) = delete;
  SoftwareFrame& operator=(const SoftwareFrame&) = delete;

  // Starts a frame on target (ARGB8888): every pixel starts as clearArgb, or keeps what it has
  // when there is none. Anything still pending is dropped.
  void begin(SDL_Surface* target, std::optional<uint32_t> clearArgb);
  // Adds a quad as SoftwareBlitter::drawQuad takes it; false when the blitter cannot draw it, and
  // nothing is added. keep holds what the quad reads (its texture) until it is drawn.
  bool add(const SDL_Rect& clip, SDL_Surface* texture, const Vertex corners[4],
           const OpacityMap* opacity, std::shared_ptr<const void> keep = {});
  // Draws the clear and the quads added since begin() or the last finish() onto the target.
  void finish();
  // Something is waiting to be drawn.
  bool pending() const { return clear_.has_value() || !quads_.empty(); }

  // Off, covered quads are drawn anyway (the tests compare the two).
  void setCulling(bool enabled) { culling_ = enabled; }
  bool culling() const { return culling_; }
  int threads() const { return int(workers_.size()) + 1; }
  // What the processor count suggests: half the cores, 1 to 4.
  static int defaultThreads();

  // Rows per band: few enough that a band's rows stay in the processor's cache while every quad
  // is drawn over them, enough to keep the per-band bookkeeping small.
  static constexpr int kBandRows = 32;

 private:
  // A part of a quad's row left to draw: pixels from <= x < to of row y, whose span starts at xa.
  struct Piece {
    uint32_t quad;
    int32_t y, xa, from, to;
  };
  // One thread's working space, kept from frame to frame.
  struct Scratch {
    std::vector<int32_t> coverFrom, coverTo;  // per row of the band: the part known opaque
    std::vector<Piece> pieces;
  };

  // Takes and draws bands of the job in hand until none is left; returns the job word last seen.
  uint64_t drawBands(Scratch& scratch);
  void drawBand(int band, Scratch& scratch);
  void work(size_t index);

  SDL_Surface* target_ = nullptr;
  std::optional<uint32_t> clear_;
  std::vector<SoftwareBlitter::Quad> quads_;
  std::vector<std::shared_ptr<const void>> keep_;
  bool culling_ = true;

  std::vector<std::thread> workers_;
  std::vector<Scratch> scratch_;  // [0] the caller's, then one per worker
  // The job in hand: generation, band count and next band to take, in one word, so a thread that
  // wakes late can take a band only from the job it saw and never one of the next frame.
  std::atomic<uint64_t> job_{0};
  std::atomic<int> bandsDone_{0};
  std::atomic<bool> stop_{false};
};

}  // namespace qv
