// Which characters may finish their root motion and IK on the workers: only one whose IK stays
// on its own objects and whose root motion no game code takes.
#include <gtest/gtest.h>

#include "character/PrCharacterIK.h"
#include "platform/animation/Animator.h"
#include "platform/core/Reflect.h"
#include "platform/core/World.h"

namespace rescate::test {
namespace {

class MoveCatcher : public Behaviour {
    RESCATE_CLASS(MoveCatcher, Behaviour)
public:
    void OnAnimatorMove() override {}
};

class UnsaidIK : public Behaviour {
    RESCATE_CLASS(UnsaidIK, Behaviour)
public:
    void OnAnimatorIK(int) override {}
};

RESCATE_REFLECT(MoveCatcher) {}
RESCATE_REFLECT(UnsaidIK) {}

// A hero with a hand and an IK behaviour on its animator, and another character beside it.
struct Rig {
    World w;
    GameObject* hero = w.CreateObject("Hero");
    GameObject* hand = w.CreateObject("Hand", hero);
    GameObject* other = w.CreateObject("Other");
    Animator* animator = hero->AddComponent<Animator>();
    PrCharacterIK* ik = hero->AddComponent<PrCharacterIK>();
    Rig() { ik->animator = animator; }
};

TEST(CharacterIK, OnlyACharacterKeptToItselfFinishesOnTheWorkers) {
    struct Case {
        const char* what;
        bool gripOnOther;
        bool lookAtOther;
        int catcher;  // 0 none, 1 on, 2 switched off
        bool unsaid;
        bool alone;
    } cases[] = {
        {"grip in its own hand", false, false, 0, false, true},
        {"grip on another character", true, false, 0, false, false},
        {"looking at another character", false, true, 0, false, false},
        {"a move callback", false, false, 1, false, false},
        {"a switched-off move callback", false, false, 2, false, true},
        {"an IK behaviour that does not say", false, false, 0, true, false},
    };
    for (const Case& c : cases) {
        Rig r;
        r.ik->leftHandTarget = r.w.CreateObject("Grip", c.gripOnOther ? r.other : r.hand);
        if (c.lookAtOther) r.ik->lookObj = r.other;
        if (c.catcher) r.hero->AddComponent<MoveCatcher>()->SetEnabled(c.catcher == 1);
        if (c.unsaid) r.hero->AddComponent<UnsaidIK>();
        EXPECT_EQ(r.animator->FinishesAlone(), c.alone) << c.what;
    }
}

// The answer is kept between frames: a grip handed over to another character, or a new grip,
// must be seen at once.
TEST(CharacterIK, AGripThatChangesHandsIsSeenAtOnce) {
    Rig r;
    World& w = r.w;
    GameObject *hero = r.hero, *hand = r.hand, *other = r.other;
    Animator* a = r.animator;
    PrCharacterIK* ik = r.ik;
    GameObject* grip = w.CreateObject("Grip", hand);
    ik->leftHandTarget = grip;
    EXPECT_TRUE(a->FinishesAlone());
    grip->transform().SetParent(&other->transform());
    EXPECT_FALSE(a->FinishesAlone()) << "grip given to another character";
    grip->transform().SetParent(&hand->transform());
    EXPECT_TRUE(a->FinishesAlone()) << "grip back in its hand";
    hero->transform().SetParent(&other->transform());
    hero->transform().SetParent(nullptr);
    EXPECT_TRUE(a->FinishesAlone()) << "carried and put down again";
    ik->leftHandTarget = w.CreateObject("Loose");
    EXPECT_FALSE(a->FinishesAlone()) << "a new grip outside";
    GameObject* inner = w.CreateObject("Inner", other);
    ik->leftHandTarget = inner;
    EXPECT_FALSE(a->FinishesAlone());
    other->transform().SetParent(&hand->transform());
    EXPECT_TRUE(a->FinishesAlone()) << "the other character now rides in its hand";
}

}  // namespace
}  // namespace rescate::test
