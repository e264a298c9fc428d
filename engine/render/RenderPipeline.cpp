/*
 * Keeps the frame's passes sorted by order and runs them one after another. Constructing a
 * pipeline makes it the current one and remembers the one before it.
 */
#include "engine/render/RenderPipeline.h"

#include <algorithm>

namespace qv {

namespace {
RenderPipeline* gCurrent = nullptr;
}

RenderPipeline::RenderPipeline() : previous_(gCurrent) {
  gCurrent = this;
}

RenderPipeline::~RenderPipeline() {
  if (gCurrent == this) gCurrent = previous_;
}

RenderPipeline* RenderPipeline::current() {
  return gCurrent;
}

int RenderPipeline::addPass(int order, std::string name, Pass pass) {
  int id = nextId_++;
  Entry e{id, order, std::move(name), std::move(pass)};
  // upper_bound finds the first entry with a larger order: adding 0 to orders 0, 0, 100 inserts at
  // index 2, behind its equals.
  auto at = std::upper_bound(passes_.begin(), passes_.end(), order,
                             [](int o, const Entry& x) { return o < x.order; });
  passes_.insert(at, std::move(e));
  return id;
}

void RenderPipeline::removePass(int id) {
  std::erase_if(passes_, [id](const Entry& e) { return e.id == id; });
}

void RenderPipeline::render(Renderer& renderer, const Camera& camera) {
  // A pass may add or remove passes; run over a copy of this frame's list.
  std::vector<Entry> passes = passes_;
  // Because of the copy, a pass removed during the frame still runs in it, and an added one waits
  // for the next render.
  for (const Entry& e : passes)
    if (e.pass) e.pass(renderer, camera);
}

std::vector<std::string> RenderPipeline::passNames() const {
  std::vector<std::string> names;
  for (const Entry& e : passes_)
    names.push_back(e.name);
  return names;
}

}  // namespace qv
