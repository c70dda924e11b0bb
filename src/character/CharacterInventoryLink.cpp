/*
 * Finds the inventory interface on an object or below it by testing behaviours with dynamic_cast,
 * so callers need not know the implementing class.
 */
#include "character/CharacterInventoryLink.h"

#include "platform/core/Behaviour.h"
#include "platform/core/GameObject.h"

namespace rescate {

CharacterInventoryLink* CharacterInventoryLink::On(const GameObject& go) {
    for (Behaviour* b : go.behaviours())
        if (!b->destroyed())
            if (auto* link = dynamic_cast<CharacterInventoryLink*>(b)) return link;
    return nullptr;
}

CharacterInventoryLink* CharacterInventoryLink::InChildren(const GameObject& go) {
    // Depth first: a child's whole subtree is searched before its next sibling.
    if (auto* link = On(go)) return link;
    for (Transform* c : go.transform().children())
        if (auto* link = InChildren(c->gameObject())) return link;
    return nullptr;
}

Behaviour* CharacterInventoryLink::AsBehaviour(CharacterInventoryLink* link) {
    // A cross-cast through the complete object; null stays null.
    return dynamic_cast<Behaviour*>(link);
}

}  // namespace rescate
