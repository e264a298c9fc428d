#pragma once

#include <functional>
#include <string>

namespace qv {

// Progress of a scene loaded in steps (SceneManager::loadSceneAsync). Progress climbs to 0.9
// over a few frames; the scene is then activated (built, the old one unloaded, progress 1,
// isDone) on the next step if allowSceneActivation is true, otherwise progress holds at 0.9
// until it is set.
class AsyncOperation {
 public:
  explicit AsyncOperation(std::string sceneName) : sceneName_(std::move(sceneName)) {}

  float progress() const { return progress_; }
  bool isDone() const { return done_; }
  // False when the load was refused (unknown scene); error() says why. A refused load is done at
  // once, with progress 0, and never calls its completion callback.
  bool ok() const { return error_.empty(); }
  const std::string& error() const { return error_; }
  const std::string& sceneName() const { return sceneName_; }

  bool allowSceneActivation = true;

  // Called once when the scene has been activated (after the scene-loaded notification).
  // Set after completion, it is called at once.
  void setCompleted(std::function<void(AsyncOperation&)> callback);

 private:
  friend class SceneManager;
  std::string sceneName_;
  std::string error_;
  float progress_ = 0.f;
  bool done_ = false;
  int step_ = 0;
  std::function<void(AsyncOperation&)> completed_;
};

}  // namespace qv
