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

void EnemySensing::PlanLists(const Sides& now) {
    planned_ = now;
    size_t hunters = 0, companions = 0;
    for (const Ref<PrEnemyAI>& r : ais_)
        if (PrEnemyAI* ai = r.get()) ++(ai->role() == EnemyRole::Friendly ? companions : hunters);
    // Every enemy holds one list, and a side's targets change only when one of them goes: a side
    // never holds more lists than it has hunters, nor more than it has targets, and one more
    // while an enemy swaps its own.
    struct Want {
        size_t room, count;
    };
    Want want[2] = {{now.hunted, hunters ? std::min(hunters, now.hunted) + 1 : 0},
                    {now.quarry, companions ? std::min(companions, now.quarry) + 1 : 0}};
    if (want[0].room < want[1].room) std::swap(want[0], want[1]);
    for (const auto& l : lists_) {
        Want* w = want[0].count && l->room() >= want[0].room ? &want[0]
                  : want[1].count                              ? &want[1]
                  : want[0].count                              ? &want[0]
                                                               : nullptr;
        if (!w) break;
        l->Reserve(w->room);
        --w->count;
    }
    lists_.reserve(lists_.size() + want[0].count + want[1].count);
    for (Want& w : want)
        for (; w.count > 0; --w.count) {
            auto& l = lists_.emplace_back(std::make_shared<TargetList>(std::vector<Ref<GameObject>>{}, PrEnemyAI::kEyeHeight));
            l->Reserve(w.room);
        }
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
    world_.FindGameObjectsWithTag(tags::Player, aimable_);
    world_.FindGameObjectsWithTag(tags::AIPlayer, aimable_);
    Sides now;
    now.hunted = aimable_.size();
    world_.FindGameObjectsWithTag(tags::Enemy, aimable_);
    now.quarry = aimable_.size() - now.hunted;
    now.crowd = ais_.size();
    // Lists for the fight ahead, made when the crowd or its targets grow (the level loaded, a
    // spawn), so the lists a fight swaps between are never made in it.
    if (now.hunted > planned_.hunted || now.quarry > planned_.quarry || now.crowd > planned_.crowd) PlanLists(now);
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
