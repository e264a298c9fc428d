#pragma once

namespace qv {
class ComponentRegistry;
}

// Makes the board's components (tiles, blockers, lines, covers, pop-ups, number displays)
// available to object templates under their class names.
void RegisterBoardComponents(qv::ComponentRegistry& registry);
