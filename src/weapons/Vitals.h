#pragma once
// Health, temperature and the damage flash of anything that can be hurt: the player's inventory
// and the enemy both hold one. Plain data with step functions that need no scene; the holder
// applies what a step reports (a temperature tick's damage, the flash strength to show).
namespace rescate {

struct Vitals {
    int maxHealth = 100;            // points at the start
    int health = 100;               // points left; none left is death
    bool useTemperature = true;     // false: freezing and burning never hurt
    float temperature = 1;          // 1 normal, 0 frozen, above 1 burning [0..temperatureThreshold]
    float temperatureThreshold = 2; // highest temperature
    int temperatureDamage = 5;      // points per tick, about once a second while not normal
    float onFireSpeedFactor = 0.5f; // the enemy's cap on its animator's Temperature under root motion
    float tempTimer = 0;            // seconds into the current tick
    bool damaged = false;           // the flash is showing
    float damagedTimer = 0;         // flash strength [0..1]

    // A freeze (<0) or burn (>0), kept within 0..temperatureThreshold.
    void ChangeTemperature(float mod);
    // Advances the temperature tick by dt seconds; true when a tick of temperatureDamage is due.
    bool TickTemperature(float dt);
    // How frozen [0..1] and how burning [0..1] the body looks.
    float FrozenMix() const;
    float BurningMix() const;

    // A hit shows at full strength.
    void StartFlash();
    // Fades the flash by `rate` (per second) of what is left; once too faint to see it is
    // exactly 0 and no longer showing. Nothing happens while it is not showing.
    void FadeFlash(float dt, float rate);

    // Takes the points off; true when none are left.
    bool Hurt(int damage);
    bool Alive() const { return health > 0; }
};

}  // namespace rescate
