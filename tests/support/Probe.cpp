/*
 * Registers the test behaviours' fields and messages under the names that test scenes use, and
 * implements the callbacks, which each add one line to the shared journal through Note.
 */
#include "support/Probe.h"

#include "platform/core/Reflect.h"

namespace rescate::test {

// Built on first use and shared by all probes, so entries stay until a test clears them.
std::vector<std::string>& Journal() {
    static std::vector<std::string> j;
    return j;
}

// lastInt and noArgCalls are not registered; tests read them straight from the object.
RESCATE_REFLECT(Probe) {
    r.field("hits", &Probe::hits)
        .field("speed", &Probe::speed)
        .field("target", &Probe::target)
        .field("peer", &Probe::peer)
        .field("numbers", &Probe::numbers)
        .message<&Probe::ApplyDamage>("ApplyDamage")
        .message<&Probe::BulletPos>("BulletPos")
        .message<&Probe::EnemyDead>("EnemyDead");
}

RESCATE_REFLECT(Counter) {
    r.field("value", &Counter::value).message<&Counter::Bump>("Bump");
}

void Probe::Note(const char* what) { Journal().push_back(gameObject().name() + "." + what); }
void Probe::Awake() { Note("Awake"); }
void Probe::OnEnable() { Note("OnEnable"); }
void Probe::OnDisable() { Note("OnDisable"); }
void Probe::Start() { Note("Start"); }
void Probe::Update() { Note("Update"); }
void Probe::LateUpdate() { Note("LateUpdate"); }
void Probe::FixedUpdate() { Note("FixedUpdate"); }
void Probe::OnDestroy() { Note("OnDestroy"); }

}  // namespace rescate::test
