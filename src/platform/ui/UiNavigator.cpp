/*
 * Keeps one focus among the selectables below a scope and turns input into moves and presses of
 * it. While enabled, a navigator is registered with the UI system, which calls Drive on the
 * leading one. Drive reduces keys, d-pad and stick to one direction; Move then changes a slider's
 * value or lets Step pick the next selectable, from `order` or by screen distance. The focus is
 * held through a Ref and filled again by EnsureFocus once its object is gone.
 */
#include "platform/ui/UiNavigator.h"

#include <cmath>

#include "platform/core/Reflect.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/ui/Button.h"
#include "platform/ui/Slider.h"
#include "platform/ui/UiSystem.h"

namespace rescate::ui {

RESCATE_REFLECT(UiNavigator) {
    using C = UiNavigator;
    r.field("firstSelected", &C::firstSelected)
        .field("scope", &C::scope)
        .field("order", &C::order)
        .field("onBack", &C::onBack)
        .field("moveHorizontal", &C::moveHorizontal)
        .field("moveVertical", &C::moveVertical)
        .field("pad", &C::pad)
        .field("submitButton", &C::submitButton)
        .field("repeatDelay", &C::repeatDelay)
        .field("repeatInterval", &C::repeatInterval)
        .field("sliderStep", &C::sliderStep)
        .message<&C::Submit>("Submit")
        .message<&C::Back>("Back");
}

namespace {
// A stick pushed past this counts as a direction (half way, well clear of drift).
constexpr float kStickPush = 0.5f;

bool Horizontal(const Slider& s) {
    return s.direction == SliderDirection::LeftToRight || s.direction == SliderDirection::RightToLeft;
}
}  // namespace

void UiNavigator::OnEnable() {
    UiSystem::Of(world()).AddNavigator(*this);
    // With nothing held, a direction key already down when the panel opens counts as a fresh press
    // in the next Drive.
    held_ = {0, 0};
}

void UiNavigator::OnDisable() {
    if (auto* ui = world().system<UiSystem>()) ui->RemoveNavigator(*this);
}

void UiNavigator::OnDestroy() {
    // The system stores plain pointers, so the entry must not outlive this object; removing one
    // that is already gone does nothing.
    if (auto* ui = world().system<UiSystem>()) ui->RemoveNavigator(*this);
}

GameObject& UiNavigator::Scope() const {
    GameObject* s = scope.get();
    return s ? *s : gameObject();
}

void UiNavigator::Candidates(std::vector<Selectable*>& out) const {
    out.clear();
    Scope().GetComponentsInChildren(out);
    std::erase_if(out, [](const Selectable* s) { return !s->Navigable(); });
}

void UiNavigator::Focus(Selectable* s) {
    // Null clears the focus. A selectable outside the scope is ignored and the old focus stays, so
    // callers may pass whatever lies under the pointer.
    if (!s || s->gameObject().transform().IsChildOf(Scope().transform())) focus_ = Ref<Selectable>(s);
}

Selectable* UiNavigator::EnsureFocus() {
    // A focused button hidden or disabled for now (Play over a locked soldier) keeps the
    // focus: moving steps on from where it was, and it is back in focus when it returns.
    if (Selectable* f = focus_.get()) return f;
    Selectable* pick = nullptr;
    if (Selectable* f = firstSelected.get(); f && f->Navigable()) pick = f;
    for (size_t i = 0; !pick && i < order.size(); ++i)
        if (Selectable* s = order[i].get(); s && s->Navigable()) pick = s;
    if (!pick) {
        Candidates(scratch_);
        if (!scratch_.empty()) pick = scratch_.front();
    }
    Focus(pick);
    // Read back instead of returning `pick`: Focus turns down one outside the scope, and the
    // result is then null.
    return focus_.get();
}

// When `order` lists `from`, it alone decides, even if a selectable off the list lies that way.
// Otherwise positions on screen decide.
bool UiNavigator::Step(Selectable& from, Vec2 dir) {
    if (!order.empty()) {
        int n = static_cast<int>(order.size());
        int at = -1;
        for (int i = 0; i < n; ++i)
            if (order[static_cast<size_t>(i)].get() == &from) at = i;
        if (at >= 0) {
            int step = dir.x > 0 || dir.y < 0 ? 1 : -1;
            for (int k = 1; k < n; ++k) {
                // Adding n keeps the index in range when stepping back: with n = 4, at = 0 and
                // step = -1, the first remainder is -1, which becomes 3.
                Selectable* s = order[static_cast<size_t>(((at + step * k) % n + n) % n)].get();
                if (s && s->Navigable()) {
                    Focus(s);
                    return true;
                }
            }
            return false;
        }
    }
    // The nearest that way, a sideways offset counting double so a straight line wins.
    Candidates(scratch_);
    const Vec2 c = from.screenRect().center();
    Selectable* best = nullptr;
    float bestCost = 0;
    for (Selectable* s : scratch_) {
        if (s == &from) continue;
        Vec2 d = s->screenRect().center() - c;
        float along = d.x * dir.x + d.y * dir.y;
        // Drops whatever is level with `from` or behind it, measured between centres.
        if (along <= 0.5f) continue;
        float across = std::fabs(d.x * dir.y - d.y * dir.x);
        // Moving right, an offset of (100, 40) costs 100 + 2 * 40 = 180, so one at (150, 0) with
        // cost 150 wins. On a tie the earlier candidate stays.
        float cost = along + 2 * across;
        if (!best || cost < bestCost) best = s, bestCost = cost;
    }
    if (!best) return false;
    Focus(best);
    return true;
}

bool UiNavigator::Move(Vec2 dir) {
    // Has to be read before EnsureFocus, which may set the focus.
    bool had = focus_.alive();
    Selectable* f = EnsureFocus();
    if (!f) return false;
    if (!had) return true;  // the first press shows where the focus is
    if (auto* slider = dynamic_cast<Slider*>(f); slider && slider->Navigable() && Horizontal(*slider) && dir.x != 0) {
        // On a right-to-left slider the right key lowers the value, so the handle still follows
        // the key.
        float sign = slider->direction == SliderDirection::RightToLeft ? -dir.x : dir.x;
        float range = slider->maxValue - slider->minValue;
        float step = slider->wholeNumbers ? 1.0f : range * sliderStep;
        slider->SetValue(slider->value + sign * step);
        return true;
    }
    return Step(*f, dir);
}

void UiNavigator::Submit() {
    Selectable* f = EnsureFocus();
    // The focus may be null or a button hidden for now; the cast and the Navigable check leave
    // both unpressed.
    if (auto* b = dynamic_cast<Button*>(f); b && b->Navigable()) b->Click();
}

void UiNavigator::Back() { InvokeAll(onBack, gameObject()); }

void UiNavigator::Drive(float dt) {
    Input& in = Input::Of(world());
    // Submit may run actions that destroy this navigator, so the check after it asks this local
    // Ref before touching any member.
    Ref<UiNavigator> self(this);
    EnsureFocus();
    Vec2 stick(in.GetPadAxis(pad, PadAxis::LeftX), in.GetPadAxis(pad, PadAxis::LeftY));
    float x = 0, y = 0;
    if (moveVertical) {
        if (in.GetKey(Key::UpArrow) || in.GetPadButton(pad, PadButton::DpadUp) || stick.y > kStickPush) y = 1;
        else if (in.GetKey(Key::DownArrow) || in.GetPadButton(pad, PadButton::DpadDown) || stick.y < -kStickPush) y = -1;
    }
    // Vertical wins: a diagonal push gives up or down, never both axes at once.
    if (moveHorizontal && y == 0) {
        if (in.GetKey(Key::RightArrow) || in.GetPadButton(pad, PadButton::DpadRight) || stick.x > kStickPush) x = 1;
        else if (in.GetKey(Key::LeftArrow) || in.GetPadButton(pad, PadButton::DpadLeft) || stick.x < -kStickPush) x = -1;
    }
    Vec2 dir(x, y);
    if (holdKeys) {
        // Recording the direction as held keeps the key just bound from counting as a new press
        // once holdKeys is cleared.
        held_ = dir;
        repeatIn_ = repeatDelay;
        return;
    }
    // A change of direction moves at once, and a release only resets the state. With the default
    // timings a held key moves at about 0, 0.4 and 0.55 seconds.
    if (dir != held_) {
        held_ = dir;
        repeatIn_ = repeatDelay;
        if (dir != Vec2(0, 0)) Move(dir);
    } else if (dir != Vec2(0, 0) && (repeatIn_ -= dt) <= 0) {
        repeatIn_ = repeatInterval;
        Move(dir);
    }
    if (in.GetKeyDown(Key::Return) || in.GetKeyDown(Key::E) || in.GetPadButtonDown(pad, PadButton::A) ||
        (!submitButton.empty() && in.GetButtonDown(submitButton)))
        Submit();
    // The press may have closed this panel or left the scene.
    if (!self || !isActiveAndEnabled()) return;
    if (!onBack.empty() && in.TakeMenuBack(pad)) Back();
}

}  // namespace rescate::ui
