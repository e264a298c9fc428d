#pragma once

#include "engine/core/Component.h"
#include "engine/core/ObjRef.h"

namespace qv {
class GameObject;
class Text;
}  // namespace qv
class GameManager;

// The first node's guided moves in words: while the tutorial's hand shows a path on the board,
// the content's line for that step ("Drag 3 or more tiles of one colour", ...) shows on its
// plate above the board. Put it on an object that stays active (the battle's canvas).
class BattleTutorialCaption : public qv::Component {
 public:
  qv::ObjRef<GameManager> manager;
  qv::GameObject* plate = nullptr;
  qv::Text* text = nullptr;

  // The content's key of a tutorial step's line (empty: no line).
  static const char* KeyOfStep(int step);

 protected:
  void update() override;

 private:
  int shownStep_ = -1;
};
