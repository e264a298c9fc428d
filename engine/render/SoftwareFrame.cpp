#include "engine/render/SoftwareFrame.h"

#include <algorithm>
#include <chrono>

namespace qv {

namespace {

// The job word: the generation in the high half, then the band count and the next band to take.
constexpr uint64_t job(uint32_t generation, uint32_t bands, uint32_t next) {
  return uint64_t(generation) << 32 | uint64_t(bands) << 16 | next;
}
constexpr uint32_t jobBands(uint64_t j) {
  return uint32_t(j >> 16) & 0xffffu;
}
constexpr uint32_t jobNext(uint64_t j) {
  return uint32_t(j) & 0xffffu;
}

// A hint to the processor inside a spin loop.
inline void relax() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
}

}  // namespace

int SoftwareFrame::defaultThreads() {
  const int cores = int(std::thread::hardware_concurrency());
  return std::clamp(cores / 2, 1, 4);
}

SoftwareFrame::SoftwareFrame(int threads) {
  if (threads <= 0) threads = defaultThreads();
  scratch_.resize(size_t(threads));
  for (size_t i = 1; i < size_t(threads); ++i)
    workers_.emplace_back([this, i] { work(i); });
}

SoftwareFrame::~SoftwareFrame() {
  stop_.store(true);
  job_.store(job(uint32_t(job_.load() >> 32) + 1, 0, 0));
  job_.notify_all();
  for (std::thread& t : workers_)
    t.join();
}

void SoftwareFrame::begin(SDL_Surface* target, std::optional<uint32_t> clearArgb) {
  target_ = target;
  clear_ = clearArgb;
  quads_.clear();
  keep_.clear();
}

bool SoftwareFrame::add(const SDL_Rect& clip, SDL_Surface* texture, const Vertex corners[4],
                        const OpacityMap* opacity, std::shared_ptr<const void> keep) {
  SoftwareBlitter::Quad q;
  if (!SoftwareBlitter::prepare(clip, texture, corners, opacity, q)) return false;
  if (q.empty()) return true;
  quads_.push_back(q);
  // Quads of one texture mostly come together: one hold each time it changes is enough.
  if (keep && (keep_.empty() || keep_.back() != keep)) keep_.push_back(std::move(keep));
  return true;
}

void SoftwareFrame::finish() {
  if (!target_ || !pending()) return;
  const int bands = (target_->h + kBandRows - 1) / kBandRows;
  // Threads are worth waking only when there are bands enough to share.
  if (workers_.empty() || bands < 2 * threads() || bands > 0xffff) {
    for (int b = 0; b < bands; ++b)
      drawBand(b, scratch_[0]);
  } else {
    bandsDone_.store(0);
    const uint32_t generation = uint32_t(job_.load() >> 32) + 1;
    job_.store(job(generation, uint32_t(bands), 0));
    job_.notify_all();
    drawBands(scratch_[0]);
    // What is left is a band or so on each worker, tens of microseconds: spin for it rather
    // than sleep, since waking up again can take milliseconds on a busy machine. A worker
    // held up longer (descheduled) is waited for asleep.
    const auto spinUntil = std::chrono::steady_clock::now() + std::chrono::microseconds(500);
    for (int spins = 0; bandsDone_.load() < bands; ++spins) {
      if (spins % 64 != 63 || std::chrono::steady_clock::now() < spinUntil) {
        relax();
        continue;
      }
      for (int done = bandsDone_.load(); done < bands; done = bandsDone_.load())
        bandsDone_.wait(done);
    }
  }
  clear_.reset();
  quads_.clear();
  keep_.clear();
}

uint64_t SoftwareFrame::drawBands(Scratch& scratch) {
  uint64_t j = job_.load();
  const uint32_t generation = uint32_t(j >> 32);
  while (uint32_t(j >> 32) == generation && jobNext(j) < jobBands(j)) {
    if (!job_.compare_exchange_weak(j, j + 1)) continue;
    drawBand(int(jobNext(j)), scratch);
    if (bandsDone_.fetch_add(1) + 1 == int(jobBands(j))) bandsDone_.notify_all();
    j = job_.load();
  }
  return j;
}

void SoftwareFrame::work(size_t index) {
  Scratch& scratch = scratch_[index];
  // Sleeps until the word moves on from what was seen last, so a job published meanwhile wakes
  // it at once; stop_ is set before the word moves, so it is seen either way.
  uint64_t seen = job_.load();
  while (!stop_.load()) {
    job_.wait(seen);
    if (stop_.load()) return;
    seen = drawBands(scratch);
  }
}

void SoftwareFrame::drawBand(int band, Scratch& scratch) {
  const int y0 = band * kBandRows, y1 = std::min(target_->h, y0 + kBandRows);
  const int width = target_->w;
  auto clearRow = [&](int y, int from, int to) {
    if (from >= to) return;
    uint32_t* row = static_cast<uint32_t*>(target_->pixels) + y * (target_->pitch / 4);
    std::fill(row + from, row + to, *clear_);
  };
  if (!culling_) {
    if (clear_)
      for (int y = y0; y < y1; ++y)
        clearRow(y, 0, width);
    for (const SoftwareBlitter::Quad& q : quads_) {
      const int ya = std::max(q.y0, y0), yb = std::min(q.y1, y1);
      int lastXa = 0, lastXb = 0;
      for (int y = ya; y < yb; ++y) {
        int xa, xb;
        SoftwareBlitter::rowSpan(q, y, xa, xb);
        if (xa >= xb) continue;
        if (y > ya && xa == lastXa && xb == lastXb && SoftwareBlitter::repeatsRow(q, y, y - 1, xa))
          SoftwareBlitter::copyRow(target_, y, xa, xb, y - 1);
        else
          SoftwareBlitter::drawSpan(q, target_, y, xa, xa, xb);
        lastXa = xa;
        lastXb = xb;
      }
    }
    return;
  }
  // Front to back: each quad's rows less what the opaque quads above it cover. One opaque
  // interval per row is kept (joined when they touch, else the wider one): enough for the
  // full-width layers that hide whole screens.
  const int rows = y1 - y0;
  scratch.coverFrom.assign(size_t(rows), 0);
  scratch.coverTo.assign(size_t(rows), 0);
  scratch.pieces.clear();
  for (size_t i = quads_.size(); i-- > 0;) {
    const SoftwareBlitter::Quad& q = quads_[i];
    const int ya = std::max(q.y0, y0), yb = std::min(q.y1, y1);
    for (int y = ya; y < yb; ++y) {
      int xa, xb;
      SoftwareBlitter::rowSpan(q, y, xa, xb);
      if (xa >= xb) continue;
      int32_t& cf = scratch.coverFrom[size_t(y - y0)];
      int32_t& ct = scratch.coverTo[size_t(y - y0)];
      if (cf >= ct || xb <= cf || xa >= ct) {
        scratch.pieces.push_back({uint32_t(i), y, xa, xa, xb});
      } else {
        if (xa < cf) scratch.pieces.push_back({uint32_t(i), y, xa, xa, cf});
        if (xb > ct) scratch.pieces.push_back({uint32_t(i), y, xa, ct, xb});
      }
      if (!q.opaque) continue;
      if (cf >= ct) {
        cf = xa;
        ct = xb;
      } else if (xb >= cf && xa <= ct) {
        cf = std::min(cf, xa);
        ct = std::max(ct, xb);
      } else if (xb - xa > ct - cf) {
        cf = xa;
        ct = xb;
      }
    }
  }
  if (clear_) {
    for (int y = y0; y < y1; ++y) {
      const int cf = scratch.coverFrom[size_t(y - y0)], ct = scratch.coverTo[size_t(y - y0)];
      if (cf >= ct) {
        clearRow(y, 0, width);
      } else {
        clearRow(y, 0, cf);
        clearRow(y, ct, width);
      }
    }
  }
  // Back to front, as drawQuad would have drawn them; a quad's rows come bottom up. A row of an
  // enlarged opaque picture that repeats the one just drawn below it is copied from it.
  const Piece* below = nullptr;
  for (size_t p = scratch.pieces.size(); p-- > 0;) {
    const Piece& piece = scratch.pieces[p];
    const SoftwareBlitter::Quad& q = quads_[piece.quad];
    if (below && below->quad == piece.quad && below->y == piece.y + 1 && below->xa == piece.xa &&
        below->from == piece.from && below->to == piece.to &&
        SoftwareBlitter::repeatsRow(q, piece.y, below->y, piece.xa))
      SoftwareBlitter::copyRow(target_, piece.y, piece.from, piece.to, below->y);
    else
      SoftwareBlitter::drawSpan(q, target_, piece.y, piece.xa, piece.from, piece.to);
    below = &piece;
  }
}

}  // namespace qv
