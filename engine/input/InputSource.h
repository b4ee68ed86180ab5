#pragma once
// The raw side of input: the keys the engine knows, the events a source reports, and the source
// interface. Game code never sees any of this; it reads the per-frame state through Input.
//
// A source (the desktop/mobile backend, or ScriptedInput for tests, the driver and the autopilot)
// pushes events as they happen; Input::BeginFrame, at the start of each frame, first lets every source
// poll its device, then turns all events queued since the last frame into that frame's state. Both
// kinds of source push the same events, so game code cannot tell them apart.
//
// Coordinates are screen pixels from the bottom-left corner of the screen (a backend whose device
// counts from the top flips y before pushing).

#include <cstdint>
#include <optional>
#include <string_view>

#include <glm/vec2.hpp>

namespace engine {

enum class Key : std::uint8_t {
    None,
    Space,
    Escape,
    Back,  // the Android back button; it is also reported as Escape
    Return,
    Tab,
    Backspace,
    Delete,
    Insert,
    Home,
    End,
    PageUp,
    PageDown,
    Left,
    Right,
    Up,
    Down,
    LeftShift,
    RightShift,
    LeftControl,
    RightControl,
    LeftAlt,
    RightAlt,
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Alpha0, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    Count
};

// The key's name as scripts write it ("Space", "LeftShift", "A", "Alpha0", "F1"); "None" for None.
std::string_view KeyName(Key key);
// The key with this name, ignoring case; "Enter" and "Esc" are accepted for Return and Escape.
// Nothing for an unknown name (and for "None", which is not a key anyone can press).
std::optional<Key> KeyFromName(std::string_view name);

// The analogue axes a source may report (a game controller's left stick).
enum class InputAxis : std::uint8_t { Horizontal, Vertical };

struct InputEvent {
    enum class Type : std::uint8_t {
        PointerDown,   // `id` is the mouse button: 0 left (the primary pointer), 1 right, 2 middle
        PointerMove,   // the pointer moved, with or without a button held
        PointerUp,
        FingerDown,    // `id` is the finger; ids are reused once a finger has lifted
        FingerMove,
        FingerUp,
        FingerCancel,  // the system took the touch away (a call, a gesture): no tap must follow
        KeyDown,       // repeats while a key is held are ignored
        KeyUp,
        AxisMove,      // `id` is the InputAxis; position.x its value in [-1, 1], right and up positive
    };
    Type type = Type::PointerMove;
    int id = 0;
    glm::vec2 position{0.f};
    Key key = Key::None;
};

// A device that feeds Input. Sources register themselves for their lifetime; create and destroy them
// on the main thread.
class InputSource {
public:
    InputSource();
    virtual ~InputSource();
    InputSource(const InputSource&) = delete;
    InputSource& operator=(const InputSource&) = delete;

    // Called at the start of every frame, before the queued events are read: a live backend drains
    // its device's events here and pushes them.
    virtual void Poll() {}

protected:
    // Queues an event for the next Input::BeginFrame. Safe from any thread.
    static void Push(const InputEvent& event);
};

}  // namespace engine
