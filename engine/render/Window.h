#pragma once

#include <cstdint>
#include <memory>
#include <string>

struct SDL_Window;

namespace qv {

// The app's one window: resizable and high-DPI aware. Sizes here are window points; the renderer
// reports the drawable size in pixels, which is what the camera uses.
class Window {
 public:
  static std::unique_ptr<Window> create(const std::string& title, int width, int height,
                                        std::string* error = nullptr);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  SDL_Window* native() const { return window_; }
  uint32_t id() const;
  int width() const;
  int height() const;
  void setTitle(const std::string& title);

 private:
  explicit Window(SDL_Window* window) : window_(window) {}
  SDL_Window* window_;
};

}  // namespace qv
