/*
 * Carries SDL input into the DeviceState that Input reads. HandleEvent writes keys, pointer and
 * wheel there as events arrive, but gathers fingers in fingers_; Poll then publishes the fingers,
 * reads the pads and sends rumble. Pads sit in numbered slots: a slot whose player is in a match
 * stays reserved when the pad is unplugged, and devices that find no slot wait in waiting_ until a
 * number is freed. Poll rebuilds the touch list and moves finger phases on, so the state must be
 * read between one Poll and the next.
 */
#include "platform/input/SdlInputBackend.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "platform/core/Log.h"

namespace rescate {
namespace {

// Must follow the order of PadAxis, because Poll uses the position here as the index into
// pad.axes. The assert below checks the count, not the order.
constexpr SDL_GameControllerAxis kAxes[] = {
    SDL_CONTROLLER_AXIS_LEFTX,       SDL_CONTROLLER_AXIS_LEFTY,       SDL_CONTROLLER_AXIS_RIGHTX,
    SDL_CONTROLLER_AXIS_RIGHTY,      SDL_CONTROLLER_AXIS_TRIGGERLEFT, SDL_CONTROLLER_AXIS_TRIGGERRIGHT,
};
static_assert(std::size(kAxes) == static_cast<size_t>(PadAxis::Count));

// Same rule as kAxes, with PadButton: an entry out of place would report one button as another.
constexpr SDL_GameControllerButton kButtons[] = {
    SDL_CONTROLLER_BUTTON_A,          SDL_CONTROLLER_BUTTON_B,           SDL_CONTROLLER_BUTTON_X,
    SDL_CONTROLLER_BUTTON_Y,          SDL_CONTROLLER_BUTTON_BACK,        SDL_CONTROLLER_BUTTON_GUIDE,
    SDL_CONTROLLER_BUTTON_START,      SDL_CONTROLLER_BUTTON_LEFTSTICK,   SDL_CONTROLLER_BUTTON_RIGHTSTICK,
    SDL_CONTROLLER_BUTTON_LEFTSHOULDER, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, SDL_CONTROLLER_BUTTON_DPAD_UP,
    SDL_CONTROLLER_BUTTON_DPAD_DOWN,  SDL_CONTROLLER_BUTTON_DPAD_LEFT,   SDL_CONTROLLER_BUTTON_DPAD_RIGHT,
};
static_assert(std::size(kButtons) == static_cast<size_t>(PadButton::Count));

Key Offset(Key first, int n) { return static_cast<Key>(static_cast<int>(first) + n); }

// The raw range is lopsided: -32768 / 32767 falls just below -1, so the result is clamped.
float StickValue(Sint16 raw) { return std::clamp(static_cast<float>(raw) / 32767.0f, -1.0f, 1.0f); }

}  // namespace

// Scancodes name physical key positions, so bindings stay in place whatever the keyboard layout.
// SDL numbers 0 after 9 in both the digit row and the keypad, which is why each zero has its own
// case outside the ranges. Keys with no match give Key::None and are ignored by HandleEvent.
Key SdlInputBackend::KeyFromScancode(SDL_Scancode sc) {
    if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) return Offset(Key::A, sc - SDL_SCANCODE_A);
    if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9) return Offset(Key::Alpha1, sc - SDL_SCANCODE_1);
    if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F12) return Offset(Key::F1, sc - SDL_SCANCODE_F1);
    if (sc >= SDL_SCANCODE_KP_1 && sc <= SDL_SCANCODE_KP_9) return Offset(Key::Keypad1, sc - SDL_SCANCODE_KP_1);
    switch (sc) {
        case SDL_SCANCODE_0: return Key::Alpha0;
        case SDL_SCANCODE_KP_0: return Key::Keypad0;
        case SDL_SCANCODE_SPACE: return Key::Space;
        case SDL_SCANCODE_RETURN: return Key::Return;
        case SDL_SCANCODE_KP_ENTER: return Key::Return;
        case SDL_SCANCODE_ESCAPE: return Key::Escape;
        case SDL_SCANCODE_TAB: return Key::Tab;
        case SDL_SCANCODE_BACKSPACE: return Key::Backspace;
        case SDL_SCANCODE_DELETE: return Key::Delete;
        case SDL_SCANCODE_INSERT: return Key::Insert;
        case SDL_SCANCODE_HOME: return Key::Home;
        case SDL_SCANCODE_END: return Key::End;
        case SDL_SCANCODE_PAGEUP: return Key::PageUp;
        case SDL_SCANCODE_PAGEDOWN: return Key::PageDown;
        case SDL_SCANCODE_LSHIFT: return Key::LeftShift;
        case SDL_SCANCODE_RSHIFT: return Key::RightShift;
        case SDL_SCANCODE_LCTRL: return Key::LeftControl;
        case SDL_SCANCODE_RCTRL: return Key::RightControl;
        case SDL_SCANCODE_LALT: return Key::LeftAlt;
        case SDL_SCANCODE_RALT: return Key::RightAlt;
        case SDL_SCANCODE_UP: return Key::UpArrow;
        case SDL_SCANCODE_DOWN: return Key::DownArrow;
        case SDL_SCANCODE_LEFT: return Key::LeftArrow;
        case SDL_SCANCODE_RIGHT: return Key::RightArrow;
        case SDL_SCANCODE_MINUS: return Key::Minus;
        case SDL_SCANCODE_EQUALS: return Key::Equals;
        case SDL_SCANCODE_COMMA: return Key::Comma;
        case SDL_SCANCODE_PERIOD: return Key::Period;
        case SDL_SCANCODE_SLASH: return Key::Slash;
        case SDL_SCANCODE_GRAVE: return Key::Backquote;
        default: return Key::None;
    }
}

// Failing to start the controller subsystem is not fatal: started_ stays false, the pad code is
// skipped, and keyboard, mouse and touch events still work. The last call seats pads that were
// plugged in before the start.
SdlInputBackend::SdlInputBackend(Input& input, SDL_Window* window) : input_(input) {
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS) != 0) {
        Log::Warn(std::string("Input: no game controllers (") + SDL_GetError() + ")");
    } else {
        started_ = true;
    }
    SetWindow(window);
    FillFreeSlots();
}

// Controllers are closed before their subsystem is shut down, and the shutdown is done only if the
// start succeeded, since SDL counts the two against each other.
SdlInputBackend::~SdlInputBackend() {
    for (Slot& s : slots_)
        if (s.controller) SDL_GameControllerClose(s.controller);
    if (started_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS);
}

void SdlInputBackend::SetWindow(SDL_Window* window) {
    window_ = window;
    UpdateScreenFromWindow();
}

// Sizes of zero or less are ignored because the mouse scaling divides by the window size. Without
// a window, points and pixels are the same, so the scale is 1.
void SdlInputBackend::SetScreenSize(int width, int height) {
    if (width <= 0 || height <= 0) return;
    pixels_ = {static_cast<float>(width), static_cast<float>(height)};
    if (!window_) windowPoints_ = pixels_;
    input_.devices().screenSize = pixels_;
}

void SdlInputBackend::UpdateScreenFromWindow() {
    if (!window_) {
        input_.devices().screenSize = pixels_;
        return;
    }
    // A window is measured in points and its drawable in pixels, and the two differ on
    // high-density screens. The drawable size is asked for OpenGL windows only; otherwise it stays
    // 0 and the window size stands in. If the window reports a zero size, the last good sizes are
    // kept.
    int w = 0, h = 0, pw = 0, ph = 0;
    SDL_GetWindowSize(window_, &w, &h);
    if (SDL_GetWindowFlags(window_) & SDL_WINDOW_OPENGL) SDL_GL_GetDrawableSize(window_, &pw, &ph);
    if (pw <= 0 || ph <= 0) pw = w, ph = h;
    if (w > 0 && h > 0) {
        windowPoints_ = {static_cast<float>(w), static_cast<float>(h)};
        pixels_ = {static_cast<float>(pw), static_cast<float>(ph)};
    }
    input_.devices().screenSize = pixels_;
}

// SDL counts y down from the top, the game up from the bottom. The extra 1 keeps rows inside the
// screen: at scale 1 and height 720, y 0 becomes 719 and y 719 becomes 0.
Vec2 SdlInputBackend::ToPixels(int x, int y) const {
    float sx = pixels_.x / windowPoints_.x, sy = pixels_.y / windowPoints_.y;
    return {static_cast<float>(x) * sx, pixels_.y - 1.0f - static_cast<float>(y) * sy};
}

// SDL gives fingers as fractions of the window, so no point scale is needed: y 0.25 on a 720 pixel
// screen becomes 540.
Vec2 SdlInputBackend::FingerToPixels(float x, float y) const {
    return {x * pixels_.x, (1.0f - y) * pixels_.y};
}

// Gives -1 for a number out of range, and for a slot kept for an unplugged pad.
int SdlInputBackend::PadInstance(int pad) const {
    if (pad < 1 || pad > DeviceState::kPads) return -1;
    return slots_[static_cast<size_t>(pad - 1)].instance;
}

int SdlInputBackend::connectedPads() const {
    return static_cast<int>(std::count_if(slots_.begin(), slots_.end(), [](const Slot& s) { return s.controller; }));
}

bool SdlInputBackend::PadReserved(int pad) const {
    return pad >= 1 && pad <= DeviceState::kPads && slots_[static_cast<size_t>(pad - 1)].reserved;
}

// Reserved slots are tried first, so a returning pad gets its old number rather than the lowest
// free one. A serial rules a pad out only when both sides have one and they differ. Null means
// that no slot is free for this pad.
SdlInputBackend::Slot* SdlInputBackend::SeatFor(const SDL_JoystickGUID& guid, const std::string* serial) {
    for (Slot& s : slots_) {
        if (!s.reserved || std::memcmp(&s.guid, &guid, sizeof guid) != 0) continue;
        // Before opening the serial is unknown: the model alone makes it a candidate.
        if (!serial || s.serial.empty() || serial->empty() || s.serial == *serial) return &s;
    }
    for (Slot& s : slots_)
        if (!s.controller && !s.reserved) return &s;
    return nullptr;
}

// Safe to repeat for the same device: one that is already seated or waiting is left alone. The
// seat is looked up twice, since the serial can be read only once the pad is open. Say slot 2 is
// reserved for serial "A" and the rest are taken: a pad of the same model with serial "B" passes
// the first look, fails the second, and is closed and put to wait.
void SdlInputBackend::OpenDevice(int deviceIndex) {
    if (!started_ || !SDL_IsGameController(deviceIndex)) return;
    SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(deviceIndex);
    if (id < 0) return;
    for (const Slot& s : slots_)
        if (s.controller && s.instance == id) return;
    if (std::find(waiting_.begin(), waiting_.end(), id) != waiting_.end()) return;
    const SDL_JoystickGUID guid = SDL_JoystickGetDeviceGUID(deviceIndex);
    if (!SeatFor(guid, nullptr)) {
        waiting_.push_back(id);  // a fifth pad, or one while the free numbers are kept
        return;
    }
    SDL_GameController* c = SDL_GameControllerOpen(deviceIndex);
    if (!c) {
        Log::Warn(std::string("Input: cannot open game controller (") + SDL_GetError() + ")");
        // Waiting also keeps a pad that will not open from being tried, and logged, on each Poll.
        waiting_.push_back(id);
        return;
    }
    const char* serialText = SDL_GameControllerGetSerial(c);
    const std::string serial = serialText ? serialText : "";
    Slot* seat = SeatFor(guid, &serial);
    if (!seat) {
        SDL_GameControllerClose(c);
        waiting_.push_back(id);
        return;
    }
    // Read before the next line overwrites the slot and drops its reservation.
    const bool returning = seat->reserved;
    *seat = {c, id, guid, serial, false};
    int pad = static_cast<int>(seat - slots_.data()) + 1;
    SDL_GameControllerSetPlayerIndex(c, pad - 1);
    // Wipes what the slot's last pad left behind, so no old button or rumble request carries over.
    input_.devices().pads[static_cast<size_t>(pad - 1)] = {};
    input_.devices().pads[static_cast<size_t>(pad - 1)].connected = true;
    const char* name = SDL_GameControllerName(c);
    Log::Info("Input: pad " + std::to_string(pad) + (returning ? " reconnected (" : " connected (") +
              (name ? name : "unnamed") + ")");
}

// The id is taken by value, which matters because FillFreeSlots passes the slot's own field and
// that field is reset here.
void SdlInputBackend::CloseInstance(SDL_JoystickID instance) {
    std::erase(waiting_, instance);
    for (size_t i = 0; i < slots_.size(); ++i) {
        Slot& s = slots_[i];
        if (s.instance != instance || !s.controller) continue;
        SDL_GameControllerClose(s.controller);
        const int pad = static_cast<int>(i) + 1;
        // For a player in a match, the slot keeps its GUID and serial, which SeatFor needs to know
        // the pad again. Otherwise the whole slot is emptied.
        const bool keep = input_.PlayerInMatch(pad);
        s.controller = nullptr;
        s.instance = -1;
        s.reserved = keep;
        if (!keep) {
            s = {};
            waiting_.clear();  // a waiting pad may take this number now
        }
        input_.devices().pads[i] = {};
        Log::Info("Input: pad " + std::to_string(pad) + " disconnected" +
                  (keep ? ", kept for player " + std::to_string(pad) : ""));
    }
}

// A kept number becomes free once its player leaves the match. Clearing waiting_ lets the next
// pass of FillFreeSlots offer it to the pads that found no seat before.
void SdlInputBackend::ReleaseEndedReservations() {
    for (size_t i = 0; i < slots_.size(); ++i)
        if (slots_[i].reserved && !input_.PlayerInMatch(static_cast<int>(i) + 1)) {
            slots_[i] = {};
            waiting_.clear();
        }
}

// The order matters: pads that are gone are closed first, then reservations that ended are
// dropped, and only then are devices opened, so numbers freed in this call can be filled in it.
void SdlInputBackend::FillFreeSlots() {
    if (!started_) return;
    // Catches a pad that has gone although its removal event has not been handled.
    for (size_t i = 0; i < slots_.size(); ++i)
        if (slots_[i].controller && !SDL_GameControllerGetAttached(slots_[i].controller))
            CloseInstance(slots_[i].instance);
    ReleaseEndedReservations();
    int n = SDL_NumJoysticks();
    // Forget waiting pads that were pulled out before they found a seat.
    std::erase_if(waiting_, [n](SDL_JoystickID w) {
        for (int d = 0; d < n; ++d)
            if (SDL_JoystickGetDeviceInstanceID(d) == w) return false;
        return true;
    });
    for (int d = 0; d < n && connectedPads() < DeviceState::kPads; ++d) OpenDevice(d);
}

// Mouse buttons live in the same key array, so they are let go too. Pads need nothing here, as
// Poll reads them afresh. Fingers become cancelled and unreported, so the next Poll shows that
// phase once before dropping them.
void SdlInputBackend::ClearHeld() {
    DeviceState& dev = input_.devices();
    dev.keys.fill(false);
    for (Finger& f : fingers_) {
        f.phase = 4;
        f.reported = false;
        f.endPending = false;
    }
}

void SdlInputBackend::HandleEvent(const SDL_Event& e) {
    DeviceState& dev = input_.devices();
    switch (e.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            Key k = KeyFromScancode(e.key.keysym.scancode);
            if (k != Key::None) dev.keys[static_cast<size_t>(k)] = e.type == SDL_KEYDOWN;
            break;
        }
        case SDL_MOUSEMOTION: {
            // A finger's copy as mouse motion would count as mouse use and hide the touch controls.
            if (e.motion.which == SDL_TOUCH_MOUSEID) break;
            // SDL's own motion, so the first event after start or a warp is no jump from (0, 0).
            float sx = pixels_.x / windowPoints_.x, sy = pixels_.y / windowPoints_.y;
            // Added up, so several motions between two reads all count. Motion in y changes sign
            // because SDL's y grows downward.
            dev.mouseDelta = dev.mouseDelta + Vec2(static_cast<float>(e.motion.xrel) * sx, -static_cast<float>(e.motion.yrel) * sy);
            dev.mousePosition = ToPixels(e.motion.x, e.motion.y);
            input_.SetMousePresent(true);
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            int b = e.button.button == SDL_BUTTON_LEFT ? 0 : e.button.button == SDL_BUTTON_RIGHT ? 1
                  : e.button.button == SDL_BUTTON_MIDDLE ? 2 : -1;
            dev.mousePosition = ToPixels(e.button.x, e.button.y);
            // A finger is reported as a touch; its copy as a mouse press would also fire.
            if (e.button.which == SDL_TOUCH_MOUSEID) break;
            // Other mouse buttons, with b at -1, press nothing but still move the pointer and mark
            // the mouse as present.
            if (b >= 0) dev.keys[static_cast<size_t>(Offset(Key::Mouse0, b))] = e.type == SDL_MOUSEBUTTONDOWN;
            input_.SetMousePresent(true);
            break;
        }
        case SDL_MOUSEWHEEL: {
            float y = e.wheel.preciseY != 0 ? e.wheel.preciseY : static_cast<float>(e.wheel.y);
            // With flipped scrolling SDL reports the opposite sign; turning it back gives both
            // settings the same direction.
            if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) y = -y;
            dev.scroll += y;
            break;
        }
        case SDL_FINGERDOWN: {
            Finger f;
            f.id = e.tfinger.fingerId;
            // Touch ids are small and reused, the lowest free first.
            int id = 0;
            while (std::any_of(fingers_.begin(), fingers_.end(), [&](const Finger& o) { return o.touchId == id; })) ++id;
            f.touchId = id;
            f.position = FingerToPixels(e.tfinger.x, e.tfinger.y);
            fingers_.push_back(f);
            break;
        }
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            for (Finger& f : fingers_) {
                // Skipping ended fingers matters when SDL reuses an id before the next Poll: the
                // event must reach the new finger, not the old entry.
                if (f.id != e.tfinger.fingerId || f.phase >= 3) continue;
                f.position = FingerToPixels(e.tfinger.x, e.tfinger.y);
                // A touch that no Poll has shown yet must first appear as began. A move before
                // that changes just the position, and a lift is put off through endPending. So a
                // tap that starts and ends between two Polls shows phase 0 in the first and 3 in
                // the second.
                bool beganUnseen = f.phase == 0 && !f.reported;
                if (e.type == SDL_FINGERUP) {
                    if (beganUnseen) f.endPending = true;
                    else f.phase = 3, f.reported = false;
                } else if (!beganUnseen) {
                    f.phase = 1;
                    f.reported = false;
                }
                break;
            }
            break;
        }
        // For an added device `which` is a device index, while for a removed one it is an instance
        // id, hence the different calls.
        case SDL_CONTROLLERDEVICEADDED: OpenDevice(e.cdevice.which); break;
        case SDL_CONTROLLERDEVICEREMOVED:
            CloseInstance(e.cdevice.which);
            FillFreeSlots();
            break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_RESIZED) {
                if (window_ && SDL_GetWindowID(window_) == e.window.windowID)
                    UpdateScreenFromWindow();
                else if (!window_)
                    SetScreenSize(e.window.data1, e.window.data2);
            } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                // Key-up events go to the new focus: nothing may stay held.
                ClearHeld();
            }
            break;
        default: break;
    }
}

// Meant to run after the frame's events. Pads are read whole here rather than built from button
// and axis events, so a missed event cannot leave a button stuck.
void SdlInputBackend::Poll() {
    DeviceState& dev = input_.devices();
    if (started_) {
        SDL_GameControllerUpdate();
        FillFreeSlots();
    }
    for (size_t i = 0; i < slots_.size(); ++i) {
        SDL_GameController* c = slots_[i].controller;
        DeviceState::Pad& pad = dev.pads[i];
        if (!c) {
            // Also drops a rumble request made for a slot without a pad, so it does not fire when
            // one is plugged in later.
            pad = {};
            continue;
        }
        pad.connected = true;
        if (pad.rumble.pending) {
            // Scales 0..1 to SDL's 16-bit range: 0.5 becomes 32768. Seconds turn into
            // milliseconds, 0.25 into 250. Clearing the request afterwards means it is sent once.
            const auto motor = [](float v) { return static_cast<Uint16>(std::lround(math::Clamp01(v) * 65535.0f)); };
            // A pad without motors says so with an error that changes nothing: ignored.
            SDL_GameControllerRumble(c, motor(pad.rumble.low), motor(pad.rumble.high),
                                     static_cast<Uint32>(std::lround(pad.rumble.seconds * 1000.0f)));
            pad.rumble = {};
        }
        for (size_t a = 0; a < std::size(kAxes); ++a) {
            float v = StickValue(SDL_GameControllerGetAxis(c, kAxes[a]));
            if (a == 1 || a == 3) v = -v;  // SDL's sticks point y down
            pad.axes[a] = v;
        }
        for (size_t b = 0; b < std::size(kButtons); ++b) pad.buttons[b] = SDL_GameControllerGetButton(c, kButtons[b]) != 0;
    }

    dev.touches.clear();
    for (Finger& f : fingers_) {
        dev.touches.push_back({f.touchId, f.position, f.phase});
        f.reported = true;
    }
    // This has to come before the loop below: a finger that gets its postponed end there has not
    // been shown as ended yet and must last until the next Poll.
    std::erase_if(fingers_, [](const Finger& f) { return f.phase >= 3 && f.reported; });
    for (Finger& f : fingers_) {
        if (f.endPending) {
            f.phase = 3;
            f.reported = false;
            f.endPending = false;
        } else if (f.phase <= 1) {
            // Began and moved hold for one Poll; with no new motion event the finger then counts
            // as stationary.
            f.phase = 2;
        }
    }
}

}  // namespace rescate
