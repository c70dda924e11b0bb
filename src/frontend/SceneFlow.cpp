/*
 * Asks the scene manager for a scene by name once the build list is known to hold it; an unknown
 * name logs a warning and returns false without loading.
 */
#include "frontend/SceneFlow.h"

#include <string>

#include "platform/core/Log.h"
#include "platform/core/SceneManager.h"
#include "platform/core/World.h"

namespace rescate::sceneflow {

bool Load(World& world, std::string_view scene) {
    SceneManager& scenes = world.scenes();
    if (scenes.IndexOf(scene) < 0) {
        Log::Warn("Scene \"" + std::string(scene) + "\" is not in the build list; staying in \"" +
                  scenes.activeSceneName() + "\"");
        return false;
    }
    return scenes.LoadScene(scene);
}

}  // namespace rescate::sceneflow
