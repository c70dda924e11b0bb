#pragma once
// What weapons and projectiles read from the object they hit or aim at: the behaviour that
// carries its team (the character's inventory for "Player", the enemy AI for "Enemy" and
// "AIPlayer", the destroyable actor for "Destroyable"), whether it is dead and its damage
// effect. Those behaviours register an accessor here, so weapons need none of their headers.
#include "platform/core/Behaviour.h"
#include "platform/core/GameObject.h"
#include "platform/core/Names.h"

namespace rescate {

class ClassInfo;

enum class TargetKind { Character, EnemyAI, Destroyable };

struct TargetAccess {
    const ClassInfo* cls = nullptr;
    TargetKind kind = TargetKind::Character;
    int (*team)(const Behaviour&) = nullptr;
    bool (*dead)(const Behaviour&) = nullptr;           // null: never dead
    GameObject* (*damageFX)(const Behaviour&) = nullptr;  // the hit effect template; null: none
};

// One target behaviour found on an object.
struct DamageTarget {
    Behaviour* behaviour = nullptr;
    const TargetAccess* access = nullptr;

    explicit operator bool() const { return behaviour != nullptr; }
    int team() const { return access->team(*behaviour); }
    bool dead() const { return access->dead && access->dead(*behaviour); }
    GameObject* damageFX() const { return access->damageFX ? access->damageFX(*behaviour) : nullptr; }
    GameObject& gameObject() const { return behaviour->gameObject(); }
};

class DamageTargets {
public:
    // Registers (or replaces) the accessor of a behaviour class.
    static void Register(const TargetAccess& access);
    static void Unregister(const ClassInfo& cls);
    // The first behaviour of that kind on the object; empty when it carries none.
    static DamageTarget Find(const GameObject& go, TargetKind kind);
    // The kind a combat tag promises ("Player", "Enemy", "AIPlayer", "Destroyable").
    static bool KindOfTag(Name tag, TargetKind& kind);
};

}  // namespace rescate
