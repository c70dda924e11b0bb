/*
 * Clears the saved no-banner flag as its object wakes, undoing an earlier reward, and loads the
 * main menu when LoadsceneMain is sent.
 */
#include "ads/InicializaADDS.h"

#include "frontend/SavedProgress.h"
#include "frontend/SceneFlow.h"
#include "platform/core/Log.h"
#include "platform/core/Reflect.h"
#include "platform/core/World.h"

namespace rescate {

RESCATE_REFLECT(InicializaADDS) { r.message<&InicializaADDS::LoadsceneMain>("LoadsceneMain"); }

void InicializaADDS::Awake() { SavedProgress(world()).Set(keys::kNoBanner, 0); }

void InicializaADDS::LoadsceneMain() {
    Log::Info("carga");
    sceneflow::Load(world(), sceneflow::kMainMenu);
}

}  // namespace rescate
