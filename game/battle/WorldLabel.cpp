/*
 * Copies the source's text into the target every frame while both are set.
 */
#include "game/battle/WorldLabel.h"

#include "engine/ui/Text.h"
#include "engine/ui/TextMesh.h"

void WorldLabel::lateUpdate() {
  if (source && target) target->setText(source->text());
}
