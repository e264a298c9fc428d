/*
 * Holds the texts shown to the player as constant strings of a class that cannot be instantiated.
 * They are inline statics, so this header is their only definition and the whole program shares
 * one copy of each.
 */
#pragma once

#include <string>

// Player-facing texts of start-up and the screens.
class Dialog {
 public:
  Dialog() = delete;

  static inline const std::string CONNECTING = "Connect Server...";
  static inline const std::string RETRY = "Retry";
  static inline const std::string DOWNLOADING = "Downloading:";
  static inline const std::string CONNECTION_ERROR_TITLE = "Connection Error";
  static inline const std::string CONNECTION_ERROR_INFO =
      "Unable to connect with the server.\nCheck your internet connection and try again.";
  // GameServerClient::ConnectionPopup spells out this title and the info below in its own
  // literals, so a change here does not alter that alert.
  static inline const std::string CONNECTION_LOST_TITLE = "Connection lost";
  static inline const std::string CONNECTION_LOST_INFO = "Please try logging in again!";
  static inline const std::string NEW_UPDATED_TITLE = "Out of date";
  static inline const std::string NEW_UPDATED_INFO = "Please update new version!";
  static inline const std::string NOT_ENOUGH_GOLD_TITLE = "Not enough gold!";
  static inline const std::string TIPS_WHEN_WIN =
      "Tips: You can replay previous battles to earn more exp and gold";
  static inline const std::string TIPS_WHEN_LOSE = "Tips: Upgrade for better chance of winning";
  static inline const std::string COMINGSOON = "COMINGSOON";
  static inline const std::string BLOCK = "BLOCK";
  static inline const std::string NOT_ENOUGH_EXP = "Not Enough Exp";
  static inline const std::string NOT_ENOUGH_REQUIREMENTS = "Not Enough Requirements";
  // The arena: the opponent's connection, and a match the server ended.
  static inline const std::string ARENA_OPPONENT_LEFT_TITLE = "Opponent disconnected";
  // A printf-style pattern: %d stands for the whole number of seconds the match waits, so 30 gives
  // "The match waits 30 s for them to come back;". The adjacent literals join into one string, and
  // a rewording has to keep the single integer placeholder.
  static inline const std::string ARENA_OPPONENT_LEFT_INFO =
      "Your opponent lost the connection.\nThe match waits %d s for them to come back;\nif they "
      "do not, you win.";
  static inline const std::string ARENA_WON_TITLE = "You win!";
  static inline const std::string ARENA_LOST_TITLE = "Match lost";
  static inline const std::string ARENA_OPPONENT_GONE_INFO =
      "Your opponent did not come back in time.";
  static inline const std::string ARENA_YOU_WERE_AWAY_INFO = "The match ended while you were away.";
  static inline const std::string ARENA_NO_RESULT_TITLE = "Match ended";
  static inline const std::string ARENA_NO_RESULT_INFO = "The match ended with no result.";
  static inline const std::string OK = "OK";
  static inline const std::string EMPTY;
  static inline const std::string ENTER_GAME;
};
