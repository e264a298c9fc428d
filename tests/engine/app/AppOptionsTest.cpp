/*
 * Checks how command-line flags become an AppOptions value. The helper builds an argument list as
 * main() would receive it and passes it to AppOptions::parse(), which fills the options or returns
 * false with a message. The tests cover accepted flags, the defaults with and without a window,
 * and malformed input.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/app/AppOptions.h"

namespace qv {
namespace {

// Takes the list by value, so putting the program name in front, where argv[0] stands, leaves the
// caller's list alone.
bool parse(std::vector<const char*> args, AppOptions& out, std::string& error) {
  args.insert(args.begin(), "quorvent");
  return AppOptions::parse(int(args.size()), args.data(), out, error);
}

TEST(AppOptionsTest, ReadsEveryFlag) {
  AppOptions o;
  std::string error;
  ASSERT_TRUE(parse({"--headless", "--size", "720x1280", "--frames", "3", "--screenshot",
                     "out/s.png", "--scene", "Sample", "--data-dir", "/tmp/dev1", "--url",
                     "http://127.0.0.1:8080/", "--autoplay", "--editor", "--audio"},
                    o, error))
      << error;
  EXPECT_TRUE(o.headless);
  EXPECT_EQ(o.width, 720);
  EXPECT_EQ(o.height, 1280);
  EXPECT_EQ(o.frames, 3);
  EXPECT_EQ(o.screenshot, "out/s.png");
  EXPECT_EQ(o.scene, "Sample");
  EXPECT_EQ(o.dataDir, "/tmp/dev1");
  EXPECT_EQ(o.url, "http://127.0.0.1:8080/");
  EXPECT_TRUE(o.autoplay);
  EXPECT_TRUE(o.editor);
  EXPECT_TRUE(o.audio);
}

TEST(AppOptionsTest, DefaultsArePortraitAndHeadlessRunsEnd) {
  AppOptions o;
  std::string error;
  ASSERT_TRUE(parse({}, o, error));
  EXPECT_EQ(o.width, 540);
  EXPECT_EQ(o.height, 960);
  EXPECT_EQ(o.frames, -1) << "a window runs until closed";
  EXPECT_FALSE(o.editor) << "players see no edit buttons";
  ASSERT_TRUE(parse({"--headless"}, o, error));
  EXPECT_FALSE(o.audio) << "headless runs open no audio device unless asked";
  EXPECT_EQ(o.frames, AppOptions::kDefaultHeadlessFrames) << "headless never runs forever";
  // Zero frames is a real request and must not be mistaken for "not given", which would bring in
  // the headless default.
  ASSERT_TRUE(parse({"--headless", "--frames", "0"}, o, error));
  EXPECT_EQ(o.frames, 0);
}

TEST(AppOptionsTest, BadFlagsAreRefusedWithAMessage) {
  struct Case {
    std::vector<const char*> args;
    const char* fragment;
  };
  // Values such as "540x960x2" and "5x" start with a good number, so they check that the whole
  // text has to match.
  const Case cases[] = {
      {{"--size"}, "needs a value"},
      {{"--size", "540"}, "WIDTHxHEIGHT"},
      {{"--size", "540x"}, "WIDTHxHEIGHT"},
      {{"--size", "0x960"}, "WIDTHxHEIGHT"},
      {{"--size", "540x960x2"}, "WIDTHxHEIGHT"},
      {{"--size", "-5x10"}, "WIDTHxHEIGHT"},
      {{"--frames", "ten"}, "whole number"},
      {{"--frames", "-1"}, "whole number"},
      {{"--frames", "5x"}, "whole number"},
      {{"--bogus"}, "unknown option \"--bogus\""},
      {{"--scene"}, "--scene needs a value"},
  };
  for (const Case& c : cases) {
    AppOptions o;
    std::string error;
    EXPECT_FALSE(parse(c.args, o, error)) << c.args[0];
    EXPECT_NE(error.find(c.fragment), std::string::npos) << error;
  }
}

}  // namespace
}  // namespace qv
