#pragma once

#include "engine/core/Component.h"
#include "engine/core/ObjRef.h"

namespace qv {
class GameObject;
}
class PopUpEndGame;

// The rewards popup's heading: the victory or the defeat line, whichever the popup shows.
class EndGameHeading : public qv::Component {
 public:
  PopUpEndGame* popUp = nullptr;
  qv::GameObject* win = nullptr;
  qv::GameObject* lose = nullptr;
  // The battle's own interface, put away while the popup is up (it would draw over it).
  qv::ObjRef<qv::GameObject> battleInterface;

 protected:
  void update() override;
  void onDisable() override;
};
