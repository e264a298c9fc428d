/*
 * Collects named assets in memory and packs them, with a JSON manifest listing them, into a zip
 * archive. The build aims at the same bytes for the same entries: member order, timestamps and
 * file attributes are all fixed, so the content hash that writeTo returns does not change with the
 * time of the run. Bytes flow from the entries through libzip into a memory buffer, which is read
 * back once the archive is closed. Building leaves the entries untouched, so it can be repeated.
 */
#include "engine/assets/BundleWriter.h"

#include <zip.h>

#include <cassert>
#include <nlohmann/json.hpp>

#include "engine/assets/Md5.h"

namespace qv {
namespace {

// 2020-01-01 12:00 local time: far from any daylight-saving switch, so the DOS time libzip
// stores is the same wherever the generator runs.
constexpr time_t kFixedTime = 1577880000;

}  // namespace

BundleWriter::BundleWriter(std::string bundleName) : bundleName_(std::move(bundleName)) {}

// The type's name is the folder and the extension follows the type: "hero" gives
// "atlas/hero.atlas.json" as an Atlas and "texture/hero.png" as a Texture, so the two do not
// collide.
std::string BundleWriter::defaultFile(std::string_view name, AssetType type) {
  std::string ext;
  switch (type) {
    case AssetType::Template:
      ext = ".template.json";
      break;
    case AssetType::Scene:
      ext = ".scene.json";
      break;
    case AssetType::Atlas:
      ext = ".atlas.json";
      break;
    case AssetType::Skeleton:
      ext = ".skel.json";
      break;
    case AssetType::Texture:
      ext = ".png";
      break;
    case AssetType::AudioClip:
      ext = ".wav";
      break;
    case AssetType::Font:
      ext = ".ttf";
      break;
    case AssetType::Text:
      ext = ".txt";
      break;
  }
  return std::string(assetTypeName(type)) + "/" + std::string(name) + ext;
}

// Entries are keyed by name and type together. Adding the same pair again replaces the earlier
// item, while an atlas and its page texture can share a name.
void BundleWriter::add(std::string name, AssetType type, Bytes bytes, std::string file) {
  assert(!name.empty());
  if (file.empty()) file = defaultFile(name, type);
  entries_[{std::move(name), type}] = Item{std::move(file), std::move(bytes)};
}

void BundleWriter::addText(std::string name, AssetType type, std::string_view text,
                           std::string file) {
  add(std::move(name), type, Bytes(text.begin(), text.end()), std::move(file));
}

Result<Bytes> BundleWriter::build() const {
  nlohmann::json manifest;
  manifest["bundle"] = bundleName_;
  manifest["entries"] = nlohmann::json::array();
  for (const auto& [key, item] : entries_) {
    manifest["entries"].push_back({{"name", key.first},
                                   {"type", std::string(assetTypeName(key.second))},
                                   {"file", item.file}});
  }
  const std::string manifestText = manifest.dump(1);

  zip_error_t error;
  zip_error_init(&error);
  // Starts as an empty buffer that libzip grows while writing, so no temporary file is needed.
  zip_source_t* out = zip_source_buffer_create(nullptr, 0, 0, &error);
  if (out == nullptr) return Result<Bytes>::failure("cannot create bundle buffer");
  // The archive takes over one reference and drops it when closed or discarded. This second one
  // keeps the buffer alive so the result can be read afterwards, and each exit after opening has
  // to release it.
  zip_source_keep(out);
  zip_t* archive = zip_open_from_source(out, ZIP_TRUNCATE, &error);
  if (archive == nullptr) {
    zip_source_free(out);
    return Result<Bytes>::failure(std::string("cannot create bundle: ") +
                                  zip_error_strerror(&error));
  }
  zip_error_fini(&error);

  // Files in a fixed order: the manifest first, then by file path.
  std::map<std::string, const Bytes*> files;
  // Has to live until zip_close, because the archive refers to these bytes without copying them.
  Bytes manifestBytes(manifestText.begin(), manifestText.end());
  for (const auto& [name, item] : entries_)
    files[item.file] = &item.bytes;
  std::vector<std::pair<std::string, const Bytes*>> ordered;
  ordered.emplace_back(std::string(ContentBundle::kManifestFile), &manifestBytes);
  for (const auto& f : files)
    ordered.emplace_back(f.first, f.second);

  std::string failure;
  for (const auto& [file, bytes] : ordered) {
    // The final 0 tells libzip not to free the data, which still belongs to the entries or to
    // manifestBytes. It is read during zip_close, not here.
    zip_source_t* src = zip_source_buffer(archive, bytes->data(), bytes->size(), 0);
    if (src == nullptr) {
      failure = zip_strerror(archive);
      break;
    }
    zip_int64_t index = zip_file_add(archive, file.c_str(), src, ZIP_FL_ENC_UTF_8);
    // A successful add takes over src; after a failed one it is still ours to free.
    if (index < 0) {
      zip_source_free(src);
      failure = zip_strerror(archive);
      break;
    }
    auto idx = static_cast<zip_uint64_t>(index);
    // PNG data is already compressed, so deflating it again would gain little; fonts are stored as
    // they are too. Everything else is deflated at level 9.
    bool packed = file.ends_with(".png") || file.ends_with(".ttf");
    zip_set_file_compression(archive, idx, packed ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 9);
    zip_file_set_mtime(archive, idx, kFixedTime, 0);
    // Zip keeps the Unix mode in the upper 16 bits: 0100644 is a regular file that its owner can
    // write and everyone can read.
    zip_file_set_external_attributes(archive, idx, 0, ZIP_OPSYS_UNIX, 0100644u << 16);
  }
  if (!failure.empty()) {
    zip_discard(archive);
    zip_source_free(out);
    return Result<Bytes>::failure("cannot pack bundle " + bundleName_ + ": " + failure);
  }
  // The packing happens here, so read and compression errors show up only now. A failed close
  // leaves the archive open and it must be discarded; after a successful one the handle is gone.
  if (zip_close(archive) != 0) {
    failure = zip_strerror(archive);
    zip_discard(archive);
    zip_source_free(out);
    return Result<Bytes>::failure("cannot pack bundle " + bundleName_ + ": " + failure);
  }
  Bytes result;
  zip_stat_t stat;
  if (zip_source_open(out) == 0) {
    if (zip_source_stat(out, &stat) == 0 && (stat.valid & ZIP_STAT_SIZE) != 0) {
      result.resize(static_cast<std::size_t>(stat.size));
      zip_int64_t n = zip_source_read(out, result.data(), result.size());
      // A short read would give a truncated archive, so it is cleared and reported below. Empty
      // can stand for failure because a packed bundle holds at least the manifest.
      if (n < 0 || static_cast<std::size_t>(n) != result.size()) result.clear();
    }
    zip_source_close(out);
  }
  zip_source_free(out);
  if (result.empty()) return Result<Bytes>::failure("cannot read packed bundle " + bundleName_);
  return result;
}

// Returns the MD5 of exactly the bytes written. BundleCache compares a hash version with the same
// digest, so this string can serve as the bundle's version.
Result<std::string> BundleWriter::writeTo(const std::string& path) const {
  auto bytes = build();
  if (!bytes) return Result<std::string>::failure(bytes.error());
  auto written = writeFileAtomically(path, bytes->data(), bytes->size());
  if (!written) return Result<std::string>::failure(written.error());
  return Md5::hex(bytes->data(), bytes->size());
}

}  // namespace qv
