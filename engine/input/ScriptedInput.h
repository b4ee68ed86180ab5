#pragma once
// ScriptedInput: an input source driven by code — tests, the game driver and the autopilot. It pushes
// exactly the events a live backend would, so the game cannot tell the two apart. Every call takes
// effect at the next Input::BeginFrame (the start of the next frame).
//
// It remembers what it holds down, so ReleaseAll (and its destructor) can let go of every button,
// finger and key it pressed: a script that stops half-way leaves nothing stuck down.

#include <bitset>
#include <cstddef>
#include <map>

#include <glm/vec2.hpp>

#include "engine/input/InputSource.h"

namespace engine {

class ScriptedInput final : public InputSource {
public:
    ScriptedInput() = default;
    ~ScriptedInput() override;

    // The pointer, in screen pixels from the bottom-left; button 0 is the primary one.
    void PointerDown(float x, float y, int button = 0);
    void PointerMove(float x, float y);
    void PointerUp(float x, float y, int button = 0);
    // Down and up in the same frame.
    void Click(float x, float y, int button = 0);

    void FingerDown(int id, float x, float y);
    void FingerMove(int id, float x, float y);
    void FingerUp(int id, float x, float y);
    void FingerUp(int id);  // where the finger last was
    void FingerCancel(int id);

    void KeyDown(Key key);
    void KeyUp(Key key);
    // Down and up in the same frame.
    void KeyPress(Key key);
    // A controller stick's axis leaning to `value` (-1 to 1, right and up positive).
    void AxisMove(InputAxis axis, float value);

    // Lets go of every button, finger and key this source holds down.
    void ReleaseAll();

    glm::vec2 pointerPosition() const { return _pointer; }

private:
    void Send(InputEvent::Type type, int id, glm::vec2 position, Key key = Key::None);

    glm::vec2 _pointer{0.f};
    std::bitset<8> _buttons;
    std::map<int, glm::vec2> _fingers;  // held fingers and where they are
    std::bitset<static_cast<std::size_t>(Key::Count)> _keys;
};

}  // namespace engine
