/*
 * Walks the canvases, routes pointers to UI behaviours and drives the leading menu navigator. Pass
 * sorts the canvases and Visit descends each tree parent first, filling `hits_` in drawing order;
 * HitTest reads that list backwards, so the top-most element wins. An accepted press takes a slot
 * keyed by pointer id, and the receiver in that slot gets the drags and the release wherever the
 * pointer goes. Canvases and navigators are kept as plain pointers and must be removed before they
 * die.
 */
#include "platform/ui/UiSystem.h"

#include <algorithm>

#include "platform/input/Input.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/GridLayoutGroup.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiNavigator.h"
#include "platform/core/World.h"

namespace rescate::ui {
namespace {

// The mouse shares the slots with touches; the sweep for vanished touches in HandlePointers skips
// this id.
constexpr int kMouseId = -1;

// The class check is what makes the static_cast to UiBehaviour after it valid.
bool IsUi(const Behaviour* b) {
    return b->enabled() && !b->destroyed() && b->classInfo().IsA(UiBehaviour::StaticClass());
}

// Such a canvas is reached by Visit from the outer one; starting a walk at it too would lay it out
// and draw it twice. The search begins at the parent so that `c` cannot find itself.
bool NestedCanvas(const Canvas& c) {
    const Transform* p = c.transform().parent();
    return p && p->gameObject().GetComponentInParent<Canvas>() != nullptr;
}

}  // namespace

UiSystem::UiSystem(World& world) : world_(world) {
    canvases_.reserve(16);
    navigators_.reserve(8);
    hits_.reserve(256);
}

UiSystem& UiSystem::Of(World& world) {
    if (auto* s = world.system<UiSystem>()) return *s;
    return world.AddSystem<UiSystem>(world);
}

void UiSystem::AddCanvas(Canvas& c) {
    if (std::find(canvases_.begin(), canvases_.end(), &c) == canvases_.end()) canvases_.push_back(&c);
}

void UiSystem::RemoveCanvas(Canvas& c) {
    canvases_.erase(std::remove(canvases_.begin(), canvases_.end(), &c), canvases_.end());
}

void UiSystem::AddNavigator(UiNavigator& n) {
    // Enabling a navigator again moves it to the back, where it leads, without a second entry.
    RemoveNavigator(n);
    navigators_.push_back(&n);
}

void UiSystem::RemoveNavigator(UiNavigator& n) {
    navigators_.erase(std::remove(navigators_.begin(), navigators_.end(), &n), navigators_.end());
}

const Selectable* UiSystem::focused() const {
    const UiNavigator* n = leadingNavigator();
    return n ? n->focused() : nullptr;
}

void UiSystem::OnAnimate(float) {
    // Must come first: HandlePointers and Navigate both search the `hits_` it rebuilds. The mesh
    // is left alone until the drawing pass.
    Pass(false);
    HandlePointers();
    // Unscaled time keeps key repeat at its normal pace while the game is slowed or paused.
    Navigate(world_.time().unscaledDeltaTime);
}

void UiSystem::Navigate(float dt) {
    UiNavigator* lead = leadingNavigator();
    if (!lead) return;
    // The pointer moving over a selectable of the leading menu focuses it, so one highlight
    // serves the mouse and the keys.
    Input& in = Input::Of(world_);
    // Asking for the last device keeps a resting mouse from pulling the focus back each frame
    // while keys or a pad are in use.
    if (in.mousePresent() && in.lastDevice() == InputDevice::Mouse)
        for (GameObject* go = HitTest(in.mousePosition()); go;) {
            if (auto* s = go->GetComponent<Selectable>(); s && s->Navigable()) {
                if (s != lead->focused()) lead->Focus(s);
                break;
            }
            // The climb ends at the nearest canvas, after its own selectable has had its chance.
            if (go->GetComponent<Canvas>()) break;
            Transform* p = go->transform().parent();
            go = p ? &p->gameObject() : nullptr;
        }
    lead->Drive(dt);
}

void UiSystem::OnLateFrame(float) { Pass(true); }

void UiSystem::OnSceneUnloading() {
    // Held presses are dropped without an OnPointerUp.
    for (Slot& s : slots_) s = Slot{};
}

void UiSystem::Pass(bool draw) {
    ++layoutPass_;
    hits_.clear();
    if (draw) mesh_.Clear();
    screen_ = Input::Of(world_).screenSize();
    // Insertion sort: stable, and free of the buffer std::stable_sort may allocate.
    for (size_t i = 1; i < canvases_.size(); ++i)
        for (size_t j = i; j > 0 && canvases_[j - 1]->sortOrder > canvases_[j]->sortOrder; --j)
            std::swap(canvases_[j - 1], canvases_[j]);
    for (size_t i = 0; i < canvases_.size(); ++i) {
        Canvas* c = canvases_[i];
        if (!c->isActiveAndEnabled() || NestedCanvas(*c)) continue;
        UiFrame root = c->RootFrame(screen_);
        // The root frame is set here because Visit skips Layout for an object that has a Canvas.
        if (auto* rt = c->GetComponent<RectTransform>()) rt->SetLayout(root, root);
        Visit(c->gameObject(), root, nullptr, draw, true);
    }
}

// Lays out one object, then its children. With `shown` false the subtree is still laid out but
// neither drawn nor hit; `cell` is the grid rectangle given by the parent, or null.
void UiSystem::Visit(GameObject& go, const UiFrame& parent, const UiRect* cell, bool draw, bool shown) {
    if (!go.activeInHierarchy()) return;
    const UiFrame* f = &parent;
    RectTransform* rt = go.GetComponent<RectTransform>();
    // Without an enabled RectTransform the parent's frame passes through to the behaviours and
    // children.
    if (rt && rt->enabled() && !go.GetComponent<Canvas>()) f = &rt->Layout(parent, cell);
    bool blocks = false;
    const auto& behaviours = go.behaviours();
    // Settled before anything is drawn, since a behaviour late in the list also hides the ones
    // ahead of it.
    for (size_t i = 0; shown && i < behaviours.size(); ++i)
        if (IsUi(behaviours[i]) && static_cast<UiBehaviour*>(behaviours[i])->hidesSubtree()) shown = false;
    for (size_t i = 0; i < behaviours.size(); ++i) {
        Behaviour* b = behaviours[i];
        if (!IsUi(b)) continue;
        auto* u = static_cast<UiBehaviour*>(b);
        u->OnUiLayout(*f);
        if (draw && shown) u->OnUiDraw(mesh_, *f);
        blocks = blocks || u->blocksPointer();
    }
    // Added before the children are visited, so a child lies later in the list and is hit ahead of
    // its parent.
    if (blocks && shown) hits_.push_back({Ref<GameObject>(&go), f->screen()});

    const GridLayoutGroup* grid = go.GetComponent<GridLayoutGroup>();
    if (grid && !grid->enabled()) grid = nullptr;
    const auto& children = go.transform().children();
    // Cell needs the total up front. The same test picks children in the loop below, so `index`
    // stays under `cells` and inactive children leave no gap.
    int cells = 0;
    if (grid)
        for (Transform* t : children)
            if (t->gameObject().activeInHierarchy() && t->gameObject().GetComponent<RectTransform>()) ++cells;
    int index = 0;
    for (size_t i = 0; i < children.size(); ++i) {
        GameObject& child = children[i]->gameObject();
        if (grid && child.activeInHierarchy() && child.GetComponent<RectTransform>()) {
            UiRect c = grid->Cell(index++, cells, f->local);
            Visit(child, *f, &c, draw, shown);
        } else {
            Visit(child, *f, nullptr, draw, shown);
        }
    }
}

// An object destroyed or deactivated since the last layout is passed over, and the search goes on
// to what lies beneath.
GameObject* UiSystem::HitTest(Vec2 screen) const {
    for (size_t i = hits_.size(); i-- > 0;)
        if (hits_[i].rect.Contains(screen))
            if (GameObject* go = hits_[i].object.get(); go && go->activeInHierarchy()) return go;
    return nullptr;
}

// Climbs from the element hit, so a press on a label inside a button can reach the button.
UiBehaviour* UiSystem::ReceiverAt(Vec2 screen) const {
    for (GameObject* go = HitTest(screen); go;) {
        for (Behaviour* b : go->behaviours())
            if (IsUi(b) && static_cast<UiBehaviour*>(b)->receivesPointer()) return static_cast<UiBehaviour*>(b);
        if (go->GetComponent<Canvas>()) break;
        Transform* p = go->transform().parent();
        go = p ? &p->gameObject() : nullptr;
    }
    return nullptr;
}

bool UiSystem::Captures(int pointerId) const {
    for (const Slot& s : slots_)
        if (s.active && s.id == pointerId && s.receiver) return true;
    return false;
}

UiSystem::Slot* UiSystem::Find(int id) {
    for (Slot& s : slots_)
        if (s.active && s.id == id) return &s;
    return nullptr;
}

void UiSystem::HandlePointers() {
    Input& in = Input::Of(world_);
    Vec2 mouse = in.mousePosition();
    if (in.GetMouseButtonDown(0))
        Down(kMouseId, mouse);
    else if (in.GetMouseButton(0))
        Move(kMouseId, mouse);
    else if (in.GetMouseButtonUp(0))
        Up(kMouseId, mouse, false);

    const auto& touches = in.touches();
    for (const auto& t : touches) {
        switch (t.phase) {
            case 0:
                // A begin for a touch that already holds a slot continues that press instead of
                // restarting it.
                if (Find(t.id)) Move(t.id, t.position);
                else Down(t.id, t.position);
                break;
            case 1:
            case 2:
                Move(t.id, t.position);
                break;
            case 3:
                Up(t.id, t.position, false);
                break;
            default:
                Up(t.id, t.position, true);
                break;
        }
    }
    // A touch that vanished without ending is cancelled.
    for (Slot& s : slots_) {
        if (!s.active || s.id == kMouseId) continue;
        bool seen = false;
        for (const auto& t : touches) seen = seen || t.id == s.id;
        // The touch has no current position, so the last one stored is used.
        if (!seen) Up(s.id, s.pointer.position, true);
    }
}

void UiSystem::Down(int id, Vec2 pos) {
    // A press still open under this id is cancelled first, so an id never holds two slots.
    if (Find(id)) Up(id, pos, true);
    UiBehaviour* r = ReceiverAt(pos);
    if (!r) return;
    for (const Slot& s : slots_)
        if (s.active && s.receiver.get() == r) return;  // one pointer per receiver
    UiPointer p{id, pos, pos};
    // OnPointerDown may destroy its receiver; a receiver that is gone or declines gets no slot.
    Ref<UiBehaviour> ref(r);
    if (!r->OnPointerDown(p) || !ref) return;
    for (Slot& s : slots_)
        if (!s.active) {
            s = Slot{true, id, ref, p};
            return;
        }
}

void UiSystem::Move(int id, Vec2 pos) {
    Slot* s = Find(id);
    if (!s) return;
    s->pointer.position = pos;
    UiBehaviour* r = s->receiver.get();
    // A receiver hidden or switched off while held has let go (its OnDisable cleaned up).
    if (r && r->isActiveAndEnabled())
        r->OnPointerDrag(s->pointer);
    else
        *s = Slot{};
}

void UiSystem::Up(int id, Vec2 pos, bool cancelled) {
    Slot* s = Find(id);
    if (!s) return;
    s->pointer.position = pos;
    // Copied out so the slot can be freed before the callback, which then finds this pointer no
    // longer captured.
    UiPointer p = s->pointer;
    Ref<UiBehaviour> ref = s->receiver;
    *s = Slot{};
    // The second argument is true only for an uncancelled release over the same receiver; dragging
    // off first makes it false.
    if (UiBehaviour* r = ref.get(); r && r->isActiveAndEnabled())
        r->OnPointerUp(p, !cancelled && ReceiverAt(pos) == r, cancelled);
}

}  // namespace rescate::ui
