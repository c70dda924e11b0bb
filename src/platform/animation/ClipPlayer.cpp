/*
 * Plays one clip at a time by sampling its keys straight onto bones found by name. PlayClip picks
 * the clip and binds the bones; Advance then moves the clock, poses those bones and sends the
 * events that were passed. bound_ records which controller bones_ and playing_ came from, so
 * Advance checks it before using either.
 */
#include "platform/animation/ClipPlayer.h"

#include <algorithm>

#include "platform/animation/AnimationSystem.h"
#include "platform/core/Log.h"
#include "platform/core/Reflect.h"
#include "platform/core/World.h"

namespace rescate {

RESCATE_REFLECT(ClipPlayer) {
    using C = ClipPlayer;
    r.field("clips", &C::clips)
        .field("clip", &C::clip)
        .field("playAutomatically", &C::playAutomatically)
        .field("speed", &C::speed);
    r.message<&C::Play>("Play").message<&C::PlayClip>("PlayClip").message<&C::Stop>("Stop");
}

namespace {
// A name with a slash is handed to Transform::Find as a path, unless it contains "..". A plain
// name is searched depth first among the descendants, t itself excluded, and the first match wins.
Transform* FindBone(Transform& t, std::string_view name) {
    if (name.find('/') != std::string_view::npos) return name.find("..") == std::string_view::npos ? t.Find(name) : nullptr;
    for (Transform* c : t.children()) {
        if (c->gameObject().name() == name) return c;
        if (Transform* deep = FindBone(*c, name)) return deep;
    }
    return nullptr;
}
}  // namespace

void ClipPlayer::Awake() { AnimationSystem::Of(world()).Add(*this); }

void ClipPlayer::Start() {
    if (playAutomatically && !playing_) Play();
}

const AnimClip* ClipPlayer::Resolve(Name n) const {
    const AnimatorController* c = clips.get();
    if (!c) return nullptr;
    if (n.empty()) return c->clips.empty() ? nullptr : &c->clips.front();
    return c->FindClip(n);
}

void ClipPlayer::Play() {
    if (!PlayClip(clip.empty() ? std::string_view() : std::string_view(clip.str()))) return;
}

bool ClipPlayer::PlayClip(std::string_view name) {
    const AnimatorController* c = clips.get();
    const AnimClip* found = Resolve(name.empty() ? Name() : Name(name));
    if (!found) {
        Log::Warn("ClipPlayer on '" + gameObject().name() + "': no clip '" + std::string(name) + "'" +
                  (c ? " in " + c->path() : std::string(" (no clips set)")));
        return false;
    }
    // Bones are looked up again only when the controller changes. bones_ keeps the order of
    // c->bones, with null for a bone that was not found, because each track's bone number indexes
    // into it.
    if (c != bound_) {
        bound_ = c;
        bones_.clear();
        for (const std::string& b : c->bones) {
            Transform* t = FindBone(transform(), b);
            bones_.push_back(t ? &t->gameObject() : nullptr);
        }
    }
    playing_ = found;
    time_ = 0;
    fresh_ = true;
    return true;
}

void ClipPlayer::Stop() { playing_ = nullptr; }

void ClipPlayer::Advance(float dt) {
    if (!playing_ || !isActiveAndEnabled()) return;
    if (clips.get() != bound_) {  // the clips were swapped under a playing clip
        playing_ = nullptr;
        return;
    }
    const AnimClip& clip = *playing_;
    double t0 = time_;
    time_ += static_cast<double>(std::max(0.0f, dt)) * std::max(0.0f, speed);
    events_.clear();
    // fresh_ is true only for the first advance after PlayClip, which lets EventsPassed tell a
    // start from a continuation at the same t0.
    clip.EventsPassed(t0, time_, fresh_, events_);
    fresh_ = false;
    float local = clip.Local(time_);
    for (const BoneTrack& tr : clip.tracks) {
        GameObject* go = bones_[static_cast<size_t>(tr.bone)].get();
        if (!go) continue;
        Transform& t = go->transform();
        if (!tr.position.empty()) t.SetLocalPosition(SampleKeys(tr.position, local));
        if (!tr.rotation.empty()) t.SetLocalRotation(SampleKeys(tr.rotation, local));
    }
    // The final pose is already written. Clearing playing_ before the events go out lets a handler
    // start another clip without having it cancelled here.
    if (!clip.loop && time_ >= clip.length) playing_ = nullptr;
    // A handler may destroy this component or its object, so both are held as handles and checked
    // before each event.
    Ref<ClipPlayer> self(this);
    Ref<GameObject> owner(&gameObject());
    for (int e : events_) {
        GameObject* go = owner.get();
        if (!go || !self) return;
        const AnimEvent& ev = clip.events[static_cast<size_t>(e)];
        Arg arg;
        if (ev.kind == AnimEvent::Kind::Int) arg = Arg(ev.intValue);
        else if (ev.kind == AnimEvent::Kind::Float) arg = Arg(ev.floatValue);
        else if (ev.kind == AnimEvent::Kind::String) arg = Arg(std::string_view(ev.text));
        else if (ev.kind == AnimEvent::Kind::Object) {
            Transform* t = ev.text.empty() || ev.text == "." ? &go->transform() : FindBone(go->transform(), ev.text);
            arg = Arg(Ref<GameObject>(t ? &t->gameObject() : nullptr));
        }
        go->SendMessage(ev.function, arg);
    }
}

}  // namespace rescate
