#include <gtest/gtest.h>

#include "platform/core/Reflect.h"
#include "platform/core/World.h"

namespace rescate::test {

// Runs a timed sequence, as doors and game-over screens do.
class Sequencer : public Behaviour {
    RESCATE_CLASS(Sequencer, Behaviour)
public:
    std::vector<std::pair<std::string, float>> marks;
    Co Run() {
        marks.emplace_back("begin", world().time().time);
        co_await WaitForSeconds{0.5f};
        marks.emplace_back("half", world().time().time);
        co_await NextFrame{};
        marks.emplace_back("next", world().time().time);
        co_await WaitForSecondsRealtime{1.0f};
        marks.emplace_back("real", world().time().unscaledTime);
    }
};
RESCATE_REFLECT(Sequencer) { r.message<&Sequencer::Run>("Run"); }

namespace {

TEST(Timers, CoroutinesWaitInGameTimeAndRealTime) {
    World world;
    GameObject* go = world.CreateObject("Seq");
    auto* s = go->AddComponent<Sequencer>();
    go->SendMessage("Run");  // a message to a coroutine method starts it
    ASSERT_EQ(s->marks.size(), 1u);
    world.RunFrames(29);
    EXPECT_EQ(s->marks.size(), 1u);
    world.RunFrames(1);
    ASSERT_EQ(s->marks.size(), 2u);
    EXPECT_NEAR(s->marks[1].second, 0.5f, 1e-4f);
    world.RunFrames(1);
    EXPECT_EQ(s->marks.size(), 3u);
    world.time().timeScale = 0;  // paused game time does not hold real-time waits
    world.RunFrames(61);
    EXPECT_EQ(s->marks.size(), 4u);
}

TEST(Timers, DeactivatingStopsCoroutinesAndDestroyCancelsInvokes) {
    World world;
    GameObject* go = world.CreateObject("Seq");
    auto* s = go->AddComponent<Sequencer>();
    s->StartCoroutine(s->Run());
    int fired = 0;
    s->Invoke([&] { ++fired; }, 0.1f);
    go->SetActive(false);
    go->SetActive(true);
    world.RunFrames(60);
    EXPECT_EQ(s->marks.size(), 1u);
    EXPECT_EQ(world.runningCoroutines(), 0u);
    EXPECT_EQ(fired, 1);
    s->Invoke([&] { ++fired; }, 0.1f);
    world.Destroy(go);
    world.RunFrames(30);
    EXPECT_EQ(fired, 1);
}

TEST(Timers, DelayedDestroy) {
    World world;
    Ref<GameObject> go = world.CreateObject("Shell");
    world.Destroy(go.get(), 0.25f);
    world.RunFrames(14);
    EXPECT_TRUE(go);
    world.RunFrames(2);
    EXPECT_FALSE(go);
}

// A float clock lost whole frames after a few hours of play; the running totals stay exact.
TEST(Timers, TheClockKeepsTimeOverALongRun) {
    World world;
    GameObject* go = world.CreateObject("Seq");
    auto* s = go->AddComponent<Sequencer>();
    const int frames = 2'000'000;  // about nine hours at 60 frames a second
    const float frame = 1.0f / 60;
    world.RunFrames(frames, frame);
    const double expected = frames * static_cast<double>(frame);
    EXPECT_NEAR(world.time().time, expected, 1e-6 * expected);
    EXPECT_NEAR(world.time().unscaledTime, expected, 1e-6 * expected);
    EXPECT_NEAR(world.time().fixedTime, expected, world.time().fixedDeltaTime);
    // Waits set so late in the run still end on their frame.
    go->SendMessage("Run");
    world.RunFrames(30, frame);
    ASSERT_EQ(s->marks.size(), 2u);
    EXPECT_NEAR(s->marks[1].second - s->marks[0].second, 0.5f, 0.02f);
}

}  // namespace
}  // namespace rescate::test
