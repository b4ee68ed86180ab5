#pragma once
// SdlInput: the desktop's mouse, touch screen, keyboard and game controllers as an InputSource.
//
// The app's event loop hands every SDL event to Handle; what it makes of them reaches the game at the
// next Input::BeginFrame, like any other source's events.
//   - The mouse is the primary pointer (left button 0, right 1, middle 2). SDL's window coordinates
//     become pixels of the drawable from the bottom-left, so a high-DPI window (two pixels a point)
//     reports pixel positions like the renderer's.
//   - Touch-screen fingers come from SDL's finger events (normalised to the window) and get small ids,
//     the lowest free one first. The first finger down while no other is held and the left button is
//     up is also the primary pointer (button 0) until it lifts, as on a phone, so what reads the pointer
//     (a swipe, a button) answers a finger too. The mouse events SDL makes up from touches, and the
//     finger events it makes up from the mouse, are ignored, so nothing is counted twice.
//   - Keys: letters, digits, arrows, Space, Escape, Return, Tab, F1-F12, the modifiers and the rest of
//     the engine's keys; Android's back key (SDLK_AC_BACK) is Key::Back. Repeats are ignored.
//   - Game controllers open as they are plugged in and close as they go. A is Space, B is Back (so also
//     Escape), the d-pad the arrows; the left stick is Input::GetAxis("Horizontal"/"Vertical").
//     A key held by two devices (Space and A) is released when the last of them lets go.
//   - When the window loses focus, is hidden or minimised, or the app goes to the background, every held
//     finger is cancelled and every button, key and stick let go: nothing stays stuck down, and a
//     release SDL reports later for something already let go is ignored.
//
// Main thread only. Sizes come from the window given to the constructor, or, without one, from
// SetViewport.

#include <SDL.h>

#include <bitset>
#include <cstddef>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/input/InputSource.h"

namespace engine {

class SdlInput final : public InputSource {
public:
    // The window's size in SDL's coordinates (points) and its drawable's size in pixels.
    struct Viewport {
        glm::ivec2 window{0};
        glm::ivec2 pixels{0};
    };

    // A stick closer to its centre than this (of its full travel) reads as resting.
    static constexpr float kStickDeadZone = 0.2f;

    // `window` is not owned and must outlive this source. With `controllers`, SDL's game controller
    // subsystem is started for the source's lifetime (a failure is logged and leaves controllers off).
    explicit SdlInput(SDL_Window* window = nullptr, bool controllers = true);
    // Lets go of everything still held and closes the controllers.
    ~SdlInput() override;

    // True when the event was one this source uses (including ones it deliberately ignores, such as
    // key repeats and touch-made mouse events).
    bool Handle(const SDL_Event& event);

    // Cancels held fingers and releases every button, key and stick.
    void ReleaseAll();

    // Used while there is no window.
    void SetViewport(Viewport viewport) { _viewport = viewport; }
    Viewport viewport() const;

    // The engine key for an SDL key, if it is one the engine knows.
    static std::optional<Key> KeyFor(SDL_Keycode key);

private:
    struct Finger {
        SDL_TouchID touch;
        SDL_FingerID finger;
        int id;
        glm::vec2 position;
    };
    // One device's hold on a key: the keyboard's by scancode, a controller's by button.
    struct Holder {
        int device;  // kKeyboard or a controller's instance id
        int code;
        Key key;
    };
    struct Controller {
        SDL_GameController* handle = nullptr;  // owned; null for one known only from its events
        float x = 0.f;
        float y = 0.f;
    };
    static constexpr int kKeyboard = -1;

    void Send(InputEvent::Type type, int id, glm::vec2 position, Key key = Key::None);
    glm::vec2 WindowToPixels(float x, float y) const;
    glm::vec2 NormalisedToPixels(float x, float y) const;

    void OnMouseButton(const SDL_MouseButtonEvent& e, bool down);
    void OnFinger(const SDL_TouchFingerEvent& e);
    void Press(int device, int code, Key key);
    void Release(int device, int code);
    void ReleaseDevice(int device);
    // The controller's entry, made on its first event (buttons may arrive before it is opened).
    Controller& Known(SDL_JoystickID instance);
    void OnControllerAdded(int deviceIndex);
    void OnControllerRemoved(SDL_JoystickID instance);
    void OnControllerButton(const SDL_ControllerButtonEvent& e, bool down);
    void OnControllerAxis(const SDL_ControllerAxisEvent& e);
    void SendAxes();

    SDL_Window* _window;
    bool _controllerSubsystem = false;
    Viewport _viewport;
    glm::vec2 _pointer{0.f};
    std::bitset<3> _buttons;
    std::vector<Finger> _fingers;
    // The finger that is the primary pointer: its SDL device and finger.
    std::optional<std::pair<SDL_TouchID, SDL_FingerID>> _pointerFinger;
    std::vector<Holder> _holders;
    std::map<SDL_JoystickID, Controller> _controllers;
    glm::vec2 _sentAxes{0.f};
};

}  // namespace engine
