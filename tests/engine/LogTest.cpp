/*
 * Checks that a log sink receives message text unchanged, markup included, and that a message
 * below the minimum level does not reach it.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"

TEST(Log, SinksSeeTextsAsGivenAndRespectTheLevel) {
  qv::LogCapture cap;
  qv::Log::error("<color=#FF0000>boom</color>");
  qv::Log::setMinLevel(qv::LogLevel::Warning);
  qv::Log::info("hidden");
  qv::Log::setMinLevel(qv::LogLevel::Info);
  ASSERT_EQ(cap.lines().size(), 1u);
  EXPECT_EQ(cap.lines()[0].text, "<color=#FF0000>boom</color>");
  EXPECT_EQ(cap.lines()[0].level, qv::LogLevel::Error);
}
