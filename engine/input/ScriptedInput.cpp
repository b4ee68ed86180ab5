/*
 * Turns scripted calls into queued input events while recording what is held down. Each press or
 * release updates that record (pointer position, button and key bits, each finger's last place)
 * and then goes through Send, which fills an InputEvent and pushes it. ReleaseAll walks the record
 * and calls the ordinary release methods, which clear it as they go.
 */
#include "engine/input/ScriptedInput.h"

namespace engine {

namespace {
// The bound matches the width of _buttons, whose set and reset throw for a position outside it.
// Button 8 is still sent, just not remembered.
bool TrackedButton(int button) { return button >= 0 && button < 8; }
bool RealKey(Key key) { return key != Key::None && key < Key::Count; }
}  // namespace

// Runs while the record is still alive; members and the base class are torn down after this body.
ScriptedInput::~ScriptedInput() { ReleaseAll(); }

void ScriptedInput::Send(InputEvent::Type type, int id, glm::vec2 position, Key key) {
    InputEvent e;
    e.type = type;
    e.id = id;
    e.position = position;
    e.key = key;
    Push(e);
}

void ScriptedInput::PointerDown(float x, float y, int button) {
    _pointer = {x, y};
    if (TrackedButton(button)) _buttons.set(static_cast<std::size_t>(button));
    Send(InputEvent::Type::PointerDown, button, _pointer);
}

void ScriptedInput::PointerMove(float x, float y) {
    _pointer = {x, y};
    Send(InputEvent::Type::PointerMove, 0, _pointer);
}

void ScriptedInput::PointerUp(float x, float y, int button) {
    _pointer = {x, y};
    if (TrackedButton(button)) _buttons.reset(static_cast<std::size_t>(button));
    Send(InputEvent::Type::PointerUp, button, _pointer);
}

void ScriptedInput::Click(float x, float y, int button) {
    PointerDown(x, y, button);
    PointerUp(x, y, button);
}

void ScriptedInput::FingerDown(int id, float x, float y) {
    _fingers[id] = {x, y};
    Send(InputEvent::Type::FingerDown, id, {x, y});
}

void ScriptedInput::FingerMove(int id, float x, float y) {
    // A move for a finger that is not down adds no entry, or ReleaseAll would lift a finger that
    // was never pressed.
    if (auto it = _fingers.find(id); it != _fingers.end()) it->second = {x, y};
    Send(InputEvent::Type::FingerMove, id, {x, y});
}

void ScriptedInput::FingerUp(int id, float x, float y) {
    _fingers.erase(id);
    Send(InputEvent::Type::FingerUp, id, {x, y});
}

void ScriptedInput::FingerUp(int id) {
    const auto it = _fingers.find(id);
    const glm::vec2 at = it != _fingers.end() ? it->second : glm::vec2(0.f);
    FingerUp(id, at.x, at.y);
}

void ScriptedInput::FingerCancel(int id) {
    const auto it = _fingers.find(id);
    // Copied out before the erase, which invalidates the iterator. An id that is not held reports
    // (0, 0).
    const glm::vec2 at = it != _fingers.end() ? it->second : glm::vec2(0.f);
    _fingers.erase(id);
    Send(InputEvent::Type::FingerCancel, id, at);
}

void ScriptedInput::KeyDown(Key key) {
    if (RealKey(key)) _keys.set(static_cast<std::size_t>(key));
    Send(InputEvent::Type::KeyDown, 0, {}, key);
}

void ScriptedInput::KeyUp(Key key) {
    if (RealKey(key)) _keys.reset(static_cast<std::size_t>(key));
    Send(InputEvent::Type::KeyUp, 0, {}, key);
}

void ScriptedInput::AxisMove(InputAxis axis, float value) {
    Send(InputEvent::Type::AxisMove, static_cast<int>(axis), {value, 0.f});
}

void ScriptedInput::KeyPress(Key key) {
    KeyDown(key);
    KeyUp(key);
}

// FingerUp erases the entry it lifts, which is what ends the finger loop; fingers go in ascending
// id. Axis values are not recorded, so a leaning stick keeps its value.
void ScriptedInput::ReleaseAll() {
    for (int b = 0; b < 8; ++b)
        if (_buttons.test(static_cast<std::size_t>(b))) PointerUp(_pointer.x, _pointer.y, b);
    while (!_fingers.empty()) FingerUp(_fingers.begin()->first);
    for (std::size_t k = 0; k < _keys.size(); ++k)
        if (_keys.test(k)) KeyUp(static_cast<Key>(k));
}

}  // namespace engine
