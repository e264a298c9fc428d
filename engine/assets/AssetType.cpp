/*
 * Maps asset types to their manifest names and back by searching one table, so both directions
 * stay in step.
 */
#include "engine/assets/AssetType.h"

#include <array>
#include <utility>

namespace qv {
namespace {

// A new AssetType needs a row here and a larger array size; without one assetTypeName returns
// "text", which reads back as Text.
constexpr std::array<std::pair<AssetType, std::string_view>, 8> kNames = {{
    {AssetType::Template, "template"},
    {AssetType::Atlas, "atlas"},
    {AssetType::Texture, "texture"},
    {AssetType::Skeleton, "skeleton"},
    {AssetType::AudioClip, "audio"},
    {AssetType::Font, "font"},
    {AssetType::Text, "text"},
    {AssetType::Scene, "scene"},
}};

}  // namespace

std::string_view assetTypeName(AssetType type) {
  for (const auto& [t, name] : kNames) {
    if (t == type) return name;
  }
  return "text";
}

std::optional<AssetType> assetTypeFromName(std::string_view name) {
  for (const auto& [t, n] : kNames) {
    if (n == name) return t;
  }
  return std::nullopt;
}

}  // namespace qv
