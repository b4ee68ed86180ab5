#include "engine/backend/sdl/SdlInput.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/input/Input.h"

using namespace engine;

namespace {

// SDL events built by hand and handed straight to the source, as the window's event loop would.
SDL_Event MouseButton(Uint32 type, Uint8 button, int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    e.button.button = button;
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.button.x = x;
    e.button.y = y;
    e.button.which = which;
    return e;
}

SDL_Event MouseMotion(int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    e.motion.which = which;
    return e;
}

SDL_Event FingerEvent(Uint32 type, SDL_FingerID finger, float x, float y, SDL_TouchID touch = 7) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = touch;
    e.tfinger.fingerId = finger;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

SDL_Event KeyEvent(Uint32 type, SDL_Keycode sym, SDL_Scancode scancode, bool repeat = false) {
    SDL_Event e{};
    e.type = type;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.repeat = repeat ? 1 : 0;
    e.key.keysym.sym = sym;
    e.key.keysym.scancode = scancode;
    return e;
}

SDL_Event WindowEvent(Uint8 event) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = event;
    return e;
}

SDL_Event ControllerButton(SDL_JoystickID which, Uint8 button, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
    e.cbutton.which = which;
    e.cbutton.button = button;
    e.cbutton.state = down ? SDL_PRESSED : SDL_RELEASED;
    return e;
}

SDL_Event ControllerAxis(SDL_JoystickID which, Uint8 axis, Sint16 value) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERAXISMOTION;
    e.caxis.which = which;
    e.caxis.axis = axis;
    e.caxis.value = value;
    return e;
}

// A 400 x 300 point window drawn at two pixels a point (high DPI): 800 x 600 pixels.
class SdlInputTest : public ::testing::Test {
protected:
    void SetUp() override {
        Input::Reset();
        input.SetViewport({{400, 300}, {800, 600}});
    }
    void TearDown() override { Input::Reset(); }

    void Frame(std::initializer_list<SDL_Event> events) {
        for (const SDL_Event& e : events) input.Handle(e);
        Input::BeginFrame();
    }

    SdlInput input{nullptr, false};
};

TEST_F(SdlInputTest, WindowPointsBecomeDrawablePixelsFromTheBottomLeft) {
    struct Case {
        int x, y;
        glm::vec2 pixels;
    };
    const Case cases[] = {
        {0, 0, {1.f, 599.f}},      // top-left point: its centre, two pixels a point, y flipped
        {399, 299, {799.f, 1.f}},  // bottom-right point
        {100, 50, {201.f, 499.f}},
        {200, 150, {401.f, 299.f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        Frame({MouseMotion(c.x, c.y)});
        EXPECT_EQ(glm::vec2(Input::mousePosition()), c.pixels);
    }

    // Without high DPI a point is a pixel.
    input.SetViewport({{400, 300}, {400, 300}});
    Frame({MouseMotion(100, 50)});
    EXPECT_EQ(glm::vec2(Input::mousePosition()), glm::vec2(100.5f, 249.5f));
}

TEST_F(SdlInputTest, TheMouseIsThePrimaryPointer) {
    Frame({MouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 100, 50)});
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_TRUE(Input::GetMouseButton(0));
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    EXPECT_EQ(Input::GetTouch(0).position, glm::vec2(201.f, 499.f));

    Frame({MouseMotion(110, 50)});
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
    EXPECT_EQ(Input::GetTouch(0).deltaPosition, glm::vec2(20.f, 0.f));

    Frame({MouseButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 110, 50)});
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    EXPECT_FALSE(Input::GetMouseButton(0));
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);

    // Right and middle are buttons 1 and 2, and are no touch.
    Frame({MouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 10, 10),
           MouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_MIDDLE, 10, 10)});
    EXPECT_TRUE(Input::GetMouseButtonDown(1));
    EXPECT_TRUE(Input::GetMouseButtonDown(2));
    EXPECT_FALSE(Input::GetMouseButton(0));
    EXPECT_EQ(Input::touchCount(), 0);
}

TEST_F(SdlInputTest, FingersGoThroughTheirPhasesWithSmallIds) {
    Frame({FingerEvent(SDL_FINGERDOWN, 1001, 0.25f, 0.25f), FingerEvent(SDL_FINGERDOWN, 2002, 0.5f, 0.5f)});
    ASSERT_EQ(Input::touchCount(), 2);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 0);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    EXPECT_EQ(Input::GetTouch(0).position, glm::vec2(200.f, 450.f));  // normalised from the top-left
    EXPECT_EQ(Input::GetTouch(1).fingerId, 1);
    EXPECT_EQ(Input::GetTouch(1).position, glm::vec2(400.f, 300.f));

    Frame({FingerEvent(SDL_FINGERMOTION, 1001, 0.3f, 0.25f)});
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
    EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::Stationary);

    Frame({FingerEvent(SDL_FINGERUP, 1001, 0.3f, 0.25f)});
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);

    // The lifted finger's id is free again; a new finger takes the lowest free one.
    Frame({FingerEvent(SDL_FINGERDOWN, 3003, 0.1f, 0.1f)});
    ASSERT_EQ(Input::touchCount(), 2);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 1);
    EXPECT_EQ(Input::GetTouch(1).fingerId, 0);
    EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::Began);

    // The same finger id on another touch device is another finger.
    Frame({FingerEvent(SDL_FINGERDOWN, 3003, 0.9f, 0.9f, 8)});
    EXPECT_EQ(Input::touchCount(), 3);
}

TEST_F(SdlInputTest, TouchesAreNotCountedTwiceThroughSdlsEmulation) {
    // A tap: SDL reports the finger, and then again as a made-up mouse. The finger is one touch and one
    // press of the pointer, where the finger is.
    Frame({FingerEvent(SDL_FINGERDOWN, 5, 0.5f, 0.5f),
           MouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 200, 150, SDL_TOUCH_MOUSEID),
           MouseMotion(300, 10, SDL_TOUCH_MOUSEID)});
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_EQ(glm::vec2(Input::mousePosition()), glm::vec2(400.f, 300.f));
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 0);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);

    Frame({FingerEvent(SDL_FINGERUP, 5, 0.5f, 0.5f),
           MouseButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 200, 150, SDL_TOUCH_MOUSEID)});
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    Frame({});
    EXPECT_EQ(Input::touchCount(), 0);

    // And the other way round: fingers SDL makes up from the mouse are the pointer already.
    Frame({MouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 20, 20),
           FingerEvent(SDL_FINGERDOWN, 0, 0.05f, 0.066f, SDL_MOUSE_TOUCHID)});
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_TRUE(Input::GetMouseButton(0));
    EXPECT_EQ(Input::GetTouch(0).position, glm::vec2(41.f, 559.f));
}

// A swipe on a desktop touch screen steers as on a phone: the first finger drags the pointer from its
// press to its lift; a second finger meanwhile is a touch of its own and leaves the pointer alone, and
// the pointer is taken by no finger but the first, even after the first lifts.
TEST_F(SdlInputTest, TheFirstFingerIsThePrimaryPointerUntilItLifts) {
    Frame({FingerEvent(SDL_FINGERDOWN, 11, 0.25f, 0.5f)});
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_EQ(glm::vec2(Input::mousePosition()), glm::vec2(200.f, 300.f));

    Frame({FingerEvent(SDL_FINGERMOTION, 11, 0.5f, 0.5f), FingerEvent(SDL_FINGERDOWN, 22, 0.9f, 0.1f)});
    EXPECT_TRUE(Input::GetMouseButton(0));
    EXPECT_FALSE(Input::GetMouseButtonDown(0));
    EXPECT_EQ(glm::vec2(Input::mousePosition()), glm::vec2(400.f, 300.f));
    ASSERT_EQ(Input::touchCount(), 2);

    Frame({FingerEvent(SDL_FINGERMOTION, 22, 0.8f, 0.1f)});
    EXPECT_EQ(glm::vec2(Input::mousePosition()), glm::vec2(400.f, 300.f)) << "the second finger moved the pointer";

    Frame({FingerEvent(SDL_FINGERUP, 11, 0.75f, 0.5f)});
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    EXPECT_EQ(glm::vec2(Input::mousePosition()), glm::vec2(600.f, 300.f));

    Frame({FingerEvent(SDL_FINGERMOTION, 22, 0.7f, 0.1f), FingerEvent(SDL_FINGERUP, 22, 0.7f, 0.1f)});
    EXPECT_FALSE(Input::GetMouseButton(0));
    EXPECT_FALSE(Input::GetMouseButtonUp(0));
    EXPECT_EQ(glm::vec2(Input::mousePosition()), glm::vec2(600.f, 300.f));

    // A finger held as focus goes lets go of the pointer with it.
    Frame({FingerEvent(SDL_FINGERDOWN, 33, 0.5f, 0.5f)});
    ASSERT_TRUE(Input::GetMouseButton(0));
    Frame({WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST)});
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    EXPECT_FALSE(Input::GetMouseButton(0));
    Frame({FingerEvent(SDL_FINGERUP, 33, 0.5f, 0.5f)});
    EXPECT_FALSE(Input::GetMouseButtonUp(0));
}

TEST_F(SdlInputTest, KeysMapToTheEnginesAndBackIsAlsoEscape) {
    Frame({KeyEvent(SDL_KEYDOWN, SDLK_AC_BACK, SDL_SCANCODE_AC_BACK)});
    EXPECT_TRUE(Input::GetKeyDown(Key::Back));
    EXPECT_TRUE(Input::GetKeyDown(Key::Escape));
    Frame({KeyEvent(SDL_KEYUP, SDLK_AC_BACK, SDL_SCANCODE_AC_BACK)});
    EXPECT_TRUE(Input::GetKeyUp(Key::Back));
    EXPECT_FALSE(Input::GetKey(Key::Escape));

    // A repeat while held is no new press.
    Frame({KeyEvent(SDL_KEYDOWN, SDLK_SPACE, SDL_SCANCODE_SPACE)});
    EXPECT_TRUE(Input::GetKeyDown(Key::Space));
    Frame({KeyEvent(SDL_KEYDOWN, SDLK_SPACE, SDL_SCANCODE_SPACE, true)});
    EXPECT_FALSE(Input::GetKeyDown(Key::Space));
    EXPECT_TRUE(Input::GetKey(Key::Space));
    Frame({KeyEvent(SDL_KEYUP, SDLK_SPACE, SDL_SCANCODE_SPACE)});
    EXPECT_TRUE(Input::GetKeyUp(Key::Space));

    const std::vector<std::pair<SDL_Keycode, Key>> keys = {
        {SDLK_SPACE, Key::Space},
        {SDLK_ESCAPE, Key::Escape},
        {SDLK_AC_BACK, Key::Back},
        {SDLK_LEFT, Key::Left},
        {SDLK_RIGHT, Key::Right},
        {SDLK_UP, Key::Up},
        {SDLK_DOWN, Key::Down},
        {SDLK_a, Key::A},
        {SDLK_m, Key::M},
        {SDLK_z, Key::Z},
        {SDLK_0, Key::Alpha0},
        {SDLK_9, Key::Alpha9},
        {SDLK_F1, Key::F1},
        {SDLK_F12, Key::F12},
        {SDLK_RETURN, Key::Return},
        {SDLK_KP_ENTER, Key::Return},
        {SDLK_LSHIFT, Key::LeftShift},
        {SDLK_RALT, Key::RightAlt},
    };
    for (const auto& [sdl, key] : keys) {
        SCOPED_TRACE(std::string(KeyName(key)));
        EXPECT_EQ(SdlInput::KeyFor(sdl), key);
    }
    EXPECT_EQ(SdlInput::KeyFor(SDLK_F13), std::nullopt);
    EXPECT_EQ(SdlInput::KeyFor(SDLK_CAPSLOCK), std::nullopt);
}

TEST_F(SdlInputTest, AKeyIsReleasedByTheScancodeThatPressedIt) {
    // The layout changed while the key was down: SDL reports another symbol for the release.
    Frame({KeyEvent(SDL_KEYDOWN, SDLK_q, SDL_SCANCODE_A)});
    EXPECT_TRUE(Input::GetKey(Key::Q));
    Frame({KeyEvent(SDL_KEYUP, SDLK_a, SDL_SCANCODE_A)});
    EXPECT_TRUE(Input::GetKeyUp(Key::Q));
    EXPECT_FALSE(Input::GetKey(Key::Q));
    EXPECT_FALSE(Input::GetKeyDown(Key::A));
}

TEST_F(SdlInputTest, LosingFocusLetsGoOfEverything) {
    const Uint8 losses[] = {SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_HIDDEN, SDL_WINDOWEVENT_MINIMIZED};
    for (Uint8 loss : losses) {
        SCOPED_TRACE(static_cast<int>(loss));
        Input::Reset();
        Frame({MouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 10, 10),
               FingerEvent(SDL_FINGERDOWN, 42, 0.5f, 0.5f),
               KeyEvent(SDL_KEYDOWN, SDLK_LEFT, SDL_SCANCODE_LEFT),
               ControllerButton(3, SDL_CONTROLLER_BUTTON_A, true),
               ControllerAxis(3, SDL_CONTROLLER_AXIS_LEFTX, 30000)});
        ASSERT_TRUE(Input::GetMouseButton(1));
        ASSERT_TRUE(Input::GetKey(Key::Space));
        ASSERT_GT(Input::GetAxis("Horizontal"), 0.f);

        EXPECT_TRUE(input.Handle(WindowEvent(loss)));
        Input::BeginFrame();
        EXPECT_TRUE(Input::GetMouseButtonUp(1));
        EXPECT_FALSE(Input::GetMouseButton(1));
        ASSERT_EQ(Input::touchCount(), 1);
        EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Canceled);
        EXPECT_TRUE(Input::GetKeyUp(Key::Left));
        EXPECT_TRUE(Input::GetKeyUp(Key::Space));
        EXPECT_FALSE(Input::anyKey());
        EXPECT_EQ(Input::GetAxis("Horizontal"), 0.f);

        // The releases SDL sends once the window is back are for things already let go.
        Frame({MouseButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, 10, 10),
               FingerEvent(SDL_FINGERUP, 42, 0.5f, 0.5f), KeyEvent(SDL_KEYUP, SDLK_LEFT, SDL_SCANCODE_LEFT),
               ControllerButton(3, SDL_CONTROLLER_BUTTON_A, false)});
        EXPECT_FALSE(Input::GetMouseButtonUp(1));
        EXPECT_FALSE(Input::GetKeyUp(Key::Left));
        EXPECT_FALSE(Input::GetKeyUp(Key::Space));
        EXPECT_EQ(Input::touchCount(), 0);
    }

    // Going to the background on a phone is the same.
    Frame({FingerEvent(SDL_FINGERDOWN, 1, 0.5f, 0.5f)});
    SDL_Event background{};
    background.type = SDL_APP_WILLENTERBACKGROUND;
    Frame({background});
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Canceled);

    // Other window events are none of the input's business.
    EXPECT_FALSE(input.Handle(WindowEvent(SDL_WINDOWEVENT_MOVED)));
}

TEST_F(SdlInputTest, ControllerButtonsAreKeysSharedWithTheKeyboard) {
    Frame({ControllerButton(1, SDL_CONTROLLER_BUTTON_B, true)});
    EXPECT_TRUE(Input::GetKeyDown(Key::Back));
    EXPECT_TRUE(Input::GetKeyDown(Key::Escape));
    Frame({ControllerButton(1, SDL_CONTROLLER_BUTTON_B, false),
           ControllerButton(1, SDL_CONTROLLER_BUTTON_DPAD_UP, true)});
    EXPECT_TRUE(Input::GetKeyUp(Key::Escape));
    EXPECT_TRUE(Input::GetKeyDown(Key::Up));

    // Space held on the keyboard and A on the pad: it is up only when both have let go.
    Frame({ControllerButton(1, SDL_CONTROLLER_BUTTON_DPAD_UP, false),
           KeyEvent(SDL_KEYDOWN, SDLK_SPACE, SDL_SCANCODE_SPACE),
           ControllerButton(1, SDL_CONTROLLER_BUTTON_A, true)});
    EXPECT_TRUE(Input::GetKeyUp(Key::Up));
    EXPECT_TRUE(Input::GetKeyDown(Key::Space));
    Frame({ControllerButton(1, SDL_CONTROLLER_BUTTON_A, false)});
    EXPECT_TRUE(Input::GetKey(Key::Space));
    EXPECT_FALSE(Input::GetKeyUp(Key::Space));
    Frame({KeyEvent(SDL_KEYUP, SDLK_SPACE, SDL_SCANCODE_SPACE)});
    EXPECT_TRUE(Input::GetKeyUp(Key::Space));

    // A controller pulled out lets go of what it held.
    Frame({ControllerButton(2, SDL_CONTROLLER_BUTTON_A, true),
           ControllerAxis(2, SDL_CONTROLLER_AXIS_LEFTY, -32768)});
    ASSERT_TRUE(Input::GetKey(Key::Space));
    SDL_Event removed{};
    removed.type = SDL_CONTROLLERDEVICEREMOVED;
    removed.cdevice.which = 2;
    Frame({removed});
    EXPECT_TRUE(Input::GetKeyUp(Key::Space));
    EXPECT_EQ(Input::GetAxis("Vertical"), 0.f);
}

TEST_F(SdlInputTest, TheLeftStickIsTheHorizontalAndVerticalAxis) {
    struct Case {
        Sint16 x, y;
        float horizontal, vertical;
    };
    const Case cases[] = {
        {32767, 0, 1.f, 0.f},  {-32768, 0, -1.f, 0.f},
        {0, -32768, 0.f, 1.f},                           // SDL counts down the stick; up is positive here
        {0, 32767, 0.f, -1.f}, {3000, -3000, 0.f, 0.f},  // inside the dead zone
        {19660, 0, 0.5f, 0.f},                           // 0.6 of the travel is half-way past the dead zone
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        Frame({ControllerAxis(4, SDL_CONTROLLER_AXIS_LEFTX, c.x),
               ControllerAxis(4, SDL_CONTROLLER_AXIS_LEFTY, c.y)});
        EXPECT_NEAR(Input::GetAxis("Horizontal"), c.horizontal, 1e-3f);
        EXPECT_NEAR(Input::GetAxis("Vertical"), c.vertical, 1e-3f);
    }

    // The right stick is not the axis; a resting stick leaves the arrow keys to speak.
    Frame({ControllerAxis(4, SDL_CONTROLLER_AXIS_RIGHTX, 32767),
           ControllerAxis(4, SDL_CONTROLLER_AXIS_LEFTX, 0), ControllerAxis(4, SDL_CONTROLLER_AXIS_LEFTY, 0),
           KeyEvent(SDL_KEYDOWN, SDLK_LEFT, SDL_SCANCODE_LEFT),
           KeyEvent(SDL_KEYDOWN, SDLK_UP, SDL_SCANCODE_UP)});
    EXPECT_EQ(Input::GetAxis("Horizontal"), -1.f);
    EXPECT_EQ(Input::GetAxis("Vertical"), 1.f);
    EXPECT_EQ(Input::GetAxis("Jump"), 0.f);

    // Two pads: the one pushed further speaks.
    Frame({ControllerAxis(4, SDL_CONTROLLER_AXIS_LEFTX, 19660),
           ControllerAxis(5, SDL_CONTROLLER_AXIS_LEFTX, -32768)});
    EXPECT_EQ(Input::GetAxis("Horizontal"), -1.f);
}

}  // namespace
