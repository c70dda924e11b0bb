#pragma once
// Lays out every enabled canvas once per frame, turns mouse and touch input into presses,
// drags and releases of the top-most UI element under each pointer, and builds the draw list
// the renderer puts over the 3D scene.
// Pointer input is handled after Update (OnAnimate), on the rectangles the player saw; the
// layout and the draw list are rebuilt after LateUpdate (OnLateFrame).
#include <array>
#include <vector>

#include "platform/core/Handle.h"
#include "platform/core/WorldSystem.h"
#include "platform/ui/UiBehaviour.h"
#include "platform/ui/UiDrawList.h"
#include "platform/ui/UiMeshBuilder.h"

namespace rescate::ui {

class Canvas;
class Selectable;
class UiNavigator;

class UiSystem : public WorldSystem {
public:
    const char* profileName() const override { return "UI"; }
    explicit UiSystem(World& world);
    static UiSystem& Of(World& world);

    const UiDrawList& drawList() const { return list_; }
    // Lays every canvas out now (the frame does this itself; game code that must read a
    // rectangle before the first frame may call it).
    void Layout() { Pass(false); }
    // The top-most element under a screen point that stops pointers, or null.
    GameObject* HitTest(Vec2 screen) const;
    // The receiver a press at `screen` goes to, or null.
    UiBehaviour* ReceiverAt(Vec2 screen) const;
    // True while a UI element holds the pointer (-1 the mouse, else a touch id): a press that
    // went to the UI is not also a shot or an aim.
    bool Captures(int pointerId) const;
    // Screen size the last layout used.
    Vec2 screenSize() const { return screen_; }

    void AddCanvas(Canvas& c);
    void RemoveCanvas(Canvas& c);

    // Menu navigators, the last enabled leading; its focus is the one drawn and pressed.
    void AddNavigator(UiNavigator& n);
    void RemoveNavigator(UiNavigator& n);
    UiNavigator* leadingNavigator() const { return navigators_.empty() ? nullptr : navigators_.back(); }
    const Selectable* focused() const;
    // Counts layouts, so a widget can tell whether the latest one reached it.
    int layoutPass() const { return layoutPass_; }

    void OnAnimate(float dt) override;
    void OnLateFrame(float dt) override;
    void OnSceneUnloading() override;

private:
    struct Hit {
        Ref<GameObject> object;
        UiRect rect;
    };
    struct Slot {
        bool active = false;
        int id = 0;
        Ref<UiBehaviour> receiver;
        UiPointer pointer;
    };
    void Pass(bool draw);
    void Visit(GameObject& go, const UiFrame& parent, const UiRect* cell, bool draw, bool shown);
    void HandlePointers();
    void Navigate(float unscaledDt);
    void Down(int id, Vec2 pos);
    void Move(int id, Vec2 pos);
    void Up(int id, Vec2 pos, bool cancelled);
    Slot* Find(int id);

    World& world_;
    std::vector<Canvas*> canvases_;
    std::vector<UiNavigator*> navigators_;
    int layoutPass_ = 0;
    std::vector<Hit> hits_;
    std::array<Slot, 16> slots_{};
    UiDrawList list_;
    UiMeshBuilder mesh_{list_};
    Vec2 screen_{0, 0};
};

}  // namespace rescate::ui
