/*
 * Loads sprite atlases, each a JSON description of named frames on one page image, and checks both
 * the resulting sprites and the error messages. The fixture draws a real page into a temporary
 * folder, and the tests write their JSON beside it, because the page is found relative to the
 * atlas file. Frames are read back by name. Failures have to come back as an empty result together
 * with a message, which goes into the caller's string and into the log.
 */
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/Log.h"
#include "engine/render/NullRenderer.h"
#include "engine/render/SdlRenderer.h"
#include "engine/render/SpriteAtlas.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

class AtlasTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The test's name is part of the folder name, so tests running side by side do not share
    // files.
    dir_ = fs::temp_directory_path() /
           ("qv_atlas_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
    // The size matters to the tests: frames are checked against these 64 by 32 pixels.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 64, 32, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 10, 20, 30, 255));
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs without its
    // page.
    ASSERT_EQ(IMG_SavePNG(s, (dir_ / "page.png").string().c_str()), 0);
    SDL_FreeSurface(s);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Every call overwrites the same file, whose name also gives the atlas its name. The temporary
  // stream closes at the end of its statement, so the text is on disk before the path is returned.
  std::string write(const std::string& json) {
    auto path = dir_ / "atlas.json";
    std::ofstream(path) << json;
    return path.string();
  }

  fs::path dir_;
};

TEST_F(AtlasTest, LoadsFramesWithDefaultsAndOverrides) {
  auto r = SdlRenderer::createOffscreen(8, 8);
  ASSERT_TRUE(r);
  std::string error;
  auto atlas = SpriteAtlas::loadFile(*r, write(R"({
    "page": "page.png", "pixelsPerUnit": 32,
    "frames": [
      {"name": "a", "x": 0, "y": 0, "w": 32, "h": 32},
      {"name": "bar", "x": 32, "y": 8, "w": 32, "h": 16, "pixelsPerUnit": 16,
       "pivot": {"x": 0, "y": 0.5}, "border": {"left": 4, "right": 6}, "extra": true}
    ]})"),
                                     &error);
  ASSERT_TRUE(atlas) << error;
  EXPECT_EQ(atlas->name(), "atlas");
  EXPECT_EQ(atlas->spriteCount(), 2u);
  auto a = atlas->getSprite("a");
  ASSERT_TRUE(a);
  // The frame gives no pivot, so it gets the centre.
  EXPECT_EQ(a->pivot, Vec2(0.5f, 0.5f));
  // 32 pixels at the atlas's 32 per unit make 1 unit.
  EXPECT_EQ(a->worldSize(), Vec2(1, 1));
  auto bar = atlas->getSprite("bar");
  ASSERT_TRUE(bar);
  EXPECT_EQ(bar->x, 32);
  EXPECT_EQ(bar->y, 8);
  // The frame's own 16 pixels per unit replace the atlas value: 32 / 16 = 2 wide and 16 / 16 = 1
  // high.
  EXPECT_EQ(bar->worldSize(), Vec2(2, 1));
  EXPECT_EQ(bar->pivot, Vec2(0, 0.5f));
  EXPECT_EQ(bar->borderLeft, 4);
  EXPECT_EQ(bar->borderRight, 6);
  // Sides left out of the border count as 0. The unknown key "extra" did not stop the load.
  EXPECT_EQ(bar->borderTop, 0);
  // The sprite refers to the whole page, so this is the page's width and not the frame's 32.
  EXPECT_EQ(bar->texture->width(), 64);
  EXPECT_FALSE(atlas->getSprite("missing"));
}

TEST_F(AtlasTest, BadFilesGiveOneClearMessage) {
  // Nothing is drawn, yet the page is still loaded and measured, since one of the messages below
  // quotes its size.
  NullRenderer r;
  struct Case {
    const char* json;
    const char* fragment;
  };
  // Most cases break one rule each. A frame at x 40 with width 32 ends at 72, past the page's 64,
  // and borders of 5 + 5 = 10 do not fit into a width of 8. Frame numbers in the messages count
  // from 0, so the repeated name is reported for frame 1.
  const Case cases[] = {
      {"{ not json", "does not parse"},
      {"[1, 2]", "top level must be an object"},
      {R"({"frames": []})", "\"page\""},
      {R"({"page": "nothere.png", "frames": []})", "cannot load the page"},
      {R"({"page": "../page.png", "frames": []})", "inside the atlas's folder"},
      {R"({"page": "/etc/page.png", "frames": []})", "relative"},
      {R"({"page": "page.png"})", "\"frames\""},
      {R"({"page": "page.png", "frames": [{"x": 0, "y": 0, "w": 1, "h": 1}]})",
       "frame 0: \"name\""},
      {R"({"page": "page.png", "frames": [{"name": "a", "x": 0, "y": 0, "w": 1}]})",
       "frame 0 \"a\": \"h\" is missing"},
      {R"({"page": "page.png", "frames": [{"name": "a", "x": 0, "y": 0, "w": 0, "h": 1}]})",
       "\"w\" is out of range"},
      {R"({"page": "page.png", "frames": [{"name": "a", "x": 40, "y": 0, "w": 32, "h": 8}]})",
       "outside the 64x32 page"},
      {R"({"page": "page.png", "frames": [{"name": "a", "x": "0", "y": 0, "w": 3, "h": 3}]})",
       "\"x\" must be a whole number"},
      {R"({"page": "page.png", "frames": [{"name": "a", "x": 0, "y": 0, "w": 2, "h": 2},
                                          {"name": "a", "x": 2, "y": 0, "w": 2, "h": 2}]})",
       "frame 1 \"a\": the name is used twice"},
      {R"({"page": "page.png", "frames": [{"name": "a", "x": 0, "y": 0, "w": 8, "h": 8,
                                           "border": {"left": 5, "right": 5}}]})",
       "border is larger"},
      {R"({"page": "page.png", "pixelsPerUnit": 0, "frames": []})", "above 0"},
      {R"({"page": "page.png", "frames": [{"name": "a", "x": 0, "y": 0, "w": 2, "h": 2,
                                           "pivot": [0, 0]}]})",
       "\"pivot\""},
  };
  for (const Case& c : cases) {
    // A new capture for each case, so an earlier case's message cannot satisfy the log check.
    LogCapture log;
    std::string error;
    std::string path = write(c.json);
    EXPECT_FALSE(SpriteAtlas::loadFile(r, path, &error)) << c.json;
    EXPECT_NE(error.find(c.fragment), std::string::npos) << error;
    EXPECT_NE(error.find(path), std::string::npos) << "the message names the file: " << error;
    EXPECT_TRUE(log.contains(error)) << "the error is logged";
  }
  std::string error;
  EXPECT_FALSE(SpriteAtlas::loadFile(r, (dir_ / "none.json").string(), &error));
  EXPECT_NE(error.find("cannot open"), std::string::npos) << error;
}

TEST_F(AtlasTest, LoadsFromMemoryAsFromFiles) {
  NullRenderer r;
  std::ifstream in(dir_ / "page.png", std::ios::binary);
  std::string png((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string error;
  // The page comes from the bytes passed in. The path-like label names no file on disk and serves
  // to identify the atlas in messages.
  auto atlas = SpriteAtlas::loadMemory(
      r, R"({"page": "page.png", "frames": [{"name": "x", "x": 1, "y": 2, "w": 3, "h": 4}]})",
      png.data(), png.size(), "bundle/main/atlas.json", &error);
  ASSERT_TRUE(atlas) << error;
  EXPECT_EQ(atlas->getSprite("x")->h, 4);
  // Four bytes that are no image: the load must fail, and the message must carry the label.
  EXPECT_FALSE(SpriteAtlas::loadMemory(r, R"({"page": "p.png", "frames": []})", "nope", 4,
                                       "bundle/bad.json", &error));
  EXPECT_NE(error.find("bundle/bad.json"), std::string::npos) << error;
}

}  // namespace
}  // namespace qv
