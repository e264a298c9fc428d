#pragma once

#include "engine/core/Singleton.h"

// The arena lobby view of the home screen; the lobby itself is built on top of it.
class ArenaController : public qv::Singleton<ArenaController> {
 public:
  ArenaController() { isDontDestroyOnLoad = false; }

  void Show();
  void Hide();
};
