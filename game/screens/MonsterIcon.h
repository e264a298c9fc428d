#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace qv {
class AssetLibrary;
class Image;
class RawImage;
class SpriteAtlas;
}  // namespace qv
class NumberImage;
class HeroData;

// One monster in the roster's row: picture, frame, level digits and a small experience bar.
class MonsterIcon : public qv::Component {
 public:
  NumberImage* numberImage = nullptr;
  qv::RawImage* imageIcon = nullptr;
  qv::Image* imageFrame = nullptr;
  std::function<void(MonsterIcon*)> HandleMouseClick;
  int32_t MonsterId = 0;
  // Its small experience bar (a child moved left to show less).
  qv::Image* rawImageFill = nullptr;
  float deltaWidthBar = 0;
  std::shared_ptr<HeroData> heroData;
  // Digits of the "icon" variant; may be null (the digits are then not drawn).
  const qv::SpriteAtlas* digitAtlas = nullptr;
  // Frames "frame0001" / "frame0002" come from here; may be null.
  const qv::SpriteAtlas* frameAtlas = nullptr;
  // The main bundle's loose textures (the pictures); null: no picture.
  std::shared_ptr<const qv::AssetLibrary> pictures;
  // The picture's texture name: "avatar_pet" + id + "-" + the skin of its level ("-lvl1" when
  // the content has no picture for that skin).
  std::string pictureName;
  std::string frameName;

  // The picture's name for a monster at a level.
  static std::string PictureName(int32_t monsterId, int32_t level);

  void InitIcon(int32_t monsterId);
  void ShowExp();
  void FocusMonsterIcon();
  void UnFocusMonsterIcon();
  void OnClickIcon();
  bool IsFocused() const { return focused_; }
  // The small bar's local x: an empty bar sits one width to the left.
  static float BarPosition(int64_t exp, int32_t level, float width);

 private:
  void showPicture();
  void showFrame(const char* name, const char* stockName, qv::Color plain);

  bool focused_ = false;
  // The last picture found missing (reported once, not at every refresh).
  std::string missingPicture_;
};
