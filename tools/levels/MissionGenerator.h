#pragma once
// A mission-sized level made in code: a square of 20 m rooms joined by doorways, four player
// spawns in the middle, and `enemies` enemies spread evenly over the rooms in all three roles
// (patrolling enemies of every kind, companions, and attackers that walk to the tower). The
// floor grows with the enemy count, so the enemies per square metre stay the same. The same
// arguments always give the same source.
#include <string>

#include <nlohmann/json.hpp>

namespace rescate::levels {

struct MissionPlan {
    int enemies = 250;
    double enemiesPerSquareMetre = 0.025;  // 250 on 100 x 100 m
    int minSide = 100;                     // metres
    unsigned seed = 1;
};

// The level source text (assets/levels/README.md), ready for CompileLevel.
std::string GenerateMission(const MissionPlan& plan);
// The side of the square floor, in metres (tiles), for that plan.
int MissionSide(const MissionPlan& plan);
// The compiled scene of that mission with four players in a cooperative match; empty with
// `error` set when it does not compile.
nlohmann::json MissionScene(const MissionPlan& plan, std::string& error);

}  // namespace rescate::levels
