/*
 * Covers the services between the engine and the operating system: stored preferences, the data
 * folder, the device identifier, opening of links, and focus and pause state. Tests that touch the
 * disk run in a temporary folder of their own. Many write through one object and read through a
 * second one, so that only what reached the disk can make them pass. Others plant damaged files by
 * hand and check what is kept, replaced or set aside.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>

#include "engine/platform/Application.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/DeviceInfo.h"
#include "engine/platform/KeyValueStore.h"
#include "engine/platform/Platform.h"
#include "engine/platform/UrlOpener.h"

namespace fs = std::filesystem;
using qv::KeyValueStore;

namespace {

// Reused under several alias names, so that the tests are grouped by subject while sharing one
// setup. Two random numbers in the folder name keep parallel runs apart, and TearDown removes the
// folder with everything in it.
class TempFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device rd;
    dir_ =
        fs::temp_directory_path() / ("qv_platform_" + std::to_string(rd()) + std::to_string(rd()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

// Binary mode keeps the bytes as they are, which the before and after comparisons rely on. A file
// that cannot be opened reads as an empty string.
std::string readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Replaces any earlier content. The stream closes on return, so a store opened next sees the
// complete text.
void writeFile(const fs::path& p, const std::string& text) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << text;
}

using KeyValueStoreTest = TempFolder;

TEST_F(KeyValueStoreTest, ValuesSurviveReloadWithTheirTypes) {
  {
    KeyValueStore store(dir_ / "prefs.json");
    // Quotes and a line break must be escaped in the JSON file and come back unchanged.
    store.setString("name", "Ana \"the\" tamer\n");
    store.setInt("mute", 1);
    store.setFloat("volume", 0.4f);
    store.setInt("gone", 7);
    store.deleteKey("gone");
    ASSERT_TRUE(store.save()) << store.lastError();
  }
  KeyValueStore again(dir_ / "prefs.json");
  EXPECT_EQ(again.getString("name"), "Ana \"the\" tamer\n");
  EXPECT_EQ(again.getInt("mute"), 1);
  EXPECT_FLOAT_EQ(again.getFloat("volume"), 0.4f);
  EXPECT_FALSE(again.hasKey("gone"));
  // A value read as another type gives the fallback rather than a guess.
  EXPECT_EQ(again.getInt("name", -1), -1);
  // The check works both ways: a number is not turned into text either.
  EXPECT_EQ(again.getString("mute", "none"), "none");
  EXPECT_EQ(again.getInt("missing", 42), 42);
}

TEST_F(KeyValueStoreTest, CrashBeforeRenameKeepsTheOldFile) {
  fs::path file = dir_ / "prefs.json";
  {
    KeyValueStore store(file);
    store.setInt("gold", 100);
    ASSERT_TRUE(store.save());
  }
  std::string before = readFile(file);
  {
    KeyValueStore store(file);
    store.setInt("gold", 999);
    // Makes the next save stop after the new content is in the temporary file but before that file
    // takes the place of the real one.
    store.failNextSaveBeforeRenameForTest();
    EXPECT_FALSE(store.save());
    EXPECT_TRUE(fs::exists(KeyValueStore::temporaryPathFor(file)));
  }
  // Byte for byte the old file: a save replaces it only by the final rename.
  EXPECT_EQ(readFile(file), before);
  KeyValueStore reloaded(file);
  EXPECT_EQ(reloaded.getInt("gold"), 100);
  EXPECT_TRUE(reloaded.lastError().empty());
  // The leftover is gone once the store has been opened again.
  EXPECT_FALSE(fs::exists(KeyValueStore::temporaryPathFor(file)));
}

TEST_F(KeyValueStoreTest, TornTemporaryFileFromAnInterruptedWriteIsIgnored) {
  fs::path file = dir_ / "prefs.json";
  {
    KeyValueStore store(file);
    store.setString("user", "kim");
    ASSERT_TRUE(store.save());
  }
  // The write died half-way: a truncated temporary file next to the intact real one.
  writeFile(KeyValueStore::temporaryPathFor(file), "{\"user\": {\"t\": \"s\", \"v\": \"ev");
  KeyValueStore reloaded(file);
  EXPECT_EQ(reloaded.getString("user"), "kim");
  reloaded.setString("user", "lee");
  // The torn leftover must not get in the way of a later save either.
  ASSERT_TRUE(reloaded.save());
  EXPECT_EQ(KeyValueStore(file).getString("user"), "lee");
}

TEST_F(KeyValueStoreTest, CorruptFileIsKeptAsideAndTheStoreStartsEmpty) {
  fs::path file = dir_ / "prefs.json";
  writeFile(file, "not json at all");
  KeyValueStore store(file);
  EXPECT_FALSE(store.lastError().empty());
  EXPECT_FALSE(store.hasKey("anything"));
  fs::path bad = file;
  // Appends to the file name itself, giving prefs.json.bad; the / operator would have made a path
  // below the file.
  bad += ".bad";
  EXPECT_EQ(readFile(bad), "not json at all");
  // After the damaged file is set aside, the store can be written and saved as usual.
  store.setInt("a", 1);
  EXPECT_TRUE(store.save());
}

TEST_F(KeyValueStoreTest, MalformedEntriesAreSkippedOthersKept) {
  fs::path file = dir_ / "prefs.json";
  // Each entry holds a type tag "t" and a value "v". Here "wrong" has a text value under the
  // integer tag, "odd" is a bare number without a tag, and "f" is a whole number under the float
  // tag, which is accepted. The two literals join into one JSON text.
  writeFile(file, R"({"ok": {"t": "i", "v": 3}, "wrong": {"t": "i", "v": "x"}, "odd": 5,)"
                  R"( "f": {"t": "f", "v": 2}})");
  KeyValueStore store(file);
  EXPECT_EQ(store.getInt("ok"), 3);
  EXPECT_FALSE(store.hasKey("wrong"));
  EXPECT_FALSE(store.hasKey("odd"));
  EXPECT_FLOAT_EQ(store.getFloat("f"), 2.f);
}

TEST(DataFolderTest, CommandLineAndDefaults) {
  const char* a1[] = {"quorvent", "--size", "540x960", "--data-dir", "/tmp/dev2"};
  EXPECT_EQ(qv::DataFolder::fromArgs(5, a1), "/tmp/dev2");
  const char* a2[] = {"quorvent", "--data-dir=/tmp/dev3"};
  EXPECT_EQ(qv::DataFolder::fromArgs(2, a2), "/tmp/dev3");
  const char* a3[] = {"quorvent", "--data-dir"};
  // The option comes last with no value after it, so the result is empty rather than a read past
  // the end of the arguments.
  EXPECT_EQ(qv::DataFolder::fromArgs(2, a3), "");
  EXPECT_EQ(qv::DataFolder::resolve("/x/y"), fs::path("/x/y"));

  // The value is copied because the pointer from getenv may stop being valid once setenv changes
  // the variable.
  const char* oldXdg = std::getenv("XDG_DATA_HOME");
  std::string saved = oldXdg ? oldXdg : "";
  setenv("XDG_DATA_HOME", "/data/home", 1);
  EXPECT_EQ(qv::DataFolder::resolve(), fs::path("/data/home/quorvent"));
  unsetenv("XDG_DATA_HOME");
  // Without the XDG variable the folder falls back to a place under HOME; where HOME is not set
  // there is nothing to compare.
  if (const char* home = std::getenv("HOME")) {
    EXPECT_EQ(qv::DataFolder::resolve(), fs::path(home) / ".local/share/quorvent");
  }
  // If the variable was not set at the start, the unsetenv above has already restored that state.
  if (oldXdg) setenv("XDG_DATA_HOME", saved.c_str(), 1);
}

using DeviceInfoTest = TempFolder;

TEST_F(DeviceInfoTest, IdentifierIsMadeOnceAndKeptPerFolder) {
  qv::DeviceInfo first(dir_ / "a");
  EXPECT_TRUE(qv::DeviceInfo::isIdentifier(first.deviceId()));
  // A second object on the same folder reads the stored identifier instead of making a new one.
  EXPECT_EQ(qv::DeviceInfo(dir_ / "a").deviceId(), first.deviceId());
  // Another data folder is another device.
  EXPECT_NE(qv::DeviceInfo(dir_ / "b").deviceId(), first.deviceId());
  // These differ from machine to machine, so only their presence can be checked.
  EXPECT_FALSE(first.deviceModel().empty());
  EXPECT_FALSE(first.deviceName().empty());
}

TEST_F(DeviceInfoTest, MalformedStoredIdentifierIsReplaced) {
  {
    // Planted through the store, so the file itself is well formed and only the identifier in it
    // is unacceptable.
    KeyValueStore store(dir_ / "device.json");
    store.setString("device_id", "../../etc");
    ASSERT_TRUE(store.save());
  }
  qv::DeviceInfo info(dir_);
  EXPECT_TRUE(qv::DeviceInfo::isIdentifier(info.deviceId()));
  // The replacement was written back; otherwise this second load would make yet another one.
  EXPECT_EQ(qv::DeviceInfo(dir_).deviceId(), info.deviceId());
}

TEST(UrlOpenerTest, OnlyPlainWebAddressesAreAccepted) {
  // The case of the scheme does not matter, but something must follow it, and a space or a line
  // break further on is enough for a refusal.
  struct Case {
    const char* url;
    bool ok;
  } cases[] = {
      {"https://store.example.com/app?id=1", true},
      {"HTTP://example.com", true},
      {"http://", false},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"-https://x", false},
      {"https://x.com/a b", false},
      {"https://x.com/\n--help", false},
      {"", false},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_EQ(qv::UrlOpener::isOpenable(c.url, &error), c.ok) << c.url;
    // The reason is filled in exactly when the address is refused.
    EXPECT_EQ(error.empty(), c.ok) << c.url;
  }
  std::string error;
  EXPECT_FALSE(qv::UrlOpener::open("ftp://example.com", &error));
  EXPECT_FALSE(error.empty());
}

TEST(ApplicationTest, FocusAndPauseNotifyOnChangeAndGateFrames) {
  qv::Application app;
  std::vector<std::string> heard;
  app.onFocus([&](bool f) { heard.push_back(f ? "focus" : "blur"); });
  app.onPause([&](bool p) { heard.push_back(p ? "pause" : "resume"); });
  EXPECT_TRUE(app.shouldRunFrames());
  app.notifyFocus(true);  // no change: nobody hears it
  app.notifyFocus(false);
  EXPECT_FALSE(app.shouldRunFrames());
  // This lifts the stop caused by lost focus but not the one caused by a pause, as the next checks
  // show.
  app.setRunInBackground(true);
  EXPECT_TRUE(app.shouldRunFrames());
  app.notifyPause(true);
  EXPECT_FALSE(app.shouldRunFrames());
  app.notifyPause(false);
  app.notifyFocus(true);
  // Five notifications give four entries, because the first one repeated the starting state.
  EXPECT_EQ(heard, (std::vector<std::string>{"blur", "pause", "resume", "focus"}));
  app.setTargetFrameRate(30);
  EXPECT_DOUBLE_EQ(app.targetFrameSeconds(), 1.0 / 30);
  EXPECT_EQ(qv::Application::version(), QV_VERSION_TEXT);
  EXPECT_EQ(qv::Application::platformName(), QV_PLATFORM_NAME);
}

using PlatformTest = TempFolder;

TEST_F(PlatformTest, PrefsAreSavedWhenThePlatformCloses) {
  {
    qv::Platform platform((dir_ / "device1").string());
    EXPECT_EQ(qv::Platform::current(), &platform);
    // No save is called: closing the platform at the end of this block has to do it.
    platform.prefs().setInt("mute", 1);
  }
  // The platform is current only while it exists; its destruction clears the pointer.
  EXPECT_EQ(qv::Platform::current(), nullptr);
  qv::Platform again((dir_ / "device1").string());
  EXPECT_EQ(again.prefs().getInt("mute"), 1);
}

}  // namespace

namespace {

using DataFolderPrepareTest = TempFolder;

TEST_F(DataFolderPrepareTest, MakesMissingFoldersAndRefusesAFileWithTheReason) {
  std::string why;
  EXPECT_TRUE(qv::DataFolder::prepare(dir_ / "new" / "device", &why)) << why;
  EXPECT_TRUE(fs::is_directory(dir_ / "new" / "device"));
  // Preparing a folder includes a trial write, which must clean up after itself.
  EXPECT_TRUE(fs::is_empty(dir_ / "new" / "device")) << "the write check leaves nothing behind";
  EXPECT_TRUE(qv::DataFolder::prepare(dir_, &why)) << "an existing folder is fine";

  writeFile(dir_ / "a-file", "not a folder");
  EXPECT_FALSE(qv::DataFolder::prepare(dir_ / "a-file", &why));
  // This compares the reason given. The file's own text happens to use the same words and is
  // checked separately on the next line.
  EXPECT_EQ(why, "not a folder");
  EXPECT_EQ(readFile(dir_ / "a-file"), "not a folder") << "the file is left as it was";
  // A file stands where the parent folder would be, so creation fails and the reason is a
  // different one.
  EXPECT_FALSE(qv::DataFolder::prepare(dir_ / "a-file" / "below", &why));
  EXPECT_NE(why.find("cannot be created"), std::string::npos) << why;
}

}  // namespace
