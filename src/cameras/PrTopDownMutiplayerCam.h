#pragma once
// The shared camera of local multiplayer: it follows an invisible point at the centre of the
// living players and pulls back as they spread, and can move four invisible walls to the
// edges of the visible floor so nobody walks out of the picture.
#include <vector>

#include "cameras/PrTopDownCamera.h"
#include "platform/core/GameObject.h"
#include "platform/core/Math.h"

namespace rescate {

class Camera;

class PrTopDownMutiplayerCam : public PrTopDownCamera {
    RESCATE_CLASS(PrTopDownMutiplayerCam, PrTopDownCamera)
public:
    Ref<Camera> Mcamera;                      // the rig's camera, found at start
    bool multiplayerCam = false;              // players were handed over
    Ref<GameObject> multiplayerCamTarget;     // "MultiPlayerCamTarget", the followed centre
    std::vector<Ref<GameObject>> playersGO;   // kept in view
    Vec2 targetHeightVariation{10, 40};       // metres of spread: x minimum, y maximum
    float targetHeightDistanceFactor = 1;     // metres of distance per metre of spread
    float targetHeightCorrection = -3;        // metres; the target moves by minus this on each axis
    float targetHeightLimit = 5;
    std::vector<Ref<GameObject>> walls;       // left, right, bottom, top of the screen
    std::vector<Vec3> cameraBounds;           // world points at the four screen edges
    Vec4 camaraLimitBounds{0, 0, 0, 0};       // viewport insets [0..1]: left, right, bottom, top
    float activateTimer = 0;                  // seconds since the walls were reset
    bool wallActivated = false;
    bool useCameraColisions = false;          // keep players inside with the walls
    float lastHeight = 0;                     // metres, the offset before the last in-range update

    static constexpr float kWallDelay = 3;    // seconds after a reset before the walls rise

    void Start() override;
    void FixedUpdate() override;

    void MultiplayerCam(const std::vector<Ref<GameObject>>& playerForCamera, int actualPlayerCount);
    void SetMultiplayerCamHeight();
    virtual void ActivateWalls(bool active);
    void ResetWalls();
    float MostDistantPlayer() const;
    // The floor the wall rays look for: the bit of the "Floor" layer, none without that layer.
    unsigned FloorMask() const;

private:
    std::vector<Vec3> positions_;  // the players' this step, reused so a step does not allocate
    bool Players(std::vector<Vec3>& positions) const;
};

}  // namespace rescate
