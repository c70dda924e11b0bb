/*
 * Keeps a level's score while it is played and turns it into JSON at the end. Restart must come
 * first for a new level, then Sample once a frame, since kills and deaths are found by comparing
 * the world with what earlier calls remembered. Details reads those counts with the live
 * objectives and clock, and for a completed level adds the par that ParFromSource finds in the
 * level source.
 */
#include "LevelOutcome.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>

#include "character/PrTopDownCharController.h"
#include "enemies/PrEnemyAI.h"
#include "objectives/PrObjective.h"
#include "objectives/PrObjectivesManager.h"
#include "platform/core/AssetDatabase.h"
#include "platform/core/SceneManager.h"
#include "platform/core/World.h"

namespace rescate {
namespace {
double Tenths(double v) { return std::round(v * 10.0) / 10.0; }
}  // namespace

void LevelTally::Restart(double sceneTime) {
    start_ = sceneTime;
    kills_ = deaths_ = 0;
    fallen_.clear();
    // Five slots let player numbers 1 to 4 index directly; slot 0 goes unused.
    wasDead_.assign(5, false);
}

void LevelTally::Sample(World& world) {
    scratch_.clear();
    world.FindObjectsOfType(scratch_);
    for (PrEnemyAI* ai : scratch_) {
        // Companions fight on the players' side: their fall is no kill.
        if (!ai->dead || ai->friendlyAI) continue;
        // An enemy stays `dead` over many frames, so one already in fallen_ is skipped and counts
        // once per level.
        bool counted = false;
        for (const Ref<PrEnemyAI>& f : fallen_) counted = counted || f.get() == ai;
        if (counted) continue;
        fallen_.push_back(ai);
        ++kills_;
    }
    players_.clear();
    world.FindObjectsOfType(players_);
    for (PrTopDownCharController* p : players_) {
        if (p->playerNmb < 1 || p->playerNmb > 4) continue;
        // Counts the change from alive to dead: three dead frames in a row are one death, and
        // dying again after a revival is a second.
        if (p->m_isDead && !wasDead_[p->playerNmb]) ++deaths_;
        wasDead_[p->playerNmb] = p->m_isDead;
    }
}

nlohmann::json LevelTally::Details(World& world, bool complete) const {
    nlohmann::json d;
    const double time = Tenths(world.time().time - start_);
    d["time"] = time;
    d["kills"] = kills_;
    d["deaths"] = deaths_;
    if (PrObjectivesManager* m = world.FindObjectOfType<PrObjectivesManager>(); m && !m->Objectives.empty()) {
        const int count = static_cast<int>(m->Objectives.size());
        // The current objective may point past the end: with 3 objectives and actualObjective 3,
        // the index is 2.
        const int index = std::clamp(m->actualObjective, 0, count - 1);
        nlohmann::json o = {{"of", count}, {"done", m->allObjectivesClear ? count : std::max(0, m->actualObjective)}};
        if (PrObjective* cur = m->Objectives[static_cast<size_t>(index)].get()) {
            o["name"] = cur->gameObject().name();
            o["title"] = cur->missionTitle;
        }
        o["index"] = index;
        o["allClear"] = m->allObjectivesClear;
        d["objective"] = std::move(o);
    }
    const std::string scene = world.scenes().activeSceneName();
    const std::string path = world.assets().Resolve("levels/" + scene + ".level");
    std::ifstream in(path);
    if (!complete || path.empty() || !in) return d;
    std::stringstream text;
    text << in.rdbuf();
    if (std::optional<float> par = ParFromSource(text.str())) {
        // Rounded again because subtracting the float par can leave stray digits. A time of 58.5
        // against 60 gives -1.5 and "1.5 s under par".
        const double diff = Tenths(time - *par);
        d["par"] = *par;
        char says[64];
        if (std::fabs(diff) < 0.05)
            std::snprintf(says, sizeof says, "on par");
        else
            std::snprintf(says, sizeof says, "%.1f s %s par", std::fabs(diff), diff < 0 ? "under" : "over");
        d["versusPar"] = says;
        d["parDifference"] = diff;
    }
    return d;
}

std::optional<float> ParFromSource(const std::string& source) {
    // "par: 90 s" and "par: 90.5 s gold" match; "par: 90 sec" does not, as \b wants the unit to
    // end there.
    static const std::regex line(R"(^par: ([0-9]+(\.[0-9]+)?) s\b.*$)");
    std::istringstream in(source);
    std::string l;
    std::smatch m;
    while (std::getline(in, l)) {
        // Lines ending in \r\n keep the \r after getline, and the test for "map" would miss them.
        if (!l.empty() && l.back() == '\r') l.pop_back();
        if (l == "map") break;  // the note ends here
        if (std::regex_match(l, m, line)) return std::stof(m[1].str());
    }
    return std::nullopt;
}

}  // namespace rescate
