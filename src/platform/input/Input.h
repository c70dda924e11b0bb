#pragma once
// Named axes and buttons from an input map, fed by devices (keyboard, mouse, gamepads, touch),
// on-screen joysticks and, in headless runs, a script. Names carry the player number
// ("Horizontal" for player 1, "Horizontal2" for player 2) as the input map writes them.
#include <array>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/core/Math.h"
#include "platform/core/Names.h"
#include "platform/core/WorldSystem.h"
#include "platform/input/Key.h"

namespace rescate {

class ScriptedInput;

// What a device backend writes each frame; the model reads it.
struct DeviceState {
    static constexpr int kPads = 4;
    std::array<bool, static_cast<size_t>(Key::Count)> keys{};
    // A shake the game asks of a pad, sent to the device by its backend and then cleared.
    struct Rumble {
        float low = 0;      // the heavy motor, 0..1
        float high = 0;     // the light motor, 0..1
        float seconds = 0;
        bool pending = false;
    };
    struct Pad {
        bool connected = false;
        std::array<float, static_cast<size_t>(PadAxis::Count)> axes{};
        std::array<bool, static_cast<size_t>(PadButton::Count)> buttons{};
        Rumble rumble;
    };
    std::array<Pad, kPads> pads{};
    Vec2 mousePosition{0, 0};  // pixels, origin bottom-left
    Vec2 mouseDelta{0, 0};     // pixels this frame
    float scroll = 0;          // wheel steps this frame
    struct Touch {
        int id = 0;
        Vec2 position{0, 0};
        int phase = 0;  // 0 began, 1 moved, 2 stationary, 3 ended, 4 cancelled
    };
    std::vector<Touch> touches;
    Vec2 screenSize{1280, 720};
};

// One binding a button or axis side listens to.
struct InputBinding {
    enum class Type : uint8_t { None, Key, PadButton } type = Type::None;
    Key key = Key::None;
    PadButton button = PadButton::A;
    int pad = 0;  // 0 any pad, 1..4 that pad
};

struct AxisDef {
    enum class Type : uint8_t { Buttons, Mouse, Pad };
    Name name;
    Type type = Type::Buttons;
    InputBinding positive, negative, altPositive, altNegative;
    float gravity = 3;       // units per second back to 0
    float sensitivity = 3;   // units per second toward the target (buttons); scale (axes)
    float dead = 0.001f;     // dead zone for analog axes
    bool snap = false;       // jump to 0 when the opposite side is pressed
    bool invert = false;
    int axis = 0;            // PadAxis or mouse axis (0 x, 1 y, 2 wheel)
    int pad = 0;             // 0 any pad
    // state
    float value = 0;
    float raw = 0;
};

// The kind of device the player touched last; the on-screen controls show only for Touch.
enum class InputDevice : uint8_t { None, Keyboard, Mouse, Gamepad, Touch };

class Input : public WorldSystem {
public:
    const char* profileName() const override { return "Input"; }
    // The world's input, made on first use.
    static Input& Of(World& world);
    Input();
    ~Input() override;
    void OnFrameBegin(int frame, float unscaledDt) override { BeginFrame(frame, unscaledDt); }

    // Reads an input map; false with one error line on bad data (the old map stays).
    bool LoadMap(const nlohmann::json& doc, const std::string& file);
    bool LoadMapFile(const std::string& path);
    // One side of an axis as the map writes it ("w", "mouse 0", "joystick 2 button 0"; "" is none).
    static bool ParseBinding(const std::string& text, InputBinding& out);
    void AddAxis(const AxisDef& def);
    const std::vector<AxisDef>& axes() const { return axes_; }

    // Called by the engine at the start of each frame.
    void BeginFrame(int frame, float unscaledDt);

    float GetAxis(Name name) const;
    float GetAxisRaw(Name name) const;
    bool GetButton(Name name) const;
    bool GetButtonDown(Name name) const;
    bool GetButtonUp(Name name) const;
    bool HasAxis(Name name) const;

    bool GetKey(Key k) const { return keys_[static_cast<size_t>(k)]; }
    bool GetKeyDown(Key k) const { return keys_[static_cast<size_t>(k)] && !prevKeys_[static_cast<size_t>(k)]; }
    bool GetKeyUp(Key k) const { return !keys_[static_cast<size_t>(k)] && prevKeys_[static_cast<size_t>(k)]; }
    bool GetMouseButton(int b) const { return GetKey(static_cast<Key>(static_cast<int>(Key::Mouse0) + b)); }
    bool GetMouseButtonDown(int b) const { return GetKeyDown(static_cast<Key>(static_cast<int>(Key::Mouse0) + b)); }
    bool GetMouseButtonUp(int b) const { return GetKeyUp(static_cast<Key>(static_cast<int>(Key::Mouse0) + b)); }
    Vec2 mousePosition() const { return frame_.mousePosition; }
    bool mousePresent() const { return mousePresent_; }
    const std::vector<DeviceState::Touch>& touches() const { return frame_.touches; }
    Vec2 screenSize() const { return frame_.screenSize; }
    bool PadConnected(int pad) const;  // pad 1..4
    // Shakes pad 1..4 (motors 0..1) at rumbleStrength; within a frame the strongest ask wins.
    // At strength 0, or for a pad out of range, nothing is asked.
    void Rumble(int pad, float low, float high, float seconds);
    const DeviceState::Rumble& PendingRumble(int pad) const;
    float rumbleStrength = 1;  // 0..1 from the user settings; 0 turns rumble off
    // Players holding a seat in the running match (1..4), told by the game controller: a pad
    // unplugged from such a player keeps its number for them until their match ends.
    void SetPlayerInMatch(int player, bool inMatch);
    bool PlayerInMatch(int player) const;
    // A connected pad's button or axis (pad 1..4, 0 any pad; for an axis, the largest value).
    bool GetPadButton(int pad, PadButton b) const;
    bool GetPadButtonDown(int pad, PadButton b) const;
    float GetPadAxis(int pad, PadAxis a) const { return PadAxisValue(pad, static_cast<int>(a)); }

    // Changes on a new key, mouse click or motion, pad button or stick push, or touch.
    InputDevice lastDevice() const { return lastDevice_; }
    // The on-screen sticks and buttons are wanted: the last input was a touch, or a finger is down.
    bool touchInUse() const { return lastDevice_ == InputDevice::Touch || !frame_.touches.empty(); }
    // Menu back (Escape, or B on `pad`, 0 any): true for the first taker in a frame only, so one
    // press closes one panel however many menus listen.
    bool TakeMenuBack(int pad = 0);
    // Keys and pad buttons held now stop counting for named buttons and axes until they are
    // released, with no "up" when they do: the press that closed a menu is no move in play.
    void HoldUntilReleased();
    int frame() const { return frameNumber_; }

    // Device backends write here; the model copies it at BeginFrame.
    DeviceState& devices() { return devices_; }
    void SetMousePresent(bool present) { mousePresent_ = present; }

    // On-screen joysticks and touch buttons: a value held until changed.
    void SetVirtualAxis(Name name, float value);
    void SetVirtualButton(Name name, bool held);
    void ClearVirtual();

    // Headless runs: a script replaces device values for the frames it covers.
    void SetScript(ScriptedInput* script) {
        script_ = script;
        for (auto& [n, v] : ScriptButtonNames(script)) buttons_[n];
    }
    static std::vector<std::pair<uint32_t, bool>> ScriptButtonNames(const ScriptedInput* script);

private:
    struct ButtonState {
        bool held = false;
        bool prev = false;
    };
    bool BindingHeld(const InputBinding& b) const;
    void NoteDevice();
    float PadAxisValue(int pad, int axis) const;

    std::vector<AxisDef> axes_;
    std::unordered_map<uint32_t, std::vector<size_t>> byName_;
    std::unordered_map<uint32_t, ButtonState> buttons_;
    std::unordered_map<uint32_t, float> virtualAxes_;
    std::unordered_map<uint32_t, bool> virtualButtons_;
    std::unordered_map<uint32_t, float> scriptAxes_;
    std::unordered_map<uint32_t, bool> scriptButtons_;
    DeviceState devices_;
    DeviceState frame_;
    std::array<bool, static_cast<size_t>(Key::Count)> keys_{};
    std::array<bool, static_cast<size_t>(Key::Count)> prevKeys_{};
    ScriptedInput* script_ = nullptr;
    std::array<bool, static_cast<size_t>(Key::Count)> scriptKeys_{};
    Vec2 scriptMouse_{0, 0};
    Vec2 lastMouse_{0, 0};
    bool hasScriptMouse_ = false;
    std::array<DeviceState::Pad, DeviceState::kPads> prevPads_{};
    std::array<bool, static_cast<size_t>(Key::Count)> keysHeldBack_{};
    std::array<std::array<bool, static_cast<size_t>(PadButton::Count)>, DeviceState::kPads> padHeldBack_{};
    std::vector<Vec2> scriptTouches_;      // as the script gives them, y from the top
    std::vector<Vec2> lastScriptTouches_;  // last frame's, in frame pixels
    int frameNumber_ = 0;
    int backTakenFrame_ = -1;
    bool mousePresent_ = false;
    std::array<bool, DeviceState::kPads> inMatch_{};
    InputDevice lastDevice_ = InputDevice::None;
};

}  // namespace rescate
