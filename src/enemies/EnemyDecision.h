#pragma once
// The enemy's decision: from what it sensed, the state it is in and its role, the state it goes
// to. No scene, physics or world: everything it reads is in its arguments.
#include "enemies/EnemySenses.h"

namespace rescate {

struct DecisionSettings {
    float awarenessDistance = 20;  // farther targets are not looked for
    float aimingDistance = 15;     // nearer visible targets are aimed at
    float attackDistance = 8;      // at or nearer than this they are attacked
};

EnemyState Decide(const EnemySenses& senses, EnemyState current, EnemyRole role, const DecisionSettings& settings);

}  // namespace rescate
