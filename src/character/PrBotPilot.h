#pragma once
// The autopilot of `--bot` runs: it plays its character through the same inputs a person uses
// (the movement axes and the fire stick), hunting the nearest enemy, keeping its distance,
// strafing, firing, reloading and now and then throwing a grenade; with nobody to fight it
// takes the pickups and uses the devices it finds (PrBotPilotErrands.cpp), then follows the
// route a scene lays out under an object named "BotRoute", or walks the level. Does nothing
// unless the run was started with the autopilot.
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/GameObject.h"
#include "platform/core/Math.h"
#include "platform/core/Names.h"
#include "platform/navigation/NavPath.h"

namespace rescate {

class PrTopDownCharController;
class PrTopDownCharInventory;
class PrTraps;

class PrBotPilot : public Behaviour {
    RESCATE_CLASS(PrBotPilot, Behaviour)
public:
    float sightRange = 22;      // metres within which it hunts
    float fireRange = 16;       // metres within which it fires
    float keepDistance = 7;     // metres it tries to keep from its target
    float wanderRadius = 15;    // metres around its start it wanders
    float grenadeInterval = 6;  // seconds between grenade tries
    int kills = 0;              // enemies that died while it was hunting them
    // Versus play, set by the game controller: other players' characters are fair game
    // wherever they are, its own team is spared, and once down it presses its start button.
    bool huntPlayers = false;
    float respawnDelay = 1.5f;  // seconds dead before it presses start
    // Takes up its next weapon each time its target goes down, as a player on a range tries
    // everything they carry.
    bool swapWeapons = false;

    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    GameObject* NearestEnemy(float& distance) const;
    GameObject* NearestRival(float& distance) const;
    // Dead in a versus match: presses the start button once in a while to come back.
    void PressStartWhenDown();
    // Where to go when nobody is to be fought: a pickup, a device, the next point of the
    // scene's route; false when there is nothing of the kind. Presses use on what is in reach.
    bool Errand(Vec3& move);
    // The nearest of a tag within `within` metres that a way leads to (alive, for enemies and props).
    GameObject* NearestTagged(Name tag, float within = 1e9f) const;
    // The objectives' part of the errands (PrBotPilotObjectives.cpp): where the compass points,
    // and staying there (a zone to hold) until the objective lets go of it.
    // Presses the level-complete screen's reward button once it shows.
    void CollectReward();
    enum class ObjectiveStep { None, Going, Waiting };
    ObjectiveStep ObjectiveErrand(Vec3& move);
    // A breakable prop in sight and in front, to shoot like an enemy when nobody fights back.
    // `turretsOnly`: just the turrets that fire at players, in sight all round.
    GameObject* NearestDestroyable(float& distance, bool turretsOnly = false) const;
    // The way out of the hurting traps it stands in, or zero when it stands in none.
    Vec3 OutOfTraps(Vec3 me) const;
    // `low`: a prop, seen along the line to its middle instead of a body's chest.
    bool Seen(const GameObject& enemy, bool low = false) const;
    // A prop that a running objective wants destroyed: it stands under that objective's object.
    static bool UnderRunningObjective(const GameObject& go);
    // The way to `goal` along the navigation mesh (PrBotPilotPath.cpp): the direction to walk now.
    Vec3 Toward(const Vec3& goal);
    static float FlatDistance(const Vec3& a, const Vec3& b);
    // Whether a whole way leads there now (true where the level has no mesh).
    bool Reachable(const Vec3& goal) const;
    void PickWanderPoint();
    void Drive(const Vec3& move, const Vec3& aim, bool fire);
    // Reloads an empty (or, between fights, a low) magazine; swaps a weapon that has nothing left.
    void KeepArmed(bool fighting);

    Ref<PrTopDownCharController> controller_;
    Ref<PrTopDownCharInventory> inventory_;
    Ref<GameObject> target_;
    Name horizontal_, vertical_;
    Vec3 home_{0};
    Vec3 wander_{0};
    Vec3 lastPos_{0};
    float stuckTimer_ = 0;
    float strafeTimer_ = 0;
    float strafeSign_ = 1;
    float grenadeTimer_ = 0;
    float detour_ = 0;
    Name startButton_;    // "PlayerNStart" of its player number
    float deadTimer_ = 0;
    bool startHeld_ = false;  // seconds left of a sideways detour around an obstacle
    mutable std::vector<GameObject*> scratch_;  // tag searches, reused every frame
    mutable std::vector<PrTraps*> traps_;       // trap searches, reused every frame
    std::vector<Ref<GameObject>> route_;   // the children of "BotRoute", in order
    size_t routeIndex_ = 0;
    std::vector<Vec3> taken_;              // where it took pickups (a spawner refills the spot)
    std::vector<Ref<GameObject>> refused_; // devices that would not start (no key yet)
    float useWait_ = 0;                    // seconds before the next press
    Ref<GameObject> objectiveTarget_;      // the compass's last target
    float objectiveHold_ = 0;              // seconds to wait for the next objective
    float reachCheck_ = 0;                 // seconds before the way to the target is looked for again
    bool targetReachable_ = false;
    Ref<GameObject> propGoal_;             // the prop it is on its way to break
    float propChase_ = 0;                  // seconds it has been after it
    float throwAim_ = 0;                   // seconds the fire stick still aims a thrown grenade
    float throwDistance_ = 0;              // metres to what the grenade is thrown at
    float weaponSwap_ = 0;                 // seconds before an empty weapon may be swapped again
    float rewardLook_ = 0;                 // seconds before it looks for the reward button again
    bool rewardTaken_ = false;
    std::vector<Vec3> path_;               // corners of the way being walked
    mutable NavPath planned_;              // the last path asked for, its storage reused
    size_t pathCorner_ = 0;                // the corner walked to
    Vec3 pathGoal_{0};
    float pathTimer_ = 0;                  // seconds before the way is planned again
    bool onPath_ = false;                  // the last step followed a planned way
    struct Unreachable {
        Ref<GameObject> what;
        double until = 0;  // game time it is tried again
    };
    mutable std::vector<Unreachable> unreachable_;
};

}  // namespace rescate
