#pragma once
// Feeds the input model from SDL: keyboard, mouse, wheel, touch and up to four game
// controllers, hot-plugged. Pad N plays as player N (the input map's "joystick N"); keyboard
// and mouse are player 1's as well. A pad plugged in takes the lowest free number. A pad
// unplugged while its player holds a seat in the match (Input::PlayerInMatch) leaves the
// number reserved: the same pad plugged again gets it back, others take the next free one,
// and the number is free again once that player's match ends.
//
// Each frame, in this order:
//   for every SDL event:  backend.HandleEvent(event);   (e.g. from Display::AddEventHook)
//   backend.Poll();                                      (before World::Step)
//   world.Step(dt);                                      (Input::BeginFrame copies the state)
#include <SDL.h>

#include <array>
#include <string>
#include <vector>

#include "platform/input/Input.h"

namespace rescate {

class SdlInputBackend {
public:
    // Starts SDL's game-controller subsystem (reference counted) and opens the pads already
    // connected. `window` may be null (tests); then mouse y is flipped with the screen size
    // last given by SetScreenSize or a window-size event.
    explicit SdlInputBackend(Input& input, SDL_Window* window = nullptr);
    ~SdlInputBackend();
    SdlInputBackend(const SdlInputBackend&) = delete;
    SdlInputBackend& operator=(const SdlInputBackend&) = delete;

    void HandleEvent(const SDL_Event& e);
    // Reads the pads' sticks and buttons and advances touch phases; call once per frame.
    void Poll();

    void SetWindow(SDL_Window* window);
    // Drawable size in pixels; mouse and touch positions are reported in this space.
    void SetScreenSize(int width, int height);

    // SDL instance id of the controller on pad 1..4, or -1.
    int PadInstance(int pad) const;
    int connectedPads() const;
    // Pad 1..4 has no controller but is kept for the player whose pad left mid-match.
    bool PadReserved(int pad) const;

    static Key KeyFromScancode(SDL_Scancode sc);

private:
    struct Slot {
        SDL_GameController* controller = nullptr;
        SDL_JoystickID instance = -1;
        // Who the pad is, to know it when it comes back: the model's GUID, and the serial
        // number where the pad reports one (identical pads without one are interchangeable).
        SDL_JoystickGUID guid{};
        std::string serial;
        bool reserved = false;
    };
    struct Finger {
        SDL_FingerID id = 0;
        int touchId = 0;
        Vec2 position{0, 0};
        int phase = 0;
        bool reported = false;   // the current phase has been seen by one Poll
        bool endPending = false; // ended before its Began was reported
    };

    void OpenDevice(int deviceIndex);
    void CloseInstance(SDL_JoystickID instance);
    void FillFreeSlots();
    void ReleaseEndedReservations();
    // The slot a pad of this identity should take: its own reserved one, else the lowest free
    // one that nobody keeps; null when it has to wait.
    Slot* SeatFor(const SDL_JoystickGUID& guid, const std::string* serial);
    void UpdateScreenFromWindow();
    Vec2 ToPixels(int x, int y) const;     // window points, origin top-left
    Vec2 FingerToPixels(float x, float y) const;  // normalised 0..1, origin top-left
    void ClearHeld();

    Input& input_;
    SDL_Window* window_ = nullptr;
    std::array<Slot, DeviceState::kPads> slots_{};
    std::vector<SDL_JoystickID> waiting_;  // pads that found no seat; retried when one frees
    std::vector<Finger> fingers_;
    int nextTouchId_ = 0;
    Vec2 windowPoints_{1280, 720};
    Vec2 pixels_{1280, 720};
    bool started_ = false;
};

}  // namespace rescate
