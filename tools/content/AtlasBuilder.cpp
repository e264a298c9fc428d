#include "tools/content/AtlasBuilder.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace qv::content {
namespace {

constexpr int kPadding = 2;

int nextPow2(int v) {
  int p = 64;
  while (p < v)
    p *= 2;
  return p;
}

}  // namespace

void AtlasBuilder::add(const std::string& sprite, Canvas canvas, float pivotX, float pivotY) {
  sprites_[sprite] = Sprite{std::make_unique<Canvas>(std::move(canvas)), pivotX, pivotY};
}

void AtlasBuilder::alias(const std::string& name, const std::string& sprite) {
  assert(sprites_.count(sprite) && !sprites_.count(name));
  aliases_[name] = sprite;
}

void AtlasBuilder::setBorder(const std::string& sprite, int left, int right, int top, int bottom) {
  Sprite& s = sprites_.at(sprite);
  s.border[0] = left;
  s.border[1] = right;
  s.border[2] = top;
  s.border[3] = bottom;
}

std::vector<std::string> AtlasBuilder::spriteNames() const {
  std::vector<std::string> out;
  for (const auto& [name, s] : sprites_)
    out.push_back(name);
  for (const auto& [name, s] : aliases_)
    out.push_back(name);
  std::sort(out.begin(), out.end());
  return out;
}

const Canvas* AtlasBuilder::find(const std::string& sprite) const {
  auto it = sprites_.find(sprite);
  if (it == sprites_.end()) {
    auto a = aliases_.find(sprite);
    if (a == aliases_.end()) return nullptr;
    it = sprites_.find(a->second);
  }
  return it->second.canvas.get();
}

AtlasBuilder::Packed AtlasBuilder::pack() const {
  std::vector<const std::pair<const std::string, Sprite>*> order;
  long area = 0;
  int widest = 0;
  for (const auto& entry : sprites_) {
    order.push_back(&entry);
    area +=
        long(entry.second.canvas->width() + kPadding) * (entry.second.canvas->height() + kPadding);
    widest = std::max(widest, entry.second.canvas->width() + kPadding * 2);
  }
  std::sort(order.begin(), order.end(), [](auto* a, auto* b) {
    int ha = a->second.canvas->height(), hb = b->second.canvas->height();
    return ha != hb ? ha > hb : a->first < b->first;
  });
  int pageWidth =
      std::max(nextPow2(widest), std::min(2048, nextPow2(int(std::sqrt(double(area)) + 1))));

  struct Place {
    int x, y;
  };
  std::vector<Place> places;
  int x = kPadding, y = kPadding, shelf = 0;
  for (auto* entry : order) {
    int w = entry->second.canvas->width(), h = entry->second.canvas->height();
    if (x + w + kPadding > pageWidth) {
      x = kPadding;
      y += shelf + kPadding;
      shelf = 0;
    }
    places.push_back({x, y});
    x += w + kPadding;
    shelf = std::max(shelf, h);
  }
  int pageHeight = std::max(4, y + shelf + kPadding);

  Packed packed{Canvas(pageWidth, pageHeight), nlohmann::json::object()};
  nlohmann::json frames = nlohmann::json::array();
  for (size_t i = 0; i < order.size(); ++i) {
    const auto& [name, sprite] = *order[i];
    packed.page.paste(*sprite.canvas, places[i].x, places[i].y);
    nlohmann::json frame = {{"name", name},
                            {"x", places[i].x},
                            {"y", places[i].y},
                            {"w", sprite.canvas->width()},
                            {"h", sprite.canvas->height()},
                            {"pivot", {{"x", sprite.pivotX}, {"y", sprite.pivotY}}}};
    if (sprite.border[0] || sprite.border[1] || sprite.border[2] || sprite.border[3]) {
      frame["border"] = {{"left", sprite.border[0]},
                         {"right", sprite.border[1]},
                         {"top", sprite.border[2]},
                         {"bottom", sprite.border[3]}};
    }
    frames.push_back(frame);
  }
  std::map<std::string, nlohmann::json> byName;
  for (const auto& f : frames)
    byName[f["name"].get<std::string>()] = f;
  for (const auto& [alias, target] : aliases_) {
    nlohmann::json copy = byName.at(target);
    copy["name"] = alias;
    frames.push_back(std::move(copy));
  }
  std::sort(frames.begin(), frames.end(),
            [](const auto& a, const auto& b) { return a["name"] < b["name"]; });
  packed.frames = {{"name", name_},        {"page", name_ + ".png"},          {"width", pageWidth},
                   {"height", pageHeight}, {"pixelsPerUnit", kPixelsPerUnit}, {"frames", frames}};
  return packed;
}

}  // namespace qv::content
