/*
 * Turns a pixel size into canvas and world sizes for the home screen, and spaces the items of a
 * bar along a row. It keeps no state: each result is computed from the arguments or the main
 * camera.
 */
#include "game/screens/HomeLayout.h"

#include <algorithm>
#include <numeric>

#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"

HomeLayout HomeLayout::ForScreen(int pixelWidth, int pixelHeight) {
  HomeLayout layout;
  // At least one pixel, so the divisions below never meet zero.
  const float w = static_cast<float>(std::max(1, pixelWidth));
  const float h = static_cast<float>(std::max(1, pixelHeight));
  // The tighter side decides: 1080 x 2160 gives a 1536 x 3072 canvas, 1920 x 1080 about 3641 x
  // 2048.
  const float scale = std::min(w / kDesignWidth, h / kMinHeight);
  layout.canvasWidth = w / scale;
  layout.canvasHeight = h / scale;
  layout.worldHeight = 2.0f * qv::Camera::kDefaultOrthographicSize;
  layout.worldWidth = layout.worldHeight * w / h;
  layout.worldPerCanvasUnit = layout.worldHeight / layout.canvasHeight;
  return layout;
}

HomeLayout HomeLayout::Current() {
  if (const qv::Camera* camera = qv::Camera::main())
    return ForScreen(camera->pixelWidth(), camera->pixelHeight());
  return ForScreen(540, 960);
}

void HomeLayout::Configure(qv::Canvas& canvas) {
  canvas.referenceResolution = {kDesignWidth, kMinHeight};
  canvas.match = qv::Canvas::Match::Expand;
}

HomeLayout::Row HomeLayout::LayOutRow(const std::vector<float>& widths, float width, float margin) {
  Row row;
  if (widths.empty()) return row;
  const float room = std::max(0.0f, width - 2 * margin);
  const float total = std::accumulate(widths.begin(), widths.end(), 0.0f);
  // Three 440-wide tabs in 1456 units keep scale 1 with gaps of 68 and centres -508, 0 and 508.
  // Wider totals shrink to fit, leaving no gap.
  row.scale = total > room && total > 0 ? room / total : 1.0f;
  const float gap =
      widths.size() > 1 ? (room - total * row.scale) / static_cast<float>(widths.size() - 1) : 0;
  // One item alone stands in the middle.
  float x = widths.size() > 1 ? -room * 0.5f : -widths[0] * row.scale * 0.5f;
  for (float w : widths) {
    row.centres.push_back(x + w * row.scale * 0.5f);
    x += w * row.scale + gap;
  }
  return row;
}
