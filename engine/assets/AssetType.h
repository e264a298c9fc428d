#pragma once

#include <optional>
#include <string_view>

namespace qv {

// What a bundle entry or a resource file holds; the manifest spells these as the lower-case
// names returned by assetTypeName.
enum class AssetType { Template, Atlas, Texture, Skeleton, AudioClip, Font, Text, Scene };

std::string_view assetTypeName(AssetType type);
std::optional<AssetType> assetTypeFromName(std::string_view name);

}  // namespace qv
