#pragma once

#include <vector>

namespace qv {
class Camera;
class Canvas;
}  // namespace qv

// How the home screen fits a screen shape. The interface is laid out in canvas units for a
// design 1536 wide and at least 2048 tall: on phones and tablets the design width fills the
// screen and the canvas grows taller; on screens wider than that (a desktop window, a
// landscape tablet) the canvas is 2048 tall and grows wider. Map units are canvas units, so
// the map, the bars and the popups keep their proportions on every shape.
class HomeLayout {
 public:
  static constexpr float kDesignWidth = 1536.0f;
  static constexpr float kMinHeight = 2048.0f;
  // Height of the counters' bar at the top and of the tab bar at the bottom (canvas units).
  static constexpr float kTopBarHeight = 230.0f;
  static constexpr float kTabBarHeight = 230.0f;
  // The width the bars lay their items out in, and the margin at either end.
  static constexpr float kRowWidth = kDesignWidth;
  static constexpr float kRowMargin = 40.0f;

  float canvasWidth = kDesignWidth;
  float canvasHeight = kMinHeight;
  float worldPerCanvasUnit = 0.0f;
  float worldWidth = 0.0f;
  float worldHeight = 0.0f;

  static HomeLayout ForScreen(int pixelWidth, int pixelHeight);
  // For the main camera's screen (a 540 x 960 one without a camera).
  static HomeLayout Current();
  // Gives a canvas the home screen's reference and match.
  static void Configure(qv::Canvas& canvas);

  // Places a row of items of these widths side by side with equal gaps in `width` less a margin
  // at either end: the centres (0 is the middle of the row) and a common scale, below 1 when
  // they do not fit at their own widths.
  struct Row {
    std::vector<float> centres;
    float scale = 1.0f;
  };
  static Row LayOutRow(const std::vector<float>& widths, float width = kRowWidth,
                       float margin = kRowMargin);
};
