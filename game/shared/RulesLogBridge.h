#pragma once

// Sends the battle rules' warnings (a broken record text, ...) to the engine's console. Every
// translation unit that includes this header installs the bridge before main runs, so the game
// and its tests see those warnings in qv::Log without a set-up call.
class RulesLogBridge {
 public:
  RulesLogBridge() = delete;
  // Installs the bridge (idempotent); returns true.
  static bool Install();
};

inline const bool kRulesLogBridgeInstalled = RulesLogBridge::Install();
