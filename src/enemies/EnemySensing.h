#pragma once
// Every enemy senses at the start of the Update pass, all of them at once over the cores: each
// reads the scene as the frame found it and writes only its own senses and bookkeeping, so the
// result does not depend on the thread count. Deciding and acting stay in each enemy's Update.
#include <memory>
#include <vector>

#include "platform/core/Handle.h"
#include "platform/core/WorldSystem.h"

namespace rescate {

class GameObject;
class PrEnemyAI;
class TargetList;

class EnemySensing : public WorldSystem {
public:
    const char* profileName() const override { return "Enemy senses"; }
    explicit EnemySensing(World& world) : world_(world) {}
    static EnemySensing& Of(World& world);

    void Add(PrEnemyAI& ai);
    void OnBeforeUpdate(float dt) override;
    void OnSceneUnloading() override {
        ais_.clear();
        lists_.clear();
        planned_ = {};
    }
    // The side's list equal to these targets, made when no enemy holds one yet.
    std::shared_ptr<TargetList> Share(const std::vector<Ref<GameObject>>& targets);

private:
    // The players and their companions (whom the enemies hunt), the enemies (whom the
    // companions hunt), and every enemy sensing.
    struct Sides {
        size_t hunted = 0, quarry = 0, crowd = 0;
    };
    void PlanLists(const Sides& now);

    World& world_;
    Sides planned_;
    std::vector<Ref<PrEnemyAI>> ais_;
    std::vector<PrEnemyAI*> due_;  // this frame's, reused
    std::vector<GameObject*> aimable_;
    std::vector<std::shared_ptr<TargetList>> lists_;
};

}  // namespace rescate
