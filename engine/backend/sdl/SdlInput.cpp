/*
 * Translates SDL's mouse, touch, keyboard and controller events into InputEvents, which Send
 * pushes. Handle picks a handler by event type; mouse and finger positions go through viewport to
 * become drawable pixels, keyboard keys and controller buttons meet in Press and Release, and
 * sticks meet in SendAxes. The handlers share a record of what is down (_buttons, _fingers,
 * _pointerFinger, _holders, _controllers), which pairs downs with ups and turns duplicates and
 * stale releases into moves or nothing. ReleaseAll empties that record of buttons, fingers and
 * keys and sends the matching ups.
 */
#include "engine/backend/sdl/SdlInput.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Debug.h"

namespace engine {

namespace {

// SDL's mouse buttons as the engine numbers them.
std::optional<int> EngineButton(Uint8 button) {
    // The numbers index _buttons, a bitset of three, so a button added here needs a wider bitset:
    // test throws when the index is out of range. Other buttons, such as the side ones, give
    // nothing, and OnMouseButton then reports just a move.
    switch (button) {
        case SDL_BUTTON_LEFT:
            return 0;
        case SDL_BUTTON_RIGHT:
            return 1;
        case SDL_BUTTON_MIDDLE:
            return 2;
        default:
            return std::nullopt;
    }
}

std::optional<Key> ControllerKey(Uint8 button) {
    switch (button) {
        case SDL_CONTROLLER_BUTTON_A:
            return Key::Space;
        case SDL_CONTROLLER_BUTTON_B:
            return Key::Back;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
            return Key::Left;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
            return Key::Right;
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
            return Key::Up;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
            return Key::Down;
        default:
            return std::nullopt;
    }
}

// A raw stick reading as [-1, 1], with the dead zone around the centre cut out and the rest stretched
// so the value still reaches 1 at full travel.
float StickValue(Sint16 raw) {
    const float v = std::clamp(static_cast<float>(raw) / 32767.f, -1.f, 1.f);
    const float magnitude = std::fabs(v);
    if (magnitude <= SdlInput::kStickDeadZone) return 0.f;
    // Taking the dead zone off before stretching avoids a jump at its edge: a reading of 0.6
    // becomes (0.6 - 0.2) / 0.8 = 0.5, and one just past 0.2 starts near 0. copysign restores the
    // direction that fabs removed.
    return std::copysign((magnitude - SdlInput::kStickDeadZone) / (1.f - SdlInput::kStickDeadZone), v);
}

bool LosesFocus(const SDL_WindowEvent& e) {
    return e.event == SDL_WINDOWEVENT_FOCUS_LOST || e.event == SDL_WINDOWEVENT_HIDDEN ||
           e.event == SDL_WINDOWEVENT_MINIMIZED;
}

}  // namespace

SdlInput::SdlInput(SDL_Window* window, bool controllers) : _window(window) {
    if (!controllers) return;
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0) {
        // Remembered so that the destructor quits the subsystem just when this start succeeded,
        // keeping SDL's starts and quits balanced; OnControllerAdded also does nothing without it.
        _controllerSubsystem = true;
    } else {
        Debug::Log(std::string("SdlInput: no game controllers: ") + SDL_GetError());
    }
}

SdlInput::~SdlInput() {
    ReleaseAll();
    for (auto& [instance, controller] : _controllers)
        if (controller.handle) SDL_GameControllerClose(controller.handle);
    _controllers.clear();
    if (_controllerSubsystem) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

std::optional<Key> SdlInput::KeyFor(SDL_Keycode key) {
    // These ranges rely on Key listing its letters, digits and function keys in unbroken runs, as
    // SDL does: SDLK_c is two past SDLK_a, so it gives Key::A + 2. A Key inserted inside a run
    // would shift those after it.
    if (key >= SDLK_a && key <= SDLK_z) return static_cast<Key>(static_cast<int>(Key::A) + (key - SDLK_a));
    if (key >= SDLK_0 && key <= SDLK_9)
        return static_cast<Key>(static_cast<int>(Key::Alpha0) + (key - SDLK_0));
    if (key >= SDLK_F1 && key <= SDLK_F12)
        return static_cast<Key>(static_cast<int>(Key::F1) + (key - SDLK_F1));
    switch (key) {
        case SDLK_SPACE:
            return Key::Space;
        case SDLK_ESCAPE:
            return Key::Escape;
        case SDLK_AC_BACK:
            return Key::Back;
        case SDLK_RETURN:
        case SDLK_RETURN2:
        case SDLK_KP_ENTER:
            return Key::Return;
        case SDLK_TAB:
            return Key::Tab;
        case SDLK_BACKSPACE:
            return Key::Backspace;
        case SDLK_DELETE:
            return Key::Delete;
        case SDLK_INSERT:
            return Key::Insert;
        case SDLK_HOME:
            return Key::Home;
        case SDLK_END:
            return Key::End;
        case SDLK_PAGEUP:
            return Key::PageUp;
        case SDLK_PAGEDOWN:
            return Key::PageDown;
        case SDLK_LEFT:
            return Key::Left;
        case SDLK_RIGHT:
            return Key::Right;
        case SDLK_UP:
            return Key::Up;
        case SDLK_DOWN:
            return Key::Down;
        case SDLK_LSHIFT:
            return Key::LeftShift;
        case SDLK_RSHIFT:
            return Key::RightShift;
        case SDLK_LCTRL:
            return Key::LeftControl;
        case SDLK_RCTRL:
            return Key::RightControl;
        case SDLK_LALT:
            return Key::LeftAlt;
        case SDLK_RALT:
            return Key::RightAlt;
        default:
            return std::nullopt;
    }
}

SdlInput::Viewport SdlInput::viewport() const {
    if (!_window) return _viewport;
    Viewport v;
    SDL_GetWindowSize(_window, &v.window.x, &v.window.y);
    SDL_GetWindowSizeInPixels(_window, &v.pixels.x, &v.pixels.y);
    return v;
}

glm::vec2 SdlInput::WindowToPixels(float x, float y) const {
    const Viewport v = viewport();
    if (v.window.x <= 0 || v.window.y <= 0) return {x, y};
    const glm::vec2 window(v.window);
    // Without a pixel size, one point counts as one pixel. In an 800x600 window with 1600x1200
    // pixels the scale is 2, so SDL's point (10, 0) becomes (21, 1199).
    const glm::vec2 pixels = v.pixels.x > 0 && v.pixels.y > 0 ? glm::vec2(v.pixels) : window;
    const glm::vec2 scale = pixels / window;
    // SDL counts whole points from the top-left; the centre of the point, flipped to count from the
    // bottom, in pixels.
    return {(x + 0.5f) * scale.x, (window.y - y - 0.5f) * scale.y};
}

glm::vec2 SdlInput::NormalisedToPixels(float x, float y) const {
    const Viewport v = viewport();
    const glm::vec2 pixels = v.pixels.x > 0 && v.pixels.y > 0 ? glm::vec2(v.pixels) : glm::vec2(v.window);
    return {x * pixels.x, (1.f - y) * pixels.y};
}

// What id and position mean depends on the type: id is the button for pointer events (0 for a
// move), the finger's small id for finger events, and the axis number for AxisMove, whose value
// travels in position.x. Key events leave both at zero and use key.
void SdlInput::Send(InputEvent::Type type, int id, glm::vec2 position, Key key) {
    InputEvent e;
    e.type = type;
    e.id = id;
    e.position = position;
    e.key = key;
    Push(e);
}

bool SdlInput::Handle(const SDL_Event& event) {
    switch (event.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            OnMouseButton(event.button, event.type == SDL_MOUSEBUTTONDOWN);
            return true;
        case SDL_MOUSEMOTION:
            if (event.motion.which == SDL_TOUCH_MOUSEID) return true;  // the finger events carry it
            _pointer = WindowToPixels(static_cast<float>(event.motion.x), static_cast<float>(event.motion.y));
            Send(InputEvent::Type::PointerMove, 0, _pointer);
            return true;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP:
            OnFinger(event.tfinger);
            return true;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            const SDL_KeyboardEvent& k = event.key;
            if (event.type == SDL_KEYUP) {
                // The release is looked up by scancode, not by the key it maps to now, so a key
                // pressed under one layout and let go under another still releases what it
                // pressed.
                Release(kKeyboard, k.keysym.scancode);
            } else if (!k.repeat) {
                if (std::optional<Key> key = KeyFor(k.keysym.sym)) Press(kKeyboard, k.keysym.scancode, *key);
            }
            return true;
        }
        case SDL_WINDOWEVENT:
            if (!LosesFocus(event.window)) return false;
            ReleaseAll();
            return true;
        case SDL_APP_WILLENTERBACKGROUND:
        case SDL_APP_DIDENTERBACKGROUND:
            ReleaseAll();
            return true;
        // Here which is an index into SDL's current device list, while the removal, button and
        // axis events carry an instance id. OnControllerAdded converts it, so that _controllers is
        // keyed by instance id throughout.
        case SDL_CONTROLLERDEVICEADDED:
            OnControllerAdded(event.cdevice.which);
            return true;
        case SDL_CONTROLLERDEVICEREMOVED:
            OnControllerRemoved(event.cdevice.which);
            return true;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            OnControllerButton(event.cbutton, event.type == SDL_CONTROLLERBUTTONDOWN);
            return true;
        case SDL_CONTROLLERAXISMOTION:
            OnControllerAxis(event.caxis);
            return true;
        default:
            return false;
    }
}

void SdlInput::OnMouseButton(const SDL_MouseButtonEvent& e, bool down) {
    if (e.which == SDL_TOUCH_MOUSEID) return;  // a touch, already reported as a finger
    const std::optional<int> button = EngineButton(e.button);
    _pointer = WindowToPixels(static_cast<float>(e.x), static_cast<float>(e.y));
    if (!button) {
        Send(InputEvent::Type::PointerMove, 0, _pointer);
        return;
    }
    const auto b = static_cast<std::size_t>(*button);
    if (down == _buttons.test(b) || (b == 0 && _pointerFinger)) {
        // A press of a held button only moves it; a release of one let go at focus loss is stale; the
        // left button is the finger's while a finger is the pointer.
        Send(InputEvent::Type::PointerMove, 0, _pointer);
        return;
    }
    _buttons.set(b, down);
    Send(down ? InputEvent::Type::PointerDown : InputEvent::Type::PointerUp, *button, _pointer);
}

void SdlInput::OnFinger(const SDL_TouchFingerEvent& e) {
    if (e.touchId == SDL_MOUSE_TOUCHID) return;  // the mouse, already reported as the pointer
    const glm::vec2 at = NormalisedToPixels(e.x, e.y);
    auto it = std::find_if(_fingers.begin(), _fingers.end(),
                           [&](const Finger& f) { return f.touch == e.touchId && f.finger == e.fingerId; });
    if (e.type == SDL_FINGERDOWN) {
        if (it != _fingers.end()) {
            it->position = at;
            Send(InputEvent::Type::FingerMove, it->id, at);
            return;
        }
        // With ids 0, 1 and 2 held, lifting 1 frees it and the next finger down gets 1, while the
        // others keep theirs.
        int id = 0;  // the lowest id no held finger uses
        while (std::any_of(_fingers.begin(), _fingers.end(), [id](const Finger& f) { return f.id == id; }))
            ++id;
        _fingers.push_back({e.touchId, e.fingerId, id, at});
        Send(InputEvent::Type::FingerDown, id, at);
        // The new finger is already in _fingers, so a size of 1 means it is alone. If the pointer
        // finger lifts while another stays down, that other one does not take over; a new pointer
        // finger needs all of them up first.
        if (_fingers.size() == 1 && !_buttons.test(0)) {
            _pointerFinger = std::pair{e.touchId, e.fingerId};
            _pointer = at;
            Send(InputEvent::Type::PointerDown, 0, at);
        }
        return;
    }
    if (it == _fingers.end()) return;  // a finger cancelled at focus loss, or never seen going down
    it->position = at;
    const bool isPointer = _pointerFinger == std::pair{e.touchId, e.fingerId};
    if (isPointer) _pointer = at;
    if (e.type == SDL_FINGERMOTION) {
        Send(InputEvent::Type::FingerMove, it->id, at);
        if (isPointer) Send(InputEvent::Type::PointerMove, 0, at);
        return;
    }
    const int id = it->id;
    _fingers.erase(it);
    Send(InputEvent::Type::FingerUp, id, at);
    if (isPointer) {
        _pointerFinger.reset();
        Send(InputEvent::Type::PointerUp, 0, at);
    }
}

// Each holder is one physical button down on one device, and several may hold the same key. With
// Space down on the keyboard, pressing A on a controller adds a second Space holder but sends
// nothing.
void SdlInput::Press(int device, int code, Key key) {
    const auto same = [&](const Holder& h) { return h.device == device && h.code == code; };
    if (std::any_of(_holders.begin(), _holders.end(), same)) return;
    // Worked out before the new holder is added, which would otherwise match itself and suppress
    // the KeyDown.
    const bool held =
        std::any_of(_holders.begin(), _holders.end(), [key](const Holder& h) { return h.key == key; });
    _holders.push_back({device, code, key});
    if (!held) Send(InputEvent::Type::KeyDown, 0, {}, key);
}

void SdlInput::Release(int device, int code) {
    auto it = std::find_if(_holders.begin(), _holders.end(),
                           [&](const Holder& h) { return h.device == device && h.code == code; });
    if (it == _holders.end()) return;
    const Key key = it->key;
    _holders.erase(it);
    const bool stillHeld =
        std::any_of(_holders.begin(), _holders.end(), [key](const Holder& h) { return h.key == key; });
    if (!stillHeld) Send(InputEvent::Type::KeyUp, 0, {}, key);
}

void SdlInput::ReleaseDevice(int device) {
    // Release erases from _holders, so the codes are gathered first rather than erasing under the
    // loop.
    std::vector<int> codes;
    for (const Holder& h : _holders)
        if (h.device == device) codes.push_back(h.code);
    for (int code : codes) Release(device, code);
}

// Button 0 gets at most one PointerUp here: a finger becomes the pointer just when the left button
// is up, and OnMouseButton leaves that button alone while a finger is the pointer. Keys go through
// Release one holder at a time, so a key held twice still gets one KeyUp, and the loop ends
// because each pass erases a holder.
void SdlInput::ReleaseAll() {
    for (std::size_t b = 0; b < _buttons.size(); ++b)
        if (_buttons.test(b)) Send(InputEvent::Type::PointerUp, static_cast<int>(b), _pointer);
    _buttons.reset();
    for (const Finger& f : _fingers) Send(InputEvent::Type::FingerCancel, f.id, f.position);
    _fingers.clear();
    if (_pointerFinger) Send(InputEvent::Type::PointerUp, 0, _pointer);
    _pointerFinger.reset();
    while (!_holders.empty()) Release(_holders.front().device, _holders.front().code);
    // The stored sticks are zeroed too, or SendAxes would pick them again; a stick still pushed
    // counts again from its next axis event.
    for (auto& [instance, controller] : _controllers) controller.x = controller.y = 0.f;
    SendAxes();
}

void SdlInput::OnControllerAdded(int deviceIndex) {
    if (!_controllerSubsystem) return;
    const SDL_JoystickID instance = SDL_JoystickGetDeviceInstanceID(deviceIndex);
    // SDL announces controllers already attached at start-up too; one may arrive twice.
    if (auto it = _controllers.find(instance); it != _controllers.end() && it->second.handle) return;
    SDL_GameController* handle = SDL_GameControllerOpen(deviceIndex);
    if (!handle) {
        Debug::Log(std::string("SdlInput: cannot open game controller: ") + SDL_GetError());
        return;
    }
    Controller& c = Known(instance);
    c.handle = handle;
    const char* name = SDL_GameControllerName(handle);
    Debug::Log(std::string("SdlInput: game controller attached: ") + (name ? name : "unnamed"));
}

SdlInput::Controller& SdlInput::Known(SDL_JoystickID instance) {
    return _controllers[instance];
}

void SdlInput::OnControllerRemoved(SDL_JoystickID instance) {
    auto it = _controllers.find(instance);
    if (it == _controllers.end()) return;
    ReleaseDevice(instance);
    if (it->second.handle) SDL_GameControllerClose(it->second.handle);
    _controllers.erase(it);
    SendAxes();
}

void SdlInput::OnControllerButton(const SDL_ControllerButtonEvent& e, bool down) {
    // The entry must exist even without a handle: OnControllerRemoved returns early for an unknown
    // id, and the keys pressed here would then stay down.
    Known(e.which);
    if (!down) {
        Release(e.which, e.button);
    } else if (std::optional<Key> key = ControllerKey(e.button)) {
        Press(e.which, e.button, *key);
    }
}

void SdlInput::OnControllerAxis(const SDL_ControllerAxisEvent& e) {
    if (e.axis != SDL_CONTROLLER_AXIS_LEFTX && e.axis != SDL_CONTROLLER_AXIS_LEFTY) return;
    Controller& c = Known(e.which);
    if (e.axis == SDL_CONTROLLER_AXIS_LEFTX)
        c.x = StickValue(e.value);
    else
        c.y = -StickValue(e.value);  // SDL's stick counts down; the engine's axes count up
    SendAxes();
}

void SdlInput::SendAxes() {
    // With several controllers the stick pushed furthest on each axis speaks.
    glm::vec2 axes(0.f);
    // Each axis is chosen on its own, by size and not by sign: sticks at 0.3 and -0.8 give -0.8,
    // and x and y may come from different controllers. On a tie the lower instance id stays.
    for (const auto& [instance, c] : _controllers) {
        if (std::fabs(c.x) > std::fabs(axes.x)) axes.x = c.x;
        if (std::fabs(c.y) > std::fabs(axes.y)) axes.y = c.y;
    }
    // An axis is sent just when it differs from the last value sent, so calls with unchanged
    // sticks add no events.
    if (axes.x != _sentAxes.x)
        Send(InputEvent::Type::AxisMove, static_cast<int>(InputAxis::Horizontal), {axes.x, 0.f});
    if (axes.y != _sentAxes.y)
        Send(InputEvent::Type::AxisMove, static_cast<int>(InputAxis::Vertical), {axes.y, 0.f});
    _sentAxes = axes;
}

}  // namespace engine
