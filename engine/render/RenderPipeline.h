#pragma once

#include <functional>
#include <string>
#include <vector>

namespace qv {

class Camera;
class Renderer;

// The passes that make a frame, in order: the world at kWorldPass, the interface canvas at
// kInterfacePass (so it is drawn above the world), anything else where its order puts it.
class RenderPipeline {
 public:
  using Pass = std::function<void(Renderer&, const Camera&)>;
  static constexpr int kWorldPass = 0;
  static constexpr int kInterfacePass = 100;

  RenderPipeline();
  ~RenderPipeline();
  RenderPipeline(const RenderPipeline&) = delete;
  RenderPipeline& operator=(const RenderPipeline&) = delete;

  // Passes of equal order run in the order they were added. Returns an id for removePass.
  int addPass(int order, std::string name, Pass pass);
  void removePass(int id);
  void render(Renderer& renderer, const Camera& camera);
  std::vector<std::string> passNames() const;

  // The pipeline of the running app (the newest one alive), or null.
  static RenderPipeline* current();

 private:
  struct Entry {
    int id, order;
    std::string name;
    Pass pass;
  };
  std::vector<Entry> passes_;
  int nextId_ = 1;
  RenderPipeline* previous_;
};

}  // namespace qv
