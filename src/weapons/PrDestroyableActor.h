#pragma once
// A breakable prop (barrels, crates, the targets of destroy objectives): it takes damage and
// temperature like a character, flashes when hit, looks frozen or burning, and when its health
// runs out explodes: the effect at its position, a camera shake, a blast that hurts what stands
// around (whatever its team) and sets off other destroyables, and "ActorDestroyed" sent up to
// its objective.
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/GameObject.h"
#include "platform/core/Math.h"
#include "weapons/Vitals.h"

namespace rescate {

class PrTopDownCamera;
class Renderer;

class PrDestroyableActor : public Behaviour {
    RESCATE_CLASS(PrDestroyableActor, Behaviour)
public:
    // Health, temperature and the hit flash: "Health" is vitals.maxHealth, "ActualHealth"
    // vitals.health, "Damaged"/"DamagedTimer" the flash.
    Vitals vitals;
    bool Destroyable = true;       // false: "ApplyDamage" is ignored (temperature still hurts)
    bool Destroyed = false;        // has exploded; guards against exploding twice
    float shakeFactor = 3;         // camera shake strength of the explosion
    float shakeDuration = 1;       // seconds
    Ref<GameObject> DestroyFX;     // explosion effect template
    Vec3 DestroyFXOffset{0};       // metres from the actor's position: effect and blast centre
    Ref<PrTopDownCamera> playerCamera;
    Ref<GameObject> frozenVFX, actualFrozenVFX;
    Ref<GameObject> burningVFX, actualBurningVFX;
    bool RadialDamage = true;      // the explosion hurts its surroundings
    float DamageRadius = 2;        // metres
    int Damage = 50;               // points to each collider in the radius
    int team = 3;                  // weapons of this team do not hurt it
    bool ShowHealthBar = false;    // the bar shows from the start
    Ref<GameObject> HealthBar;     // scaled to (health fraction, 0.6, 1)
    Color HealthBarColor{1, 1, 1, 1};
    Ref<GameObject> HealthBarParent;
    Ref<GameObject> AreaRing;      // editor drawing of the radius

    void Awake() override;
    void Update() override;

    void ApplyDamage(int damage);
    void ApplyTempMod(float temperatureMod);
    // Temperature damage: no flash and no bar update.
    void ApplyDamagePassive(int damage);
    void DestroyActor();
    void ActivateHealthBar(bool active);

private:
    std::vector<Ref<Renderer>> renderers_;
    std::vector<GameObject*> overlap_;
};

}  // namespace rescate
