/*
 * Gathers what a run did and how the world stood at its end, and hands both out as JSON.
 * RunObserver hooks into the log: while a step runs, OnLine turns the game controller's
 * announcements into endings, and AfterFrame then closes the frame, notices scene loads and
 * samples the tally. Both go through Add, which fills outcomes_. BuildReport joins these results
 * with watched values from WatchValue and a fingerprint of the world from StateHashHex. The
 * observer takes the active scene as its starting point, so it is built once the first scene is
 * loaded, and AfterFrame has to follow each step for its frame numbers to hold.
 */
#include "Report.h"

#include "AppOptions.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>
#include <regex>

#include "character/PrTopDownCharController.h"
#include "game/PrGameSetup.h"

#include "platform/core/AssetDatabase.h"
#include "platform/core/Jobs.h"
#include "platform/core/Log.h"
#include "platform/core/SceneManager.h"
#include "platform/core/World.h"
#include "platform/store/Store.h"

namespace rescate {
namespace {
// "Name" or "Name#n": the n-th (from 1) of the objects of that name. False when the count is
// not a whole number from 1.
bool SplitNth(std::string_view part, std::string_view& name, size_t& nth) {
    // "Crate#2" gives the name "Crate" and 2; plain "Crate" gives 1, the first match. "Crate#0" is
    // the case that returns false. Both outputs are set anew here, so a caller can reuse its
    // variables.
    name = part;
    nth = 1;
    size_t hash = part.rfind('#');
    if (hash == std::string_view::npos) return true;
    std::string_view digits = part.substr(hash + 1);
    // The limit of six digits also keeps std::stoul below from throwing on a number too large.
    // "Crate#1234567" is taken whole, as a name.
    if (digits.empty() || digits.size() > 6 || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return true;  // a '#' that is part of the name
    nth = std::stoul(std::string(digits));
    name = part.substr(0, hash);
    return nth >= 1;
}

// A path of names from a scene root down, each "Name" or "Name#n" (the n-th of that name
// among its siblings).
GameObject* FindAnyByPath(World& world, const std::string& path) {
    // The views point into `path` and copy nothing. The last piece is pushed even when it is
    // empty, so parts[0] exists for an empty path too.
    std::vector<std::string_view> parts;
    std::string_view rest = path;
    for (size_t slash; (slash = rest.find('/')) != std::string_view::npos; rest = rest.substr(slash + 1))
        parts.push_back(rest.substr(0, slash));
    parts.push_back(rest);
    std::string_view name;
    size_t nth = 1;
    if (!SplitNth(parts[0], name, nth)) return nullptr;
    // The first name is a scene root's; when no root has it, any object's (a player the game
    // controller made under itself), in the order they were made.
    const bool anyDepth = std::none_of(world.objects().begin(), world.objects().end(), [&](GameObject* go) {
        return go && !go->transform().parent() && go->name() == name;
    });
    // The order inside the condition matters: --nth runs only for an object that passed the other
    // tests. For "Crate#2" the first Crate lowers nth from 2 to 1 and the second reaches 0 and is
    // taken.
    GameObject* at = nullptr;
    for (GameObject* go : world.objects())
        if (go && (anyDepth || !go->transform().parent()) && go->name() == name && --nth == 0) {
            at = go;
            break;
        }
    for (size_t i = 1; at && i < parts.size(); ++i) {
        // Starts the count again for this level, since the search above has used nth up. A piece
        // with no matching child leaves `next` null, which ends the loop and returns null.
        if (!SplitNth(parts[i], name, nth)) return nullptr;
        GameObject* next = nullptr;
        for (Transform* c : at->transform().children())
            if (c && c->gameObject().name() == name && --nth == 0) {
                next = &c->gameObject();
                break;
            }
        at = next;
    }
    return at;
}

nlohmann::json ToJson(const Vec3& v) { return nlohmann::json::array({v.x, v.y, v.z}); }

// The pose a watch of "Transform" reads: positions in metres, rotations as Euler angles in
// degrees, scales as factors.
bool TransformField(const Transform& t, const std::string& field, nlohmann::json& out) {
    // Several names read the same value: "scale" is the local scale, while "rotation" is the world
    // one. An unknown name returns false and leaves `out` as it was.
    if (field == "position") out = ToJson(t.position());
    else if (field == "localPosition") out = ToJson(t.localPosition());
    else if (field == "rotation" || field == "eulerAngles") out = ToJson(t.eulerAngles());
    else if (field == "localRotation" || field == "localEulerAngles") out = ToJson(math::EulerAngles(t.localRotation()));
    else if (field == "scale" || field == "localScale") out = ToJson(t.localScale());
    else if (field == "lossyScale") out = ToJson(t.lossyScale());
    else return false;
    return true;
}

// Folds n bytes into the running hash. Each byte is mixed in before the multiplication, so the
// result depends on the order of the bytes and of the calls. Unsigned overflow simply wraps.
void Mix(uint64_t& h, const void* data, size_t n) {
    const unsigned char* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < n; ++i) {
        h ^= p[i];
        h *= 1099511628211ull;
    }
}
}  // namespace

nlohmann::json WatchValue(World& world, const std::string& watch) {
    nlohmann::json out;
    std::string path, cls, field;
    if (!SplitWatch(watch, path, cls, field)) {
        out["error"] = "expected OBJECT_PATH:Behaviour.field";
        out["value"] = nullptr;
        return out;
    }
    GameObject* go = FindAnyByPath(world, path);
    // Transform is handled before the class lookup, as its fields are read through TransformField
    // and not through a ClassInfo. On an error `v` is still null, so "value" is null as well.
    if (cls == "Transform") {
        nlohmann::json v;
        if (!go) out["error"] = "no object at " + path;
        else if (!TransformField(go->transform(), field, v))
            out["error"] = "Transform has no field " + field +
                           " (position, localPosition, rotation, localRotation, scale, lossyScale)";
        out["value"] = v;
        return out;
    }
    const ClassInfo* ci = ClassInfo::Find(cls);
    // Each lookup tolerates a failed one before it. The chain below then reports the first thing
    // missing, from the object down to the field, so a wrong path is not blamed on the behaviour.
    Behaviour* b = go && ci ? go->GetComponent(*ci) : nullptr;
    const FieldInfo* f = ci ? ci->FindFieldNamed(field) : nullptr;
    if (!go) out["error"] = "no object at " + path;
    else if (!ci) out["error"] = "no behaviour class " + cls;
    else if (!b) out["error"] = "no " + cls + " on " + path;
    else if (!f) out["error"] = cls + " has no field " + field;
    out["value"] = b && f ? f->save(b) : nlohmann::json(nullptr);
    return out;
}

// Walks objects, behaviours and fields in the order the world holds them, so the same things in
// another order give another hash. Adding, dropping or reordering anything mixed in here changes
// every result, and recordings that stored the earlier hash stop matching on replay.
uint64_t StateHash(World& world) {
    uint64_t h = 1469598103934665603ull;
    for (GameObject* go : world.objects()) {
        if (!go) continue;
        Mix(h, go->name().data(), go->name().size());
        Vec3 p = go->transform().localPosition();
        Quat q = go->transform().localRotation();
        // The pose goes in as raw bytes, so even a difference in the last bit of a float changes
        // the hash.
        Mix(h, &p, sizeof p);
        Mix(h, &q, sizeof q);
        bool active = go->activeSelf();
        Mix(h, &active, sizeof active);
        for (Behaviour* b : go->behaviours())
            for (const FieldInfo& f : b->classInfo().fields) {
                // Field values are hashed as their JSON text, which lets one path cover every
                // field type.
                std::string s = f.save(b).dump();
                Mix(h, s.data(), s.size());
            }
    }
    return h;
}

// Zero-padded to a fixed width, so a replay can compare hashes as strings. The 16 digits and the
// terminator fit in the 20 bytes.
std::string StateHashHex(World& world) {
    char hex[20];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(StateHash(world)));
    return hex;
}

RunObserver::RunObserver(World& world) : world_(world) {
    scenes_.push_back(world.scenes().activeSceneName());
    // Taking the current count as the baseline keeps the first AfterFrame from listing the
    // starting scene a second time.
    loads_ = world.scenes().loadCount();
    tally_.Restart(world.time().time);
    // The log now holds a plain pointer to this object, which the destructor has to clear before
    // the memory goes away.
    Log::SetListener(&RunObserver::OnLine, this);
}

RunObserver::~RunObserver() { Log::SetListener(nullptr, nullptr); }

void RunObserver::Add(nlohmann::json ending, int frame) {
    const std::string result = ending["result"];
    tally_.Sample(world_);  // a death announced in this frame counts
    // A won match gets no tally details. The scene and frame are set after this merge, so they
    // stand even if the details carry the same keys.
    if (result == "level complete" || (result == "game over" && !ending.contains("winner")))
        ending.update(tally_.Details(world_, result == "level complete"));
    endedHere_ = true;
    ending["scene"] = world_.scenes().activeSceneName();
    ending["frame"] = frame;
    outcomes_.push_back(std::move(ending));
}

// The game controller announces how a level or a match ends in lines of its own; these are
// read as they are written, so a long run whose capture overflows still reports them.
void RunObserver::OnLine(const LogLine& line, void* user) {
    auto& self = *static_cast<RunObserver*>(user);
    if (line.level != LogLevel::Info) return;
    // A pattern has to match the whole line, so "Player 5 Wins" is ignored. A new announcement
    // also needs its first letter in the string tested below, or it is dropped before the patterns
    // are tried.
    static const std::regex player("Player ([1-4]) Wins"), team("Wining Team ([0-9]+)"), survival("Survival over at wave [0-9]+");
    std::smatch m;
    const std::string& text = line.text;
    // Most lines are none of these; the first letters tell cheaply.
    if (text.empty() || !std::strchr("PWSYL", text[0])) return;
    if (std::regex_match(text, m, player)) {
        // frame_ is updated only in AfterFrame, so during a step it still counts the finished
        // frames. A line written in the 42nd frame sees 41 and is recorded as 42.
        self.Add({{"result", "match won"}, {"winner", "Player " + m[1].str()}}, self.frame_ + 1);
    } else if (std::regex_match(text, m, team)) {
        self.Add({{"result", "match won"}, {"winner", "Team " + m[1].str()}}, self.frame_ + 1);
    } else if (std::regex_match(text, survival)) {
        self.Add({{"result", "game over"}, {"reason", text}}, self.frame_ + 1);
    } else if (text == "You Lose") {
        std::string who;
        std::vector<PrTopDownCharController*> players;
        self.world_.FindObjectsOfType(players);
        // Sorted so the reason names players by number: with 1 and 2 dead it reads "player 1 and 2
        // died".
        std::sort(players.begin(), players.end(), [](auto* a, auto* b) { return a->playerNmb < b->playerNmb; });
        for (PrTopDownCharController* p : players)
            if (p->m_isDead) who += (who.empty() ? "player " : " and ") + std::to_string(p->playerNmb);
        self.Add({{"result", "game over"}, {"reason", who.empty() ? "the level was lost" : who + " died"}}, self.frame_ + 1);
    } else if (text == "Level Complete - Loading Next Level" && !self.levelCompleteHere_) {
        // AfterFrame tests the same flag, so whichever of the two sees the completion first
        // records it and the other stays quiet.
        self.levelCompleteHere_ = true;
        self.Add({{"result", "level complete"}}, self.frame_ + 1);
    }
}

void RunObserver::AfterFrame(int framesRun, double frameMs) {
    frame_ = framesRun;
    frameMs_.push_back(frameMs);
    SceneManager& scenes = world_.scenes();
    // Comparing counts rather than names also catches a reload of the same scene. The reset comes
    // before the sample below, so that sample belongs to the new scene's tally.
    if (scenes.loadCount() != loads_) {
        loads_ = scenes.loadCount();
        scenes_.push_back(scenes.activeSceneName());
        levelCompleteHere_ = false;
        endedHere_ = false;
        tally_.Restart(world_.time().time);
    }
    tally_.Sample(world_);
    // The level-complete screen waits for the start button before its line; the stage says it first.
    if (!levelCompleteHere_)
        if (PrGameSetup* setup = world_.FindObjectOfType<PrGameSetup>();
            setup && setup->stage == PrGameSetup::GameStage::levelComplete) {
            levelCompleteHere_ = true;
            // No + 1 here, unlike in OnLine: framesRun already includes the frame just finished.
            Add({{"result", "level complete"}}, framesRun);
        }
}

nlohmann::json RunObserver::outcome() const {
    if (outcomes_.empty()) return {{"result", "still running"}};
    return outcomes_.back();
}

nlohmann::json RunObserver::frameTimes() const {
    nlohmann::json t = {{"frames", frameMs_.size()}};
    // With no frames there is no mean or worst value to take, so only the count is returned.
    if (frameMs_.empty()) return t;
    std::vector<double> sorted = frameMs_;
    std::sort(sorted.begin(), sorted.end());
    double mean = std::accumulate(sorted.begin(), sorted.end(), 0.0) / static_cast<double>(sorted.size());
    // The nearest-rank 99th percentile: 99 % of frames took no longer.
    size_t rank = static_cast<size_t>(std::ceil(0.99 * static_cast<double>(sorted.size())));
    auto ms = [](double v) { return std::round(v * 1000.0) / 1000.0; };
    t["meanMs"] = ms(mean);
    // Ranks count from 1 and the index from 0: for 150 frames, 0.99 * 150 = 148.5 rounds up to
    // rank 149, which is sorted[148].
    t["p99Ms"] = ms(sorted[std::max<size_t>(rank, 1) - 1]);
    t["worstMs"] = ms(sorted.back());
    return t;
}

// Without a store "store" is an empty object; without an observer the outcome, scene list and
// timing keys are left out altogether.
nlohmann::json BuildReport(World& world, const Store* store, int framesRun, uint64_t seed,
                           const std::vector<std::string>& watch, const RunObserver* observed) {
    nlohmann::json r;
    r["scene"] = world.scenes().activeSceneName();
    r["frames"] = framesRun;
    r["seed"] = seed;
    r["gameTime"] = world.time().time;
    r["assets"] = world.assets().root();
    nlohmann::json log = nlohmann::json::array();
    for (const LogLine& l : Log::Lines())
        log.push_back({{"level", l.level == LogLevel::Error ? "error" : l.level == LogLevel::Warning ? "warning" : "info"},
                       {"text", l.text}});
    r["log"] = std::move(log);
    r["logDropped"] = Log::dropped();
    nlohmann::json keys = nlohmann::json::object();
    if (store)
        for (auto& [k, v] : store->All()) keys[k] = v;
    r["store"] = std::move(keys);
    nlohmann::json w = nlohmann::json::object();
    for (const std::string& what : watch) {
        nlohmann::json v = WatchValue(world, what);
        // A watch that resolves appears as its bare value; one that fails keeps the whole object,
        // so its "error" text reaches the report.
        w[what] = v.contains("error") ? v : v["value"];
    }
    r["watch"] = std::move(w);
    r["stateHash"] = StateHashHex(world);
    r["objects"] = world.objects().size();
    if (observed) {
        r["outcome"] = observed->outcome();
        r["outcomes"] = observed->outcomes();
        r["scenes"] = observed->scenes();
        // Wall-clock work of each frame: the same run gives other numbers on another machine,
        // so it stays out of everything the state hash covers.
        r["frameTime"] = observed->frameTimes();
        // The same clock split by part of the frame: the behaviours and each system.
        const FrameProfile& prof = world.profile();
        nlohmann::json means = nlohmann::json::object();
        for (int i = 0; i < prof.sectionCount(); ++i)
            means[prof.name(i)] = std::round(prof.MeanMs(i) * 10000.0) / 10000.0;
        r["frameProfile"] = {{"frames", prof.framesRecorded()}, {"threads", Jobs::threads()}, {"meanMs", std::move(means)}};
    }
    return r;
}

}  // namespace rescate
