#pragma once

#include "engine/core/Component.h"

namespace qv {

// Clips everything below its object to the object's rectangle: the pixels of descendants that
// fall outside are not drawn, and the pointer does not hit them there. Masks nest (the visible
// area is the intersection). The object's own graphics are not clipped.
class RectMask : public Component {};

}  // namespace qv
