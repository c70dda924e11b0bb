#pragma once
// An animator controller: parameters, layers with a state machine each, and the clips the
// states play. Loaded from assets/animation/*.json (format: assets/animation/README.md) and
// shared for the run; every Animator that names it keeps its own parameter values and states.
#include <memory>

#include <nlohmann/json_fwd.hpp>

#include <string>
#include <vector>

#include "platform/animation/AnimClip.h"
#include "platform/core/Asset.h"
#include "platform/core/Names.h"

namespace rescate {

enum class AnimParamType { Float, Int, Bool, Trigger };

struct AnimParameter {
    std::string name;
    Name id;
    AnimParamType type = AnimParamType::Float;
    float defaultFloat = 0;
    int defaultInt = 0;
    bool defaultBool = false;  // bools and triggers
};

enum class AnimCondOp { If, IfNot, Greater, Less, Equals, NotEqual };

struct AnimCondition {
    int param = -1;  // index into the controller's parameters
    AnimCondOp op = AnimCondOp::If;
    float threshold = 0;
};

struct AnimTransition {
    int to = -1;  // state index in the same layer
    std::vector<AnimCondition> conditions;  // all must hold; triggers among them are consumed
    bool hasExitTime = false;
    float exitTime = 1;    // normalised time of the source state (1 = its end)
    float duration = 0;    // seconds of cross-fade; 0 switches at once
    bool toSelf = false;   // any-state transitions: may restart the state it is already in
};

struct AnimState {
    std::string name;
    Name id;
    int clip = -1;        // index into the controller's clips
    float speed = 1;      // playback speed factor
    int speedParam = -1;  // a float parameter that multiplies `speed`, or -1
    std::vector<AnimTransition> transitions;  // tried in order
};

struct AnimLayer {
    std::string name;
    Name id;
    float weight = 1;     // initial weight [0..1]; layer 0 always shows fully
    bool ikPass = false;  // calls OnAnimatorIK(layer) on the object's behaviours
    int defaultState = 0;
    std::vector<AnimState> states;
    std::vector<AnimTransition> anyState;  // tried before the current state's own

    int FindState(Name n) const;
};

// The raw text of one top-level block of the controller file, kept until OnLoaded reads it.
struct AnimatorSource {
    std::shared_ptr<const nlohmann::json> json;  // null until the file names the block
};

class AnimatorController : public Asset {
    RESCATE_CLASS(AnimatorController, Asset)
public:
    std::vector<AnimParameter> parameters;
    std::vector<AnimLayer> layers;
    std::vector<AnimClip> clips;
    std::vector<std::string> bones;  // every bone name some clip animates; tracks index this

    // Replaces the definition with `doc` (the whole file). Bad data throws one LoadError that
    // names this controller's path, the layer and state, the field and what was expected.
    // Call it before any Animator plays the controller (the asset loader does).
    void Load(const nlohmann::json& doc);

    int FindParameter(Name n) const;
    int FindLayer(Name n) const;
    // A clip by name: a named clip of the file, else the clip of the first state of that name.
    const AnimClip* FindClip(Name n) const;

    bool OnLoaded(std::string& error) override;

    AnimatorSource sourceParameters, sourceClips, sourceLayers;
    std::string comment;
};

}  // namespace rescate
