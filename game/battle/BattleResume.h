#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "game/rules/Records.h"
#include "game/rules/Replay.h"

// A campaign battle that survives the app being killed: after every move (and at its start) the
// battle's journal (its set-up with the seed and party, the records' hash, the links so far and
// the state hash after each) is written to the data folder, atomically (a temporary file renamed
// over the old one). At the next start the home screen offers to continue it; the battle is then
// rebuilt by the rules core from the journal and shown where it stood (board, HP, moves left, the
// boss and its counter). The game server, which issued the seed and took the power when the
// battle began, keeps that battle open, so the finished journal is reported as the same battle:
// no second power payment and one pay. A journal that is damaged, or was played on other records
// than the current ones, is dropped with a message. The tutorial's node is not kept.
class BattleResume {
 public:
  BattleResume() = delete;

  static constexpr const char* kFile = "battle-resume.json";

  struct Saved {
    qv::rules::ReplayFile file;
    bool issued = false;  // the seed came from the game server (it holds the battle open)
  };

  // Writes the battle as it stands (nothing for the tutorial's node or without a data folder).
  static void Save(const qv::rules::Battle& battle, uint64_t recordsHash, bool issued);
  // Forgets the kept battle (its report was answered, or it was dropped).
  static void Clear();
  // The kept battle, checked against these records by replaying it; none kept: nullopt and an
  // empty `why`; damaged or not matching: nullopt and why (the file is left for the caller).
  static std::optional<Saved> Load(const qv::rules::Records& records, std::string* why);
  // The records the battles are played on now (the configuration the server sent).
  static qv::rules::Records CurrentRecords();

  // The kept battle the next campaign battle of its node continues (Continue sets it; the
  // battle takes it when it starts).
  static inline std::optional<Saved> Pending;
  static std::optional<Saved> Take(int32_t node);

  // Once per run, on the home screen: a kept battle is offered ("Continue" opens it; closing the
  // offer keeps it for later, until another battle starts), a damaged or stale one is dropped
  // and the alert says why. True when an alert was shown.
  static bool Offer();
  // Opens the battle scene on the kept battle.
  static bool Continue(Saved saved);
  static inline bool Offered = false;

  static constexpr const char* kOfferTitle = "Unfinished battle";
  static constexpr const char* kDroppedTitle = "Battle not continued";
};
