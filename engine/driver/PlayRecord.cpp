/*
 * Records a play as lines of JSON and later steps it again, comparing digests of the world to tell
 * whether both runs agree. PlayRecorder listens through Input's event tap and a Dispatch hook, and
 * writes a frame's events, step and screen changes as one line, with digests at intervals and at
 * the end. PlayReplay::Load checks such a file and turns it into frames; Run feeds them back
 * through an input source and the same hook phase. Load has to accept what OnFrameStart writes,
 * and both sides must take their digests at the same point of a frame.
 */
#include "engine/driver/PlayRecord.h"

#include "engine/core/GameObject.h"
#include "engine/core/JsonText.h"
#include "engine/core/MainThreadDispatcher.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/render/Screen.h"
#include "engine/runtime/Runtime.h"
#include "engine/store/Prefs.h"
#include "engine/time/Time.h"

namespace engine {

using json = nlohmann::json;

namespace {

// FromJson accepts this number and no other, so raising it makes records written before unreadable
// here.
constexpr int kFormat = 1;

// 64-bit FNV-1a: small, and the same on every machine.
class Digest {
public:
    void Bytes(const void* data, std::size_t n) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < n; ++i) {
            _h ^= p[i];
            _h *= 0x100000001b3ull;
        }
    }
    // Hashes the raw bytes of v, so T should be a plain number or bool; padding could differ
    // between equal values. Floats count by their bits, which makes 0.0 and -0.0 different.
    template <class T>
    void Value(const T& v) {
        Bytes(&v, sizeof v);
    }
    // The length goes in first so neighbouring texts cannot run together: "ab" then "c" feeds
    // other bytes than "a" then "bc".
    void Text(const std::string& s) {
        Value(s.size());
        Bytes(s.data(), s.size());
    }
    // Fills the text from the right, lowest four bits first: for a hash of 0x1f, 'f' lands at
    // index 15, '1' at index 14, and the rest stay '0'.
    std::string Hex() const {
        static const char* digits = "0123456789abcdef";
        std::string out(16, '0');
        for (int i = 0; i < 16; ++i) out[static_cast<std::size_t>(15 - i)] = digits[(_h >> (4 * i)) & 0xF];
        return out;
    }

private:
    std::uint64_t _h = 0xcbf29ce484222325ull;
};

// Enums are stored as numbers, so reordering InputEvent::Type or Key changes what existing records
// mean. The order of the array must match the indexes EventFromJson reads.
json EventToJson(const InputEvent& e) {
    return json::array({static_cast<int>(e.type), e.id, e.position.x, e.position.y, static_cast<int>(e.key)});
}

Result<InputEvent> EventFromJson(const json& j) {
    if (!j.is_array() || j.size() != 5 || !j[0].is_number_integer() || !j[1].is_number_integer() ||
        !j[2].is_number() || !j[3].is_number() || !j[4].is_number_integer())
        return Fail("an event is [type, id, x, y, key], got " + ClipDump(j));
    const auto type = j[0].get<int>();
    const auto key = j[4].get<int>();
    // Both numbers are checked before the casts below. A type placed after AxisMove in the enum is
    // refused until this bound moves; Key::Count itself is already out of range.
    if (type < 0 || type > static_cast<int>(InputEvent::Type::AxisMove))
        return Fail("unknown event type " + ClipDump(j[0]));
    if (key < 0 || key >= static_cast<int>(Key::Count)) return Fail("unknown key number " + ClipDump(j[4]));
    InputEvent e;
    e.type = static_cast<InputEvent::Type>(type);
    e.id = j[1].get<int>();
    e.position = {j[2].get<float>(), j[3].get<float>()};
    e.key = static_cast<Key>(key);
    return e;
}

// Pushes each recorded frame's events when the frame polls its sources.
class ReplaySource final : public InputSource {
public:
    const std::vector<InputEvent>* pending = nullptr;
    void Poll() override {
        if (pending)
            for (const InputEvent& e : *pending) Push(e);
        // Dropped after one use, otherwise a following frame without a line would push the same
        // events again.
        pending = nullptr;
    }
};

}  // namespace

// Values go in by a fixed order, objects as ForEachObject visits them. Adding, removing or moving
// a value here changes the digests, and records made before no longer match.
std::string StateDigest(World& world) {
    Digest d;
    d.Value(Time::frameCount());
    d.Value(Time::time());
    d.Value(Time::unscaledTime());
    world.ForEachObject([&](GameObject& g) {
        d.Text(g.name);
        d.Text(g.tag);
        d.Value(g.layer);
        d.Value(g.activeSelf());
        const Transform& t = g.transform();
        const glm::vec3 p = t.localPosition(), s = t.localScale();
        const float z = t.localEulerZ();
        d.Value(p.x), d.Value(p.y), d.Value(p.z), d.Value(z), d.Value(s.x), d.Value(s.y), d.Value(s.z);
        d.Value(g.children().size());
    });
    return d.Hex();
}

// ---- the start ----

json PlayStart::ToJson() const {
    // A play without a stage writes null instead of leaving the key out, because FromJson looks
    // "stage" up with at() and takes null for none.
    return json{{"finbite-play", kFormat}, {"seed", seed},    {"scene", scene},
                {"stage", stage ? json(*stage) : json()}, {"screen", {screenWidth, screenHeight}},
                {"window", window},   {"language", language}, {"saved", saved}};
}

Result<PlayStart> PlayStart::FromJson(const json& j) {
    if (!j.is_object() || !j.contains("finbite-play")) return Fail("not a play record (no \"finbite-play\" start line)");
    if (j["finbite-play"] != kFormat)
        return Fail("a play record of format " + ClipDump(j["finbite-play"]) + "; this game reads format " +
                    std::to_string(kFormat));
    PlayStart s;
    // at() throws on a missing key and get() on a wrong type; both are json::exception, so one
    // handler turns them into a Fail. Only "language" may be missing, which leaves the string
    // empty.
    try {
        s.seed = j.at("seed").get<std::uint64_t>();
        s.scene = j.at("scene").get<std::string>();
        if (!j.at("stage").is_null()) s.stage = j.at("stage").get<int>();
        s.screenWidth = j.at("screen").at(0).get<int>();
        s.screenHeight = j.at("screen").at(1).get<int>();
        s.window = j.at("window").get<bool>();
        s.saved = j.at("saved");
        if (j.contains("language")) s.language = j.at("language").get<std::string>();
    } catch (const json::exception& e) {
        return Fail("the start line is incomplete: " + Clip(e.what()));
    }
    if (!s.saved.is_array()) return Fail("the start line's \"saved\" is not a list");
    if (s.screenWidth <= 0 || s.screenHeight <= 0) return Fail("the start line's screen size is not positive");
    return s;
}

json PlayStart::SnapshotSaved() {
    json out = json::array();
    for (const KeyValueStore::Entry& e : Prefs::Entries()) {
        switch (e.kind) {
            case KeyValueStore::Entry::Kind::Int:
                out.push_back({e.key, "int", e.intValue});
                break;
            case KeyValueStore::Entry::Kind::Float:
                out.push_back({e.key, "float", e.floatValue});
                break;
            case KeyValueStore::Entry::Kind::String:
                out.push_back({e.key, "string", e.stringValue});
                break;
        }
    }
    return out;
}

Result<void> PlayStart::RestoreSaved(const json& saved) {
    // Stops at the first bad or refused entry; by then the entries before it have already been
    // written to Prefs.
    for (const json& e : saved) {
        if (!e.is_array() || e.size() != 3 || !e[0].is_string() || !e[1].is_string())
            return Fail("a saved value is [key, type, value], got " + ClipDump(e));
        const std::string key = e[0].get<std::string>(), type = e[1].get<std::string>();
        bool ok = false;
        // The tag and the JSON type must both fit. A "float" takes any number, so 3 is accepted,
        // while "int" with 3.5 falls through to the error.
        if (type == "int" && e[2].is_number_integer())
            ok = Prefs::SetInt(key, e[2].get<int>());
        else if (type == "float" && e[2].is_number())
            ok = Prefs::SetFloat(key, e[2].get<float>());
        else if (type == "string" && e[2].is_string())
            ok = Prefs::SetString(key, e[2].get<std::string>());
        else
            return Fail("a saved value of unknown type: " + ClipDump(e));
        if (!ok) return Fail("the saved store refused " + Quoted(key));
    }
    return {};
}

// ---- recording ----

PlayRecorder::PlayRecorder(Runtime& runtime, std::ofstream out) : _runtime(runtime), _out(std::move(out)) {}

// The tap and the hook keep the recorder's raw address until Finish removes them, so it lives on
// the heap and never moves. Finish also uses the runtime, so it must run before the runtime is
// destroyed.
Result<std::unique_ptr<PlayRecorder>> PlayRecorder::Open(const std::filesystem::path& file, const PlayStart& start,
                                                         Runtime& runtime) {
    std::ofstream out(file, std::ios::trunc);
    if (!out) return Fail("cannot write the play record " + Quoted(file.string()));
    out << start.ToJson().dump() << "\n" << std::flush;
    if (!out) return Fail("cannot write the play record " + Quoted(file.string()));
    std::unique_ptr<PlayRecorder> r(new PlayRecorder(runtime, std::move(out)));
    r->_lastWidth = start.screenWidth;
    r->_lastHeight = start.screenHeight;
    PlayRecorder* self = r.get();
    Input::SetEventTap([self](const InputEvent& e) { self->_events.push_back(EventToJson(e)); });
    // After the runtime's own dispatch hook: the frame's events, and the work other threads handed it,
    // are known by then.
    r->_startHook = runtime.world.AddHook(FramePhase::Dispatch, [self] { self->OnFrameStart(); });
    return r;
}

PlayRecorder::~PlayRecorder() {
    Finish();
}

void PlayRecorder::OnFrameStart() {
    // Frames count from 1. At the start of frame 601 the count less one is 600, a multiple of
    // kCheckEvery, so the check is labelled 600.
    ++_frames;
    // The state the previous frame left, every so often, so a replay that strays says where.
    if (_frames > 1 && (_frames - 1) % kCheckEvery == 0)
        _out << json{{"check", _frames - 1}, {"state", StateDigest(_runtime.world)}}.dump() << "\n";
    json line{{"f", _frames}};
    const float delta = Time::unscaledDeltaTime();
    // Compared exactly, since Run reuses the last "dt" until another arrives and a small
    // difference would still shift the clocks. _lastDelta starts at -1, so the step of frame 1
    // counts as a change.
    if (delta != _lastDelta) {
        line["dt"] = delta;
        _lastDelta = delta;
    }
    // With a real clock this key is added in every frame, so no frame is left out of the record.
    if (_runtime.world.HasRealClock()) line["rt"] = Time::realtimeSinceStartup();
    if (Screen::width() != _lastWidth || Screen::height() != _lastHeight) {
        _lastWidth = Screen::width();
        _lastHeight = Screen::height();
        line["screen"] = {_lastWidth, _lastHeight};
    }
    if (!_events.empty()) {
        line["e"] = std::move(_events);
        // A moved-from vector holds an unspecified value, so it is emptied before the tap fills it
        // again.
        _events.clear();
    }
    // Other threads answer in real time: which frame took their work is part of the play.
    if (const int background = MainThreadDispatcher::LastRunCount(); background > 0) line["bg"] = background;
    // Written at once: a crash later in this frame still leaves the input that led to it.
    if (line.size() > 1) _out << line.dump() << "\n" << std::flush;
}

void PlayRecorder::Finish() {
    if (_finished) return;
    _finished = true;
    Input::SetEventTap({});
    _runtime.world.RemoveHook(_startHook);
    _out << json{{"end", _frames}, {"state", StateDigest(_runtime.world)}}.dump() << "\n" << std::flush;
}

// ---- replaying ----

Result<PlayReplay> PlayReplay::Load(const std::filesystem::path& file) {
    std::ifstream in(file);
    if (!in) return Fail("cannot read the play record " + Quoted(file.string()));
    PlayReplay r;
    std::string text;
    long long lineNumber = 0;
    long long lastFrame = 0;
    const auto at = [&](const std::string& why) {
        return Fail(file.string() + ":" + std::to_string(lineNumber) + ": " + why);
    };
    while (std::getline(in, text)) {
        ++lineNumber;
        if (text.empty()) continue;
        auto j = ParseJsonText(text);
        if (!j) {
            // A run killed mid-write leaves half a last line: everything before it still replays.
            if (in.peek() == std::char_traits<char>::eof()) break;
            return at(j.message());
        }
        if (lineNumber == 1) {
            auto start = PlayStart::FromJson(*j);
            if (!start) return at(start.message());
            r._start = std::move(*start);
            continue;
        }
        if (!j->is_object()) return at("expected a frame, check or end line, got " + ClipDump(*j));
        if (j->contains("check") || j->contains("end")) {
            const bool end = j->contains("end");
            const json& n = (*j)[end ? "end" : "check"];
            const auto state = j->find("state");
            if (!n.is_number_integer() || n.get<long long>() < 0 || state == j->end() || !state->is_string())
                return at("expected {\"" + std::string(end ? "end" : "check") + "\": FRAME, \"state\": DIGEST}");
            // Equal is allowed: check 600 is written before the line of frame 601, when 600 may be
            // the last frame read.
            if (n.get<long long>() < lastFrame) return at("a check for a frame already passed");
            auto entry = std::make_pair(n.get<long long>(), state->get<std::string>());
            if (end) {
                r._end = entry;
                // The end also covers the silent frames after the last line: with a last frame
                // line of 1750 and an end of 1800, Run still steps 1800 frames.
                lastFrame = std::max(lastFrame, entry.first);
            } else {
                r._checks.push_back(entry);
            }
            continue;
        }
        const auto f = j->find("f");
        // Run walks the list with a single cursor, which works only while the numbers strictly
        // rise.
        if (f == j->end() || !f->is_number_integer() || f->get<long long>() <= lastFrame)
            return at("a frame line needs \"f\", a frame after the one before");
        Frame frame;
        frame.number = f->get<long long>();
        lastFrame = frame.number;
        for (auto it = j->begin(); it != j->end(); ++it) {
            if (it.key() == "f") continue;
            if (it.key() == "dt") {
                if (!it->is_number() || it->get<double>() < 0 || it->get<double>() > 10)
                    return at("\"dt\" must be seconds from 0 to 10");
                frame.delta = it->get<float>();
            } else if (it.key() == "rt") {
                if (!it->is_number()) return at("\"rt\" must be seconds");
                frame.realtime = it->get<double>();
            } else if (it.key() == "screen") {
                if (!it->is_array() || it->size() != 2 || !(*it)[0].is_number_integer() ||
                    !(*it)[1].is_number_integer() || (*it)[0].get<int>() <= 0 || (*it)[1].get<int>() <= 0)
                    return at("\"screen\" must be [width, height]");
                frame.screen = std::make_pair((*it)[0].get<int>(), (*it)[1].get<int>());
            } else if (it.key() == "bg") {
                if (!it->is_number_integer() || it->get<long long>() < 0 || it->get<long long>() > 1000000)
                    return at("\"bg\" must be a count of tasks");
                frame.background = it->get<int>();
            } else if (it.key() == "e") {
                if (!it->is_array()) return at("\"e\" must be a list of events");
                for (const json& e : *it) {
                    auto event = EventFromJson(e);
                    if (!event) return at(event.message());
                    frame.events.push_back(*event);
                }
            } else {
                return at("unknown key " + Quoted(it.key()) + " in a frame line");
            }
        }
        r._frames.push_back(std::move(frame));
    }
    if (lineNumber == 0) return Fail(file.string() + ": an empty play record");
    r._lastFrame = lastFrame;
    return r;
}

Result<ReplayOutcome> PlayReplay::Run(Runtime& runtime) const {
    // Its constructor registers it with Input and its destructor removes it, so recorded events
    // pass through the same queue as live ones while this function runs.
    ReplaySource source;
    World& world = runtime.world;
    double realtime = 0.0;
    bool realClock = false;
    std::size_t check = 0;
    long long current = 0;
    std::optional<Error> strayed;
    // Checks are taken where the recorder took them: early in the next frame, after its input and the
    // work from other threads.
    const int hook = world.AddHook(FramePhase::Dispatch, [&] {
        ++current;
        // While frame 601 is dispatched, current is 601 and done is 600, so the world is compared
        // with the check labelled 600, as the recorder numbered it.
        const long long done = current - 1;
        while (check < _checks.size() && _checks[check].first < done) ++check;
        if (!strayed && check < _checks.size() && _checks[check].first == done && done > 0) {
            const std::string now = StateDigest(world);
            if (now != _checks[check].second)
                strayed = Fail("the replay left the recorded play between frames " +
                               std::to_string(done - PlayRecorder::kCheckEvery) + " and " + std::to_string(done) +
                               " (state " + now + ", recorded " + _checks[check].second + ")");
            ++check;
        }
    });
    // Carries over from frame to frame until a line brings another "dt", because the recorder
    // writes the step only when it changes.
    float delta = Runtime::kHeadlessFrame;
    std::size_t next = 0;
    for (long long n = 1; n <= _lastFrame && !strayed; ++n) {
        // The cursor moves only on a match. With lines for frames 12 and 15, frames 13 and 14 get
        // null and are stepped without events, at the delta that stood before.
        const Frame* frame = next < _frames.size() && _frames[next].number == n ? &_frames[next++] : nullptr;
        if (frame) {
            if (frame->delta) delta = *frame->delta;
            if (frame->screen) Screen::SetResolution(frame->screen->first, frame->screen->second);
            // The clock is replaced once, at the first frame with a reading; later frames only
            // change the value it returns.
            if (frame->realtime && !realClock) {
                realClock = true;
                world.SetRealClock([&realtime] { return realtime; });
            }
            if (frame->realtime) realtime = *frame->realtime;
            source.pending = &frame->events;
        }
        const int background = frame ? frame->background : 0;
        MainThreadDispatcher::SetNextCount(background);
        runtime.Step(delta);
        if (!strayed && !MainThreadDispatcher::LastCountMet())
            strayed = Fail("at frame " + std::to_string(n) + " the recorded play ran " + std::to_string(background) +
                           " tasks from other threads; the replay waited 10 s and got fewer");
    }
    // The returns come after these lines, so they run on success and on a stray alike. The hook
    // and the clock refer to locals of this function and must be gone before it ends.
    MainThreadDispatcher::SetNextCount(-1);
    world.RemoveHook(hook);
    if (realClock) world.SetRealClock({});
    if (strayed) return *strayed;
    ReplayOutcome out;
    out.frames = _lastFrame;
    out.state = StateDigest(world);
    // Without an end line there is no final digest to compare: the run succeeds with ended false,
    // and only the checks along the way have counted.
    out.ended = _end.has_value();
    if (_end && _end->second != out.state)
        return Fail("the replay ended in another state than the recorded play (state " + out.state +
                    ", recorded " + _end->second + ") after " + std::to_string(out.frames) + " frames");
    return out;
}

}  // namespace engine
