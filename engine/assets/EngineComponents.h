#pragma once

#include "engine/assets/AssetLibrary.h"
#include "engine/assets/ComponentRegistry.h"

namespace qv {

// Registers the engine's own world components with their template fields: SpriteRenderer,
// SortingGroup, SpriteMask, LineRenderer, ParticleSystem, SkeletonAnimation. Sprites and skeletons
// named in templates are looked up in the library when an object is made (it must outlive the
// registry's use); a name the library lacks leaves the component without it, logged.
void registerEngineComponents(ComponentRegistry& registry, const AssetLibrary& library);

}  // namespace qv
