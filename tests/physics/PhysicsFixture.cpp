/*
 * Turns physics callbacks into text entries in one static journal that every probe shares and
 * tests read through Count. PhysicsTest::SetUp empties it before a test, but a test that builds
 * several worlds must clear it between them.
 */
#include "physics/PhysicsFixture.h"

#include <algorithm>

#include "platform/core/Reflect.h"

namespace rescate::test {

RESCATE_REFLECT(ContactProbe) {}

std::vector<std::string>& ContactProbe::Journal() {
    static std::vector<std::string> j;
    return j;
}

int ContactProbe::Count(const std::string& entry) {
    return static_cast<int>(std::count(Journal().begin(), Journal().end(), entry));
}

void ContactProbe::OnTriggerEnter(Collider& o) {
    Journal().push_back(gameObject().name() + ".Enter(" + o.gameObject().name() + ")");
}
void ContactProbe::OnTriggerStay(Collider& o) {
    Journal().push_back(gameObject().name() + ".Stay(" + o.gameObject().name() + ")");
}
void ContactProbe::OnTriggerExit(Collider& o) {
    Journal().push_back(gameObject().name() + ".Exit(" + o.gameObject().name() + ")");
}
void ContactProbe::OnCollisionEnter(const Collision& c) {
    Journal().push_back(gameObject().name() + ".Collision(" + c.gameObject()->name() + ")");
    // The collision itself is copied too, since the journal keeps just the names.
    collisions.push_back(c);
}

}  // namespace rescate::test
