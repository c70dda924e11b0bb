#pragma once
// A stationary gun: watches a sphere of `awarnessDistance` for players and/or enemies, turns
// its weapon slot towards the nearest one it can see inside its field of fire, fires at the
// weapon's rate with a kick of the gun, and swings back to rest when nothing is in sight. It
// may switch itself off after a time limit, shows its detection area in the colour of whom it
// attacks and, when `destroyable`, can be shot to pieces (it is then a "Destroyable" target of
// its weapon's team).
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/Curve.h"
#include "platform/core/GameObject.h"
#include "platform/core/Math.h"
#include "platform/render/Renderer.h"
#include "weapons/PrWeapon.h"

namespace rescate {

class PrTurret : public Behaviour {
    RESCATE_CLASS(PrTurret, Behaviour)
public:
    enum turretState { Idle = 0, ChasingTarget = 1, Shooting = 2, Dead = 3 };

    bool isActive = true;              // cleared for good when the time limit runs out
    turretState actualState = Idle;
    float awarnessDistance = 10;       // metres: the trigger sphere and the farthest target
    float rotationSpeed = 1;           // fraction of the remaining turn per second
    float rotationLimit = 60;          // degrees: width of the field of fire
    float timeLimit = 0;               // seconds of work; <= 0 unlimited
    float actualTimeLimit = 0;
    Quat initialRot = math::Identity;  // rest orientation of the slot
    bool attackPlayers = false;
    bool attackEnemies = true;
    Ref<GameObject> weaponSlot;        // the rotating mount
    Ref<GameObject> weapon;            // template of the mounted weapon
    Ref<GameObject> Target;            // marker put on the current target; the weapon aims at it
    Ref<PrWeapon> weaponComp;
    Ref<GameObject> weaponGO;
    bool overrideWeaponStats = true;
    int bulletDamage = 1;
    float bulletSpeed = 1;
    float bulletAccel = 0;
    float fireRate = 0.5f;             // seconds
    int clipSize = 10;
    float reloadTime = 1;              // seconds
    bool useAnimation = true;
    bool animate = false;
    Curve shootingMovement = Curve::Constant(0);  // gun offset along its forward over the kick
    float movementFactor = 1;
    float animationSpeed = 1;
    float animationTimer = 0;
    float shootTimer = 1;              // seconds between shots
    float actualTimer = 0;
    bool showArea = true;
    Ref<Renderer> areaMesh;
    bool applyColors = true;
    Color attackEverythingColor = Color::White();
    Color attackEnemiesColor = Color::White();
    Color attackPlayerColor = Color::White();
    std::vector<Ref<GameObject>> playerGO;  // targets inside the zone
    bool targetsInRange = false;
    Vec3 actualTargetPos{0};
    bool enemyDead = false;
    bool DebugOn = false;
    // Being shot: off unless `destroyable`; at no health left the turret is dead for good.
    bool destroyable = false;
    int health = 100;
    Ref<GameObject> deathVFX;          // left where the turret died

    void Start() override;
    void Update() override;
    void LateUpdate() override;
    void OnTriggerEnter(Collider& other) override;
    void OnTriggerExit(Collider& other) override;

    void OverrideWeaponParameters();
    void SetAreaVisuals(bool active);
    void ChangeState();

    void ApplyDamage(int damage);
    // The team its weapon fights for: the one its own shots spare.
    int team() const;

private:
    bool Attacks(const GameObject& go) const;
    void Die();
    void PruneGone();
    void DropChase() {
        if (actualState == ChasingTarget) actualState = Idle;
    }
};

}  // namespace rescate
