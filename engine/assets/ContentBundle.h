#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/AssetType.h"
#include "engine/assets/Result.h"

namespace qv {

using Bytes = std::vector<std::uint8_t>;

// One loaded entry of a bundle or of the resource folder.
struct Asset {
  std::string name;
  AssetType type = AssetType::Text;
  Bytes bytes;

  std::string_view text() const {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
  }
};

// A content bundle: one zip file whose "manifest.json" names the bundle and lists its entries
// ({"bundle": name, "entries": [{"name", "type", "file"}]}). The zip's bytes are kept in memory;
// entries are inflated (and their checksums verified) when asked for.
class ContentBundle {
 public:
  static constexpr std::string_view kManifestFile = "manifest.json";

  struct Entry {
    std::string name;
    AssetType type;
    std::string file;  // path inside the zip
  };

  // Checks the zip's structure and reads the manifest; every entry the manifest names must exist.
  static Result<std::shared_ptr<ContentBundle>> fromBytes(Bytes bytes, std::string origin);
  static Result<std::shared_ptr<ContentBundle>> fromFile(const std::string& path);

  ~ContentBundle();
  ContentBundle(const ContentBundle&) = delete;
  ContentBundle& operator=(const ContentBundle&) = delete;

  const std::string& name() const { return name_; }
  // Where the bundle came from (file path or address), for messages.
  const std::string& origin() const { return origin_; }
  const std::vector<Entry>& entries() const { return entries_; }
  // Names are unique per type (an atlas and its page texture may share one); without a type
  // the first in AssetType order is taken.
  const Entry* find(std::string_view name, std::optional<AssetType> type = std::nullopt) const;
  bool contains(std::string_view name, std::optional<AssetType> type = std::nullopt) const {
    return find(name, type) != nullptr;
  }
  std::size_t byteSize() const { return bytes_.size(); }

  Result<Asset> load(std::string_view name, std::optional<AssetType> type = std::nullopt) const;
  // Every entry in manifest order; fails as a whole when any entry is damaged.
  Result<std::vector<Asset>> loadAll() const;
  // Every entry of one type, in manifest order.
  Result<std::vector<Asset>> loadAllOfType(AssetType type) const;

 private:
  ContentBundle() = default;
  Result<Bytes> readFile(const std::string& file) const;

  std::string name_;
  std::string origin_;
  std::vector<Entry> entries_;
  Bytes bytes_;
  struct Zip;
  std::unique_ptr<Zip> zip_;
};

Result<Bytes> readFileBytes(const std::string& path);
Status writeFileAtomically(const std::string& path, const void* data, std::size_t size);

}  // namespace qv
