/*
 * Bundles are zips with a manifest that gives the name, type and file of the entries. The tests
 * write them with BundleWriter, or with rawZip where the manifest itself must be wrong, and open
 * them with ContentBundle from a file or from bytes. Errors can surface at two points, on opening
 * and on loading an entry, and the damage test accepts either. The label passed to fromBytes is
 * expected in the error text, so that a failure can be traced to its source.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/assets/BundleWriter.h"
#include "engine/assets/ContentBundle.h"
#include "engine/assets/Md5.h"
#include "tests/engine/assets/RawZip.h"
#include "tests/engine/assets/TempDir.h"

namespace {

// Three entries of three types. The texture is only eight bytes and no full image, which will do
// because a bundle hands back bytes without decoding them.
qv::BundleWriter sampleWriter() {
  qv::BundleWriter writer("boss7");
  writer.addText("Boss7", qv::AssetType::Template, R"({"name":"Boss7"})");
  writer.addText("readme", qv::AssetType::Text, std::string(2000, 'r'));
  qv::Bytes png = {0x89, 'P', 'N', 'G', 1, 2, 3, 4};
  writer.add("BossImage_7", qv::AssetType::Texture, png);
  return writer;
}

}  // namespace

TEST(ContentBundle, RoundTripKeepsNamesTypesAndBytes) {
  qvtest::TempDir dir;
  // On success writeTo gives the MD5 text of what it wrote, in the form the bundle cache takes as
  // a version.
  auto hash = sampleWriter().writeTo(dir / "boss7");
  ASSERT_TRUE(hash) << hash.error();
  EXPECT_TRUE(qv::Md5::isHash(*hash));

  auto bundle = qv::ContentBundle::fromFile(dir / "boss7");
  ASSERT_TRUE(bundle) << bundle.error();
  EXPECT_EQ((*bundle)->name(), "boss7");
  ASSERT_EQ((*bundle)->entries().size(), 3u);

  auto one = (*bundle)->load("Boss7");
  ASSERT_TRUE(one) << one.error();
  EXPECT_EQ(one->type, qv::AssetType::Template);
  EXPECT_EQ(one->text(), R"({"name":"Boss7"})");

  auto all = (*bundle)->loadAll();
  ASSERT_TRUE(all) << all.error();
  ASSERT_EQ(all->size(), 3u);
  auto textures = (*bundle)->loadAllOfType(qv::AssetType::Texture);
  ASSERT_TRUE(textures);
  ASSERT_EQ(textures->size(), 1u);
  EXPECT_EQ((*textures)[0].bytes, (qv::Bytes{0x89, 'P', 'N', 'G', 1, 2, 3, 4}));
  EXPECT_EQ((*bundle)->load("readme")->text(), std::string(2000, 'r'));

  auto missing = (*bundle)->load("Boss8");
  EXPECT_FALSE(missing);
  EXPECT_NE(missing.error().find("Boss8"), std::string::npos);
}

// A bundle's version is the hash of its bytes, so the same content must build to the same bytes or
// unchanged bundles would look new.
TEST(ContentBundle, SameContentGivesSameBytes) {
  auto a = sampleWriter().build();
  // Added in another order: the zip must not depend on it.
  qv::BundleWriter writer("boss7");
  writer.add("BossImage_7", qv::AssetType::Texture, {0x89, 'P', 'N', 'G', 1, 2, 3, 4});
  writer.addText("readme", qv::AssetType::Text, std::string(2000, 'r'));
  writer.addText("Boss7", qv::AssetType::Template, R"({"name":"Boss7"})");
  auto b = writer.build();
  ASSERT_TRUE(a && b);
  EXPECT_EQ(*a, *b);
}

TEST(ContentBundle, TruncatedFilesAreErrors) {
  auto bytes = sampleWriter().build();
  ASSERT_TRUE(bytes);
  // Nothing, a fragment, half, and all but the last byte. A zip's end record is at its tail, so
  // even one lost byte has to be noticed.
  for (size_t keep : {size_t{0}, size_t{10}, bytes->size() / 2, bytes->size() - 1}) {
    qv::Bytes cut(bytes->begin(), bytes->begin() + static_cast<long>(keep));
    auto bundle = qv::ContentBundle::fromBytes(cut, "cut");
    EXPECT_FALSE(bundle) << keep;
    if (!bundle) {
      EXPECT_NE(bundle.error().find("cut"), std::string::npos);
    }
  }
}

// Whatever single byte is damaged, the bundle either fails to open or load, or gives exactly the
// original content (bytes libzip does not rely on, such as timestamps). It never crashes.
TEST(ContentBundle, DamageAnywhereIsDetectedOrHarmless) {
  auto bytes = sampleWriter().build();
  ASSERT_TRUE(bytes);
  auto good = qv::ContentBundle::fromBytes(*bytes, "good");
  ASSERT_TRUE(good);
  auto expected = (*good)->loadAll();
  ASSERT_TRUE(expected);
  int detected = 0;
  for (size_t i = 0; i < bytes->size(); ++i) {
    qv::Bytes damaged = *bytes;
    // Xor with a nonzero mask always changes the byte; for example 'P', 0x50, becomes 0x0a.
    damaged[i] ^= 0x5a;
    auto bundle = qv::ContentBundle::fromBytes(damaged, "damaged");
    if (!bundle) {
      ++detected;
      continue;
    }
    // Damage inside an entry's data may leave the zip openable, so it shows only when the entries
    // are read.
    auto all = (*bundle)->loadAll();
    if (!all) {
      ++detected;
      continue;
    }
    // Stops the test on a different count, as the loop below indexes both lists together.
    ASSERT_EQ(all->size(), expected->size()) << "byte " << i;
    for (size_t k = 0; k < all->size(); ++k) {
      EXPECT_EQ((*all)[k].name, (*expected)[k].name) << "byte " << i;
      EXPECT_EQ((*all)[k].bytes, (*expected)[k].bytes) << "byte " << i;
    }
  }
  // Without this count, the test would also pass if damage were hardly ever reported and the
  // content merely came out right.
  EXPECT_GT(detected, static_cast<int>(bytes->size() / 2));
}

// The zip around each manifest is well formed and does contain file "a", so the manifest alone is
// the cause of the failure. For example, "missing file" names "zz", which is not in the zip.
TEST(ContentBundle, BadManifestsAreErrors) {
  struct Case {
    const char* what;
    std::string manifest;
  };
  const Case cases[] = {
      {"not json", "{"},
      {"no entries", R"({"bundle":"x"})"},
      {"unknown type", R"({"bundle":"x","entries":[{"name":"a","type":"movie","file":"a"}]})"},
      {"missing file", R"({"bundle":"x","entries":[{"name":"a","type":"text","file":"zz"}]})"},
      {"entry not an object", R"({"bundle":"x","entries":[3]})"},
      {"twice", R"({"bundle":"x","entries":[{"name":"a","type":"text","file":"a"},)"
                R"({"name":"a","type":"text","file":"a"}]})"},
  };
  for (const auto& c : cases) {
    auto bytes = qvtest::rawZip({{"manifest.json", c.manifest}, {"a", "hello"}});
    auto bundle = qv::ContentBundle::fromBytes(bytes, "case.zip");
    EXPECT_FALSE(bundle) << c.what;
    if (!bundle) {
      EXPECT_NE(bundle.error().find("case.zip"), std::string::npos) << bundle.error();
    }
  }
  // A readable zip is not yet a bundle: without manifest.json it does not open.
  auto noManifest = qv::ContentBundle::fromBytes(qvtest::rawZip({{"a", "hello"}}), "bare.zip");
  EXPECT_FALSE(noManifest);
}
