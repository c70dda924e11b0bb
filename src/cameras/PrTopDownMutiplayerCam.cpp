/*
 * Frames one to four players with a shared rig. MultiplayerCam takes the player list and makes the
 * followed target; after that each FixedUpdate puts the target at the players' mean, derives
 * targetHeightOffset from their spread and lays the walls where rays through the screen edges meet
 * the floor. It moves no camera itself, but sets the goals TargetToFollow and targetHeightOffset
 * inherited from the base class. FixedUpdate does nothing until MultiplayerCam has run.
 */
#include "cameras/PrTopDownMutiplayerCam.h"

#include "platform/core/AssetDatabase.h"
#include "platform/core/Reflect.h"
#include "platform/core/World.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/Camera.h"

namespace rescate {

RESCATE_REFLECT(PrTopDownMutiplayerCam) {
    using C = PrTopDownMutiplayerCam;
    r.field("Mcamera", &C::Mcamera)
        .field("multiplayerCam", &C::multiplayerCam)
        .field("multiplayerCamTarget", &C::multiplayerCamTarget)
        .field("playersGO", &C::playersGO)
        .field("targetHeightVariation", &C::targetHeightVariation)
        .field("targetHeightDistanceFactor", &C::targetHeightDistanceFactor)
        .field("targetHeightCorrection", &C::targetHeightCorrection)
        .field("targetHeightLimit", &C::targetHeightLimit)
        .field("walls", &C::walls)
        .field("cameraBounds", &C::cameraBounds)
        .field("camaraLimitBounds", &C::camaraLimitBounds)
        .field("activateTimer", &C::activateTimer)
        .field("wallActivated", &C::wallActivated)
        .field("useCameraColisions", &C::useCameraColisions)
        .field("lastHeight", &C::lastHeight);
    r.message<&C::ResetWalls>("ResetWalls").message<&C::SetMultiplayerCamHeight>("SetMultiplayerCamHeight");
}

void PrTopDownMutiplayerCam::Start() {
    Mcamera = gameObject().GetComponentInChildren<Camera>(true);
    SetMultiplayerCamHeight();
    ActualHeight = TargetHeight;
    ActivateWalls(false);
}

void PrTopDownMutiplayerCam::MultiplayerCam(const std::vector<Ref<GameObject>>& playerForCamera, int) {
    multiplayerCam = true;
    if (!multiplayerCamTarget) multiplayerCamTarget = world().CreateObject("MultiPlayerCamTarget");
    TargetToFollow = multiplayerCamTarget;
    cameraBounds.assign(4, Vec3(0));
    playersGO = playerForCamera;
    SetMultiplayerCamHeight();
}

bool PrTopDownMutiplayerCam::Players(std::vector<Vec3>& positions) const {
    positions.clear();
    for (const Ref<GameObject>& p : playersGO) {
        // A player removed since the list was made is left out rather than read.
        if (GameObject* go = p.get()) positions.push_back(go->transform().position());
    }
    return !positions.empty();
}

// Measures each pair once, six pairs for four players, and keeps the largest distance; height
// differences count too. With fewer than two players left the result is 0.
float PrTopDownMutiplayerCam::MostDistantPlayer() const {
    float best = 0;
    for (size_t i = 0; i < playersGO.size(); ++i)
        for (size_t j = i + 1; j < playersGO.size(); ++j) {
            GameObject* a = playersGO[i].get();
            GameObject* b = playersGO[j].get();
            if (a && b) best = std::max(best, math::Distance(a->transform().position(), b->transform().position()));
        }
    return best;
}

// With no player left, or more than four, target and offset stay as they were. The case is chosen
// by the players still in the world, so three become two when one is removed.
void PrTopDownMutiplayerCam::SetMultiplayerCamHeight() {
    std::vector<Vec3>& pos = positions_;
    if (!Players(pos) || pos.size() > 4) return;
    GameObject* target = multiplayerCamTarget.get();
    const size_t n = pos.size();
    if (n == 1) {
        if (target) target->transform().SetPosition(pos[0]);
        targetHeightOffset = -2;
        return;
    }
    Vec3 mean(0);
    for (const Vec3& p : pos) mean += p;
    mean /= static_cast<float>(n);
    // Subtracting the default -3 adds 3 m on each axis: a mean of (4, 0, 6) puts the target at (7,
    // 3, 9).
    if (target) target->transform().SetPosition(mean - Vec3(targetHeightCorrection));
    const float s = MostDistantPlayer();
    if (n == 2) {
        if (useCameraColisions) return;
        // By the defaults a spread of 20 m lies between 10 and 40, so the old offset is saved and
        // the new one is 20 * 1 = 20. At 45 m the saved offset is put back.
        if (s <= targetHeightVariation.x || s >= targetHeightVariation.y) {
            targetHeightOffset = lastHeight;
        } else {
            lastHeight = targetHeightOffset;
            targetHeightOffset = s * targetHeightDistanceFactor;
        }
        return;
    }
    // By the default minimum, three players must spread beyond 2 * 10 = 20 m and four beyond 2.5 *
    // 10 = 25 m; out of range the offset keeps its last value.
    const float lower = (n == 3 ? 2.0f : 2.5f) * targetHeightVariation.x;
    if (s > lower && s < targetHeightVariation.y) targetHeightOffset = s * targetHeightDistanceFactor;
}

void PrTopDownMutiplayerCam::ActivateWalls(bool active) {
    for (const Ref<GameObject>& w : walls)
        if (GameObject* go = w.get()) go->SetActive(active);
    wallActivated = active;
}

void PrTopDownMutiplayerCam::ResetWalls() {
    ActivateWalls(false);
    wallActivated = false;
    activateTimer = 0;
}

unsigned PrTopDownMutiplayerCam::FloorMask() const {
    const int layer = world().assets().LayerFromName("Floor");
    // Shifting by a negative count or by the full width is undefined, hence the range test.
    return layer >= 0 && layer < 32 ? 1u << layer : 0u;
}

void PrTopDownMutiplayerCam::FixedUpdate() {
    if (!multiplayerCam) return;
    SetMultiplayerCamHeight();
    // The timer stops once past kWallDelay; wallActivated then keeps the walls from being raised
    // again at every step.
    if (activateTimer <= kWallDelay)
        activateTimer += world().time().fixedDeltaTime;
    else if (useCameraColisions && !wallActivated)
        ActivateWalls(true);
    Camera* cam = Mcamera.get();
    if (!cam) return;
    cameraBounds.resize(4);
    const Vec4& in = camaraLimitBounds;
    // Insets count inward: 0.1 on the right gives x = 1 - 0.1 = 0.9. The depth of 10 just fixes a
    // point for the ray from the eye to pass through.
    cameraBounds[0] = cam->ViewportToWorldPoint({in.x, 0.5f, 10});
    cameraBounds[1] = cam->ViewportToWorldPoint({1 - in.y, 0.5f, 10});
    cameraBounds[2] = cam->ViewportToWorldPoint({0.5f, in.z, 10});
    cameraBounds[3] = cam->ViewportToWorldPoint({0.5f, 1 - in.w, 10});
    const Vec3 eye = cam->transform().position();
    const unsigned floor = FloorMask();
    PhysicsWorld& physics = PhysicsWorld::Of(world());
    // Walls and bounds pair up by index. Inactive walls are moved too, so they stand in place when
    // raised; a ray that misses the floor leaves its wall where it was.
    for (size_t i = 0; i < walls.size() && i < cameraBounds.size(); ++i) {
        GameObject* wall = walls[i].get();
        if (!wall) continue;
        RaycastHit hit;
        if (physics.Raycast(eye, cameraBounds[i] - eye, hit, 999, floor, QueryTriggers::Ignore))
            wall->transform().SetPosition({hit.point.x, 0, hit.point.z});
    }
}

}  // namespace rescate
