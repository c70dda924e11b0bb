/*
 * Checks the four start buttons every frame and loads the scene on the first one found pressed;
 * returning there keeps simultaneous presses from loading it twice.
 */
#include "frontend/PRDemoLoad.h"

#include "platform/core/Reflect.h"
#include "platform/core/SceneManager.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"

namespace rescate {

RESCATE_REFLECT(PRDemoLoad) {}

void PRDemoLoad::Update() {
    static const Name starts[] = {Name("Player1Start"), Name("Player2Start"), Name("Player3Start"), Name("Player4Start")};
    Input& in = Input::Of(world());
    for (const Name& s : starts)
        if (in.GetButtonDown(s)) {
            world().scenes().LoadScene(1);
            return;
        }
}

}  // namespace rescate
