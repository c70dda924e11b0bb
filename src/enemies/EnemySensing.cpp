#include "enemies/EnemySensing.h"

#include <algorithm>

#include "enemies/PrEnemyAI.h"
#include "enemies/TargetList.h"
#include "platform/core/Jobs.h"
#include "platform/core/World.h"
#include "platform/physics/PhysicsWorld.h"
#include "weapons/TagsAndMessages.h"

namespace rescate {

EnemySensing& EnemySensing::Of(World& world) {
    if (EnemySensing* s = world.system<EnemySensing>()) return *s;
    return world.AddSystem<EnemySensing>(world);
}

void EnemySensing::Add(PrEnemyAI& ai) { ais_.emplace_back(&ai); }

std::shared_ptr<TargetList> EnemySensing::Share(const std::vector<Ref<GameObject>>& targets) {
    // A list no enemy holds any more takes the new targets with the room it has: in a fight the
    // targets change every few frames. The one with the least room that still fits is taken, so
    // the roomy list of a side that hunts thousands is not spent on the four players.
    std::shared_ptr<TargetList>* spare = nullptr;
    const size_t need = targets.size();
    for (auto& l : lists_) {
        if (l.use_count() == 1) {
            const size_t room = l->room();
            if (!spare) {
                spare = &l;
                continue;
            }
            const size_t best = (*spare)->room();
            if (best < need ? room > best : room >= need && room < best) spare = &l;
            continue;
        }
        if (l->Holds(targets)) return l;
    }
    if (spare) {
        (*spare)->Reset(targets);
        return *spare;
    }
    return lists_.emplace_back(std::make_shared<TargetList>(targets, PrEnemyAI::kEyeHeight));
}

void EnemySensing::OnBeforeUpdate(float) {
    due_.clear();
    bool gone = false;
    for (const Ref<PrEnemyAI>& r : ais_) {
        PrEnemyAI* ai = r.get();
        if (!ai) {
            gone = true;
            continue;
        }
        if (ai->PrepareSenses()) due_.push_back(ai);
    }
    if (gone) ais_.erase(std::remove_if(ais_.begin(), ais_.end(), [](const Ref<PrEnemyAI>& r) { return !r; }), ais_.end());
    if (due_.empty()) return;
    // Whatever an enemy may take aim at: the players, their companions, the enemies.
    aimable_.clear();
    for (Name tag : {tags::Player, tags::AIPlayer, tags::Enemy}) world_.FindGameObjectsWithTag(tag, aimable_);
    for (GameObject* go : aimable_) (void)go->transform().position();
    // Sight rays read the physics world: it catches up with moved objects here, not in a worker.
    PhysicsWorld::Of(world_).PrepareQueries();
    const int frame = world_.time().frameCount;
    for (const auto& l : lists_)
        if (l.use_count() > 1) l->Index(frame);
    Jobs::For(static_cast<int>(due_.size()), 16, [&](int b, int e) {
        for (int i = b; i < e; ++i) due_[static_cast<size_t>(i)]->SenseAhead(frame);
    });
}

}  // namespace rescate
