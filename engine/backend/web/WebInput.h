#pragma once
// WebInput: the page's touch screen, mouse and keyboard as an InputSource (emscripten's HTML5 events on
// the game's canvas).
//   - Touches: every finger on the canvas, each with a small id, the lowest free one first; a finger
//     the browser takes away (a system gesture) is cancelled. The page keeps touches for the game (no
//     scrolling, zooming, or the mouse events browsers make up from touches). As phones do for games
//     written for the mouse, the first finger down (while no other is) is also the primary pointer:
//     its press, moves and release are the left button's, so the game swims by swipe with either.
//   - The mouse is the primary pointer (left button 0, right 1, middle 2).
//   - Keys by their place on the keyboard (KeyboardEvent.code): letters, digits, arrows, Space, Escape,
//     Enter, Tab, F1-F12, the modifiers and the rest of the engine's keys; repeats are ignored.
//   - The browser's back gesture or button is the Back key: the page keeps one history entry of its own
//     to step back onto, and puts it back each time.
// Positions are canvas pixels from the bottom-left corner (the page's CSS pixels times the canvas's
// pixels per CSS pixel). When the page loses focus or is hidden every finger is cancelled and every
// button and key let go, so nothing stays stuck down. Main thread only; one at a time.

#include <bitset>
#include <optional>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/input/InputSource.h"

namespace engine {

class WebInput final : public InputSource {
public:
    // `canvas` is a CSS selector ("#canvas").
    explicit WebInput(const char* canvas);
    ~WebInput() override;

    // Back presses the page has seen since the last frame.
    void Poll() override;
    void ReleaseAll();

    // The engine key for a KeyboardEvent.code, if it is one the engine knows.
    static std::optional<Key> KeyFor(std::string_view code);

    // Handlers, public for the C callbacks.
    void OnTouch(int type, const void* event);
    void OnMouse(int type, const void* event);
    bool OnKey(int type, const void* event);

private:
    glm::vec2 ToPixels(double cssX, double cssY) const;
    void Send(InputEvent::Type type, int id, glm::vec2 position, Key key = Key::None);

    struct Finger {
        long identifier;
        int id;
        glm::vec2 position;
    };
    const char* _canvas;
    std::vector<Finger> _fingers;
    std::optional<long> _pointerFinger;  // the finger that is also the primary pointer
    std::bitset<3> _buttons;
    std::vector<Key> _held;
    glm::vec2 _pointer{0.f};
};

}  // namespace engine
