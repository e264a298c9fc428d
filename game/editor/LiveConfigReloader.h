#pragma once

#include "engine/core/Singleton.h"

// Refills what shows the configuration records when the game server sends them again after the
// start (an editor saved a node, a boss or a skill, here or on another device): the campaign map
// rebuilds its nodes and an open node editor refills. Once per frame at most, however many of
// the four record lists arrived in it.
class LiveConfigReloader : public qv::Singleton<LiveConfigReloader> {
 public:
  static LiveConfigReloader* Create();
  // How many refreshes it has run (tests).
  int Refreshes() const { return refreshes_; }

 protected:
  void lateUpdate() override;

 private:
  int seen_ = -1;
  int refreshes_ = 0;
};
