/*
 * Finds an object's usable device by trying a dynamic_cast on its behaviours in order, skipping
 * destroyed ones still listed.
 */
#include "character/UsableDeviceLink.h"

#include "platform/core/Behaviour.h"
#include "platform/core/GameObject.h"

namespace rescate {

UsableDeviceLink* UsableDeviceLink::On(const GameObject& go) {
    for (Behaviour* b : go.behaviours())
        if (!b->destroyed())
            if (auto* link = dynamic_cast<UsableDeviceLink*>(b)) return link;
    return nullptr;
}

}  // namespace rescate
