/*
 * Feeds SDL events and virtual pads into the input backend and checks what the game reads by name,
 * with the map from the game's assets. Keyboard, mouse and touch events are built by hand and
 * passed straight to the backend, while virtual pads go through SDL itself and reach the backend
 * from its event queue. Frame then polls the backend and steps the world, after which the values
 * can be read. The later tests follow which player number a pad gets as pads come, go and return,
 * inside and outside a match.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <memory>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/input/SdlInputBackend.h"

namespace rescate::test {
namespace {

const std::string kMap = std::string(RESCATE_SOURCE_DIR) + "/assets/input.json";

// A virtual pad in the game-controller layout; values are set as SDL raw values. Pads of one
// model (same product id) look alike to SDL, as identical real pads do.
class VirtualPad {
public:
    // Model 0 leaves both ids at zero; other values give pads that can be told apart by model.
    explicit VirtualPad(Uint16 model = 0) {
        SDL_VirtualJoystickDesc d{};
        d.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        d.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        d.naxes = SDL_CONTROLLER_AXIS_MAX;
        d.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        // One bit for each axis: with n axes, (1 << n) - 1 sets the n lowest bits, so 6 axes give
        // 63.
        d.axis_mask = (1u << SDL_CONTROLLER_AXIS_MAX) - 1;
        d.button_mask = (1u << SDL_CONTROLLER_BUTTON_MAX) - 1;
        d.name = "Test pad";
        d.vendor_id = model ? 0x1209 : 0;
        d.product_id = model;
        int index = SDL_JoystickAttachVirtualEx(&d);
        EXPECT_GE(index, 0) << SDL_GetError();
        // A device index shifts when other pads leave, but the instance id stays with this pad, so
        // the id is what the tests compare.
        instance = SDL_JoystickGetDeviceInstanceID(index);
        joy = SDL_JoystickOpen(index);
    }
    ~VirtualPad() { Detach(); }
    // Can be called twice: the destructor runs it again after a test has unplugged the pad, and
    // the null handle ends it at once. The instance id is kept.
    void Detach() {
        if (!joy) return;
        int n = SDL_NumJoysticks();
        // SDL detaches by device index, which may have changed since the pad was attached, so the
        // current one is looked up by instance id.
        for (int i = 0; i < n; ++i)
            if (SDL_JoystickGetDeviceInstanceID(i) == instance) {
                SDL_JoystickClose(joy);
                SDL_JoystickDetachVirtual(i);
                break;
            }
        joy = nullptr;
    }
    void Axis(SDL_GameControllerAxis a, Sint16 v) { SDL_JoystickSetVirtualAxis(joy, a, v); }
    void Button(SDL_GameControllerButton b, bool down) { SDL_JoystickSetVirtualButton(joy, b, down ? 1 : 0); }

    SDL_JoystickID instance = -1;
    SDL_Joystick* joy = nullptr;
};

class Devices : public ::testing::Test {
protected:
    void SetUp() override {
        // Tests search the log for messages, so lines from earlier tests must not be there.
        Log::ClearCapture();
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS), 0) << SDL_GetError();
        ASSERT_TRUE(Input::Of(world).LoadMapFile(kMap));
        backend = std::make_unique<SdlInputBackend>(Input::Of(world));
        // The pixel values expected in the mouse and touch tests follow from this size.
        backend->SetScreenSize(800, 600);
    }
    void TearDown() override {
        // Pads are detached and the backend is destroyed while the SDL subsystems are still up,
        // since both work through SDL.
        pads.clear();
        backend.reset();
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS);
    }
    // One frame of the app's loop: queued SDL events, then Poll, then the world step.
    void Frame() {
        // SDL_PollEvent also makes SDL update its joysticks, which is how a change to a virtual
        // pad becomes an event.
        SDL_Event e;
        while (SDL_PollEvent(&e)) backend->HandleEvent(e);
        backend->Poll();
        world.Step(1.0f / 60);
    }
    // Goes past SDL's queue, so the backend has the event before the next Frame.
    void Send(const SDL_Event& e) { backend->HandleEvent(e); }
    void KeyEvent(SDL_Scancode sc, bool down) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.keysym.scancode = sc;
        Send(e);
    }
    VirtualPad& AddPad(Uint16 model = 0) {
        // Pads are held by pointer so that the returned reference stays good when the vector
        // grows.
        pads.push_back(std::make_unique<VirtualPad>(model));
        return *pads.back();
    }
    Input& in() { return Input::Of(world); }

    // Declared before the backend, which refers to this world's Input, and so destroyed after it.
    World world;
    std::unique_ptr<SdlInputBackend> backend;
    std::vector<std::unique_ptr<VirtualPad>> pads;
};

TEST_F(Devices, DefaultKeysDriveTheNamedAxesAndButtons) {
    struct Case {
        SDL_Scancode key;
        const char* name;
        float sign;  // axes: expected sign of the raw value; 0 for a button
    } cases[] = {
        {SDL_SCANCODE_D, "Horizontal", 1},   {SDL_SCANCODE_A, "Horizontal", -1}, {SDL_SCANCODE_W, "Vertical", 1},
        {SDL_SCANCODE_S, "Vertical", -1},    {SDL_SCANCODE_RIGHT, "Horizontal", 1},
        {SDL_SCANCODE_SPACE, "Roll", 0},     {SDL_SCANCODE_LSHIFT, "Sprint", 0}, {SDL_SCANCODE_E, "Use", 0},
        {SDL_SCANCODE_Q, "Throw", 0},        {SDL_SCANCODE_R, "Reload", 0},      {SDL_SCANCODE_C, "Crouch", 0},
        {SDL_SCANCODE_LCTRL, "Crouch", 0},   {SDL_SCANCODE_1, "ChangeWeapon", 0}, {SDL_SCANCODE_2, "ChangeWeapon", 0},
        {SDL_SCANCODE_RETURN, "Player1Start", 0},
    };
    // Each key is released before the next is pressed, or D and A, both on "Horizontal", would
    // affect each other.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KeyEvent(c.key, true);
        Frame();
        if (c.sign != 0) {
            EXPECT_EQ(in().GetAxisRaw(Name(c.name)), c.sign);
        } else {
            EXPECT_TRUE(in().GetButtonDown(Name(c.name)));
            EXPECT_FALSE(in().GetButton(Name(std::string(c.name) + "2"))) << "keys belong to player 1";
        }
        KeyEvent(c.key, false);
        Frame();
        EXPECT_FALSE(in().GetButton(Name(c.name)));
        EXPECT_EQ(in().GetAxisRaw(Name(c.name)), 0);
    }
}

TEST_F(Devices, MouseButtonsWheelAndPositionWithOriginBottomLeft) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = 100;
    e.motion.y = 20;
    e.motion.xrel = 4;
    e.motion.yrel = 2;  // down the screen
    Send(e);
    // SDL_Event is a union, so it is cleared before being filled as another kind of event.
    e = {};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = 100;
    e.button.y = 20;
    Send(e);
    e.button.button = SDL_BUTTON_RIGHT;
    Send(e);
    e = {};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.y = 1;
    e.wheel.preciseY = 1;
    Send(e);
    Frame();
    EXPECT_EQ(in().mousePosition().x, 100);
    // The window counts y from the top: 600 - 1 - 20 = 579.
    EXPECT_EQ(in().mousePosition().y, 579);
    EXPECT_TRUE(in().mousePresent());
    EXPECT_GT(in().GetAxis(Name("Mouse X")), 0);
    EXPECT_LT(in().GetAxis(Name("Mouse Y")), 0) << "y grows upward";
    EXPECT_TRUE(in().GetButton(Name("Fire")));
    EXPECT_TRUE(in().GetButton(Name("Aim")));
    EXPECT_GT(in().GetAxis(Name("Mouse ScrollWheel")), 0);
    EXPECT_EQ(in().GetAxis(Name("Mouse ScrollWheel2")), 0) << "only player 1 has the mouse";
    // No new events this time, so whatever the wheel left behind would show.
    Frame();
    EXPECT_EQ(in().GetAxis(Name("Mouse ScrollWheel")), 0) << "a wheel step lasts one frame";
}

TEST_F(Devices, MouseYIsFlippedWithTheWindowsHeight) {
    ::setenv("SDL_VIDEODRIVER", "dummy", 0);
    // The driver is chosen before video starts, and an SDL_VIDEODRIVER that is already set stays
    // as it is.
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    SDL_Window* w = SDL_CreateWindow("t", 0, 0, 640, 480, SDL_WINDOW_HIDDEN);
    ASSERT_NE(w, nullptr) << SDL_GetError();
    backend->SetWindow(w);
    auto moveTo = [&](int x, int y) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.windowID = SDL_GetWindowID(w);
        e.motion.x = x;
        e.motion.y = y;
        Send(e);
        Frame();
        return in().mousePosition();
    };
    // The top row of a window 480 high is 480 - 1 - 0 = 479, and its last row is 0.
    EXPECT_EQ(moveTo(0, 0).y, 479);
    EXPECT_EQ(moveTo(10, 479).y, 0);
    EXPECT_EQ(in().screenSize().y, 480);
    SDL_SetWindowSize(w, 800, 200);
    // This event carries no width or height, so the backend cannot take the new size from it.
    SDL_Event resized{};
    resized.type = SDL_WINDOWEVENT;
    resized.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
    resized.window.windowID = SDL_GetWindowID(w);
    Send(resized);
    EXPECT_EQ(moveTo(0, 0).y, 199);
    EXPECT_EQ(in().screenSize().x, 800);
    // The backend lets go of the window before it is destroyed, since the backend itself lives on
    // until TearDown.
    backend->SetWindow(nullptr);
    SDL_DestroyWindow(w);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

TEST_F(Devices, LosingFocusReleasesHeldKeys) {
    KeyEvent(SDL_SCANCODE_W, true);
    Frame();
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    // No key-up is sent for W, so the loss of focus alone has to release it.
    Send(e);
    Frame();
    EXPECT_FALSE(in().GetKey(Key::W));
}

TEST_F(Devices, TouchesGoThroughTheirPhases) {
    auto finger = [&](Uint32 type, SDL_FingerID id, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.fingerId = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        Send(e);
    };
    // Phases are 0 for begun, 1 for moved, 2 for resting and 3 for ended.
    auto phases = [&] {
        std::vector<std::pair<int, int>> out;  // id, phase
        for (auto& t : in().touches()) out.emplace_back(t.id, t.phase);
        return out;
    };
    using P = std::vector<std::pair<int, int>>;
    finger(SDL_FINGERDOWN, 77, 0.25f, 0.25f);
    SDL_Event copy{};  // SDL's mouse copy of the finger must not fire
    copy.type = SDL_MOUSEBUTTONDOWN;
    copy.button.which = SDL_TOUCH_MOUSEID;
    copy.button.button = SDL_BUTTON_LEFT;
    Send(copy);
    SDL_Event moved{};  // nor its copy as mouse motion count as mouse use
    moved.type = SDL_MOUSEMOTION;
    moved.motion.which = SDL_TOUCH_MOUSEID;
    moved.motion.xrel = 12;
    Send(moved);
    Frame();
    EXPECT_FALSE(in().GetButton(Name("Fire")));
    EXPECT_FALSE(in().mousePresent());
    EXPECT_EQ(in().lastDevice(), InputDevice::Touch) << "the touch controls stay up";
    // SDL's finger 77 appears as id 0: ids are small numbers given out by the backend.
    EXPECT_EQ(phases(), (P{{0, 0}}));
    EXPECT_EQ(in().touches()[0].position.x, 200);
    // 0.25 of 800 is x 200. A quarter down from the top of 600 is 150, which is 450 from the
    // bottom; unlike the mouse, no 1 is taken off.
    EXPECT_EQ(in().touches()[0].position.y, 450);
    Frame();
    EXPECT_EQ(phases(), (P{{0, 2}}));
    finger(SDL_FINGERMOTION, 77, 0.5f, 0.5f);
    finger(SDL_FINGERDOWN, 78, 0.1f, 0.1f);
    finger(SDL_FINGERUP, 78, 0.1f, 0.1f);  // a tap inside one frame still begins, then ends
    Frame();
    // Finger 78 is already up, but its end is held back so that a reader sees the begin first;
    // phase 3 follows in the next frame.
    EXPECT_EQ(phases(), (P{{0, 1}, {1, 0}}));
    finger(SDL_FINGERUP, 77, 0.5f, 0.5f);
    Frame();
    EXPECT_EQ(phases(), (P{{0, 3}, {1, 3}}));
    // An ended touch is listed for one frame and then dropped.
    Frame();
    EXPECT_TRUE(phases().empty());
}

TEST_F(Devices, PadOfPlayerTwoDrivesPlayerTwosNames) {
    VirtualPad& p1 = AddPad();
    VirtualPad& p2 = AddPad();
    Frame();
    ASSERT_EQ(backend->PadInstance(1), p1.instance);
    ASSERT_EQ(backend->PadInstance(2), p2.instance);
    p2.Axis(SDL_CONTROLLER_AXIS_LEFTX, 32767);
    // SDL's stick y grows downward, so the lowest raw value has to come out as +1 on "Vertical2".
    p2.Axis(SDL_CONTROLLER_AXIS_LEFTY, -32768);  // pushed up
    p2.Axis(SDL_CONTROLLER_AXIS_RIGHTX, -16384);
    p2.Axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
    p2.Button(SDL_CONTROLLER_BUTTON_A, true);
    p2.Button(SDL_CONTROLLER_BUTTON_START, true);
    Frame();
    EXPECT_FLOAT_EQ(in().GetAxis(Name("Horizontal2")), 1);
    EXPECT_FLOAT_EQ(in().GetAxis(Name("Vertical2")), 1);
    // -16384 is half of the negative range, which ends at -32768.
    EXPECT_NEAR(in().GetAxis(Name("LookX2")), -0.5f, 0.01f);
    EXPECT_FLOAT_EQ(in().GetAxis(Name("FireTrigger2")), 1);
    EXPECT_TRUE(in().GetButtonDown(Name("Use2")));
    EXPECT_TRUE(in().GetButtonDown(Name("Player2Start")));
    // p1 is connected but untouched, so anything other than 0 here would have leaked over from p2.
    for (const char* other : {"Horizontal", "Vertical", "Horizontal3", "LookX"}) EXPECT_EQ(in().GetAxis(Name(other)), 0) << other;
    EXPECT_FALSE(in().GetButton(Name("Use")));
    EXPECT_FALSE(in().GetButton(Name("Player1Start")));

    // About 0.09 of the full range.
    p2.Axis(SDL_CONTROLLER_AXIS_LEFTX, 3000);  // inside the dead zone
    Frame();
    EXPECT_EQ(in().GetAxis(Name("Horizontal2")), 0);
}

// Nobody is marked as in a match here, so a freed number can be given out again at once.
TEST_F(Devices, HotPlugGivesPadsOutInConnectionOrderAndRefillsFreedSlots) {
    VirtualPad& a = AddPad();
    Frame();
    VirtualPad& b = AddPad();
    Frame();
    EXPECT_EQ(backend->PadInstance(1), a.instance);
    EXPECT_EQ(backend->PadInstance(2), b.instance);
    EXPECT_TRUE(in().PadConnected(2));
    EXPECT_FALSE(in().PadConnected(3));

    a.Detach();
    Frame();
    // -1 stands for a number without a pad.
    EXPECT_EQ(backend->PadInstance(1), -1);
    EXPECT_FALSE(in().PadConnected(1));
    EXPECT_EQ(backend->PadInstance(2), b.instance) << "player 2 keeps their pad";

    VirtualPad& c = AddPad();
    Frame();
    EXPECT_EQ(backend->PadInstance(1), c.instance) << "a new pad takes the free slot";

    VirtualPad& d = AddPad();
    VirtualPad& e = AddPad();
    VirtualPad& f = AddPad();  // the fifth waits
    // The three pads arrive in the same frame and are still numbered in the order they were
    // attached: d and e take 3 and 4, and f finds nothing free.
    Frame();
    EXPECT_EQ(backend->connectedPads(), 4);
    EXPECT_EQ(backend->PadInstance(3), d.instance);
    EXPECT_EQ(backend->PadInstance(4), e.instance);
    b.Detach();
    Frame();
    // f was plugged in long before but gets a number only now that b's is free.
    EXPECT_EQ(backend->PadInstance(2), f.instance);
}

TEST_F(Devices, AnUnpluggedPadKeepsItsPlayersNumberUntilTheirMatchEnds) {
    // Players 1 and 2 play with pads of models 1 and 2; player 2's pad drops out mid-match.
    VirtualPad* one = &AddPad(1);
    VirtualPad* two = &AddPad(2);
    Frame();
    // From here on, losing the pad keeps the number for the player instead of freeing it.
    in().SetPlayerInMatch(1, true);
    in().SetPlayerInMatch(2, true);
    two->Detach();
    Frame();
    EXPECT_EQ(backend->PadInstance(2), -1);
    EXPECT_TRUE(backend->PadReserved(2));
    EXPECT_TRUE(Log::Contains("Input: pad 2 disconnected, kept for player 2"));

    VirtualPad& stranger = AddPad(3);
    Frame();
    // Number 2 has no pad but is kept, so the stranger's different model goes to 3.
    EXPECT_EQ(backend->PadInstance(3), stranger.instance) << "a new pad takes the next number nobody keeps";

    // SDL sees a new pad with a new instance id; it is the model that lets the backend match it to
    // number 2.
    two = &AddPad(2);  // plugged in again
    Frame();
    EXPECT_EQ(backend->PadInstance(2), two->instance);
    EXPECT_FALSE(backend->PadReserved(2));
    EXPECT_TRUE(Log::Contains("Input: pad 2 reconnected (Test pad)"));
    two->Button(SDL_CONTROLLER_BUTTON_START, true);
    Frame();
    EXPECT_TRUE(in().GetButtonDown(Name("Player2Start"))) << "and drives player 2 again";

    // With every free number kept, another pad waits until the keeping player's match ends.
    VirtualPad& four = AddPad(4);
    // Numbers 1 to 3 are taken, so this pad gets 4.
    Frame();
    in().SetPlayerInMatch(4, true);
    one->Detach();
    Frame();
    VirtualPad& late = AddPad(5);
    Frame();
    // Pads 2, 3 and 4 are connected. Number 1 is kept for its player, so the late pad has none.
    EXPECT_EQ(backend->connectedPads(), 3);
    EXPECT_EQ(backend->PadInstance(4), four.instance);
    EXPECT_TRUE(backend->PadReserved(1));
    in().SetPlayerInMatch(1, false);
    // The backend acts on the end of the match in its next frame: number 1 becomes free and goes
    // to the waiting pad.
    Frame();
    EXPECT_FALSE(backend->PadReserved(1));
    EXPECT_EQ(backend->PadInstance(1), late.instance);

    // Outside a match an unplugged pad frees its number at once.
    in().SetPlayerInMatch(3, false);
    stranger.Detach();
    Frame();
    EXPECT_FALSE(backend->PadReserved(3));
    VirtualPad& fresh = AddPad(6);
    Frame();
    EXPECT_EQ(backend->PadInstance(3), fresh.instance);
}

}  // namespace
}  // namespace rescate::test
