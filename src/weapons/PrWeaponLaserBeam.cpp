/*
 * Shows a line between two points for a set time and fades it along a curve. InitializeLine looks
 * up the renderer while none is held, Activate starts a showing, Update spends its time and dims
 * the colours, and ResetLaser hides the line and rewinds the timers, both before a showing and at
 * its end. SetPositions and the two-argument InitializeLine place and size the beam without making
 * it visible.
 */
#include "weapons/PrWeaponLaserBeam.h"

#include "platform/core/Reflect.h"
#include "platform/core/World.h"

namespace rescate {

// InitializeLine is overloaded, so its entry needs the cast to pick the version without arguments.
RESCATE_REFLECT(PrWeaponLaserBeam) {
    r.field("isActive", &PrWeaponLaserBeam::isActive)
        .field("timeToLive", &PrWeaponLaserBeam::timeToLive)
        .field("actualTimeToLive", &PrWeaponLaserBeam::actualTimeToLive)
        .field("startWidth", &PrWeaponLaserBeam::startWidth)
        .field("endWidth", &PrWeaponLaserBeam::endWidth)
        .field("actualIntensityCurve", &PrWeaponLaserBeam::actualIntensityCurve)
        .field("curveTime", &PrWeaponLaserBeam::curveTime)
        .field("actualintensity", &PrWeaponLaserBeam::actualintensity)
        .field("actualLine", &PrWeaponLaserBeam::actualLine)
        .field("startColor", &PrWeaponLaserBeam::startColor)
        .field("endColor", &PrWeaponLaserBeam::endColor)
        .field("startPointParent", &PrWeaponLaserBeam::startPointParent)
        .message<static_cast<void (PrWeaponLaserBeam::*)()>(&PrWeaponLaserBeam::InitializeLine)>("InitializeLine")
        .message<&PrWeaponLaserBeam::Activate>("Activate")
        .message<&PrWeaponLaserBeam::ResetLaser>("ResetLaser");
}

namespace {
const Name kTile{"_Tile"};

Color Scaled(const Color& c, float k) { return Color(c.r * k, c.g * k, c.b * k, c.a * k); }
}  // namespace

void PrWeaponLaserBeam::Awake() { InitializeLine(); }

void PrWeaponLaserBeam::InitializeLine() {
    if (!actualLine) actualLine = GetComponent<LineRenderer>();
}

void PrWeaponLaserBeam::InitializeLine(float widthFactor, GameObject* initialPos) {
    InitializeLine();
    // Widths are worked out afresh from the unscaled fields, so repeated calls don't compound: 0.5
    // with a factor of 2 gives 1 each time.
    if (LineRenderer* line = actualLine.get()) line->SetWidth(startWidth * widthFactor, endWidth * widthFactor);
    startPointParent = initialPos;
}

void PrWeaponLaserBeam::Activate(float time) {
    // The time is set before the rewind so that every shot, the first included, shows for
    // exactly its own time and its curve runs 0..1.
    InitializeLine();
    timeToLive = time;
    ResetLaser();
    // Must follow ResetLaser, which clears this flag and disables the line.
    isActive = true;
    if (LineRenderer* line = actualLine.get()) line->SetEnabled(true);
}

void PrWeaponLaserBeam::SetPositions(const Vec3& start, const Vec3& end) {
    LineRenderer* line = actualLine.get();
    if (!line) return;
    line->useWorldSpace = true;
    if (line->positionCount() < 2) line->SetPositionCount(2);
    line->SetPosition(0, start);
    line->SetPosition(1, end);
    // The tiling follows the beam's length: ends at (0,0,0) and (3,4,0) give 5.
    line->SetFloatWherePresent(kTile, math::Distance(start, end));
}

void PrWeaponLaserBeam::Update() {
    LineRenderer* line = actualLine.get();
    if (!isActive || !line) return;
    if (actualTimeToLive > 0) {
        const float dt = world().time().deltaTime;
        actualTimeToLive -= dt;
        // After Activate(0.5), two frames of 0.25 s take curveTime to 0.5 and then 1, so the
        // default curve gives intensity 0.5 and then 0. The third frame finds no time left and
        // hides the line.
        if (timeToLive > 0) curveTime += dt / timeToLive;
        actualintensity = actualIntensityCurve.Evaluate(curveTime);
        line->startColor = Scaled(startColor, actualintensity);
        line->endColor = Scaled(endColor, actualintensity);
    } else {
        ResetLaser();
    }
}

void PrWeaponLaserBeam::ResetLaser() {
    isActive = false;
    actualTimeToLive = timeToLive;
    curveTime = 0;
    if (LineRenderer* line = actualLine.get()) {
        line->SetEnabled(false);
        // Undoes the fade, so the next shot starts from the full colours even before its first
        // Update.
        line->startColor = startColor;
        line->endColor = endColor;
    }
}

}  // namespace rescate
