/*
 * Turns raw input events into the state a game reads during one frame. Sources push events into a
 * queue; BeginFrame polls the sources, takes the queue, shows the events to the tap, clears the
 * one-frame flags and works the events into buttons, keys, axes and touches. The getters only read
 * that result, which holds until the next BeginFrame or Reset. Touch steps that would hide a phase
 * from the game are carried into the next frame. The mutex guards the queue alone, so Push may
 * come from other threads while the rest belongs on the thread that runs the frames.
 */
#include "engine/input/Input.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <cmath>
#include <cstddef>
#include <mutex>
#include <utility>

namespace engine {

namespace {

constexpr std::size_t kKeyCount = static_cast<std::size_t>(Key::Count);

// Indexed by the key's number, so the names must follow the enum. With a name missing the last
// slot would be empty and the check below would fail; the order in between has to be kept by hand.
constexpr std::array<std::string_view, kKeyCount> kKeyNames = {
    "None",       "Space",      "Escape",      "Back",         "Return",  "Tab",      "Backspace", "Delete",
    "Insert",     "Home",       "End",         "PageUp",       "PageDown", "Left",    "Right",     "Up",
    "Down",       "LeftShift",  "RightShift",  "LeftControl",  "RightControl", "LeftAlt", "RightAlt",
    "A",          "B",          "C",           "D",            "E",       "F",        "G",         "H",
    "I",          "J",          "K",           "L",            "M",       "N",        "O",         "P",
    "Q",          "R",          "S",           "T",            "U",       "V",        "W",         "X",
    "Y",          "Z",          "Alpha0",      "Alpha1",       "Alpha2",  "Alpha3",   "Alpha4",    "Alpha5",
    "Alpha6",     "Alpha7",     "Alpha8",      "Alpha9",       "F1",      "F2",       "F3",        "F4",
    "F5",         "F6",         "F7",          "F8",           "F9",      "F10",      "F11",       "F12",
};
static_assert(kKeyNames.back() == "F12", "one name per key, in the order of the enum");

// Folds only the letters A to Z, whatever the locale; other characters must match exactly.
bool SameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

std::size_t Index(Key key) { return static_cast<std::size_t>(key); }

// ---- touches -------------------------------------------------------------------------------

enum class TouchOp { Down, Move, Up, Cancel };

// One step of one finger (or of the primary pointer, which is touch 0 when no finger is listed).
struct TouchEvent {
    // Keeps the pointer's touch 0 apart from a finger whose id is also 0; OnTouch sends the two to
    // separate sets.
    bool pointer = false;
    int id = 0;
    TouchOp op = TouchOp::Move;
    glm::vec2 position{0.f};
};

struct Track {
    int id = 0;
    glm::vec2 position{0.f};
    glm::vec2 framePosition{0.f};  // where it was when the frame began
    TouchPhase phase = TouchPhase::Began;

    bool ended() const { return phase == TouchPhase::Ended || phase == TouchPhase::Canceled; }
};

// The tracked touches of one kind, in the order they went down.
class TouchSet {
public:
    // Drops the touches whose end was listed last frame; the rest start the frame Stationary.
    void StartFrame() {
        std::erase_if(_tracks, [](const Track& t) { return t.ended(); });
        for (Track& t : _tracks) {
            // AppendTo reports movement from this point, so several moves in one frame make a
            // single delta: x going from 10 to 14 and then 20 gives 10.
            t.framePosition = t.position;
            t.phase = TouchPhase::Stationary;
        }
    }

    // False when the event has to wait for the next frame, so that the phase it would replace is seen.
    bool Apply(const TouchEvent& e) {
        Track* t = Find(e.id);
        switch (e.op) {
            case TouchOp::Down:
                if (t && t->ended()) return false;  // the id pressed again: its end is listed first
                if (t) {
                    t->position = e.position;  // a repeated press of a held finger is only a move
                } else {
                    _tracks.push_back({e.id, e.position, e.position, TouchPhase::Began});
                }
                return true;
            case TouchOp::Move:
                // A move of a finger that is not down is dropped. The phase stays as it is, since
                // FinishFrame decides on Moved; a press that also moves in its first frame remains
                // Began.
                if (t && !t->ended()) t->position = e.position;
                return true;
            case TouchOp::Up:
            case TouchOp::Cancel:
                if (!t || t->ended()) return true;             // nothing down: a stray release
                // A tap that begins and ends in one batch spans two frames: frame 5 lists Began
                // and holds the Up back; in frame 6 StartFrame makes the touch Stationary, the Up
                // is applied, and Ended is listed.
                if (t->phase == TouchPhase::Began) return false;  // let the press be seen first
                t->position = e.position;
                t->phase = e.op == TouchOp::Up ? TouchPhase::Ended : TouchPhase::Canceled;
                return true;
        }
        return true;
    }

    void FinishFrame() {
        for (Track& t : _tracks)
            if (t.phase == TouchPhase::Stationary && t.position != t.framePosition) t.phase = TouchPhase::Moved;
    }

    void AppendTo(std::vector<Touch>& out) const {
        for (const Track& t : _tracks) out.push_back({t.id, t.position, t.position - t.framePosition, t.phase});
    }

    bool empty() const { return _tracks.empty(); }
    void Clear() { _tracks.clear(); }

private:
    Track* Find(int id) {
        for (Track& t : _tracks)
            if (t.id == id) return &t;
        return nullptr;
    }

    std::vector<Track> _tracks;
};

// ---- the state -----------------------------------------------------------------------------

struct State {
    std::mutex queueMutex;
    std::vector<InputEvent> queue;  // guarded by queueMutex

    std::vector<InputSource*> sources;
    std::vector<TouchEvent> carried;  // touch steps held back for the next frame, in order
    std::vector<std::pair<bool, int>> held;  // (pointer, id) whose later steps this frame wait too

    std::array<bool, Input::kMouseButtons> buttonHeld{};
    std::array<bool, Input::kMouseButtons> buttonDown{};
    std::array<bool, Input::kMouseButtons> buttonUp{};
    glm::vec2 mouse{0.f};

    std::bitset<kKeyCount> pressed;  // as the sources report them
    std::bitset<kKeyCount> keyHeld;  // as the game sees them (Back also counts as Escape)
    std::bitset<kKeyCount> keyDown;
    std::bitset<kKeyCount> keyUp;

    TouchSet fingers;
    TouchSet pointer;
    std::vector<Touch> touches;
    std::function<void(const InputEvent&)> tap;

    std::array<float, 2> axes{};  // by InputAxis
};

// Never destroyed: sources and pushes may come during static destruction.
State& S() {
    // Made on first use, so a source constructed during static initialization already finds it.
    static State* state = new State;
    return *state;
}

// Sets an edge only when the combined state flips. With Back and Escape both down, letting go of
// Back leaves Escape held and gives no key-up for Escape.
void Refresh(State& s, Key key) {
    const std::size_t i = Index(key);
    const bool now = s.pressed[i] || (key == Key::Escape && s.pressed[Index(Key::Back)]);
    if (now == s.keyHeld[i]) return;
    s.keyHeld[i] = now;
    (now ? s.keyDown : s.keyUp)[i] = true;
}

void OnKey(State& s, Key key, bool down) {
    if (key == Key::None || Index(key) >= kKeyCount) return;
    const std::size_t i = Index(key);
    if (s.pressed[i] == down) return;  // a key repeat, or the release of a key that was never pressed
    s.pressed[i] = down;
    // A key pressed and released within one frame sets both keyDown and keyUp while keyHeld ends
    // false, so a quick tap is still seen.
    Refresh(s, key);
    if (key == Key::Back) Refresh(s, Key::Escape);
}

void OnTouch(State& s, const TouchEvent& e) {
    const std::pair<bool, int> who{e.pointer, e.id};
    // Once one step of a finger waits, its later steps must wait too. With Down, Up, Down in one
    // batch the Up is held back; without this test the second Down would overtake it and pass as a
    // move.
    const bool waiting = std::find(s.held.begin(), s.held.end(), who) != s.held.end();
    if (waiting || !(e.pointer ? s.pointer : s.fingers).Apply(e)) {
        if (!waiting) s.held.push_back(who);
        s.carried.push_back(e);
    }
}

void OnPointer(State& s, const InputEvent& e) {
    s.mouse = e.position;
    const bool known = e.id >= 0 && e.id < Input::kMouseButtons;
    // An unknown button falls back to 0 only to keep the index valid; the press and release cases
    // return before using it.
    const auto b = static_cast<std::size_t>(known ? e.id : 0);
    switch (e.type) {
        case InputEvent::Type::PointerDown:
            if (!known) return;
            if (!s.buttonHeld[b]) s.buttonHeld[b] = s.buttonDown[b] = true;
            if (b == 0) OnTouch(s, {true, 0, TouchOp::Down, e.position});
            return;
        case InputEvent::Type::PointerMove:
            if (s.buttonHeld[0]) OnTouch(s, {true, 0, TouchOp::Move, e.position});
            return;
        case InputEvent::Type::PointerUp:
            if (!known) return;
            // A release without a press sets no buttonUp. For button 0 the touch step below is
            // sent anyway, and TouchSet ignores it when nothing is down.
            if (s.buttonHeld[b]) {
                s.buttonHeld[b] = false;
                s.buttonUp[b] = true;
            }
            if (b == 0) OnTouch(s, {true, 0, TouchOp::Up, e.position});
            return;
        default:
            return;
    }
}

void Digest(State& s, const InputEvent& e) {
    using T = InputEvent::Type;
    switch (e.type) {
        case T::PointerDown:
        case T::PointerMove:
        case T::PointerUp:
            OnPointer(s, e);
            return;
        case T::FingerDown:
            OnTouch(s, {false, e.id, TouchOp::Down, e.position});
            return;
        case T::FingerMove:
            OnTouch(s, {false, e.id, TouchOp::Move, e.position});
            return;
        case T::FingerUp:
            OnTouch(s, {false, e.id, TouchOp::Up, e.position});
            return;
        case T::FingerCancel:
            OnTouch(s, {false, e.id, TouchOp::Cancel, e.position});
            return;
        case T::KeyDown:
            OnKey(s, e.key, true);
            return;
        case T::KeyUp:
            OnKey(s, e.key, false);
            return;
        case T::AxisMove:
            if (e.id == 0 || e.id == 1) {
                // The value travels in position.x and the axis number in id. NaN becomes 0 because
                // clamp would let it through, and 1.7 becomes 1. The result stays until the next
                // AxisMove or Reset.
                const float v = std::isnan(e.position.x) ? 0.f : std::clamp(e.position.x, -1.f, 1.f);
                s.axes[static_cast<std::size_t>(e.id)] = v;
            }
            return;
    }
}

}  // namespace

std::string_view KeyName(Key key) {
    const std::size_t i = Index(key);
    return i < kKeyCount ? kKeyNames[i] : std::string_view("None");
}

std::optional<Key> KeyFromName(std::string_view name) {
    if (SameIgnoringCase(name, "Enter")) return Key::Return;
    if (SameIgnoringCase(name, "Esc")) return Key::Escape;
    // Starts at 1, so the text "None" gives nullopt and not Key::None. The two aliases above are
    // not in the table.
    for (std::size_t i = 1; i < kKeyCount; ++i)
        if (SameIgnoringCase(name, kKeyNames[i])) return static_cast<Key>(i);
    return std::nullopt;
}

// A source is registered for exactly its own lifetime, because the list holds plain pointers that
// BeginFrame calls through.
InputSource::InputSource() { Input::AddSource(*this); }
InputSource::~InputSource() { Input::RemoveSource(*this); }
void InputSource::Push(const InputEvent& event) { Input::Push(event); }

void Input::AddSource(InputSource& source) { S().sources.push_back(&source); }

void Input::RemoveSource(InputSource& source) { std::erase(S().sources, &source); }

void Input::Push(const InputEvent& event) {
    State& s = S();
    std::lock_guard lock(s.queueMutex);
    s.queue.push_back(event);
}

void Input::SetEventTap(std::function<void(const InputEvent&)> tap) { S().tap = std::move(tap); }

void Input::BeginFrame() {
    State& s = S();
    // By index: a source's Poll may add or remove sources.
    for (std::size_t i = 0; i < s.sources.size(); ++i) s.sources[i]->Poll();

    std::vector<InputEvent> events;
    {
        std::lock_guard lock(s.queueMutex);
        // Swapping keeps the lock short and lets the tap push events without a deadlock. What the
        // Polls above pushed is in this batch; what arrives after the swap waits for the next
        // frame.
        events.swap(s.queue);
    }
    if (s.tap)
        for (const InputEvent& e : events) s.tap(e);
    std::vector<TouchEvent> carried;
    // Taken out before it is replayed, because OnTouch may put steps back into s.carried during
    // the loop below.
    carried.swap(s.carried);
    s.held.clear();

    s.buttonDown.fill(false);
    s.buttonUp.fill(false);
    s.keyDown.reset();
    s.keyUp.reset();
    s.fingers.StartFrame();
    s.pointer.StartFrame();

    // What waited from last frame goes first, so each finger's steps stay in order.
    for (const TouchEvent& e : carried) OnTouch(s, e);
    for (const InputEvent& e : events) Digest(s, e);

    s.fingers.FinishFrame();
    s.pointer.FinishFrame();
    // While any finger is tracked the pointer's touch is left out of the list, so a press reported
    // as both finger and pointer is listed once.
    s.touches.clear();
    (s.fingers.empty() ? s.pointer : s.fingers).AppendTo(s.touches);
}

// Leaves the sources and the tap in place. Held keys and buttons are dropped without an up flag,
// and a later release of them is ignored as stray.
void Input::Reset() {
    State& s = S();
    {
        std::lock_guard lock(s.queueMutex);
        s.queue.clear();
    }
    s.carried.clear();
    s.held.clear();
    s.buttonHeld.fill(false);
    s.buttonDown.fill(false);
    s.buttonUp.fill(false);
    s.mouse = glm::vec2(0.f);
    s.pressed.reset();
    s.keyHeld.reset();
    s.keyDown.reset();
    s.keyUp.reset();
    s.fingers.Clear();
    s.pointer.Clear();
    s.touches.clear();
    s.axes.fill(0.f);
}

namespace {
bool Button(const std::array<bool, Input::kMouseButtons>& flags, int button) {
    return button >= 0 && button < Input::kMouseButtons && flags[static_cast<std::size_t>(button)];
}
bool KeyFlag(const std::bitset<kKeyCount>& flags, Key key) { return Index(key) < kKeyCount && flags[Index(key)]; }
}  // namespace

bool Input::GetMouseButtonDown(int button) { return Button(S().buttonDown, button); }
bool Input::GetMouseButtonUp(int button) { return Button(S().buttonUp, button); }
bool Input::GetMouseButton(int button) { return Button(S().buttonHeld, button); }
glm::vec3 Input::mousePosition() { return {S().mouse, 0.f}; }

int Input::touchCount() { return static_cast<int>(S().touches.size()); }

Touch Input::GetTouch(int index) {
    const auto& t = S().touches;
    if (index < 0 || static_cast<std::size_t>(index) >= t.size()) return Touch{};
    return t[static_cast<std::size_t>(index)];
}

// Refers to the live list, which the next BeginFrame or Reset rewrites; copy what has to last
// longer.
const std::vector<Touch>& Input::touches() { return S().touches; }

bool Input::GetKeyDown(Key key) { return KeyFlag(S().keyDown, key); }
bool Input::GetKeyUp(Key key) { return KeyFlag(S().keyUp, key); }
bool Input::GetKey(Key key) { return KeyFlag(S().keyHeld, key); }

float Input::GetAxis(std::string_view name) {
    const State& s = S();
    const auto keys = [&](Key negative, Key positive) {
        return (s.keyHeld[Index(positive)] ? 1.f : 0.f) - (s.keyHeld[Index(negative)] ? 1.f : 0.f);
    };
    // A nonzero device axis wins over the keys: at 0.3 with Left held the answer is 0.3, at 0 it
    // is -1. Left and Right together cancel to 0.
    if (name == "Horizontal") return s.axes[0] != 0.f ? s.axes[0] : keys(Key::Left, Key::Right);
    if (name == "Vertical") return s.axes[1] != 0.f ? s.axes[1] : keys(Key::Down, Key::Up);
    return 0.f;
}

bool Input::anyKey() {
    const State& s = S();
    // Counts keys and mouse buttons. Finger events set neither, so a finger alone does not make
    // this true.
    return s.keyHeld.any() || std::find(s.buttonHeld.begin(), s.buttonHeld.end(), true) != s.buttonHeld.end();
}

bool Input::anyKeyDown() {
    const State& s = S();
    return s.keyDown.any() || std::find(s.buttonDown.begin(), s.buttonDown.end(), true) != s.buttonDown.end();
}

}  // namespace engine
