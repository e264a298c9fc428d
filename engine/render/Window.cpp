/*
 * Opens an SDL window and ties SDL's video subsystem to its lifetime. create() starts video before
 * it makes the window, and the destructor undoes the two in reverse order.
 */
#include "engine/render/Window.h"

#include <SDL.h>

#include "engine/core/Log.h"

namespace qv {

std::unique_ptr<Window> Window::create(const std::string& title, int width, int height,
                                       std::string* error) {
  // Each failure goes through here: the message is logged, copied to error when the caller gave
  // one, and null is returned.
  auto fail = [&](const std::string& why) -> std::unique_ptr<Window> {
    std::string message = "window: " + why;
    Log::error(message);
    if (error) *error = message;
    return nullptr;
  };
  if (width <= 0 || height <= 0)
    return fail("bad size " + std::to_string(width) + "x" + std::to_string(height));
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
    return fail(std::string("cannot start SDL video: ") + SDL_GetError());
  SDL_Window* w = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                   width, height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!w) {
    // The SDL error text is copied before video is shut down, since that call could replace it.
    std::string why = std::string("cannot open a window: ") + SDL_GetError();
    // No Window exists yet to do this in its destructor.
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return fail(why);
  }
  return std::unique_ptr<Window>(new Window(w));
}

Window::~Window() {
  SDL_DestroyWindow(window_);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

uint32_t Window::id() const {
  return SDL_GetWindowID(window_);
}

int Window::width() const {
  int w = 0, h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  return w;
}

int Window::height() const {
  int w = 0, h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  return h;
}

void Window::setTitle(const std::string& title) {
  SDL_SetWindowTitle(window_, title.c_str());
}

}  // namespace qv
