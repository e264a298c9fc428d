/*
 * Forwards a click to the owner's onEditNode, if it has one.
 */
#include "game/screens/NodeEditButton.h"

#include "game/screens/Node.h"

void NodeEditButton::onPointerClick(const qv::PointerEventData&) {
  if (owner) owner->onEditNode();
}
