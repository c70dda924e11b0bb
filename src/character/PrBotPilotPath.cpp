// The autopilot's way through a level: it walks the navigation mesh's path to where it is
// going, corner by corner, so walls and closed rooms no longer stop it; it plans again when
// the goal moves, now and then on the way (a door may have opened), and walks straight where
// the level has no mesh.
#include "character/PrBotPilot.h"

#include "platform/core/World.h"
#include "platform/navigation/NavigationSystem.h"

namespace rescate {

namespace {
constexpr float kReplanEvery = 0.75f;  // seconds between plans on the same way
constexpr float kGoalMoved = 1.0f;     // metres a goal moves before the way is planned again
constexpr float kCornerReach = 0.45f;  // metres from a corner that count as there
}  // namespace

float PrBotPilot::FlatDistance(const Vec3& a, const Vec3& b) {
    Vec3 d = a - b;
    d.y = 0;
    return math::Magnitude(d);
}

Vec3 PrBotPilot::Toward(const Vec3& goal) {
    const Vec3 me = transform().position();
    NavigationSystem& nav = NavigationSystem::Of(world());
    pathTimer_ -= world().time().deltaTime;
    if (nav.hasMesh() && (pathTimer_ <= 0 || FlatDistance(goal, pathGoal_) > kGoalMoved || pathCorner_ >= path_.size())) {
        NavPath& p = planned_;
        nav.mesh()->CalculatePath(me, goal, p);
        pathGoal_ = goal;
        pathTimer_ = kReplanEvery;
        path_.clear();
        if (p.status != NavPathStatus::Invalid) path_.assign(p.corners.begin(), p.corners.end());
        pathCorner_ = 1;
    }
    while (pathCorner_ < path_.size() && FlatDistance(me, path_[pathCorner_]) < kCornerReach) ++pathCorner_;
    // Past the path's end (a goal off the mesh, against a wall) it steps the last bit straight.
    const Vec3 next = pathCorner_ < path_.size() ? path_[pathCorner_] : goal;
    Vec3 to = next - me;
    to.y = 0;
    onPath_ = pathCorner_ < path_.size();
    return math::Magnitude(to) > 0.05f ? math::Normalized(to) : Vec3(0);
}

bool PrBotPilot::Reachable(const Vec3& goal) const {
    NavigationSystem& nav = NavigationSystem::Of(world());
    if (!nav.hasMesh()) return true;
    NavPath& p = planned_;
    nav.mesh()->CalculatePath(transform().position(), goal, p);
    if (p.status == NavPathStatus::Invalid) return true;  // off the mesh: let the straight walk try
    return p.complete() || (!p.corners.empty() && FlatDistance(p.corners.back(), goal) < 1.5f);
}

}  // namespace rescate
