#pragma once

#include <memory>

#include "engine/core/Singleton.h"

namespace qv {
class Button;
class SpriteAtlas;
class Text;
class Transform;
}  // namespace qv
class NumberImage;

// The arena tab of the home screen: the player's rating, the search button (and the ranking
// button, which searches too). The match arrives later as the server's "MatchArena", which opens
// the arena scene. Parts not set from outside are made in code (BuildParts).
class ArenaController : public qv::Singleton<ArenaController> {
 public:
  ArenaController() { isDontDestroyOnLoad = false; }

  qv::Button* btnSearch = nullptr;
  qv::Button* btnTop = nullptr;
  NumberImage* numberImage = nullptr;
  qv::Transform* transformImage = nullptr;
  qv::Transform* dockBtnSearch = nullptr;
  // The atlas of the rating's digits (the main one).
  std::shared_ptr<qv::SpriteAtlas> mainAtlas;
  // Under the buttons: "Searching for an opponent..." once a search is sent.
  qv::Text* txtStatus = nullptr;

  // The height in interface units the parts need (they reach 580 below the tab's middle); a
  // shorter tab shrinks them together.
  static constexpr float kPartsHeight = 1160.0f;

  void Show();
  void Hide();
  // Sends "SearchArena" with an empty object; its answer is ignored.
  void onSearchArena();
  void onShowTop();
  // To the dock's height; the background scaled by the vector and sized (1536 / x, 1400); the
  // search button at the height of dockBtnSearch.
  void InitLayout(qv::Transform* dockTransform, float vectorScale_x, float vectorScale_y,
                  float vectorScale_z);
  // The profile's rating in the number display, centred, main atlas, no prefix or sign.
  void ShowRating();
  // Makes the parts not set yet (background, rating plate and digits, buttons, status line),
  // dressed with the content's pictures (HomeArt); a part without its picture is a plain plate
  // with a caption.
  void BuildParts();

 protected:
  void awake() override;
  void update() override;

 private:
  qv::Transform* parts_ = nullptr;
};
