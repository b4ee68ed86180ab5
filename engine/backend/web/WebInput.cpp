/*
 * Turns browser touch, mouse and keyboard events into InputEvents for the engine. Emscripten calls
 * the small C callbacks, which pass the event to OnTouch, OnMouse or OnKey on the WebInput given
 * as user data; those update the state and hand events on through Send. Back presses come by
 * another way: Poll collects them from the page. The fingers, buttons and keys now down are
 * remembered, so that a release is sent only for a press that was sent, and so that ReleaseAll can
 * let go of everything when focus is lost, the page is hidden or the object is destroyed.
 */
#include "engine/backend/web/WebInput.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <string>

#include "engine/backend/web/WebJs.h"
#include "engine/render/Screen.h"

namespace engine {

namespace {

EM_BOOL TouchCallback(int type, const EmscriptenTouchEvent* e, void* self) {
    static_cast<WebInput*>(self)->OnTouch(type, e);
    return EM_TRUE;  // the page does not scroll, zoom or make up mouse events
}
EM_BOOL MouseCallback(int type, const EmscriptenMouseEvent* e, void* self) {
    static_cast<WebInput*>(self)->OnMouse(type, e);
    // Returning true cancels the browser's own response. Moves have it left in place; presses and
    // releases do not.
    return type == EMSCRIPTEN_EVENT_MOUSEMOVE ? EM_FALSE : EM_TRUE;
}
EM_BOOL KeyCallback(int type, const EmscriptenKeyboardEvent* e, void* self) {
    return static_cast<WebInput*>(self)->OnKey(type, e) ? EM_TRUE : EM_FALSE;
}
EM_BOOL FocusCallback(int, const EmscriptenFocusEvent*, void* self) {
    static_cast<WebInput*>(self)->ReleaseAll();
    return EM_FALSE;
}
EM_BOOL VisibilityCallback(int, const EmscriptenVisibilityChangeEvent* e, void* self) {
    // The event also comes when the page is shown again, and then there is nothing to release.
    if (e->hidden) static_cast<WebInput*>(self)->ReleaseAll();
    return EM_FALSE;
}

}  // namespace

// Only the pointer to the selector is kept, and ToPixels and the destructor still use it, so the
// string must outlive this object. So must the object's address stay fixed, as the callbacks hold
// it.
WebInput::WebInput(const char* canvas) : _canvas(canvas) {
    emscripten_set_touchstart_callback(canvas, this, EM_TRUE, TouchCallback);
    emscripten_set_touchmove_callback(canvas, this, EM_TRUE, TouchCallback);
    emscripten_set_touchend_callback(canvas, this, EM_TRUE, TouchCallback);
    emscripten_set_touchcancel_callback(canvas, this, EM_TRUE, TouchCallback);
    emscripten_set_mousedown_callback(canvas, this, EM_TRUE, MouseCallback);
    // Releases are heard on the whole document: a button pressed on the canvas and let go outside
    // it would otherwise stay down.
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, this, EM_TRUE, MouseCallback);
    emscripten_set_mousemove_callback(canvas, this, EM_TRUE, MouseCallback);
    // Keys are heard on the window, so the canvas need not have the focus.
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, KeyCallback);
    emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, KeyCallback);
    emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, FocusCallback);
    emscripten_set_visibilitychange_callback(this, EM_TRUE, VisibilityCallback);
    // The back gesture counts as the Back key (the page keeps a history entry to step off); a right click
    // opens no menu over the game.
    finbite_input_init(canvas);
}

// Releases go out first, while the object is whole. Each callback is then cleared on the target it
// was set on, because one left behind would call into a destroyed object.
WebInput::~WebInput() {
    ReleaseAll();
    emscripten_set_touchstart_callback(_canvas, nullptr, EM_TRUE, nullptr);
    emscripten_set_touchmove_callback(_canvas, nullptr, EM_TRUE, nullptr);
    emscripten_set_touchend_callback(_canvas, nullptr, EM_TRUE, nullptr);
    emscripten_set_touchcancel_callback(_canvas, nullptr, EM_TRUE, nullptr);
    emscripten_set_mousedown_callback(_canvas, nullptr, EM_TRUE, nullptr);
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, nullptr, EM_TRUE, nullptr);
    emscripten_set_mousemove_callback(_canvas, nullptr, EM_TRUE, nullptr);
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, nullptr);
    emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, nullptr);
    emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, nullptr);
    emscripten_set_visibilitychange_callback(nullptr, EM_TRUE, nullptr);
}

// Letters, digits and F-keys are found by arithmetic, which relies on Key listing A-Z, Alpha0-9
// and F1-F12 without gaps: "KeyC" is A + 2 and "Digit7" is Alpha0 + 7.
std::optional<Key> WebInput::KeyFor(std::string_view code) {
    if (code.size() == 4 && code.substr(0, 3) == "Key" && code[3] >= 'A' && code[3] <= 'Z')
        return static_cast<Key>(static_cast<int>(Key::A) + (code[3] - 'A'));
    if (code.size() == 6 && code.substr(0, 5) == "Digit" && code[5] >= '0' && code[5] <= '9')
        return static_cast<Key>(static_cast<int>(Key::Alpha0) + (code[5] - '0'));
    // At most two characters follow the F and both must be digits, so stoi can neither fail nor
    // overflow. "F13" passes that test but not the range, then misses in the table and gives
    // nullopt.
    if (code.size() >= 2 && code.size() <= 3 && code[0] == 'F') {
        const std::string digits(code.substr(1));
        if (std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
            const int n = std::stoi(digits);
            if (n >= 1 && n <= 12) return static_cast<Key>(static_cast<int>(Key::F1) + n - 1);
        }
    }
    static constexpr std::pair<std::string_view, Key> kNamed[] = {
        {"Space", Key::Space},          {"Escape", Key::Escape},         {"Enter", Key::Return},
        {"NumpadEnter", Key::Return},   {"Tab", Key::Tab},               {"Backspace", Key::Backspace},
        {"Delete", Key::Delete},        {"Insert", Key::Insert},         {"Home", Key::Home},
        {"End", Key::End},              {"PageUp", Key::PageUp},         {"PageDown", Key::PageDown},
        {"ArrowLeft", Key::Left},       {"ArrowRight", Key::Right},      {"ArrowUp", Key::Up},
        {"ArrowDown", Key::Down},       {"ShiftLeft", Key::LeftShift},   {"ShiftRight", Key::RightShift},
        {"ControlLeft", Key::LeftControl}, {"ControlRight", Key::RightControl}, {"AltLeft", Key::LeftAlt},
        {"AltRight", Key::RightAlt},    {"BrowserBack", Key::Back},
    };
    for (const auto& [name, key] : kNamed)
        if (name == code) return key;
    return std::nullopt;
}

// On a canvas 400 by 300 in CSS pixels with a screen of 800 by 600, (100, 50) becomes (200, 600 -
// 100) = (200, 500). The size is asked for on each call, so a resized page needs no notice; a size
// of zero falls back to a scale of 1.
glm::vec2 WebInput::ToPixels(double cssX, double cssY) const {
    double cssW = 0.0, cssH = 0.0;
    emscripten_get_element_css_size(_canvas, &cssW, &cssH);
    const double sx = cssW > 0.0 ? Screen::width() / cssW : 1.0, sy = cssH > 0.0 ? Screen::height() / cssH : 1.0;
    return {static_cast<float>(cssX * sx), static_cast<float>(Screen::height() - cssY * sy)};
}

// What id means depends on the type: the finger's small id for finger events, the button for
// pointer events, and 0 for keys.
void WebInput::Send(InputEvent::Type type, int id, glm::vec2 position, Key key) {
    InputEvent e;
    e.type = type;
    e.id = id;
    e.position = position;
    e.key = key;
    Push(e);
}

void WebInput::OnTouch(int type, const void* event) {
    const auto* e = static_cast<const EmscriptenTouchEvent*>(event);
    for (int i = 0; i < e->numTouches; ++i) {
        const EmscriptenTouchPoint& t = e->touches[i];
        // The list also holds fingers that did not take part in this event.
        if (!t.isChanged) continue;
        const glm::vec2 p = ToPixels(t.targetX, t.targetY);
        auto it = std::find_if(_fingers.begin(), _fingers.end(), [&](const Finger& f) { return f.identifier == t.identifier; });
        switch (type) {
            case EMSCRIPTEN_EVENT_TOUCHSTART: {
                if (it != _fingers.end()) break;
                // The browser's identifiers can be large, so the game gets the lowest free number:
                // with 0 and 1 down, lifting 0 makes the next finger 0 again.
                int id = 0;
                while (std::any_of(_fingers.begin(), _fingers.end(), [id](const Finger& f) { return f.id == id; })) ++id;
                _fingers.push_back({t.identifier, id, p});
                Send(InputEvent::Type::FingerDown, id, p);
                // Only a finger that is alone becomes the pointer, and not while the left mouse
                // button is down, as both would press button 0. If that finger lifts while others
                // stay, none of them takes over; the screen must be empty first.
                if (_fingers.size() == 1 && !_buttons.test(0)) {
                    _pointerFinger = t.identifier;
                    _pointer = p;
                    Send(InputEvent::Type::PointerDown, 0, p);
                }
                break;
            }
            case EMSCRIPTEN_EVENT_TOUCHMOVE:
                // Skips fingers whose start was not seen and moves that change nothing.
                if (it == _fingers.end() || it->position == p) break;
                it->position = p;
                Send(InputEvent::Type::FingerMove, it->id, p);
                if (_pointerFinger == t.identifier) {
                    _pointer = p;
                    Send(InputEvent::Type::PointerMove, 0, p);
                }
                break;
            case EMSCRIPTEN_EVENT_TOUCHEND:
            case EMSCRIPTEN_EVENT_TOUCHCANCEL:
                if (it == _fingers.end()) break;
                Send(type == EMSCRIPTEN_EVENT_TOUCHEND ? InputEvent::Type::FingerUp : InputEvent::Type::FingerCancel, it->id, p);
                // The pointer has no cancel event, so a cancelled finger ends it with an ordinary
                // PointerUp.
                if (_pointerFinger == t.identifier) {
                    _pointerFinger.reset();
                    _pointer = p;
                    Send(InputEvent::Type::PointerUp, 0, p);
                }
                // Erased last, because it->id is still needed for the event above.
                _fingers.erase(it);
                break;
            default: break;
        }
    }
}

void WebInput::OnMouse(int type, const void* event) {
    const auto* e = static_cast<const EmscriptenMouseEvent*>(event);
    // The browser numbers the buttons left 0, middle 1, right 2; here right is 1 and middle 2.
    // Further buttons become -1 and are ignored.
    const int button = e->button == 0 ? 0 : e->button == 2 ? 1 : e->button == 1 ? 2 : -1;
    if (type == EMSCRIPTEN_EVENT_MOUSEUP) {
        // The document's: a drag may end off the canvas, where its own coordinates still hold.
        if (button < 0 || !_buttons.test(static_cast<std::size_t>(button))) return;
        // Reached only for a button pressed on the canvas and still held, so clicks elsewhere on
        // the page and releases after ReleaseAll send nothing.
        _buttons.reset(static_cast<std::size_t>(button));
        const double left = finbite_canvas_left(_canvas), top = finbite_canvas_top(_canvas);
        _pointer = ToPixels(e->clientX - left, e->clientY - top);
        Send(InputEvent::Type::PointerUp, button, _pointer);
        return;
    }
    _pointer = ToPixels(e->targetX, e->targetY);
    if (type == EMSCRIPTEN_EVENT_MOUSEMOVE) {
        // A move carries id 0 whichever buttons are held.
        Send(InputEvent::Type::PointerMove, 0, _pointer);
    } else if (type == EMSCRIPTEN_EVENT_MOUSEDOWN && button >= 0 && !_buttons.test(static_cast<std::size_t>(button))) {
        _buttons.set(static_cast<std::size_t>(button));
        Send(InputEvent::Type::PointerDown, button, _pointer);
    }
}

// Returns whether the browser's own response is to be cancelled. With Ctrl or Meta down the game
// still gets the key, but the browser keeps its shortcut.
bool WebInput::OnKey(int type, const void* event) {
    const auto* e = static_cast<const EmscriptenKeyboardEvent*>(event);
    const std::optional<Key> key = KeyFor(e->code);
    if (!key) return false;
    const bool functionKey = *key >= Key::F1 && *key <= Key::F12;
    const bool held = std::find(_held.begin(), _held.end(), *key) != _held.end();
    if (type == EMSCRIPTEN_EVENT_KEYDOWN) {
        // Both tests are needed: after ReleaseAll a key may still be physically down, and its
        // repeats must not press it again although it is no longer in _held.
        if (!e->repeat && !held) {
            _held.push_back(*key);
            Send(InputEvent::Type::KeyDown, 0, _pointer, *key);
        }
    } else if (type == EMSCRIPTEN_EVENT_KEYUP && held) {
        // A key-up for a key already let go by ReleaseAll does not get here, so the game sees one
        // release per press.
        _held.erase(std::find(_held.begin(), _held.end(), *key));
        Send(InputEvent::Type::KeyUp, 0, _pointer, *key);
    }
    // The game's keys do not scroll the page; the browser keeps its function keys.
    return !functionKey && !e->ctrlKey && !e->metaKey;
}

// The page only counts back presses and reports no release, so each becomes a down and an up at
// once. They bypass _held, leaving ReleaseAll nothing to undo.
void WebInput::Poll() {
    const int presses = finbite_input_back_presses();
    for (int i = 0; i < presses; ++i) {
        Send(InputEvent::Type::KeyDown, 0, _pointer, Key::Back);
        Send(InputEvent::Type::KeyUp, 0, _pointer, Key::Back);
    }
}

// Sends the missing releases and then forgets the state, so a second call, as when blur and hiding
// come together, sends nothing.
void WebInput::ReleaseAll() {
    for (const Finger& f : _fingers) Send(InputEvent::Type::FingerCancel, f.id, f.position);
    _fingers.clear();
    // A touch never sets _buttons, so the finger acting as the pointer needs its own release here.
    if (_pointerFinger) Send(InputEvent::Type::PointerUp, 0, _pointer);
    _pointerFinger.reset();
    for (std::size_t b = 0; b < _buttons.size(); ++b)
        if (_buttons.test(b)) Send(InputEvent::Type::PointerUp, static_cast<int>(b), _pointer);
    _buttons.reset();
    for (Key k : _held) Send(InputEvent::Type::KeyUp, 0, _pointer, k);
    _held.clear();
}

}  // namespace engine
