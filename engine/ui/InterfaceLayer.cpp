/*
 * Ties pointer and key events and canvas drawing to one object's lifetime. A pipeline passed in
 * must outlive it, because the destructor removes the pass through the stored pointer.
 */
#include "engine/ui/InterfaceLayer.h"

#include "engine/render/RenderPipeline.h"
#include "engine/ui/Canvas.h"

namespace qv {

InterfaceLayer::InterfaceLayer(Engine& engine, RenderPipeline* pipeline) : pipeline_(pipeline) {
  events_.attach(engine);
  if (pipeline_) {
    passId_ =
        pipeline_->addPass(RenderPipeline::kInterfacePass, "interface",
                           [](Renderer& renderer, const Camera&) { Canvas::renderAll(renderer); });
  }
}

InterfaceLayer::~InterfaceLayer() {
  if (pipeline_ && passId_ >= 0) pipeline_->removePass(passId_);
  events_.detach();
}

}  // namespace qv
