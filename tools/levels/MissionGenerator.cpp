#include "levels/MissionGenerator.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "levels/LevelCompiler.h"

namespace rescate::levels {

namespace {
constexpr int kRoom = 20;  // tiles between wall lines
constexpr int kDoor = 4;   // doorway width in each wall of a room

// A small generator of our own: the source must not depend on the standard library's.
struct Lcg {
    uint64_t s;
    explicit Lcg(unsigned seed) : s(seed * 6364136223846793005ull + 1442695040888963407ull) {}
    int Below(int n) {
        s = s * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<int>((s >> 33) % static_cast<uint64_t>(n));
    }
};
}  // namespace

int MissionSide(const MissionPlan& plan) {
    const double area = std::max(1, plan.enemies) / std::max(1e-6, plan.enemiesPerSquareMetre);
    int side = std::max(plan.minSide, static_cast<int>(std::lround(std::sqrt(area))));
    // Whole rooms plus the outer wall.
    const int rooms = std::max(1, (side - 1 + kRoom - 1) / kRoom);
    return rooms * kRoom + 1;
}

std::string GenerateMission(const MissionPlan& plan) {
    const int side = MissionSide(plan);
    const int rooms = (side - 1) / kRoom;
    std::vector<std::string> map(static_cast<size_t>(side), std::string(static_cast<size_t>(side), '.'));
    auto at = [&](int col, int row) -> char& { return map[static_cast<size_t>(row)][static_cast<size_t>(col)]; };
    for (int i = 0; i < side; ++i) {
        for (int j = 0; j < side; ++j) {
            const bool lineCol = i % kRoom == 0, lineRow = j % kRoom == 0;
            if (!lineCol && !lineRow) continue;
            const bool outer = i == 0 || j == 0 || i == side - 1 || j == side - 1;
            // A doorway in the middle of every inner wall of a room.
            const int along = lineCol ? j % kRoom : i % kRoom;
            const bool doorway = !outer && !(lineCol && lineRow) && along >= (kRoom - kDoor) / 2 &&
                                 along < (kRoom + kDoor) / 2;
            if (!doorway) at(i, j) = '#';
        }
    }
    // Low cover in each room, off its doorways' lines.
    for (int rx = 0; rx < rooms; ++rx)
        for (int rz = 0; rz < rooms; ++rz)
            for (int k = 0; k < 3; ++k) at(rx * kRoom + 5 + k, rz * kRoom + 5) = '=';
    // The players start in the middle room, the end zone is in a corner, the tower in another.
    const int mid = (rooms / 2) * kRoom;
    const char spawns[4] = {'1', '2', '3', '4'};
    for (int k = 0; k < 4; ++k) at(mid + 9 + k, mid + 10) = spawns[k];
    at(side - 3, side - 3) = 'E';
    at(side - 4, side - 3) = 'E';
    at(2, side - 3) = 't';

    nlohmann::json entities = nlohmann::json::array();
    entities.push_back({{"name", "Tower"}, {"kind", "prop"}, {"template", "props/Crate"}, {"at", "t"}});
    static const char* kKinds[] = {"enemies/EnemySoldier", "enemies/EnemyBrute"};
    Lcg rnd(plan.seed);
    const int roomCount = rooms * rooms;
    for (int i = 0; i < plan.enemies; ++i) {
        const int room = i % roomCount;
        const int cx = (room % rooms) * kRoom, cz = (room / rooms) * kRoom;
        // Two points along one row of the room, clear of its walls and of the cover's row.
        int row = cz + 2 + rnd.Below(kRoom - 3);
        if (row == cz + 5) ++row;
        const int c1 = cx + 2 + rnd.Below(kRoom - 3), c2 = cx + 2 + rnd.Below(kRoom - 3);
        const nlohmann::json a = nlohmann::json::array({c1 + 1, row + 1});
        const nlohmann::json b = nlohmann::json::array({(c2 == c1 ? c1 + 1 : c2) + 1, row + 1});
        nlohmann::json e = {{"name", "Enemy" + std::to_string(i)}, {"at", a}, {"route", {a, b}}, {"wait", 1}};
        // Of every twenty: one companion, one tower attacker, the rest enemies of each kind.
        const int role = i % 20;
        if (role == 7) {
            e["kind"] = "companion";
        } else {
            e["kind"] = "enemy";
            e["template"] = kKinds[i % 2];
            if (role == 13)
                e["overrides"] = {{":PrEnemyAI", {{"towerDefenseAI", true}, {"towerDefenseTarget", "Tower"}}}};
        }
        entities.push_back(std::move(e));
    }
    nlohmann::json doc = {{"entities", std::move(entities)},
                          {"objectives", {{{"kind", "reach"}, {"text", "Reach the exit"}, {"targets", {"EndZone"}}}}}};
    std::string out = "A generated mission: " + std::to_string(plan.enemies) + " enemies on " + std::to_string(side) +
                      " x " + std::to_string(side) + " m.\n\nmap\n";
    for (const std::string& row : map) out += row + "\n";
    out += "entities\n" + doc.dump(1) + "\n";
    return out;
}

nlohmann::json MissionScene(const MissionPlan& plan, std::string& error) {
    CompiledLevel level = CompileLevel(GenerateMission(plan), "Mission.level");
    if (!level.ok) {
        error = level.error.Text();
        return {};
    }
    for (nlohmann::json& o : level.scene["objects"]) {
        if (o.value("name", "") != "Game") continue;
        for (nlohmann::json& b : o["behaviours"]) {
            if (b.value("type", "") != "PrGameSetup") continue;
            b["mode"] = "Coop";
            b["actualPlayerCount"] = 4;
            b["multiplayerCam"] = "@templates/cameras/MultiplayerCamera.json";
            return level.scene;
        }
    }
    error = "the compiled mission has no game controller";
    return {};
}

}  // namespace rescate::levels
