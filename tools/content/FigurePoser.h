#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "tools/content/AtlasBuilder.h"
#include "tools/content/Canvas.h"

namespace qv::content {

// Draws one pose of a generated skeleton with cairo, for the contact sheet: bone transforms at a
// time of an animation (translate, rotate and scale keys, linear), attachments from the atlas.
class FigurePoser {
 public:
  static Canvas pose(const nlohmann::json& skeleton, const AtlasBuilder& atlas,
                     const std::string& skin, const std::string& animation, double time, int size);
};

}  // namespace qv::content
