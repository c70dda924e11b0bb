/*
 * Runs a layered state machine on an object and turns it into bone poses, root motion, IK and
 * messages. Binding copies the controller's parameters into one float list and looks up its bones
 * below the object; parameter and layer calls check that binding first, so a swapped controller
 * takes effect on the next call. A step takes every layer through its transitions, gathering
 * passed events and root displacement, then mixes the layers into the bones. Root motion, IK and
 * events follow in that order, so goals are solved at the moved position and event handlers see
 * the finished pose.
 */
#include "platform/animation/Animator.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/animation/AnimationSystem.h"
#include "platform/animation/IKSolver.h"
#include "platform/core/Log.h"
#include "platform/core/Reflect.h"
#include "platform/core/World.h"

namespace rescate {

RESCATE_REFLECT(Animator) {
    using C = Animator;
    r.field("controller", &C::controller).field("speed", &C::speed).field("applyRootMotion", &C::applyRootMotion);
}

namespace {

// The body bones the IK pass and GetBoneTransform know by name.
enum BodyBone {
    // The order is shared: kBodyBoneNames is indexed by these values, and bodyBones_ in the header
    // has 19 slots, one per entry before kBodyBoneCount. A new bone needs all three changed
    // together.
    kRoot, kHips, kSpine1, kSpine2, kSpine3, kNeck, kHead,
    kLeftArm, kLeftForeArm, kLeftHand, kRightArm, kRightForeArm, kRightHand,
    kLeftUpLeg, kLeftLeg, kLeftFoot, kRightUpLeg, kRightLeg, kRightFoot, kBodyBoneCount
};
// Must stay in BodyBone order. The names are compared exactly, case included.
const char* const kBodyBoneNames[kBodyBoneCount] = {
    "Root", "Hips", "Spine_01", "Spine_02", "Spine_03", "Neck", "Head",
    "LeftArm", "LeftForeArm", "LeftHand", "RightArm", "RightForeArm", "RightHand",
    "LeftUpLeg", "LeftLeg", "LeftFoot", "RightUpLeg", "RightLeg", "RightFoot"};

// The limb chain (upper, middle, end) of each goal, in IKGoal order.
const BodyBone kLimbs[4][3] = {{kLeftUpLeg, kLeftLeg, kLeftFoot},
                               {kRightUpLeg, kRightLeg, kRightFoot},
                               {kLeftArm, kLeftForeArm, kLeftHand},
                               {kRightArm, kRightForeArm, kRightHand}};

// A bone by name anywhere below `t` (depth first), or by a path "a/b" below it.
Transform* FindBelow(Transform& t, std::string_view name) {
    // Paths holding ".." are refused, so a lookup cannot climb out of the subtree of `t`.
    if (name.find('/') != std::string_view::npos) return name.find("..") == std::string_view::npos ? t.Find(name) : nullptr;
    // Each child is tested before its own descendants, and the first match in child order wins, so
    // duplicate names resolve to the earliest one in depth-first order.
    for (Transform* c : t.children()) {
        if (c->gameObject().name() == name) return c;
        if (Transform* deep = FindBelow(*c, name)) return deep;
    }
    return nullptr;
}

const char* TypeName(AnimParamType t) {
    switch (t) {
        case AnimParamType::Float: return "float";
        case AnimParamType::Int: return "int";
        case AnimParamType::Bool: return "bool";
        default: return "trigger";
    }
}

}  // namespace

// Binding here takes the rest pose before the first step has moved a bone. Without a controller
// nothing is bound yet, and the first call made after one is assigned does it.
void Animator::Awake() {
    AnimationSystem::Of(world()).Add(*this);
    Prepare();
}

// The test is pointer identity: assigning another controller rebinds, while editing the bound one
// in place does not. The const_cast lets const getters such as GetFloat bind on demand.
bool Animator::Prepare() const {
    const AnimatorController* c = controller.get();
    if (c != bound_) const_cast<Animator*>(this)->Bind();
    return bound_ != nullptr;
}

// Rebuilds all run state for the present controller: parameters at their defaults, each layer in
// its default state, bones looked up again. With a null controller it restores the old bones,
// empties the lists and stops, which makes Prepare return false.
void Animator::Bind() {
    const AnimatorController* c = controller.get();
    // Bones go back to their rest pose before a new controller takes them.
    for (BoneBinding& b : bones_)
        if (GameObject* go = b.object.get()) go->transform().SetLocalPositionAndRotation(b.restPosition, b.restRotation);
    // Set only after the old bones are restored; otherwise the lookup below would record the last
    // animated pose as the rest pose of bones both controllers use.
    bound_ = c;
    floats_.clear();
    velocities_.clear();
    runs_.clear();
    bones_.clear();
    pending_.clear();
    bodyBones_.fill(-1);
    if (!c) return;
    for (const AnimParameter& p : c->parameters) {
        // All types share one float list: ints are converted, bools and triggers become 1 or 0. A
        // trigger whose defaultBool is true therefore starts out set.
        float v = p.type == AnimParamType::Float ? p.defaultFloat
                  : p.type == AnimParamType::Int ? static_cast<float>(p.defaultInt)
                                                 : (p.defaultBool ? 1.0f : 0.0f);
        floats_.push_back(v);
        velocities_.push_back(0);
    }
    for (const AnimLayer& l : c->layers) {
        LayerRun r;
        r.current = l.defaultState;
        r.weight = l.weight;
        runs_.push_back(r);
    }
    Transform& root = transform();
    auto bind = [&](const std::string& name) {
        // A binding is added even when no object is found, with an empty reference, so that
        // positions in bones_ keep matching the controller's bone indices, which BoneTrack::bone
        // relies on.
        BoneBinding b;
        if (Transform* t = FindBelow(root, name)) {
            b.object = &t->gameObject();
            b.restPosition = t->localPosition();
            b.restRotation = t->localRotation();
        }
        bones_.push_back(b);
    };
    for (const std::string& name : c->bones) bind(name);
    for (int i = 0; i < kBodyBoneCount; ++i) {
        for (size_t k = 0; k < c->bones.size(); ++k)
            if (c->bones[k] == kBodyBoneNames[i]) bodyBones_[static_cast<size_t>(i)] = static_cast<int>(k);
        // Body bones the controller does not list are appended after its own. No track drives
        // them, so WritePose returns them to rest every step, and IK starts from there instead of
        // piling up on the previous frame's result.
        if (bodyBones_[static_cast<size_t>(i)] < 0 && FindBelow(root, kBodyBoneNames[i])) {
            bind(kBodyBoneNames[i]);
            bodyBones_[static_cast<size_t>(i)] = static_cast<int>(bones_.size() - 1);
        }
    }
    size_t n = bones_.size();
    // The pose buffers run parallel to bones_ and are sized once here, so WritePose can index them
    // by bone without growing them.
    layerPos_.assign(n, Vec3(0));
    outPos_.assign(n, Vec3(0));
    layerRot_.assign(n, math::Identity);
    outRot_.assign(n, math::Identity);
    layerPosW_.assign(n, 0);
    layerRotW_.assign(n, 0);
    // Room for a frame's events (a state and the one it blends into, a loop passed twice, on
    // every layer), so the first footstep or shot of the fight does not grow them.
    size_t events = 0;
    for (const AnimClip& clip : c->clips) events = std::max(events, clip.events.size());
    // With at most 3 events in a clip and 2 layers this reserves 6 scratch entries and 24 pending
    // ones. It is only a reserve: a longer step may still grow the lists.
    scratchEvents_.reserve(events * 2);
    pending_.reserve(events * 4 * c->layers.size());
}

void Animator::Rebind() {
    // Bind would otherwise first put the bones back to their old rest pose, and the pose they hold
    // now could not become the new one.
    bones_.clear();  // keep the bones where they are now
    bound_ = nullptr;
    Bind();
}

// --- parameters ---------------------------------------------------------------------------------

bool Animator::FirstWarning(Name key, int kind) const {
    // The kind takes the low two bits, so kinds must stay within 0 to 3. For example id 5 with
    // kind 2 gives 20 | 2 = 22, distinct from the same name warned about as a parameter or a
    // state.
    uint64_t k = (static_cast<uint64_t>(key.id()) << 2) | static_cast<uint64_t>(kind);
    if (std::find(warned_.begin(), warned_.end(), k) != warned_.end()) return false;
    warned_.push_back(k);
    return true;
}

void Animator::Warn(const std::string& what) const { Log::Warn("Animator on '" + gameObject().name() + "': " + what); }

// Shared gate of the parameter accessors: gives the index into floats_, or -1 when there is no
// controller, no such name or another type. Setters then do nothing and getters return 0 or false.
// A missing controller is not logged.
int Animator::Param(Name name, AnimParamType type) const {
    if (!Prepare()) return -1;
    int i = bound_->FindParameter(name);
    if (i < 0) {
        if (FirstWarning(name, 0)) Warn("no parameter '" + name.str() + "'");
        return -1;
    }
    AnimParamType actual = bound_->parameters[static_cast<size_t>(i)].type;
    if (actual != type) {
        // Uses the same kind 0 as an unknown name, so a name gets one parameter warning in total,
        // whichever problem comes first.
        if (FirstWarning(name, 0)) Warn("parameter '" + name.str() + "' is a " + TypeName(actual) + ", not a " + TypeName(type));
        return -1;
    }
    return i;
}

void Animator::SetFloat(Name name, float value) {
    int i = Param(name, AnimParamType::Float);
    if (i < 0) return;
    floats_[static_cast<size_t>(i)] = value;
    // A direct set drops the smoothing velocity, so a later damped call starts from rest rather
    // than with leftover motion.
    velocities_[static_cast<size_t>(i)] = 0;
}

void Animator::SetFloat(Name name, float target, float dampTime, float dt) {
    int i = Param(name, AnimParamType::Float);
    if (i < 0) return;
    auto k = static_cast<size_t>(i);
    // Zero or negative damping means an immediate set, and this is tested before `dt`, so it works
    // even when no time passes.
    if (dampTime <= 0) {
        floats_[k] = target;
        velocities_[k] = 0;
        return;
    }
    // With no time passing, the value and its velocity stay as they are.
    if (dt <= 0) return;
    // velocities_[k] carries the smoothing from one call to the next, so the parameter needs to be
    // driven regularly with the time since the last call.
    floats_[k] = math::SmoothDamp(floats_[k], target, velocities_[k], dampTime, dt);
}

float Animator::GetFloat(Name name) const {
    int i = Param(name, AnimParamType::Float);
    return i < 0 ? 0.0f : floats_[static_cast<size_t>(i)];
}

void Animator::SetBool(Name name, bool value) {
    if (int i = Param(name, AnimParamType::Bool); i >= 0) floats_[static_cast<size_t>(i)] = value ? 1.0f : 0.0f;
}

bool Animator::GetBool(Name name) const {
    int i = Param(name, AnimParamType::Bool);
    return i >= 0 && floats_[static_cast<size_t>(i)] != 0;
}

void Animator::SetInteger(Name name, int value) {
    // Stored as a float, which holds whole numbers exactly up to 16,777,216 in magnitude.
    if (int i = Param(name, AnimParamType::Int); i >= 0) floats_[static_cast<size_t>(i)] = static_cast<float>(value);
}

int Animator::GetInteger(Name name) const {
    int i = Param(name, AnimParamType::Int);
    return i < 0 ? 0 : static_cast<int>(floats_[static_cast<size_t>(i)]);
}

void Animator::SetTrigger(Name name) {
    if (int i = Param(name, AnimParamType::Trigger); i >= 0) floats_[static_cast<size_t>(i)] = 1;
}

void Animator::ResetTrigger(Name name) {
    if (int i = Param(name, AnimParamType::Trigger); i >= 0) floats_[static_cast<size_t>(i)] = 0;
}

bool Animator::GetTrigger(Name name) const {
    int i = Param(name, AnimParamType::Trigger);
    return i >= 0 && floats_[static_cast<size_t>(i)] != 0;
}

bool Animator::HasParameter(Name name) const { return Prepare() && bound_->FindParameter(name) >= 0; }

// --- layers and states -------------------------------------------------------------------------

int Animator::layerCount() const { return Prepare() ? static_cast<int>(runs_.size()) : 0; }

int Animator::GetLayerIndex(Name layer) const { return Prepare() ? bound_->FindLayer(layer) : -1; }

void Animator::SetLayerWeight(int layer, float weight) {
    if (!Prepare() || layer < 0 || layer >= static_cast<int>(runs_.size())) return;
    // Layer 0 keeps the value given here and GetLayerWeight returns it, but WritePose always shows
    // that layer at full weight.
    runs_[static_cast<size_t>(layer)].weight = math::Clamp01(weight);
}

float Animator::GetLayerWeight(int layer) const {
    if (!Prepare() || layer < 0 || layer >= static_cast<int>(runs_.size())) return 0;
    return runs_[static_cast<size_t>(layer)].weight;
}

Name Animator::CurrentState(int layer) const {
    if (!Prepare() || layer < 0 || layer >= static_cast<int>(runs_.size())) return {};
    return bound_->layers[static_cast<size_t>(layer)].states[static_cast<size_t>(runs_[static_cast<size_t>(layer)].current)].id;
}

Name Animator::NextState(int layer) const {
    if (!Prepare() || layer < 0 || layer >= static_cast<int>(runs_.size())) return {};
    const LayerRun& r = runs_[static_cast<size_t>(layer)];
    return r.next < 0 ? Name() : bound_->layers[static_cast<size_t>(layer)].states[static_cast<size_t>(r.next)].id;
}

bool Animator::IsInState(int layer, Name state) const { return !state.empty() && CurrentState(layer) == state; }

bool Animator::IsInTransition(int layer) const { return !NextState(layer).empty(); }

float Animator::NormalizedTime(int layer) const {
    if (!Prepare() || layer < 0 || layer >= static_cast<int>(runs_.size())) return 0;
    const LayerRun& r = runs_[static_cast<size_t>(layer)];
    const AnimState& s = bound_->layers[static_cast<size_t>(layer)].states[static_cast<size_t>(r.current)];
    // Counts passes as well as the position in the clip: 3 seconds played of a 2-second clip gives
    // 1.5.
    return static_cast<float>(r.time / bound_->clips[static_cast<size_t>(s.clip)].length);
}

void Animator::Play(Name state, int layer, float normalizedTime) {
    if (!Prepare() || layer < 0 || layer >= static_cast<int>(runs_.size())) return;
    const AnimLayer& l = bound_->layers[static_cast<size_t>(layer)];
    int s = l.FindState(state);
    if (s < 0) {
        if (FirstWarning(state, 1)) Warn("no state '" + state.str() + "' in layer '" + l.name + "'");
        return;
    }
    LayerRun& r = runs_[static_cast<size_t>(layer)];
    r.current = s;
    // Converts from clip lengths to seconds: 0.5 in a 2-second clip starts at 1 second.
    r.time = normalizedTime * bound_->clips[static_cast<size_t>(l.states[static_cast<size_t>(s)].clip)].length;
    r.fresh = true;
    // Drops a running blend, so the pose cuts straight to the new state. Parameters and set
    // triggers are left alone and may move the layer on again at the next step.
    r.next = -1;
}

// Tries the controller's bones, then the body bones, then a search of the hierarchy. The first two
// use stored references; the last walks the children on each call.
Transform* Animator::GetBoneTransform(Name bone) const {
    if (Prepare())
        for (size_t i = 0; i < bound_->bones.size(); ++i)
            if (bound_->bones[i] == bone.str())
                if (GameObject* go = bones_[i].object.get()) return &go->transform();
    for (int i = 0; i < kBodyBoneCount; ++i)
        if (bone.str() == kBodyBoneNames[i]) {
            int k = bodyBones_[static_cast<size_t>(i)];
            GameObject* go = k >= 0 ? bones_[static_cast<size_t>(k)].object.get() : nullptr;
            // A body bone name ends the lookup here, even when it was not bound or its object is
            // gone.
            return go ? &go->transform() : nullptr;
        }
    return FindBelow(transform(), bone.str());
}

// --- stepping -----------------------------------------------------------------------------------

float Animator::StateSpeed(const AnimState& s) const {
    float v = s.speed;
    if (s.speedParam >= 0) v *= floats_[static_cast<size_t>(s.speedParam)];
    // Negative products become 0, so states never play backwards: a speed of 1.5 with a parameter
    // of -1 holds the state still.
    return std::max(0.0f, v);
}

// All conditions must hold, and an empty list holds at once, leaving such a transition to its exit
// time, if it has one. Equals and NotEqual compare floats exactly, which suits ints and bools
// better than damped values.
bool Animator::ConditionsHold(const AnimTransition& t) const {
    for (const AnimCondition& c : t.conditions) {
        float v = floats_[static_cast<size_t>(c.param)];
        bool ok = false;
        switch (c.op) {
            case AnimCondOp::If: ok = v != 0; break;
            case AnimCondOp::IfNot: ok = v == 0; break;
            case AnimCondOp::Greater: ok = v > c.threshold; break;
            case AnimCondOp::Less: ok = v < c.threshold; break;
            case AnimCondOp::Equals: ok = v == c.threshold; break;
            case AnimCondOp::NotEqual: ok = v != c.threshold; break;
        }
        if (!ok) return false;
    }
    return true;
}

// Takes a transition: uses up its triggers, settles any blend still running, then either cuts to
// the target or starts a new blend. No play time is spent here; StepLayer does that.
void Animator::Begin(LayerRun& r, const AnimTransition& t) {
    // Clearing the triggers now keeps StepLayer from firing on the same one again in its next
    // pass, or on a later layer within the same step.
    for (const AnimCondition& c : t.conditions)
        if (bound_->parameters[static_cast<size_t>(c.param)].type == AnimParamType::Trigger)
            floats_[static_cast<size_t>(c.param)] = 0;
    if (r.next >= 0) {
        // Interrupted blend: the state being entered becomes the one being left.
        r.current = r.next;
        // Time and freshness move along with the state, so it plays on from where it was and its
        // start events are neither lost nor sent twice. The state that was being left drops out of
        // the pose at once.
        r.time = r.nextTime;
        r.fresh = r.nextFresh;
        r.next = -1;
    }
    // A zero duration must not open a blend, since `elapsed / duration` is computed while `next`
    // is set.
    if (t.duration <= 0) {
        r.current = t.to;
        r.time = 0;
        r.fresh = true;
        return;
    }
    r.next = t.to;
    r.nextTime = 0;
    r.nextFresh = true;
    r.elapsed = 0;
    r.duration = t.duration;
}

// Plays one state over an interval: collects the events passed, moves its time on and, on layer 0
// only, adds its share of root motion. `time` and `fresh` refer to either the current or the next
// fields of the layer's run. When `endAt` is not negative it replaces the time computed from `dt`.
void Animator::AdvanceState(int layer, int state, double& time, bool& fresh, double dt, float blendWeight,
                            double endAt) {
    const AnimState& s = bound_->layers[static_cast<size_t>(layer)].states[static_cast<size_t>(state)];
    const AnimClip& clip = bound_->clips[static_cast<size_t>(s.clip)];
    double t0 = time;
    // An exit lands exactly on its time, so an event sitting there is not lost to rounding.
    double t1 = endAt >= 0 ? endAt : t0 + dt * StateSpeed(s);
    scratchEvents_.clear();
    clip.EventsPassed(t0, t1, fresh, scratchEvents_);
    // Events are kept by address inside the bound controller's clips, so they are valid only for
    // that controller; Bind empties the list and DispatchEvents watches for a change.
    for (int e : scratchEvents_) pending_.push_back({&clip.events[static_cast<size_t>(e)]});
    fresh = false;
    time = t1;
    if (layer == 0) {
        double played = clip.PlayingTime(t0, t1);
        // During a blend both states add here with weights that sum to 1, so the displacement
        // crosses over from one clip's velocity to the other's.
        rootLocal_ += clip.rootVelocity * static_cast<float>(played * blendWeight);
        rootTurn_ += clip.rootTurn * static_cast<float>(played * blendWeight);
    }
}

// Spends `dt` on one layer, possibly across several states. Each pass takes a transition that is
// due now, finishes or continues a blend, or plays up to the next exit time; time left over goes
// to the next pass, so a long frame goes through the same exits as several short ones.
void Animator::StepLayer(int layer, double dt) {
    const AnimLayer& l = bound_->layers[static_cast<size_t>(layer)];
    LayerRun& r = runs_[static_cast<size_t>(layer)];
    double remaining = dt;
    constexpr double kInf = std::numeric_limits<double>::infinity();
    for (int guard = 0; guard < 32; ++guard) {
        // Any-state transitions first; they may also cut into a running blend.
        const AnimTransition* now = nullptr;
        // While blending, the state being entered counts as the present one. An any-state
        // transition to it therefore does not restart the blend on each pass, unless toSelf is
        // set.
        int here = r.next >= 0 ? r.next : r.current;
        for (const AnimTransition& t : l.anyState)
            if ((t.to != here || t.toSelf) && ConditionsHold(t)) {
                now = &t;
                break;
            }
        if (!now && r.next >= 0) {
            // Blend time follows the animator's speed but not the speed of the two states. The
            // step stops at the blend's end so that the rest can be played by the new state alone.
            double step = std::min(remaining, r.duration - r.elapsed);
            // The weight at the middle of the step is the average of a linear fade over it. With
            // duration 0.2, elapsed 0.05 and step 0.05 it is 0.075 / 0.2 = 0.375, so splitting a
            // blend into frames does not change its total root motion at constant velocity.
            float w = static_cast<float>(math::Clamp01(static_cast<float>((r.elapsed + step * 0.5) / r.duration)));
            AdvanceState(layer, r.current, r.time, r.fresh, step, 1 - w);
            AdvanceState(layer, r.next, r.nextTime, r.nextFresh, step, w);
            r.elapsed += step;
            remaining -= step;
            // The tolerance closes a blend whose summed steps fall short of the duration only by
            // rounding.
            if (r.elapsed >= r.duration - 1e-9) {
                r.current = r.next;
                r.time = r.nextTime;
                r.fresh = r.nextFresh;
                r.next = -1;
                continue;  // the new state may leave again within this step
            }
            return;
        }
        const AnimState& s = l.states[static_cast<size_t>(r.current)];
        const double len = bound_->clips[static_cast<size_t>(s.clip)].length;
        const bool loop = bound_->clips[static_cast<size_t>(s.clip)].loop;
        const double speedNow = StateSpeed(s);
        const AnimTransition* later = nullptr;
        double wait = kInf;
        double exitAt = -1;
        if (!now)
            for (const AnimTransition& t : s.transitions) {
                // Conditions are tested with the values of this moment; one that fails now is not
                // considered for an exit later in this pass.
                if (!ConditionsHold(t)) continue;
                if (!t.hasExitTime) {
                    now = &t;
                    break;
                }
                // Play time at which the exit comes: every pass for a looping state below 1.
                double at = t.exitTime * len;
                if (loop && t.exitTime < 1) {
                    // Finds the first exit point not yet passed. With a 2-second clip, exitTime
                    // 0.75 and 3.9 seconds played, the first exit is at 1.5, ceil(2.4 / 2) = 2
                    // passes are added and the exit comes at 5.5. The small subtraction keeps a
                    // time of exactly 3.5 on its own exit instead of the next.
                    double passes = std::ceil((r.time - at) / len - 1e-9);
                    at += std::max(0.0, passes) * len;
                }
                // Turns clip time into layer time: 1.6 seconds of clip at speed 2 is a wait of
                // 0.8. An exit already behind, as for a clip that does not loop, is due at once;
                // at speed 0 one still ahead never comes.
                double w = at <= r.time + 1e-9 ? 0 : (speedNow > 0 ? (at - r.time) / speedNow : kInf);
                if (w <= 0) {
                    now = &t;
                    break;
                }
                // Strictly less, so of two transitions leaving at the same moment the one listed
                // first is taken.
                if (w < wait) {
                    wait = w;
                    later = &t;
                    exitAt = at;
                }
            }
        if (now) {
            Begin(r, *now);
            continue;
        }
        const bool exits = later && wait <= remaining;
        // Plays only up to the exit, so the remainder of the frame belongs to the state or blend
        // that follows.
        double step = exits ? wait : remaining;
        AdvanceState(layer, r.current, r.time, r.fresh, step, 1, exits ? exitAt : -1);
        remaining -= step;
        if (exits) {
            Begin(r, *later);
            if (remaining > 0) continue;
        }
        return;
    }
    // Transitions that keep firing at zero duration: play on rather than loop forever.
    if (remaining > 0) AdvanceState(layer, r.current, r.time, r.fresh, remaining, 1);
}

void Animator::Advance(float dt) {
    if (!StartAdvance()) return;
    AdvancePose(dt);
    FinishAdvance(dt);
}

bool Animator::StartAdvance() { return Prepare() && isActiveAndEnabled(); }

void Animator::AdvancePose(float dt) {
    // Also discards events left from a step whose finish was skipped because the object was
    // switched off.
    pending_.clear();
    rootLocal_ = Vec3(0);
    rootTurn_ = 0;
    // Negative time or speed counts as zero. A zero step still runs the layers, so transitions can
    // fire while playback is held.
    double step = static_cast<double>(std::max(0.0f, dt)) * std::max(0.0f, speed);
    for (int i = 0; i < static_cast<int>(runs_.size()); ++i) StepLayer(i, step);
    WritePose();
}

void Animator::FinishAdvance(float dt) {
    // Switched off by another character's event since its pose was taken: it stays as posed.
    if (!isActiveAndEnabled()) return;
    // Move and IK callbacks may destroy this Animator, so the reference is tested after each stage
    // before a member is touched again.
    Ref<Animator> self(this);
    ApplyRootMotion(dt);
    if (!self) return;
    RunIK();
    if (!self) return;
    DispatchEvents();
}

// True when finishing cannot reach beyond this character: no active behaviour takes the move
// callback, and those with an IK callback report that it stays on this transform. Disabled
// behaviours are passed over because they are not called.
bool Animator::FinishesAlone() const {
    for (Behaviour* b : gameObject().behaviours()) {
        const auto callbacks = b->classInfo().callbacks;
        if (!(callbacks & (kCbAnimatorMove | kCbAnimatorIK)) || !b->isActiveAndEnabled()) continue;
        if (callbacks & kCbAnimatorMove) return false;
        if (!b->IKStaysOn(transform())) return false;
    }
    return true;
}

// Meant to follow a true FinishesAlone, which has ruled out active move callbacks, so no self
// reference is checked between the two stages.
void Animator::FinishMotion(float dt) {
    if (!isActiveAndEnabled()) return;
    ApplyRootMotion(dt);
    RunIK();
}

void Animator::FinishEvents() {
    // Switched off by another character's event since: its events are dropped, as FinishAdvance does.
    if (isActiveAndEnabled()) DispatchEvents();
}

// Builds the pose from the rest pose upward: each layer's states are mixed first, then laid over
// the result of the layers below by layer weight. Layers replace rather than add, so their order
// matters.
void Animator::WritePose() {
    const size_t n = bones_.size();
    for (size_t i = 0; i < n; ++i) {
        outPos_[i] = bones_[i].restPosition;
        outRot_[i] = bones_[i].restRotation;
    }
    for (size_t li = 0; li < runs_.size(); ++li) {
        const LayerRun& r = runs_[li];
        float layerWeight = li == 0 ? 1.0f : r.weight;
        if (layerWeight <= 0) continue;  // its pose does not show; its events were collected
        // Zero marks a bone as untouched in this layer. The position and rotation buffers are not
        // cleared, so their old contents count only once a weight is above zero.
        std::fill(layerPosW_.begin(), layerPosW_.end(), 0.0f);
        std::fill(layerRotW_.begin(), layerRotW_.end(), 0.0f);
        const AnimLayer& l = bound_->layers[li];
        float blend = r.next >= 0 ? math::Clamp01(static_cast<float>(r.elapsed / r.duration)) : 0.0f;
        auto sample = [&](int state, double time, float w) {
            if (w <= 0) return;
            const AnimClip& clip = bound_->clips[static_cast<size_t>(l.states[static_cast<size_t>(state)].clip)];
            float t = clip.Local(time);
            for (const BoneTrack& tr : clip.tracks) {
                auto b = static_cast<size_t>(tr.bone);
                if (!tr.position.empty()) {
                    Vec3 p = SampleKeys(tr.position, t);
                    float total = layerPosW_[b] + w;
                    // A running weighted average: the first sample is taken whole, the next pulls
                    // by its share of the total. At weights 0.75 and 0.25 the second lerp uses
                    // 0.25 / 1.
                    layerPos_[b] = layerPosW_[b] > 0 ? math::Lerp(layerPos_[b], p, w / total) : p;
                    layerPosW_[b] = total;
                }
                if (!tr.rotation.empty()) {
                    Quat q = SampleKeys(tr.rotation, t);
                    float total = layerRotW_[b] + w;
                    layerRot_[b] = layerRotW_[b] > 0 ? math::Slerp(layerRot_[b], q, w / total) : q;
                    layerRotW_[b] = total;
                }
            }
        };
        sample(r.current, r.time, 1 - blend);
        if (r.next >= 0) sample(r.next, r.nextTime, blend);
        // A bone only some of the layer's states animate fades in and out with them.
        for (size_t b = 0; b < n; ++b) {
            // If only the entering state moves this bone, at blend 0.25 in a layer of weight 0.5,
            // it goes 0.125 of the way from the pose below to the clip's pose.
            if (layerPosW_[b] > 0) outPos_[b] = math::Lerp(outPos_[b], layerPos_[b], layerWeight * layerPosW_[b]);
            if (layerRotW_[b] > 0) outRot_[b] = math::Slerp(outRot_[b], layerRot_[b], layerWeight * layerRotW_[b]);
        }
    }
    for (size_t i = 0; i < n; ++i)
        if (GameObject* go = bones_[i].object.get()) go->transform().SetLocalPositionAndRotation(outPos_[i], outRot_[i]);
}

void Animator::ApplyRootMotion(float dt) {
    Transform& t = transform();
    // The displacement was gathered in the object's own frame and is turned by its rotation before
    // this step's turn is applied. All three values are set before the callbacks, so
    // OnAnimatorMove can read them.
    deltaPosition_ = t.rotation() * rootLocal_;
    deltaRotation_ = math::AngleAxis(rootTurn_, math::Up);
    // Divided by the unscaled `dt`, so the playback speed shows in the velocity.
    velocity_ = dt > 0 ? deltaPosition_ / dt : Vec3(0);
    // A behaviour answering the move callback takes the displacement instead.
    Ref<Animator> self(this);
    GameObject& go = gameObject();
    bool handled = false;
    // Walks by index and reads the size again each time, because a callback may add or remove
    // behaviours.
    for (size_t i = 0; i < go.behaviours().size(); ++i) {
        Behaviour* b = go.behaviours()[i];
        if (!(b->classInfo().callbacks & kCbAnimatorMove) || !b->isActiveAndEnabled()) continue;
        handled = true;
        b->OnAnimatorMove();
        if (!self) return;
    }
    // One active move callback is enough to suppress the built-in motion, even with
    // applyRootMotion on.
    if (handled || !applyRootMotion) return;
    t.SetPosition(t.position() + deltaPosition_);
    // Normalizing keeps rounding from building up in the rotation over many frames.
    t.SetRotation(glm::normalize(deltaRotation_ * t.rotation()));
}

// RunIK resets all goals before it calls the behaviours, so values set outside OnAnimatorIK do not
// reach the solver.
void Animator::SetIKPosition(IKGoal g, const Vec3& p) { goals_[static_cast<size_t>(g)].position = p; }
void Animator::SetIKRotation(IKGoal g, const Quat& q) { goals_[static_cast<size_t>(g)].rotation = q; }
void Animator::SetIKPositionWeight(IKGoal g, float w) { goals_[static_cast<size_t>(g)].positionWeight = math::Clamp01(w); }
void Animator::SetIKRotationWeight(IKGoal g, float w) { goals_[static_cast<size_t>(g)].rotationWeight = math::Clamp01(w); }
Vec3 Animator::GetIKPosition(IKGoal g) const { return goals_[static_cast<size_t>(g)].position; }
Quat Animator::GetIKRotation(IKGoal g) const { return goals_[static_cast<size_t>(g)].rotation; }
float Animator::GetIKPositionWeight(IKGoal g) const { return goals_[static_cast<size_t>(g)].positionWeight; }
float Animator::GetIKRotationWeight(IKGoal g) const { return goals_[static_cast<size_t>(g)].rotationWeight; }
void Animator::SetLookAtPosition(const Vec3& p) { lookAt_ = p; }
void Animator::SetLookAtWeight(float weight, float body, float head, float eyes, float clamp) {
    lookWeight_ = math::Clamp01(weight);
    lookBody_ = math::Clamp01(body);
    lookHead_ = math::Clamp01(head);
    lookEyes_ = math::Clamp01(eyes);
    lookClamp_ = math::Clamp01(clamp);
}

// Resets the goals, lets behaviours fill them in once per layer with an IK pass, then solves once.
// The layers share one set of goals, so a later callback overrides an earlier one.
void Animator::RunIK() {
    GameObject& go = gameObject();
    bool any = false;
    for (Behaviour* b : go.behaviours()) any |= (b->classInfo().callbacks & kCbAnimatorIK) != 0;
    if (!any) return;
    for (size_t g = 0; g < goals_.size(); ++g) {
        // Goals start on the animated pose, at weight 0, every step.
        int end = bodyBones_[static_cast<size_t>(kLimbs[g][2])];
        GameObject* endGo = end >= 0 ? bones_[static_cast<size_t>(end)].object.get() : nullptr;
        goals_[g] = Goal{};
        if (endGo) {
            // Starting from the animated pose means that a behaviour raising only a weight holds
            // the limb where the clip put it.
            goals_[g].position = endGo->transform().position();
            goals_[g].rotation = endGo->transform().rotation();
        }
    }
    lookWeight_ = 0;
    Ref<Animator> self(this);
    for (size_t li = 0; li < runs_.size(); ++li) {
        if (!bound_->layers[li].ikPass) continue;
        for (size_t i = 0; i < go.behaviours().size(); ++i) {
            Behaviour* b = go.behaviours()[i];
            if (!(b->classInfo().callbacks & kCbAnimatorIK) || !b->isActiveAndEnabled()) continue;
            b->OnAnimatorIK(static_cast<int>(li));
            if (!self) return;
        }
    }
    auto bone = [&](BodyBone k) -> Transform* {
        int i = bodyBones_[static_cast<size_t>(k)];
        GameObject* g = i >= 0 ? bones_[static_cast<size_t>(i)].object.get() : nullptr;
        return g ? &g->transform() : nullptr;
    };
    if (lookWeight_ > 0) {
        // A clamp of 0.25 leaves 135 degrees of turn.
        float maxDeg = 180.0f * (1 - lookClamp_);
        // Looking comes before the limbs, so that where the arms hang below the chest, the hands
        // are solved after it has turned.
        if (Transform* chest = bone(kSpine3)) ik::LookAt(*chest, lookAt_, lookWeight_ * lookBody_, maxDeg);
        if (Transform* head = bone(kHead)) ik::LookAt(*head, lookAt_, lookWeight_ * lookHead_, maxDeg);
    }
    for (size_t g = 0; g < goals_.size(); ++g) {
        const Goal& goal = goals_[g];
        Transform* upper = bone(kLimbs[g][0]);
        Transform* middle = bone(kLimbs[g][1]);
        Transform* end = bone(kLimbs[g][2]);
        // A limb needs all three bones; with one absent its rotation goal is skipped too.
        if (!upper || !middle || !end) continue;
        if (goal.positionWeight > 0) ik::SolveTwoBone(*upper, *middle, *end, goal.position, goal.positionWeight);
        // Applied after the two-bone solve, which turns the bones above the end and would carry a
        // rotation set earlier along with them.
        if (goal.rotationWeight > 0)
            end->SetRotation(math::Slerp(end->rotation(), goal.rotation, goal.rotationWeight));
    }
}

// Sends the collected events in layer order. A handler may destroy the object or swap the
// controller, so both are checked before each event and the remaining ones are dropped in that
// case.
void Animator::DispatchEvents() {
    Ref<Animator> self(this);
    Ref<GameObject> owner(&gameObject());
    const AnimatorController* from = bound_;
    // The size is read every time because a handler calling Rebind empties the list, which ends
    // the loop.
    for (size_t i = 0; i < pending_.size(); ++i) {
        const AnimEvent& e = *pending_[i].event;
        GameObject* go = owner.get();
        if (!go || !self || bound_ != from) return;
        Arg arg;
        switch (e.kind) {
            case AnimEvent::Kind::Int: arg = Arg(e.intValue); break;
            case AnimEvent::Kind::Float: arg = Arg(e.floatValue); break;
            case AnimEvent::Kind::String: arg = Arg(std::string_view(e.text)); break;
            case AnimEvent::Kind::Object: {
                // Empty text or "." passes the object itself; other text is looked up below it,
                // and a name not found passes a null reference.
                Transform* t = e.text.empty() || e.text == "." ? &go->transform() : FindBelow(go->transform(), e.text);
                arg = Arg(Ref<GameObject>(t ? &t->gameObject() : nullptr));
                break;
            }
            default: break;
        }
        // A missing receiver is reported once per function name, and only while the object is
        // active after the call.
        if (!go->SendMessage(e.function, arg) && go->activeInHierarchy() && FirstWarning(e.function, 2)) Warn("no receiver for the event '" + e.function.str() + "'");
    }
    if (self) pending_.clear();
}

}  // namespace rescate
