// The objectives manager and its objectives: every kind completes on exactly its count and
// fails on its time limit; important failures end the game; the panels show what to do.
#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>

#include "objectives/InteractFixture.h"
#include "objectives/PrObjective.h"
#include "objectives/PrObjectivesManager.h"
#include "objectives/PrReachTarget.h"
#include "objectives/Rehenes.h"
#include "objectives/SecurityCameraDeactivation.h"
#include "objectives/moverObjetivoaBuscar.h"
#include "platform/physics/Rigidbody.h"
#include "platform/ui/Text.h"
#include "weapons/Hit.h"
#include "weapons/TagsAndMessages.h"

namespace rescate::test {

// What the manager tells the game controller above it.
class GameProbe : public Behaviour {
    RESCATE_CLASS(GameProbe, Behaviour)
public:
    int gameOvers = 0;
    int positions = 0;
    void GameOver() { ++gameOvers; }
    void UpdateLastPlayerPosObjective(int) { ++positions; }
};
// Messages are sent by name, so these strings have to match what the manager sends; otherwise the
// counters would stay at zero.
RESCATE_REFLECT(GameProbe) {
    r.message<&GameProbe::GameOver>("GameOver").message<&GameProbe::UpdateLastPlayerPosObjective>("UpdateLastPlayerPosObjective");
}

namespace {
using nlohmann::json;

// The trigger spans x -1.5 to 1.5 and z 18.5 to 21.5. A hero at z 20 is therefore inside it, and
// one at z -10 is far outside.
json Zone(const char* name) {
    return {{"name", name},
            {"position", {0, 0, 20}},
            {"behaviours",
             {{{"type", "BoxCollider"}, {"size", {3, 2, 3}}, {"center", {0, 1, 0}}, {"isTrigger", true}},
              {{"type", "PrReachTarget"}}}}};
}
// Health of 10 equals the 10 carried by the hit in the count test, so one strike is enough to
// finish a barrel.
json Barrel(const std::string& name) {
    return {{"name", name},
            {"tag", "Destroyable"},
            {"behaviours", {{{"type", "SphereCollider"}, {"radius", 0.3}}, {{"type", "PrDestroyableActor"}, {"Health", 10}, {"RadialDamage", false}}}}};
}
json Item(const std::string& name, bool hostage) {
    // The outer braces make this a one-element array instead of an object, so that a second
    // component can be appended to it.
    json b = {{{"type", "PrPickupObject"}}};
    if (hostage) b.push_back({{"type", "Rehenes"}});
    // Without a collider the item cannot be taken by walking into it; the tests take it by
    // message.
    return {{"name", name}, {"position", {0, 0, -30}}, {"behaviours", b}};
}

// One objective of each kind, as a level lays it out: what it watches lies below it.
json Objective(const std::string& kind, json fields = json::object()) {
    // References are full paths from the root, so they resolve only under an object named "Game"
    // with the objective named after its kind, as Level sets it up.
    const std::string path = "Game/" + kind;
    json o = {{"type", "PrObjective"}, {"ObjectiveType", kind}, {"missionTitle", kind + " title"}, {"missionDescription", "Do " + kind}};
    json children = json::array();
    if (kind == "Reach") {
        children.push_back(Zone("Zone"));
        o["reachTarget"] = path + "/Zone";
    } else if (kind == "Kill") {
        // The spawner is disabled, so the deaths it counts are those the test reports. With 3 to
        // kill and 1 already dead, two more are needed. Body is there to send the death message
        // upwards from below the spawner.
        children.push_back({{"name", "Spawner"},
                            {"behaviours", {{{"type", "PrEnemySpawner"}, {"MaxCount", 3}, {"TotalSpawnedDead", 1}, {"SpawnerEnabled", false}}}},
                            {"children", {{{"name", "Body"}}}}});
        o["enemySpawners"] = {path + "/Spawner:PrEnemySpawner"};
    } else if (kind == "Destroy") {
        for (int i = 0; i < 3; ++i) {
            children.push_back(Barrel("Barrel" + std::to_string(i)));
            // The key does not exist on the first pass; operator[] creates a null value and
            // push_back turns that into an array.
            o["detroyableTargets"].push_back(path + "/Barrel" + std::to_string(i) + ":PrDestroyableActor");
        }
    } else if (kind == "Collect") {
        for (int i = 0; i < 3; ++i) {
            // The last item is the hostage: it gets both a name starting with "Rehen" and the
            // Rehenes component.
            const std::string n = i == 2 ? "RehenMaria" : "Item" + std::to_string(i);
            children.push_back(Item(n, i == 2));
            o["pickupableObjects"].push_back(path + "/" + n + ":PrPickupObject");
        }
    } else if (kind == "Wait") {
        children.push_back(Zone("Zone"));
        o["resistZone"] = path + "/Zone";
    }
    // Applied last so that a test can replace what was set above. An empty "pickupableObjects",
    // for instance, clears the list of watched items although the three items still exist as
    // children.
    for (auto& [k, v] : fields.items()) o[k] = v;
    return {{"name", kind}, {"behaviours", {o}}, {"children", children}};
}

// Adds a manager, a probe and a hero to the yard. Level may be called several times in one test:
// it replaces the game and refreshes the three pointers below, so nothing fetched from the earlier
// level may be used afterwards.
class Objectives : public Yard {
protected:
    void SetUp() override {
        // Has to come first, because Hero below needs the weapon files it writes.
        Yard::SetUp();
        // The tests look for this panel as "ObjectivesHUD" and for the banner as
        // "ObjectivesCompleteHUD" below the game, not under the template names. The inner names
        // have to stay as they are, since the text checks go by path.
        files.Write("templates/hud.json", R"({"name": "Hud", "children": [
            {"name": "WeaponBackground", "children": [{"name": "MissionTitle", "behaviours": [{"type": "Text"}]},
                                                      {"name": "MissionDescription", "behaviours": [{"type": "Text"}]}]},
            {"name": "TimerBlackBox", "children": [{"name": "Timer", "behaviours": [{"type": "Text"}]}]}]})");
        files.Write("templates/done.json", R"({"name": "Done", "behaviours": [{"type": "Text", "text": "OBJECTIVE COMPLETE"}]})");
        files.Write("templates/clear.json", R"({"name": "AllClear"})");
        hero = Hero({0, 0, -10});
    }

    // The manager on a "Game" object with `objectives` below it, in running order.
    void Level(const std::vector<json>& objectives) {
        // The old game goes at once, so that paths beginning with "Game/" cannot find objects of
        // the previous level.
        if (game) world.DestroyImmediate(game);
        json refs = json::array();
        // The order of this list is the running order. The part after the colon picks the
        // component on the object.
        for (const json& o : objectives) refs.push_back("Game/" + o["name"].get<std::string>() + ":PrObjective");
        json doc = {{"name", "Game"},
                    {"behaviours",
                     {{{"type", "PrObjectivesManager"},
                       {"Objectives", refs},
                       {"objectivesHUD", "@templates/hud.json"},
                       {"objectiveCompleteHUD", "@templates/done.json"},
                       {"missionCompleteCanvas", "@templates/clear.json"}},
                      {{"type", "GameProbe"}}}},
                    {"children", objectives}};
        // Templates are read once per path, so a reused file name would bring back the previous
        // level.
        const std::string path = "templates/game" + std::to_string(levels_++) + ".json";
        files.Write(path, doc.dump());
        GameObject* tmpl = world.assets().Template(path);
        // ASSERT macros can only leave a function that returns void, which is why the results are
        // handed over through members.
        ASSERT_NE(tmpl, nullptr) << (Log::Lines().empty() ? "" : Log::Lines().back().text);
        game = world.Instantiate(*tmpl, Vec3(0), math::Identity);
        manager = game->GetComponent<PrObjectivesManager>();
        probe = game->GetComponent<GameProbe>();
        // As the game controller does at the start of the level.
        manager->InitializeManager();
    }
    // Gives null when there is no such direct path below the game or it has no PrObjective; the
    // tests use the result without checking.
    PrObjective* Obj(const char* name) const {
        Transform* t = game->transform().Find(name);
        return t ? t->gameObject().GetComponent<PrObjective>() : nullptr;
    }
    std::string Text(const char* path) const {
        Transform* t = game->transform().Find(path);
        ui::Text* text = t ? t->gameObject().GetComponent<ui::Text>() : nullptr;
        return text ? text->text : "<none>";
    }
    // Adding a half rounds to the nearest frame. 2.1f is stored slightly below 2.1, so times 60 it
    // falls just short of 126, and plain truncation would run 125 frames.
    void Seconds(float s) { world.RunFrames(static_cast<int>(s * 60 + 0.5f)); }
    // Compares whole lines, and looks at everything captured since the last ClearCapture.
    bool Logged(const std::string& line) const {
        for (const auto& l : Log::Lines())
            if (l.text == line) return true;
        return false;
    }

    PrTopDownCharInventory* hero = nullptr;
    GameObject* game = nullptr;
    PrObjectivesManager* manager = nullptr;
    GameProbe* probe = nullptr;

private:
    int levels_ = 0;
};

// Runs the five kinds one after another in the same world. Before each step the completion line
// must be absent, and after the last it must be present, so finishing a step early fails as surely
// as finishing late.
TEST_F(Objectives, EachKindCompletesOnExactlyItsCount) {
    struct Case {
        const char* kind;
        int steps;                       // actions needed
        std::function<void(int)> step;   // the k-th action
    };
    // Reads `game` when it is called, not here, because Level has yet to create it and replaces it
    // for each case. The path must exist, as the result of Find is not checked.
    auto below = [&](const std::string& path) { return &game->transform().Find(path)->gameObject(); };
    const Case cases[] = {
        {"Reach", 1, [&](int) { Walk(hero, {0, 0, 20}); }},
        // A spawner of three with one already dead, so two deaths to go.
        {"Kill", 2, [&](int) { below("Kill/Spawner/Body")->SendMessageUpwards(msg::EnemyDead); }},
        // The first barrel is struck twice in the same frame: one target, counted once.
        {"Destroy", 3, [&](int k) {
             GameObject* b = below("Destroy/Barrel" + std::to_string(k));
             DeliverHit(*b, {10, 0, Vec3(0), std::nullopt, true, false});
             if (k == 0) DeliverHit(*b, {10, 0, Vec3(0), std::nullopt, true, false});
         }},
        // The third item is a hostage: freed where it stands, and counted.
        {"Collect", 3, [&](int k) {
             const std::string n = k == 2 ? "RehenMaria" : "Item" + std::to_string(k);
             below("Collect/" + n)->SendMessage(msg::PickupObjectNow, 0);
         }},
        // Hold the zone for 2 s in total: 1.5 s, away for a while, then the rest.
        {"Wait", 2, [&](int k) {
             // The first stay lasts about 1.55 s with the three frames of Walk, short of the 2 s
             // limit. The second adds about 0.65 s, which passes 2 s only if the earlier time was
             // kept; a clock restarted on leaving would fail here.
             Walk(hero, {0, 0, 20});
             Seconds(k == 0 ? 1.5f : 0.6f);
             Walk(hero, {0, 0, -10});
             if (k == 0) Seconds(1);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        Log::ClearCapture();
        // The Reach case leaves the hero inside the zone's place, so he is sent back before the
        // next level is built.
        Walk(hero, {0, 0, -10});
        // For Wait this is the time to hold the zone. The other kinds do not switch on
        // useTimeLimit here, and the check on gameOvers below confirms that no failure is
        // reported.
        Level({Objective(c.kind, {{"timeLimit", 2}})});
        // The first objective starts after 3 s, so 3.1 s is just past its start.
        Seconds(3.1f);
        PrObjective* o = Obj(c.kind);
        ASSERT_TRUE(o->objectiveActive);
        EXPECT_EQ(Text("ObjectivesHUD/WeaponBackground/MissionTitle"), std::string(c.kind) + " title");
        for (int k = 0; k < c.steps; ++k) {
            EXPECT_FALSE(Logged("Objective Complete " + std::string(c.kind))) << "after " << k << " steps";
            c.step(k);
            world.RunFrames(1);
        }
        EXPECT_TRUE(Logged("Objective Complete " + std::string(c.kind)));
        EXPECT_FALSE(o->objectiveActive);
        EXPECT_TRUE(manager->allObjectivesClear);
        EXPECT_EQ(probe->gameOvers, 0);
        if (std::string(c.kind) == "Collect") {
            // Out from under the ended objective, so it stays in play where it was freed.
            Transform* h = game->transform().Find("RehenMaria");
            ASSERT_NE(h, nullptr) << "a freed hostage stays";
            EXPECT_TRUE(h->gameObject().activeInHierarchy());
            EXPECT_TRUE(h->gameObject().GetComponent<Rehenes>()->RehenPillado);
        }
    }
}

// Goes through four kinds, each important and unimportant. Wait is not among them, since there the
// time is the goal; it serves as the next objective, which shows whether the level carries on.
TEST_F(Objectives, TimeLimitsFailAndOnlyImportantFailuresEndTheGame) {
    for (const char* kind : {"Reach", "Kill", "Destroy", "Collect"})
        for (bool important : {true, false}) {
            SCOPED_TRACE(std::string(kind) + (important ? " important" : " unimportant"));
            Log::ClearCapture();
            // The hero stays at z -10 and nobody acts on the targets, so the first objective can
            // end only by running out of time.
            Level({Objective(kind, {{"useTimeLimit", true}, {"timeLimit", 10}, {"isImportant", important}}),
                   Objective("Wait", {{"timeLimit", 30}})});
            Seconds(3.1f);
            ASSERT_TRUE(Obj(kind)->objectiveActive);
            // The objective has run for about 0.1 s, leaving 9.9 s; the text drops the fraction
            // and shows 9.
            EXPECT_EQ(Text("ObjectivesHUD/TimerBlackBox/Timer"), "00:09");
            EXPECT_TRUE(game->transform().Find("ObjectivesHUD/TimerBlackBox")->gameObject().activeSelf());
            // Now at about 13.1 s, while the objective that started at 3 s with a limit of 10 s
            // ran out at 13 s.
            Seconds(10);
            // The failure line is expected only for an important objective, so the comparison also
            // checks that it is absent for an unimportant one.
            EXPECT_TRUE(Logged("Objective failed " + std::string(kind)) == important);
            EXPECT_EQ(Text("ObjectivesHUD/TimerBlackBox/Timer"), "00:00");
            EXPECT_EQ(probe->gameOvers, important ? 1 : 0);
            // The next objective is due 3 s after the failure, at about 16 s; this runs on to 17.1
            // s.
            Seconds(4);
            // After an important failure nothing more starts; otherwise the next one does.
            EXPECT_EQ(Obj("Wait")->objectiveActive, !important);
            // Asked again after four more seconds, so that a game over repeated on later frames
            // would show up.
            EXPECT_EQ(probe->gameOvers, important ? 1 : 0);
        }
}

// Follows one level of three objectives from start to end. The waits fall just before or just
// after the expected moments, so changing the 3 s start delay or the 2 s banner means changing
// them too.
TEST_F(Objectives, RunInOrderWithTheBannerAndItsOwnTextRestored) {
    // The first objective brings its own completion text and the second has none, which shows that
    // the banner goes back to its template's text.
    Level({Objective("Kill", {{"missionCompleteText", "Patrol down!"}}), Objective("Reach"),
           Objective("Collect", {{"pickupableObjects", json::array()}})});
    // 2.9 s and then 0.2 s more bracket the start at 3 s from both sides.
    Seconds(2.9f);
    EXPECT_FALSE(Obj("Kill")->objectiveActive) << "the first objective waits 3 s";
    Seconds(0.2f);
    ASSERT_TRUE(Obj("Kill")->objectiveActive);
    EXPECT_EQ(Text("ObjectivesHUD/WeaponBackground/MissionDescription"), "Do Kill");
    // No frame runs between these two deaths and the checks below, so the banner must go up while
    // the second message is being handled.
    for (int k = 0; k < 2; ++k) game->transform().Find("Kill/Spawner/Body")->gameObject().SendMessageUpwards(msg::EnemyDead);
    GameObject* banner = &game->transform().Find("ObjectivesCompleteHUD")->gameObject();
    EXPECT_TRUE(banner->activeSelf());
    EXPECT_EQ(Text("ObjectivesCompleteHUD"), "Patrol down!");
    // The objectives panel is hidden while the banner is up.
    EXPECT_FALSE(game->transform().Find("ObjectivesHUD")->gameObject().activeSelf());
    Seconds(2.1f);
    EXPECT_FALSE(banner->activeSelf()) << "the banner stays 2 s";
    // Together with the 2.1 s above this makes 3.1 s since the completion, just past the 3 s
    // pause.
    Seconds(1.0f);
    ASSERT_TRUE(Obj("Reach")->objectiveActive) << "the next objective 3 s after the last";
    EXPECT_EQ(hero->CompassTarget.get(), &game->transform().Find("Reach/Zone")->gameObject());
    Walk(hero, {0, 0, 20});
    // The text is the template's own again, not the "Patrol down!" of the objective before.
    EXPECT_EQ(Text("ObjectivesCompleteHUD"), "OBJECTIVE COMPLETE");
    EXPECT_FALSE(manager->allObjectivesClear);
    // An objective with nothing to collect completes as soon as it starts, with a warning.
    Seconds(3.1f);
    EXPECT_TRUE(Logged("No Targets Assigned"));
    EXPECT_TRUE(manager->allObjectivesClear);
    // One more frame is run before the all-clear canvas is looked up by its clone name.
    world.RunFrames(1);
    EXPECT_NE(world.Find("AllClear(Clone)"), nullptr);
    // Three objectives gave three reports in total; when within an objective they are sent is not
    // checked.
    EXPECT_EQ(probe->positions, 3);
}

// The hero enters and leaves the Reach zone while Kill is still running, and Kill must remain the
// active objective.
TEST_F(Objectives, AZoneEnteredBeforeItsObjectiveIsIgnoredAndTimerTextFormats) {
    Level({Objective("Kill"), Objective("Reach")});
    Seconds(3.1f);
    Walk(hero, {0, 0, 20});
    Walk(hero, {0, 0, -10});
    EXPECT_TRUE(Obj("Kill")->objectiveActive);
    // 75.5 s is one minute and 15.5 s; the half second is dropped, not rounded up. Both parts are
    // padded to two digits.
    EXPECT_EQ(PrObjective::floatToTimerString(75.5f), "01:15");
    EXPECT_EQ(PrObjective::floatToTimerString(5), "00:05");
}

}  // namespace
}  // namespace rescate::test

namespace rescate::test {
namespace {

// Calls the switch-off twice and expects the effects once: one log line and one push. The second
// hidden object must wait for a call of its own.
TEST_F(Objectives, ASecurityCameraSwitchesOffOnceAndRevealsWhatItGuarded) {
    // Mass 100 makes the push easy to reckon: a force of 500 gives 5 per second squared, applied
    // over one physics step. Gravity is off so that the bomb does not fall meanwhile. Both objects
    // start inactive, so finding one active later proves that it was revealed.
    files.Write("templates/cam.json", R"({"name": "Cam", "behaviours": [{"type": "SecurityCameraDeactivation",
        "ObjectToShow": "Cam/Bomb", "ObjectToShow2": "Cam/Bomb2"}], "children": [
        {"name": "Bomb", "active": false, "behaviours": [{"type": "BoxCollider"}, {"type": "Rigidbody", "mass": 100, "useGravity": false}]},
        {"name": "Bomb2", "active": false}]})");
    GameObject* cam = world.Instantiate(*world.assets().Template("templates/cam.json"), Vec3(0, 5, 0), math::Identity);
    world.RunFrames(1);
    auto* off = cam->GetComponent<SecurityCameraDeactivation>();
    GameObject* bomb = &cam->transform().Find("Bomb")->gameObject();
    for (int k = 0; k < 2; ++k) off->DeactivateCamera();
    // The push becomes visible as velocity only once the physics has stepped.
    world.RunFrames(5);
    EXPECT_TRUE(bomb->activeSelf());
    EXPECT_EQ(Log::Count("Security camera off"), 1);
    // One push of 500 along its forward axis on 100 kg, not two.
    EXPECT_NEAR(bomb->GetComponent<Rigidbody>()->velocity().z, 500.0f / 100.0f * world.time().fixedDeltaTime, 0.02f);
    // Switching the camera off reveals the first object alone; the second appears only after
    // AactivateBomb.
    EXPECT_FALSE(cam->transform().Find("Bomb2")->gameObject().activeSelf());
    off->AactivateBomb();
    EXPECT_TRUE(cam->transform().Find("Bomb2")->gameObject().activeSelf());
}

// Places the target twice from the same seed. Each run must reject at least one blocked spot and
// end on a free one, and both runs must end on exactly the same point.
TEST_F(Objectives, TheSearchTargetFindsAFreePlaceTheSameForTheSameSeed) {
    // A field of walls over most of the range, so that some tries land on one.
    files.Write("templates/walls.json", R"({"name": "Walls", "children": [
        {"name": "Block", "position": [78, 0, 80], "behaviours": [{"type": "BoxCollider", "size": [150, 4, 180]}]}]})");
    // A mask of -1 has every bit set, so no layer is left out of the search.
    files.Write("templates/target.json", R"({"name": "Target", "behaviours": [{"type": "moverObjetivoaBuscar", "m_LayerMask": -1}]})");
    world.Instantiate(*world.assets().Template("templates/walls.json"), Vec3(0), math::Identity);
    // Gives the wall a frame in the physics before the search starts looking for it.
    world.RunFrames(1);
    std::vector<Vec3> places;
    for (int run = 0; run < 2; ++run) {
        // Cleared on each run, so the blocked tries counted below belong to this run alone.
        Log::ClearCapture();
        // Seeded again right before creating the target, because the first run has already used up
        // numbers from the sequence.
        world.random().Seed(42);
        GameObject* t = world.Instantiate(*world.assets().Template("templates/target.json"), Vec3(0), math::Identity);
        auto* m = t->GetComponent<moverObjetivoaBuscar>();
        // No frame has run since Instantiate, so the search has to be finished by the time that
        // returns.
        EXPECT_TRUE(m->m_Started);
        EXPECT_GT(Log::CountContaining("Hit : Block"), 0);
        const Vec3 p = t->transform().position();
        // The block is centred at (78, 80) and measures 150 by 180, so it covers x from 3 to 153
        // and z from -10 to 170.
        EXPECT_TRUE(p.x < 3 || p.x > 153 || p.z < -10 || p.z > 170) << "outside the block";
        places.push_back(p);
    }
    EXPECT_EQ(places[0], places[1]);
}

}  // namespace
}  // namespace rescate::test
