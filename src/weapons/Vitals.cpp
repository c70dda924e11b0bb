/*
 * Steps the health, temperature and flash values, leaving the holder to pass in the time and act
 * on the returned flags.
 */
#include "weapons/Vitals.h"

#include "platform/core/Math.h"

namespace rescate {

namespace {
// Below one step of an 8-bit colour channel the flash can no longer be seen.
constexpr float kFaintestFlash = 1.0f / 256.0f;
}  // namespace

void Vitals::ChangeTemperature(float mod) { temperature = math::Clamp(temperature + mod, 0.0f, temperatureThreshold); }

// The tick falls on the call after the timer reaches 1: with dt 0.25 the fifth call returns true.
// At normal temperature the timer keeps its value.
bool Vitals::TickTemperature(float dt) {
    if (temperature == 1.0f) return false;
    if (tempTimer < 1.0f) {
        tempTimer += dt;
        return false;
    }
    tempTimer = 0;
    return true;
}

float Vitals::FrozenMix() const { return math::Clamp01(1.0f - temperature); }
float Vitals::BurningMix() const { return math::Clamp01(temperature - 1.0f); }

void Vitals::StartFlash() {
    damaged = true;
    damagedTimer = 1;
}

void Vitals::FadeFlash(float dt, float rate) {
    if (!damaged) return;
    damagedTimer = math::Lerp(damagedTimer, 0.0f, dt * rate);
    // Lerp alone only approaches 0. With dt * rate at 0.5 the strength halves each call, and the
    // ninth, at 1/512, ends the flash.
    if (damagedTimer < kFaintestFlash) {
        damagedTimer = 0;
        damaged = false;
    }
}

bool Vitals::Hurt(int damage) {
    health -= damage;
    return health <= 0;
}

}  // namespace rescate
