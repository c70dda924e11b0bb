#pragma once
// Plays an AnimatorController on its object: parameters, a state machine per layer, events
// sent to the object's behaviours by name, bone poses, root motion and the IK pass.
// Stepped by AnimationSystem after Update; parameter and layer calls work at any time.
#include <array>
#include <vector>

#include "platform/animation/AnimatorController.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Handle.h"
#include "platform/core/Math.h"

namespace rescate {

enum class IKGoal { LeftFoot, RightFoot, LeftHand, RightHand };

class Animator : public Behaviour {
    RESCATE_CLASS(Animator, Behaviour)
public:
    Ref<AnimatorController> controller;  // changing it restarts every layer on the next call
    float speed = 1;                     // playback speed factor of every layer, >= 0
    bool applyRootMotion = true;         // move the object by the clips' displacement

    // --- parameters (an unknown name or a wrong type logs one warning per name) -----------
    void SetFloat(Name name, float value);
    // Moves the float toward `target`, smoothed over `dampTime` seconds, advanced by `dt`.
    void SetFloat(Name name, float target, float dampTime, float dt);
    float GetFloat(Name name) const;
    void SetBool(Name name, bool value);
    bool GetBool(Name name) const;
    void SetInteger(Name name, int value);
    int GetInteger(Name name) const;
    // A trigger stays set until a transition that tests it is taken, or until reset.
    void SetTrigger(Name name);
    void ResetTrigger(Name name);
    bool GetTrigger(Name name) const;
    bool HasParameter(Name name) const;

    // --- layers -------------------------------------------------------------------------------
    int layerCount() const;
    int GetLayerIndex(Name layer) const;  // -1 when unknown
    // [0..1]. A layer's pose shows in proportion to its weight; its events fire at any weight.
    void SetLayerWeight(int layer, float weight);
    void SetLayerWeight(Name layer, float weight) { SetLayerWeight(GetLayerIndex(layer), weight); }
    float GetLayerWeight(int layer) const;

    // --- states -------------------------------------------------------------------------------
    // The current state is the one being left while a transition blends: it stays current
    // until the blend ends, and NextState names the one being entered.
    bool IsInState(int layer, Name state) const;
    Name CurrentState(int layer) const;
    Name NextState(int layer) const;  // empty outside a transition
    bool IsInTransition(int layer) const;
    // Play time of the current state over its clip length (grows past 1 while it plays on).
    float NormalizedTime(int layer) const;
    // Jumps to a state at once, without a blend (events at its start fire on the next step).
    void Play(Name state, int layer = 0, float normalizedTime = 0);

    // --- root motion of the last step ---------------------------------------------------------
    const Vec3& deltaPosition() const { return deltaPosition_; }  // world metres
    const Quat& deltaRotation() const { return deltaRotation_; }
    const Vec3& velocity() const { return velocity_; }            // deltaPosition / step time

    // --- IK: call from OnAnimatorIK; goals start at weight 0 every step -----------------------
    void SetIKPosition(IKGoal goal, const Vec3& worldPosition);
    void SetIKRotation(IKGoal goal, const Quat& worldRotation);
    void SetIKPositionWeight(IKGoal goal, float weight);  // [0..1]
    void SetIKRotationWeight(IKGoal goal, float weight);  // [0..1]
    Vec3 GetIKPosition(IKGoal goal) const;
    Quat GetIKRotation(IKGoal goal) const;
    float GetIKPositionWeight(IKGoal goal) const;
    float GetIKRotationWeight(IKGoal goal) const;
    void SetLookAtPosition(const Vec3& worldPosition);
    // weight: overall [0..1]; body/head: how much the chest (Spine_03) and the Head turn;
    // eyes is accepted for familiarity (the rigs have no eye bones); clamp: 0 turns freely,
    // 1 not at all (0.5 allows up to 90 degrees).
    void SetLookAtWeight(float weight, float body = 0, float head = 1, float eyes = 0, float clamp = 0.5f);

    // A bone found by name below this object (Root, Hips, Spine_01..03, Neck, Head, LeftArm,
    // LeftForeArm, LeftHand, ... see assets/animation/README.md); null when absent.
    Transform* GetBoneTransform(Name bone) const;

    // Takes the bones again (their present local pose becomes the rest pose) and restarts
    // every layer in its default state with the parameters at their initial values.
    void Rebind();

    // One step of `dt` seconds of game time; called by AnimationSystem.
    void Advance(float dt);
    // Advance in three parts, as the animation system runs many characters: StartAdvance (main
    // thread) says whether it animates this frame; AdvancePose (any worker) steps the states and
    // poses the bones, touching nothing but this character; FinishAdvance (main thread, in
    // order) applies root motion, runs IK and sends the animation events.
    bool StartAdvance();
    void AdvancePose(float dt);
    void FinishAdvance(float dt);
    // FinishAdvance cut in two for a character that FinishesAlone (asked on its worker, after
    // AdvancePose): its root motion and IK there, its events later on the main thread.
    bool FinishesAlone() const;
    void FinishMotion(float dt);
    void FinishEvents();
    void Awake() override;

private:
    struct LayerRun {
        int current = 0;
        double time = 0;      // seconds of play of the current state (speed applied)
        bool fresh = true;    // entered and not yet stepped: events at its very start are due
        int next = -1;        // destination of the running blend
        double nextTime = 0;
        bool nextFresh = true;
        double elapsed = 0;   // seconds of the blend done
        double duration = 0;
        float weight = 1;
    };
    struct Goal {
        Vec3 position{0};
        Quat rotation{1, 0, 0, 0};
        float positionWeight = 0;
        float rotationWeight = 0;
    };
    struct BoneBinding {
        Ref<GameObject> object;
        Vec3 restPosition{0};
        Quat restRotation{1, 0, 0, 0};
    };
    struct PendingEvent {
        const AnimEvent* event;
    };

    bool Prepare() const;  // binds to `controller` when it changed; false without one
    void Bind();
    int Param(Name name, AnimParamType type) const;
    // True once per name and kind (0 parameter, 1 state, 2 event): warnings are not repeated.
    bool FirstWarning(Name key, int kind) const;
    void Warn(const std::string& what) const;
    float StateSpeed(const AnimState& s) const;
    bool ConditionsHold(const AnimTransition& t) const;
    void Begin(LayerRun& r, const AnimTransition& t);
    void StepLayer(int layer, double dt);
    void AdvanceState(int layer, int state, double& time, bool& fresh, double dt, float blendWeight,
                      double endAt = -1);
    void WritePose();
    void ApplyRootMotion(float dt);
    void RunIK();
    void DispatchEvents();

    const AnimatorController* bound_ = nullptr;
    std::vector<float> floats_;      // every parameter's value, by index (ints and bools too)
    std::vector<float> velocities_;  // damping state of floats
    std::vector<LayerRun> runs_;
    std::vector<BoneBinding> bones_;  // controller bones, then the IK bones not animated
    std::array<int, 19> bodyBones_{};  // index into bones_ of each body bone (BodyBone order), or -1
    mutable std::vector<uint64_t> warned_;
    std::vector<PendingEvent> pending_;
    std::vector<int> scratchEvents_;
    std::vector<Vec3> layerPos_, outPos_;
    std::vector<Quat> layerRot_, outRot_;
    std::vector<float> layerPosW_, layerRotW_;
    Vec3 rootLocal_{0};
    float rootTurn_ = 0;
    Vec3 deltaPosition_{0};
    Quat deltaRotation_{1, 0, 0, 0};
    Vec3 velocity_{0};
    std::array<Goal, 4> goals_{};
    Vec3 lookAt_{0};
    float lookWeight_ = 0, lookBody_ = 0, lookHead_ = 1, lookEyes_ = 0, lookClamp_ = 0.5f;
    bool inIK_ = false;
};

}  // namespace rescate
