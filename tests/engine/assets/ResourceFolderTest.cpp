/*
 * A small tree of files is written to a temporary folder and read back as assets, singly or by
 * folder. An asset's name is its path below the root without the extension, and the extension
 * decides its type.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/assets/ResourceFolder.h"
#include "tests/engine/assets/TempDir.h"

namespace {

// The path needs a parent folder, which is created if missing. The stream is a temporary, so the
// file is closed before the next statement.
void put(const std::string& path, const std::string& text) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

class ResourceFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    put(dir / "Prefabs/GamePlay/HexaTile.template.json", "tile");
    put(dir / "Prefabs/GamePlay/HexagonZone3.template.json", "zone3");
    put(dir / "Prefabs/GamePlay/Sub/Deep.template.json", "deep");
    put(dir / "Prefabs/GamePlay/notes.bin", "ignored");
    put(dir / "Sprites/battle.atlas.json", "frames");
    put(dir / "Sprites/battle.png", "page");
    // Lies above Prefabs, which the last test takes as its root.
    put(dir / "outside.txt", "secret");
  }
  qvtest::TempDir dir;
};

}  // namespace

TEST_F(ResourceFolderTest, LoadsOneByPathWithoutExtension) {
  qv::ResourceFolder folder(dir.str());
  auto tile = folder.load("Prefabs/GamePlay/HexaTile");
  ASSERT_TRUE(tile) << tile.error();
  EXPECT_EQ(tile->type, qv::AssetType::Template);
  EXPECT_EQ(tile->text(), "tile");
  EXPECT_EQ(tile->name, "Prefabs/GamePlay/HexaTile");

  // An atlas page and its frames share a path; the type picks one.
  EXPECT_EQ(folder.load("Sprites/battle", qv::AssetType::Texture)->text(), "page");
  EXPECT_EQ(folder.load("Sprites/battle", qv::AssetType::Atlas)->text(), "frames");
  // With no type given, the atlas is preferred to the page.
  EXPECT_EQ(folder.load("Sprites/battle")->type, qv::AssetType::Atlas);

  EXPECT_FALSE(folder.load("Prefabs/GamePlay/HexagonZone9"));
  EXPECT_FALSE(folder.load("Prefabs/GamePlay/HexaTile", qv::AssetType::Texture));
}

TEST_F(ResourceFolderTest, LoadsAllUnderAFolderSorted) {
  qv::ResourceFolder folder(dir.str());
  auto all = folder.loadAll("Prefabs/GamePlay", qv::AssetType::Template);
  ASSERT_TRUE(all);
  ASSERT_EQ(all->size(), 3u);
  // The order is by byte value: capital T comes before small g, so HexaTile precedes HexagonZone3.
  EXPECT_EQ((*all)[0].name, "Prefabs/GamePlay/HexaTile");
  EXPECT_EQ((*all)[1].name, "Prefabs/GamePlay/HexagonZone3");
  EXPECT_EQ((*all)[2].name, "Prefabs/GamePlay/Sub/Deep");
  // A trailing slash is accepted, and notes.bin is not counted although no type is asked for.
  EXPECT_EQ(folder.list("Prefabs/GamePlay/").size(), 3u);

  auto none = folder.loadAll("Prefabs/Nothing");
  // A folder that does not exist gives an empty list, not an error.
  ASSERT_TRUE(none);
  EXPECT_TRUE(none->empty());
}

TEST_F(ResourceFolderTest, PathsCannotLeaveTheRoot) {
  qv::ResourceFolder folder(dir / "Prefabs");
  EXPECT_FALSE(folder.load("../outside"));
  EXPECT_FALSE(folder.load("/etc/passwd"));
  EXPECT_TRUE(folder.list("..").empty());
  // A path inside the root still loads, so the refusals above are not just a wrong root.
  EXPECT_TRUE(folder.load("GamePlay/HexaTile"));
}
