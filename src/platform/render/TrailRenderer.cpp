/*
 * Records the object's path in a ring buffer of timed points and draws it as a ribbon. LateUpdate
 * drops expired points, then adds the current position if it is far enough from the last;
 * BuildGeometry reads from newest to oldest. head_ marks the oldest point, count_ how many are in
 * use.
 */
#include "platform/render/TrailRenderer.h"

#include "platform/core/Reflect.h"
#include "platform/core/World.h"
#include "platform/render/LineRenderer.h"

namespace rescate {

RESCATE_REFLECT(TrailRenderer) {
    r.field("time", &TrailRenderer::time);
    r.field("minVertexDistance", &TrailRenderer::minVertexDistance);
    r.field("startWidth", &TrailRenderer::startWidth);
    r.field("endWidth", &TrailRenderer::endWidth);
    r.field("startColor", &TrailRenderer::startColor);
    r.field("endColor", &TrailRenderer::endColor);
    r.field("emitting", &TrailRenderer::emitting);
    r.message<&TrailRenderer::Clear>("Clear");
}

void TrailRenderer::Clear() { head_ = count_ = 0; }

void TrailRenderer::OnEnable() {
    Renderer::OnEnable();
    Clear();
}

void TrailRenderer::Push(const Vec3& p, float now) {
    // When full, the oldest point gives up its slot: with head_ 5, head_ becomes 6, count_ 255,
    // and the write goes to (6 + 255) % 256 = 5.
    if (count_ == kCapacity) {
        head_ = (head_ + 1) % kCapacity;
        --count_;
    }
    points_[static_cast<size_t>((head_ + count_) % kCapacity)] = {p, now};
    ++count_;
}

void TrailRenderer::LateUpdate() {
    float now = world().time().time;
    // Runs before the emitting test so that a stopped trail still shrinks away.
    while (count_ > 0 && now - At(0).born > time) {
        head_ = (head_ + 1) % kCapacity;
        --count_;
    }
    if (!emitting) return;
    Vec3 p = transform().position();
    if (count_ == 0 || math::Distance(At(count_ - 1).position, p) >= minVertexDistance) Push(p, now);
}

bool TrailRenderer::BuildGeometry(DynamicGeometry& out, const ViewInfo& view, Vec3& sortPoint) {
    // The newest end follows the object itself, so the trail never lags a frame behind.
    Vec3 head = transform().position();
    // While emitting, the live position is an extra point: count_ 3 gives n 4, read as head,
    // At(2), At(1), At(0).
    int n = count_ + (emitting ? 1 : 0);
    if (n < 2) return false;
    sortPoint = head;
    auto point = [&](int i) { return i < count_ ? At(count_ - 1 - i).position : head; };
    // Reverse order: index 0 is the head (start width and colour).
    auto point0 = [&](int i) { return emitting ? (i == 0 ? head : At(count_ - i).position) : point(i); };
    return BuildRibbon(
        out, view, n, point0, [&](float f) { return math::LerpUnclamped(startWidth, endWidth, f); },
        [&](float f) { return math::Lerp(startColor, endColor, f); });
}

}  // namespace rescate
