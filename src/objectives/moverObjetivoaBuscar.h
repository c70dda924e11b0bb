#pragma once
// Puts a search target at a random free place of the level when the level starts: it tries
// whole-metre places (by default x -6..163, z -22..185, height 0) until a box four times its
// size touches nothing on the occupied layers. The run's seed makes the place reproducible.
#include <vector>

#include "platform/core/Behaviour.h"

namespace rescate {

class Collider;

class moverObjetivoaBuscar : public Behaviour {
    RESCATE_CLASS(moverObjetivoaBuscar, Behaviour)
public:
    bool m_Started = false;   // placing is done
    int m_LayerMask = 0;      // layers that count as occupied (bits)
    bool colisiona = true;    // the last tried place was occupied
    int maxAttempts = 1000;   // a level without a free place stops trying and says so
    // The whole metres it may stand on, inclusive: a level laid out elsewhere names its own.
    int minX = -6, maxX = 163;
    int minZ = -22, maxZ = 185;

    void Awake() override;

private:
    void MyCollisions();
    std::vector<Collider*> found_;
};

}  // namespace rescate
