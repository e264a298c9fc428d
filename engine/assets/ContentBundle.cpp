/*
 * Opens a zip held in memory, checks its manifest into a list of entries, and inflates an entry
 * only when it is loaded. Opening fails as a whole on the first bad manifest entry, so a bundle
 * that is handed out has a complete list. Lookups go through find, and both the manifest and the
 * entries are read by readFile, which needs the archive to be open already. The plain file reading
 * and writing helpers at the end do not depend on the bundle.
 */
#include "engine/assets/ContentBundle.h"

#include <zip.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <system_error>

#include "engine/core/Log.h"

namespace qv {
namespace {

// An entry larger than this is treated as damage (or a zip bomb), not as content.
constexpr zip_uint64_t kMaxEntryBytes = 256ull * 1024 * 1024;

// The text belongs to the error object, so it is copied into a string before the object is
// released.
std::string zipErrorText(int code) {
  zip_error_t error;
  zip_error_init_with_code(&error, code);
  std::string text = zip_error_strerror(&error);
  zip_error_fini(&error);
  return text;
}

}  // namespace

// Owns the open archive and closes it without writing anything back. The archive reads from the
// bundle's bytes_, which is declared before zip_ and so is destroyed after it.
struct ContentBundle::Zip {
  zip_t* archive = nullptr;
  ~Zip() {
    if (archive != nullptr) zip_discard(archive);
  }
};

// Defined here because the unique_ptr can only delete Zip where the struct is complete.
ContentBundle::~ContentBundle() = default;

Result<std::shared_ptr<ContentBundle>> ContentBundle::fromFile(const std::string& path) {
  auto bytes = readFileBytes(path);
  if (!bytes) return Result<std::shared_ptr<ContentBundle>>::failure(bytes.error());
  return fromBytes(std::move(*bytes), path);
}

Result<std::shared_ptr<ContentBundle>> ContentBundle::fromBytes(Bytes bytes, std::string origin) {
  using R = Result<std::shared_ptr<ContentBundle>>;
  std::shared_ptr<ContentBundle> bundle(new ContentBundle());
  bundle->origin_ = std::move(origin);
  // The bytes must be in their final place before the zip source is made: libzip keeps the pointer
  // and does not copy the buffer, so bytes_ must not change while the archive is open.
  bundle->bytes_ = std::move(bytes);
  bundle->zip_ = std::make_unique<Zip>();
  const std::string& where = bundle->origin_;
  if (bundle->bytes_.empty()) return R::failure("bundle " + where + ": empty file");

  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* source =
      zip_source_buffer_create(bundle->bytes_.data(), bundle->bytes_.size(), 0, &error);
  if (source == nullptr) {
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    return R::failure("bundle " + where + ": " + text);
  }
  // On success the archive takes over the source. On failure the source is still ours, which is
  // why only that branch frees it.
  zip_t* archive = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
  if (archive == nullptr) {
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    zip_source_free(source);
    return R::failure("bundle " + where + " is not a readable zip: " + text);
  }
  zip_error_fini(&error);
  // From here the bundle owns the archive, so every early return below closes it. readFile also
  // depends on this being set.
  bundle->zip_->archive = archive;

  auto manifestBytes = bundle->readFile(std::string(kManifestFile));
  if (!manifestBytes) return R::failure(manifestBytes.error());
  // Without exceptions, broken JSON gives a discarded value that is not an object, so it ends in
  // the same failure as a manifest with missing keys.
  auto manifest = nlohmann::json::parse(manifestBytes->begin(), manifestBytes->end(), nullptr,
                                        /*allow_exceptions=*/false);
  if (!manifest.is_object() || !manifest.contains("bundle") || !manifest["bundle"].is_string() ||
      !manifest.contains("entries") || !manifest["entries"].is_array()) {
    return R::failure("bundle " + where + ": manifest.json needs \"bundle\" and \"entries\"");
  }
  bundle->name_ = manifest["bundle"].get<std::string>();
  for (const auto& item : manifest["entries"]) {
    if (!item.is_object() || !item.contains("name") || !item["name"].is_string() ||
        !item.contains("type") || !item["type"].is_string() || !item.contains("file") ||
        !item["file"].is_string()) {
      return R::failure("bundle " + where + ": a manifest entry lacks name, type or file");
    }
    Entry entry;
    entry.name = item["name"].get<std::string>();
    entry.file = item["file"].get<std::string>();
    auto type = assetTypeFromName(item["type"].get<std::string>());
    if (!type) {
      return R::failure("bundle " + where + ": entry " + entry.name + " has unknown type " +
                        item["type"].get<std::string>());
    }
    entry.type = *type;
    // Only the presence of the file is checked here. Damage inside an entry shows up when that
    // entry is loaded.
    if (zip_name_locate(archive, entry.file.c_str(), 0) < 0) {
      return R::failure("bundle " + where + ": entry " + entry.name + " has no file " + entry.file);
    }
    // Runs before the entry is added, so it compares only with earlier ones. The same name with
    // another type passes.
    if (bundle->find(entry.name, entry.type) != nullptr) {
      return R::failure("bundle " + where + ": entry " + entry.name + " is listed twice");
    }
    bundle->entries_.push_back(std::move(entry));
  }
  return bundle;
}

// Goes through the whole list because the lowest matching type may come last. The pointer leads
// into entries_, so it is valid only while the bundle lives.
const ContentBundle::Entry* ContentBundle::find(std::string_view name,
                                                std::optional<AssetType> type) const {
  const Entry* best = nullptr;
  for (const auto& entry : entries_) {
    if (entry.name != name || (type && entry.type != *type)) continue;
    if (best == nullptr || entry.type < best->type) best = &entry;
  }
  return best;
}

Result<Bytes> ContentBundle::readFile(const std::string& file) const {
  const std::string where = "bundle " + origin_ + ", file " + file;
  zip_stat_t stat;
  zip_stat_init(&stat);
  if (zip_stat(zip_->archive, file.c_str(), 0, &stat) != 0) {
    return Result<Bytes>::failure(where + ": missing");
  }
  // Checked before the buffer is allocated, so a damaged size cannot ask for a huge block of
  // memory. Exactly 256 MiB still passes.
  if ((stat.valid & ZIP_STAT_SIZE) == 0 || stat.size > kMaxEntryBytes) {
    return Result<Bytes>::failure(where + ": size missing or too large");
  }
  zip_file_t* handle = zip_fopen(zip_->archive, file.c_str(), 0);
  if (handle == nullptr) {
    return Result<Bytes>::failure(where + ": " + zip_strerror(zip_->archive));
  }
  Bytes out(static_cast<std::size_t>(stat.size));
  zip_uint64_t got = 0;
  bool failed = false;
  std::string failure;
  // Reading to the end makes libzip compare the checksum; a damaged entry fails here.
  while (true) {
    char sink[1];
    // Once the buffer is full, one more byte is requested into the sink, to reach the end of the
    // entry or to notice extra data. With a recorded size of 10, a further byte makes got 11 and
    // the read fails.
    void* dst = got < out.size() ? static_cast<void*>(out.data() + got) : sink;
    zip_uint64_t want = got < out.size() ? out.size() - got : 1;
    zip_int64_t n = zip_fread(handle, dst, want);
    if (n < 0) {
      failed = true;
      failure = zip_file_strerror(handle);
      break;
    }
    if (n == 0) break;
    got += static_cast<zip_uint64_t>(n);
    if (got > out.size()) {
      failed = true;
      failure = "longer than its recorded size";
      break;
    }
  }
  // The handle is closed whether or not reading failed, and a close error is reported only if
  // there was no earlier one, so the first cause is kept.
  int closeError = zip_fclose(handle);
  if (!failed && closeError != 0) {
    failed = true;
    failure = zipErrorText(closeError);
  }
  if (!failed && got != out.size()) {
    failed = true;
    failure = "shorter than its recorded size";
  }
  if (failed) return Result<Bytes>::failure(where + " is damaged: " + failure);
  return out;
}

// An unknown name is only returned as a failure, while an entry that cannot be read is also
// logged.
Result<Asset> ContentBundle::load(std::string_view name, std::optional<AssetType> type) const {
  const Entry* entry = find(name, type);
  if (entry == nullptr) {
    return Result<Asset>::failure("bundle " + name_ + " has no entry " + std::string(name));
  }
  auto bytes = readFile(entry->file);
  if (!bytes) {
    Log::error(bytes.error());
    return Result<Asset>::failure(bytes.error());
  }
  return Asset{entry->name, entry->type, std::move(*bytes)};
}

Result<std::vector<Asset>> ContentBundle::loadAll() const {
  std::vector<Asset> out;
  for (const auto& entry : entries_) {
    // The type is passed along because the name alone could pick another entry that shares it.
    auto asset = load(entry.name, entry.type);
    if (!asset) return Result<std::vector<Asset>>::failure(asset.error());
    out.push_back(std::move(*asset));
  }
  return out;
}

Result<std::vector<Asset>> ContentBundle::loadAllOfType(AssetType type) const {
  std::vector<Asset> out;
  for (const auto& entry : entries_) {
    if (entry.type != type) continue;
    auto asset = load(entry.name, entry.type);
    if (!asset) return Result<std::vector<Asset>>::failure(asset.error());
    out.push_back(std::move(*asset));
  }
  return out;
}

Result<Bytes> readFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return Result<Bytes>::failure("cannot open " + path);
  in.seekg(0, std::ios::end);
  std::streamoff size = in.tellg();
  // tellg gives -1 when the position cannot be determined. An empty file is no error: it skips the
  // read and returns empty bytes.
  if (size < 0) return Result<Bytes>::failure("cannot read " + path);
  in.seekg(0, std::ios::beg);
  Bytes out(static_cast<std::size_t>(size));
  if (size > 0 && !in.read(reinterpret_cast<char*>(out.data()), size)) {
    return Result<Bytes>::failure("cannot read " + path);
  }
  return out;
}

// Writes everything to path plus ".part" beside the target and then renames it, so a failed write
// leaves an existing target as it was.
Status writeFileAtomically(const std::string& path, const void* data, std::size_t size) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::path target(path);
  // The error is not checked here: if the folder could not be made, opening the temporary file
  // fails and reports it.
  if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
  std::string temp = path + ".part";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out) return Status::failure("cannot write " + temp);
    out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    // Pushes buffered data out so that a late write error shows in the stream state tested next.
    // The enclosing block then closes the file before the rename.
    out.flush();
    if (!out) {
      out.close();
      fs::remove(temp, ec);
      return Status::failure("cannot write " + temp);
    }
  }
  // Sets ec afresh, clearing it on success, so an error left from creating the folders does not
  // count.
  fs::rename(temp, target, ec);
  if (ec) {
    fs::remove(temp, ec);
    return Status::failure("cannot move " + temp + " to " + path);
  }
  return success();
}

}  // namespace qv
