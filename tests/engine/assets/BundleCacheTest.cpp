/*
 * Small bundles are built in memory, stored under a name and a version, and read back or fetched
 * from a local HTTP server. The version is normally the MD5 of the whole bundle, which lets the
 * cache check bytes on store, on load and after a download. A download moves on only while the
 * client is polled, so the fetch tests run finish before they look at a result.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/assets/BundleCache.h"
#include "engine/assets/BundleWriter.h"
#include "engine/assets/Md5.h"
#include "tests/engine/assets/TempDir.h"
#include "tests/engine/assets/TestHttpServer.h"

namespace {

// The result of build is dereferenced unchecked, so this is for input that is known to build.
// Different text gives different bytes and so another hash.
qv::Bytes bundleBytes(const std::string& name, const std::string& text) {
  qv::BundleWriter writer(name);
  writer.addText("note", qv::AssetType::Text, text);
  return *writer.build();
}

std::string hashOf(const qv::Bytes& b) {
  return qv::Md5::hex(b.data(), b.size());
}

// Polls on the calling thread until the fetch is done or 20000 rounds of at least 1 ms, some 20
// seconds, have passed. Running out of rounds reports nothing, so callers still have to check the
// outcome.
void finish(qv::HttpClient& http, qv::BundleFetch& fetch) {
  for (int i = 0; i < 20000 && !fetch.done(); ++i) {
    http.poll();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

class BundleCacheTest : public ::testing::Test {
 protected:
  qvtest::TempDir dir;
  // Its path comes from dir, which therefore has to be declared first.
  qv::BundleCache cache{dir / "bundles"};
};

}  // namespace

TEST_F(BundleCacheTest, StoresVersionsAndRemovesTheOthers) {
  auto v1 = bundleBytes("main", "one");
  auto v2 = bundleBytes("main", "two");
  ASSERT_TRUE(cache.store("main", hashOf(v1), v1));
  ASSERT_TRUE(cache.store("main", hashOf(v2), v2));
  // The bytes were built under the name "main", yet they are accepted for "boss3": the cache goes
  // by the name it is given.
  ASSERT_TRUE(cache.store("boss3", hashOf(v1), v1));
  EXPECT_TRUE(cache.isCached("main", hashOf(v1)));
  EXPECT_TRUE(cache.isCached("main", hashOf(v2)));
  EXPECT_FALSE(cache.isCached("main", std::string(32, '0')));

  // Returns how many versions were removed, here just v1.
  EXPECT_EQ(cache.removeOtherVersions("main", hashOf(v2)), 1);
  EXPECT_FALSE(cache.isCached("main", hashOf(v1)));
  EXPECT_TRUE(cache.isCached("main", hashOf(v2)));
  // Other bundles keep theirs.
  EXPECT_TRUE(cache.isCached("boss3", hashOf(v1)));

  auto loaded = cache.load("main", hashOf(v2));
  ASSERT_TRUE(loaded) << loaded.error();
  EXPECT_EQ((*loaded)->load("note")->text(), "two");
}

TEST_F(BundleCacheTest, RefusesBytesThatDoNotMatchTheirHash) {
  auto v1 = bundleBytes("main", "one");
  auto v2 = bundleBytes("main", "two");
  // Both bundles are well formed, so only comparing the hash can tell that v2 is not the content
  // asked for.
  auto stored = cache.store("main", hashOf(v1), v2);
  EXPECT_FALSE(stored);
  EXPECT_NE(stored.error().find("content hash"), std::string::npos);
  EXPECT_FALSE(cache.isCached("main", hashOf(v1)));
}

TEST_F(BundleCacheTest, DamagedCopyOnDiskIsDroppedAndDownloadedAgain) {
  auto good = bundleBytes("main", "content");
  std::string hash = hashOf(good);
  ASSERT_TRUE(cache.store("main", hash, good));
  // Truncate the cached file behind the cache's back.
  std::string file = dir / ("bundles/main/" + hash);
  std::filesystem::resize_file(file, good.size() / 2);

  auto loaded = cache.load("main", hash);
  EXPECT_FALSE(loaded);
  // The failed load also removes the damaged file. Otherwise the version would still count as
  // cached and the fetch below could not replace it.
  EXPECT_FALSE(cache.isCached("main", hash));

  qvtest::TestHttpServer server;
  server.serve("/AssetBundlesExport/Linux/main", std::string(good.begin(), good.end()));
  qv::HttpClient http;
  auto fetch = cache.fetch(http, server.url("/AssetBundlesExport/Linux/main"), "main", hash);
  finish(http, *fetch);
  ASSERT_TRUE(fetch->done());
  ASSERT_TRUE(fetch->result()) << fetch->result().error();
  EXPECT_FALSE(fetch->fromCache());
  EXPECT_TRUE(cache.isCached("main", hash));
}

TEST_F(BundleCacheTest, FetchUsesTheCacheAndRejectsBadDownloads) {
  auto good = bundleBytes("boss1", "content");
  std::string hash = hashOf(good);
  qvtest::TestHttpServer server;
  server.serve("/good", std::string(good.begin(), good.end()));
  server.serve("/cut", std::string(good.begin(), good.begin() + 40));
  qv::HttpClient http;

  // A truncated download is refused and nothing is cached.
  auto cut = cache.fetch(http, server.url("/cut"), "boss1", hash);
  finish(http, *cut);
  EXPECT_FALSE(cut->result());
  EXPECT_FALSE(cache.isCached("boss1", hash));

  auto first = cache.fetch(http, server.url("/good"), "boss1", hash);
  finish(http, *first);
  ASSERT_TRUE(first->result()) << first->result().error();
  EXPECT_FALSE(first->fromCache());

  // Second time the server is not needed.
  auto second = cache.fetch(http, server.url("/missing"), "boss1", hash);
  // A cache hit is complete as soon as fetch returns, without any poll, and nothing is served at
  // this address.
  EXPECT_TRUE(second->done());
  EXPECT_TRUE(second->fromCache());
  // Progress stays at 0 on a cache hit, so waiting for it to reach 1 would never end; done is the
  // thing to ask.
  EXPECT_EQ(second->progress(), 0.0f);
  ASSERT_TRUE(second->result());
  EXPECT_EQ((*second->result())->load("note")->text(), "content");
}

TEST_F(BundleCacheTest, VersionsThatAreNotHashesStillCheckTheZip) {
  // Scene bundles are cached under a plain version number.
  auto good = bundleBytes("homescene", "scene");
  ASSERT_TRUE(cache.store("homescene", "0", good));
  EXPECT_TRUE(cache.isCached("homescene", "0"));
  // A version such as "1" gives no hash to compare with, so the refusal has to come from opening
  // the zip. Its directory is at the end, which a 20-byte head lacks.
  qv::Bytes junk(good.begin(), good.begin() + 20);
  EXPECT_FALSE(cache.store("homescene", "1", junk));
}

TEST_F(BundleCacheTest, NamesThatWouldLeaveTheCacheAreRefused) {
  auto good = bundleBytes("main", "x");
  // Names and versions become parts of a path, as in bundles/main/<hash>, so parent steps,
  // separators and leading dots are turned away. The version gets the same check below.
  for (const char* name : {"../main", "a/b", ".hidden", ""}) {
    EXPECT_FALSE(cache.store(name, hashOf(good), good)) << name;
    EXPECT_FALSE(cache.isCached(name, hashOf(good))) << name;
  }
  EXPECT_FALSE(cache.store("main", "../x", good));
}
