#pragma once

#include <map>
#include <string>
#include <string_view>

#include "engine/assets/ContentBundle.h"

namespace qv {

// Packs entries into a bundle zip with its manifest. The output depends only on what was added:
// entries are sorted by name, timestamps and attributes are fixed, so the same content always
// gives the same bytes (and the same content hash).
class BundleWriter {
 public:
  explicit BundleWriter(std::string bundleName);

  // Adding the same name and type again replaces the entry. The entry's file inside the zip is
  // derived from its name and type unless given.
  void add(std::string name, AssetType type, Bytes bytes, std::string file = {});
  void addText(std::string name, AssetType type, std::string_view text, std::string file = {});
  bool contains(std::string_view name, AssetType type) const {
    return entries_.count({std::string(name), type}) > 0;
  }
  std::size_t size() const { return entries_.size(); }

  Result<Bytes> build() const;
  // Writes atomically and returns the MD5 content hash of the written file.
  Result<std::string> writeTo(const std::string& path) const;

  static std::string defaultFile(std::string_view name, AssetType type);

 private:
  struct Item {
    std::string file;
    Bytes bytes;
  };
  std::string bundleName_;
  std::map<std::pair<std::string, AssetType>, Item> entries_;
};

}  // namespace qv
