/*
 * Exercises Vitals by itself, without a world or any objects, by handing it frame times and damage
 * directly. It covers the clamped temperature and its two mixes, the periodic damage tick, the hit
 * flash and the loss of health. Several expected values are frame counts at 60 frames a second, so
 * a change to a timer's threshold or to the order of its steps shows up here.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "weapons/DamageLooks.h"
#include "weapons/Vitals.h"

namespace rescate::test {
namespace {

constexpr float kDt = 1.0f / 60.0f;

TEST(Vitals, TemperatureStaysBetweenFrozenAndTheThreshold) {
    struct Case {
        const char* what;
        float start, mod, want;
    } cases[] = {
        {"freeze", 1, -0.4f, 0.6f},
        {"frozen solid at most", 0.2f, -1, 0},
        {"burn", 1, 0.5f, 1.5f},
        {"no hotter than the threshold", 1.8f, 5, 2},
        {"thaws back to normal", 0.5f, 0.5f, 1},
    };
    // 1 is normal: below it only FrozenMix rises above zero, and above it only BurningMix. A
    // temperature of 0.6 gives 0.4 and 0, and one of 2 gives 0 and 1.
    for (const Case& c : cases) {
        Vitals v;
        v.temperature = c.start;
        v.ChangeTemperature(c.mod);
        EXPECT_FLOAT_EQ(v.temperature, c.want) << c.what;
        EXPECT_FLOAT_EQ(v.FrozenMix(), c.want < 1 ? 1 - c.want : 0) << c.what;
        EXPECT_FLOAT_EQ(v.BurningMix(), c.want > 1 ? std::min(c.want - 1, 1.0f) : 0) << c.what;
    }
}

// The frames on which a tick of damage falls due within the first `frames`.
std::vector<int> TickFrames(Vitals& v, int frames) {
    std::vector<int> due;
    for (int f = 1; f <= frames; ++f)
        if (v.TickTemperature(kDt)) due.push_back(f);
    return due;
}

TEST(Vitals, ATemperatureTickFallsDueAboutOnceASecondOnlyAwayFromNormal) {
    struct Case {
        const char* what;
        float temperature;
        float timer;
        std::vector<int> due;
    } cases[] = {
        // The tick counts past a full second, then the next frame applies it.
        {"frozen", 0.5f, 0, {62, 124, 186}},
        {"burning", 1.5f, 0, {62, 124, 186}},
        {"part-way into a tick", 0.0f, 0.5f, {32, 94, 156}},
        {"normal never ticks", 1.0f, 0, {}},
    };
    // Started at 0.5, the timer passes 1 on frame 31 and the tick falls due on 32. It then counts
    // from zero again, so later ticks come 62 frames apart, on 94 and 156.
    for (const Case& c : cases) {
        Vitals v;
        v.temperature = c.temperature;
        v.tempTimer = c.timer;
        EXPECT_EQ(TickFrames(v, 190), c.due) << c.what;
    }
}

TEST(Vitals, TheFlashFadesAtItsOwnRateToExactlyNothing) {
    struct Case {
        const char* what;
        float rate;  // per second
        int lastFrame;  // the frame on which it stops showing
        int whiteFrames;  // frames the body shows full white, the hit's own included
    } cases[] = {
        {"the player's", 10, 31, 4},
        {"the enemy's", 15, 20, 3},
    };
    // A steady loss of 10/60 a frame would be over after about six frames, so the expected 31 pins
    // a fade that slows as it goes and is cut to zero at the end.
    for (const Case& c : cases) {
        Vitals v;
        v.StartFlash();
        EXPECT_TRUE(v.damaged);
        EXPECT_EQ(v.damagedTimer, 1);
        int frame = 0;
        int white = 0;
        float last = v.damagedTimer;
        while (v.damaged && frame < 1000) {
            if (DamageLooks::FlashShown(v.damagedTimer) == 1.0f) ++white;
            v.FadeFlash(kDt, c.rate);
            ++frame;
            EXPECT_LT(v.damagedTimer, last) << c.what;  // fades every frame while it shows
            last = v.damagedTimer;
        }
        EXPECT_EQ(frame, c.lastFrame) << c.what;
        EXPECT_EQ(white, c.whiteFrames) << c.what;
        EXPECT_EQ(v.damagedTimer, 0.0f) << c.what;
        v.FadeFlash(kDt, c.rate);  // nothing left to fade
        EXPECT_EQ(v.damagedTimer, 0.0f);
        EXPECT_FALSE(v.damaged);
    }
}

TEST(Vitals, HurtSaysWhenNoHealthIsLeft) {
    struct Case {
        int health, damage;
        bool killed;
        int left;
    } cases[] = {{100, 99, false, 1}, {100, 100, true, 0}, {10, 25, true, -15}, {5, 0, false, 5}};
    // Health is not held at zero: 25 off 10 leaves -15. Exactly zero counts as dead, while a hit
    // of 0 does not kill.
    for (const Case& c : cases) {
        Vitals v;
        v.health = c.health;
        EXPECT_EQ(v.Hurt(c.damage), c.killed) << c.health << " - " << c.damage;
        EXPECT_EQ(v.health, c.left);
        EXPECT_EQ(v.Alive(), !c.killed);
    }
}

}  // namespace
}  // namespace rescate::test
