// The Range as the autopilot plays it: the laser rifle and the rifle at the targets, the
// turrets' fire, the traps on the way, and what all of it leaves behind.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "character/PrTopDownCharController.h"
#include "platform/core/Log.h"
#include "platform/core/SceneManager.h"
#include "platform/core/World.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "weapons/PrBloodSplatter.h"
#include "weapons/PrDecalCreator.h"
#include "weapons/PrTraps.h"
#include "weapons/PrTurret.h"
#include "weapons/PrWeapon.h"
#include "weapons/PrWeaponLaserBeam.h"
#include "weapons/TagsAndMessages.h"

namespace rescate::test {
namespace {

// What a player would see over the run, each seen at least once.
struct Seen {
    bool beam = false;         // the player's laser drew a beam a metre or more long
    bool rifleShot = false;    // the player's rifle has a projectile in the air
    bool bloodOnWall = false;  // a blood mark stuck to an upright surface
    bool decal = false;        // a decal lies in the scene
    bool turretFired = false;  // a turret's gun let off a shot
    bool trapSlowed = false;   // someone standing in a trap walks slower
    bool all() const { return beam && rifleShot && bloodOnWall && decal && turretFired && trapSlowed; }
};

// The Range loaded in play, its first frames run.
void PlayRange(World& world, int frames) {
    world.SetRunMode(true, true);
    ASSERT_TRUE(world.scenes().LoadSceneNow("Range")) << world.scenes().lastError();
    world.RunFrames(frames);
}

bool OnPlayersWeapon(const Transform& t, const std::vector<PrWeapon*>& weapons) {
    for (PrWeapon* w : weapons)
        if (t.IsChildOf(w->transform())) return true;
    return false;
}

TEST(RangePlay, TheAutopilotFiresBothWeaponsDrawsTheTurretsAndMeetsTheTraps) {
    Log::ClearCapture();
    World world({.seed = 7});
    ASSERT_NO_FATAL_FAILURE(PlayRange(world, 2));

    std::vector<PrTurret*> turrets;
    world.FindObjectsOfType(turrets);
    ASSERT_EQ(turrets.size(), 2u);
    std::vector<PrTraps*> traps;
    world.FindObjectsOfType(traps);
    ASSERT_GE(traps.size(), 3u);  // fire, spikes, mine

    Seen seen;
    std::vector<int> turretRounds(turrets.size(), -1);
    std::vector<int> splatMarks;
    std::vector<PrWeapon*> weapons, players;
    std::vector<PrWeaponLaserBeam*> beams;
    std::vector<PrBloodSplatter*> splatters;
    for (int f = 0; f < 60 * 20 && !seen.all(); ++f) {
        world.RunFrames(1);

        // The player's weapons: the ones a Player-tagged character carries.
        world.FindObjectsOfType(weapons);
        players.clear();
        for (PrWeapon* w : weapons)
            if (GameObject* owner = w->Player.get(); owner && owner->CompareTag(tags::Player)) players.push_back(w);
        for (PrWeapon* w : players) {
            if (w->Type != PrWeapon::Rifle) continue;
            for (const Ref<GameObject>& b : w->GameBullets) seen.rifleShot |= b && b->activeInHierarchy();
        }

        world.FindObjectsOfType(beams);
        for (PrWeaponLaserBeam* b : beams) {
            LineRenderer* line = b->actualLine.get();
            GameObject* muzzle = b->startPointParent.get();
            if (b->isActive && line && line->enabled() && line->positionCount() == 2 && muzzle &&
                OnPlayersWeapon(muzzle->transform(), players) &&
                math::Distance(line->GetPosition(0), line->GetPosition(1)) >= 1)
                seen.beam = true;
        }

        for (size_t i = 0; i < turrets.size(); ++i) {
            PrWeapon* w = turrets[i]->weaponComp.get();
            if (!w) continue;
            if (turretRounds[i] >= 0 && w->ActualBullets < turretRounds[i]) seen.turretFired = true;
            turretRounds[i] = w->ActualBullets;
        }

        world.FindObjectsOfType(splatters);
        splatMarks.resize(splatters.size(), 0);
        for (size_t i = 0; i < splatters.size(); ++i) {
            ParticleSystem* marks = splatters[i]->particles.get();
            if (!marks) continue;
            const int now = marks->particleCount();
            // The marks sit where the last one landed, facing out of that surface.
            if (now > splatMarks[i] && std::abs(marks->transform().forward().y) < 0.5f) seen.bloodOnWall = true;
            splatMarks[i] = now;
        }

        seen.decal |= PrDecalCreator::AliveDecals(world) > 0;

        for (PrTraps* t : traps)
            for (const Ref<GameObject>& r : t->playerGO)
                if (GameObject* who = r.get())
                    if (auto* c = who->GetComponent<PrTopDownCharController>(); c && c->m_MoveSpeedSpecialModifier < 1)
                        seen.trapSlowed = true;
    }
    EXPECT_TRUE(seen.beam);
    EXPECT_TRUE(seen.rifleShot);
    EXPECT_TRUE(seen.bloodOnWall);
    EXPECT_TRUE(seen.decal);
    EXPECT_TRUE(seen.turretFired);
    EXPECT_TRUE(seen.trapSlowed);
}

// The player's shots fly level at the aim point's height (1.2 m); a turret's head stands above
// its base, and a shot at what the player sees must land on the turret, not fly through it.
TEST(RangePlay, AShotLevelAtATurretsHeadLandsOnTheTurret) {
    World world({.seed = 7});
    ASSERT_NO_FATAL_FAILURE(PlayRange(world, 1));
    std::vector<PrTurret*> turrets;
    world.FindObjectsOfType(turrets);
    ASSERT_EQ(turrets.size(), 2u);
    PhysicsWorld& physics = PhysicsWorld::Of(world);
    for (PrTurret* t : turrets) {
        ASSERT_TRUE(t->weaponSlot);
        const Vec3 at = t->transform().position();
        for (float height : {1.2f, t->weaponSlot->transform().position().y}) {
            SCOPED_TRACE(t->gameObject().name() + " at " + std::to_string(height) + " m");
            const Vec3 from(at.x - 4, height, at.z);
            RaycastHit hit;
            ASSERT_TRUE(physics.Raycast(from, Vec3(1, 0, 0), hit, 8, kAllLayers, QueryTriggers::Ignore));
            EXPECT_EQ(hit.gameObject(), &t->gameObject()) << (hit.gameObject() ? hit.gameObject()->name() : "");
        }
    }
}

}  // namespace
}  // namespace rescate::test
