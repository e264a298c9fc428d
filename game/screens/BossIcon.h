#pragma once

#include <cstdint>
#include <memory>

#include "engine/core/Component.h"

class NumberImage;
namespace qv {
class Image;
class RawImage;
class Renderer;
class SpriteAtlas;
class Transform;
}  // namespace qv

// One boss of the node popup: the boss's picture in a frame, with its level.
class BossIcon : public qv::Component {
 public:
  qv::RawImage* imageIcon = nullptr;
  qv::Image* imageFrame = nullptr;
  NumberImage* numberImage = nullptr;
  int32_t BossId = 0;
  // The level as last shown (the digits may lack sprites when no atlas is given).
  int32_t Level = 0;
  // Digits and the frame sprite; may be null.
  std::shared_ptr<qv::SpriteAtlas> atlas;
  // Decodes the boss picture; null: the icon shows no picture.
  qv::Renderer* renderer = nullptr;

  void InitIcon(int32_t bossId, int32_t level);

  // Adds digit slots to the display until the number's text fits (levels and turn limits come
  // from the data files, so their length is not known in advance).
  static void EnsureDigitSlots(NumberImage& display, int32_t number);

  // The icon built in code: picture, frame and three digit slots.
  static BossIcon* CreateDefault(qv::Transform& parent);
};
