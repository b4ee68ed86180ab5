/*
 * Runs a script line by line against the live game. Run reads a line and hands it to Execute,
 * which cuts off the command name, splits what follows into arguments and lets Dispatch look the
 * name up in a table of handlers. The constructor fills that table, and AddCommand extends it.
 * Handlers that inspect or change the game resolve their target afresh through the type registry
 * and the current world, then read, write or invoke through reflection. Failures travel back as a
 * Result and become an answer with ok false, at which Run stops.
 */
#include "engine/driver/Driver.h"

#include <cfloat>
#include <charconv>
#include <climits>
#include <cmath>
#include <istream>
#include <ostream>
#include <sstream>

#include "engine/core/Debug.h"
#include "engine/core/JsonText.h"
#include "engine/core/Random.h"
#include "engine/core/Reflection.h"
#include "engine/core/Trace.h"
#include "engine/input/ScriptedInput.h"
#include "engine/render/Screen.h"
#include "engine/render/ScreenshotService.h"
#include "engine/store/Prefs.h"
#include "engine/runtime/Runtime.h"
#include "engine/time/Time.h"

namespace engine {

using json = nlohmann::json;

namespace {

// What a command's TARGET names: a component or object (class + instance) or a static class.
struct Target {
    // Set together with object, while statics stays null; for a static class it is the other way
    // round. GetOn, set and call test statics first to pick their branch, so a resolved target
    // must fill exactly one side.
    const ClassInfo* cls = nullptr;
    Object* object = nullptr;
    const StaticInfo* statics = nullptr;
};

// An exact count: extra arguments fail just like missing ones, so a stray word in a script is
// reported rather than ignored.
Result<void> Arity(const std::vector<std::string>& args, std::size_t n, const char* usage) {
    if (args.size() != n) return Fail(std::string("usage: ") + usage);
    return {};
}

// A value from a script line; nested too deep or not JSON at all gives one error (never an exception,
// never a stack overflow when the value is later compared or printed).
Result<json> ParseJson(const std::string& text) {
    auto j = ParseJsonText(text);
    if (!j) return Fail("not a JSON value: " + Clip(text) + " (" + j.message() + ")");
    return j;
}

// stod stops at the first character it cannot use, so the used count is what refuses "3px". It
// also accepts "nan" and "inf", which isfinite turns away. Text without a number, or one out of
// range, throws, and the empty catch leads to the same error below.
Result<double> ParseNumber(const std::string& text) {
    try {
        std::size_t used = 0;
        const double v = std::stod(text, &used);
        if (used == text.size() && std::isfinite(v)) return v;
    } catch (const std::exception&) {
    }
    return Fail("not a number: " + Clip(text));
}

// The same whole-text rule as ParseNumber: "12.5" stops after two characters and is refused, not
// cut to 12. Values beyond long long throw and end in the same error.
Result<long long> ParseInteger(const std::string& text) {
    try {
        std::size_t used = 0;
        const long long v = std::stoll(text, &used);
        if (used == text.size()) return v;
    } catch (const std::exception&) {
    }
    return Fail("not an integer: " + Clip(text));
}

// An integer that must fit the int it is given to: 4294967297 is refused, not wrapped to 1.
Result<int> ParseInt(const std::string& text, long long least, const char* what) {
    auto v = ParseInteger(text);
    if (!v) return std::move(v).error();
    if (*v < least || *v > INT_MAX)
        return Fail(std::string(what) + " must be " + std::to_string(least) + ".." + std::to_string(INT_MAX) +
                    ", got " + Clip(text));
    return static_cast<int>(*v);
}

// A target's path may be quoted, for names with spaces: "Main Camera":Transform or "Main Camera:Transform".
Result<std::string> UnquoteTarget(const std::string& text) {
    if (text.empty() || text.front() != '"') return text;
    std::size_t end = 1;
    // A backslash skips the character after it, so an escaped quote does not close the name. When
    // the text ends in a backslash, end goes one past the size, which is why the next test uses >=
    // and not ==.
    for (; end < text.size() && text[end] != '"'; ++end)
        if (text[end] == '\\') ++end;
    if (end >= text.size()) return Fail("the quoted target " + Clip(text) + " has no closing quote");
    auto name = ParseJsonText(std::string_view(text).substr(0, end + 1));
    if (!name || !name->is_string()) return Fail("bad quoted target " + Clip(text));
    const std::string rest = text.substr(end + 1);
    if (!rest.empty() && rest.front() != ':')
        return Fail("bad quoted target " + Clip(text) + " (a quoted path is followed by nothing or :Type)");
    // Both quoted forms come out alike: with the closing quote before the colon, rest is
    // ":Transform" and is joined on again; with it at the end, rest is empty and the colon is
    // already in the name. ResolveTarget can then split either one the same way.
    return name->get<std::string>() + rest;
}

// Values equal as the driver's expect sees them: numbers within 1e-4, containers element by element.
bool Equivalent(const json& a, const json& b) {
    // Both sides go through double, so an integer matches a float: 3 equals 3.00005, but not
    // 3.001. The tolerance is absolute and does not grow with large values.
    if (a.is_number() && b.is_number()) return std::fabs(a.get<double>() - b.get<double>()) <= 1e-4;
    if (a.is_array() && b.is_array()) {
        if (a.size() != b.size()) return false;
        for (std::size_t i = 0; i < a.size(); ++i)
            if (!Equivalent(a[i], b[i])) return false;
        return true;
    }
    if (a.is_object() && b.is_object()) {
        if (a.size() != b.size()) return false;
        // With the sizes already equal, finding each key of a in b is enough to show that both
        // hold the same keys, whatever their order.
        for (auto it = a.begin(); it != a.end(); ++it) {
            auto other = b.find(it.key());
            if (other == b.end() || !Equivalent(*it, *other)) return false;
        }
        return true;
    }
    // Strings, booleans, nulls and pairs of different kinds compare exactly, so the text "3" does
    // not match the number 3.
    return a == b;
}

bool IsLiveInstance(const Object& o) { return !o.IsDestroying(); }

// Every active instance of a registered class in the loaded scenes, in scene order.
std::vector<Object*> Instances(const ClassInfo& cls) {
    // An inactive or dying game object is skipped with all its components. A game object that is
    // itself an instance comes before its components, and this order decides which one a bare type
    // name picks in ResolveTarget.
    std::vector<Object*> out;
    World::Current().ForEachObject([&](GameObject& g) {
        if (!g.activeInHierarchy() || g.IsDestroying()) return;
        if (cls.IsInstance(g)) out.push_back(&g);
        for (const auto& c : g.components())
            if (cls.IsInstance(*c) && IsLiveInstance(*c)) out.push_back(c.get());
    });
    return out;
}

// Accepts Path:Type, a static class name, or a bare type name that stands for its first active
// instance. The object pointer is borrowed from the world, so a handler should use it before
// stepping any frame and resolve again afterwards, as until does.
Result<Target> ResolveTarget(const std::string& quoted) {
    auto unquoted = UnquoteTarget(quoted);
    if (!unquoted) return std::move(unquoted).error();
    const std::string& text = *unquoted;
    Target t;
    // Splits at the last colon, so a path may contain colons itself: "A:B:Transform" gives the
    // path "A:B" and the type "Transform".
    const auto colon = text.rfind(':');
    if (colon != std::string::npos) {
        const std::string path = text.substr(0, colon);
        const std::string type = text.substr(colon + 1);
        // The type is looked up before the object, so a misspelt type is reported as such even
        // when the path is wrong too.
        auto cls = TypeRegistry::Find(type);
        if (!cls) return std::move(cls).error();
        GameObject* g = GameObject::Find(path);
        if (!g) return Fail("no active object at \"" + Clip(path) + "\"");
        t.cls = *cls;
        // The game object itself is tried before its components, for a type that names its own
        // class. Among components, the first live match wins, so a second one of the same type on
        // that object cannot be reached this way.
        if ((*cls)->IsInstance(*g)) {
            t.object = g;
            return t;
        }
        for (const auto& c : g->components())
            if ((*cls)->IsInstance(*c) && IsLiveInstance(*c)) {
                t.object = c.get();
                return t;
            }
        return Fail("\"" + Clip(path) + "\" has no " + Clip(type));
    }
    // Static classes are tried first, so one that shares its name with a registered class hides it
    // here. The Path:Type form still reaches instances of that class.
    if (auto st = TypeRegistry::FindStatic(text)) {
        t.statics = *st;
        return t;
    }
    auto cls = TypeRegistry::Find(text);
    if (!cls) return Fail("unknown type or static class \"" + Clip(text) + "\"");
    auto all = Instances(**cls);
    if (all.empty()) return Fail("no active instance of " + Clip(text));
    t.cls = *cls;
    t.object = all.front();
    return t;
}

Result<json> GetOn(const Target& t, const std::string& member) {
    if (t.statics) return t.statics->GetPath(member);
    return t.cls->GetPath(*t.object, member);
}

// Components are reported by the path of the game object that holds them, so two components on one
// object give the same text.
std::string DescribeObject(const Object& o) {
    if (const auto* g = dynamic_cast<const GameObject*>(&o)) return g->path();
    if (const auto* c = dynamic_cast<const Component*>(&o)) return c->gameObject().path();
    return "?";
}

json TraceArray(std::string_view channel) {
    json a = json::array();
    for (auto& e : Trace::Take(channel)) a.push_back(std::move(e));
    return a;
}

}  // namespace

// Cuts at whitespace that lies outside strings and brackets: Fish pos [1, 2] gives "Fish", "pos"
// and "[1, 2]". Quotes and brackets stay in the pieces, because UnquoteTarget and ParseJson need
// them later. An unclosed quote or bracket is no error here; the rest of the line becomes one
// argument, which the handler then judges. Empty text gives an empty list.
std::vector<std::string> SplitArguments(const std::string& text) {
    std::vector<std::string> out;
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (i < n) {
        while (i < n && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
        if (i >= n) break;
        const std::size_t start = i;
        int depth = 0;
        bool inString = false;
        for (; i < n; ++i) {
            const char c = text[i];
            if (inString) {
                // Skips the escaped character, so \" does not end the string. A backslash at the
                // very end pushes i past n; substr clamps the length and the outer loop ends.
                if (c == '\\') ++i;
                else if (c == '"') inString = false;
                continue;
            }
            if (c == '"') inString = true;
            else if (c == '[' || c == '{') ++depth;
            else if (c == ']' || c == '}') --depth;
            else if (depth <= 0 && std::isspace(static_cast<unsigned char>(c))) break;
        }
        // The depth starts at 0 again for the next argument. Within one, the test for depth <= 0
        // lets whitespace still split after a stray closing bracket, where the depth is -1.
        out.push_back(text.substr(start, i - start));
    }
    return out;
}

// Handlers get the split arguments and the raw text after the name; the built-in ones use only the
// former. They hold on to the runtime and the input, so both must outlive the driver.
Driver::Driver(Runtime& runtime, ScriptedInput& input) : _runtime(runtime), _input(input) {
    auto& cmd = _commands;
    // Capturing these local references by reference binds the handlers to the runtime and input
    // themselves, so they stay valid after the constructor returns.
    Runtime& rt = _runtime;
    ScriptedInput& in = _input;

    cmd["seed"] = [](const auto& a, const auto&) -> Result<json> {
        if (auto r = Arity(a, 1, "seed N"); !r) return std::move(r).error();
        // A seed is 0..18446744073709551615, as on the command line; -1 is refused, not wrapped.
        std::uint64_t n = 0;
        const char* end = a[0].data() + a[0].size();
        const auto [stop, ec] = std::from_chars(a[0].data(), end, n);
        if (a[0].empty() || ec != std::errc{} || stop != end)
            return Fail("seed takes a whole number 0..18446744073709551615, got " + Clip(a[0]));
        Random::InitState(n);
        return json(n);
    };
    cmd["screen"] = [](const auto& a, const auto&) -> Result<json> {
        if (auto r = Arity(a, 2, "screen W H"); !r) return std::move(r).error();
        auto w = ParseInt(a[0], 1, "a screen width");
        auto h = ParseInt(a[1], 1, "a screen height");
        // Both sizes are parsed before either is judged, and the resolution changes only when both
        // are good; one message covers a fault in either.
        if (!w || !h) return Fail("screen size must be two positive integers up to " + std::to_string(INT_MAX));
        Screen::SetResolution(*w, *h);
        return json{{"width", *w}, {"height", *h}};
    };

    cmd["prefs-set"] = [](const auto& a, const auto&) -> Result<json> {
        if (a.size() < 3) return Fail("usage: prefs-set KEY int|float|string VALUE");
        const std::string& key = a[0];
        const std::string& type = a[1];
        std::string value = a[2];
        // Joins the words of an unquoted value with single spaces, so big   fish is stored as "big
        // fish". A quoted value arrives as one argument and keeps its spacing. For the number
        // types a second word makes the parse fail.
        for (std::size_t i = 3; i < a.size(); ++i) value += " " + a[i];
        bool ok = false;
        if (type == "int") {
            auto v = ParseInt(value, INT_MIN, "an int value");
            if (!v) return std::move(v).error();
            ok = Prefs::SetInt(key, *v);
        } else if (type == "float") {
            auto v = ParseNumber(value);
            if (!v) return std::move(v).error();
            // Converting a double beyond the float range is undefined in C++, so 1e39 is refused
            // before the cast.
            if (std::fabs(*v) > static_cast<double>(FLT_MAX)) return Fail("beyond the range of a float: " + Clip(value));
            ok = Prefs::SetFloat(key, static_cast<float>(*v));
        } else if (type == "string") {
            // Only a value that starts with a quote is read as JSON, which allows escapes and an
            // empty string; other text is stored as it stands, with no need for quotes.
            if (value.size() >= 2 && value.front() == '"') {
                auto j = ParseJson(value);
                if (!j || !j->is_string()) return Fail("bad quoted string: " + Clip(value));
                value = j->template get<std::string>();
            }
            ok = Prefs::SetString(key, value);
        } else {
            return Fail("prefs type must be int, float or string, got " + Clip(type));
        }
        if (!ok) return Fail("the saved store refused to write " + Clip(key));
        return json(true);
    };
    cmd["prefs-get"] = [](const auto& a, const auto&) -> Result<json> {
        if (auto r = Arity(a, 2, "prefs-get KEY int|float|string"); !r) return std::move(r).error();
        if (a[1] == "int") return json(Prefs::GetInt(a[0]));
        if (a[1] == "float") return json(Prefs::GetFloat(a[0]));
        if (a[1] == "string") return json(Prefs::GetString(a[0]));
        return Fail("prefs type must be int, float or string, got " + Clip(a[1]));
    };
    cmd["prefs-clear"] = [](const auto& a, const auto&) -> Result<json> {
        if (auto r = Arity(a, 0, "prefs-clear"); !r) return std::move(r).error();
        if (!Prefs::DeleteAll()) return Fail("the saved store could not be cleared");
        return json(true);
    };

    // Builds both load handlers from one body, with mode copied into each. The scene is loaded
    // within the command, so a failure to load is the failure of this line.
    auto load = [&rt](LoadSceneMode mode) {
        return [&rt, mode](const std::vector<std::string>& a, const std::string&) -> Result<json> {
            if (auto r = Arity(a, 1, mode == LoadSceneMode::Single ? "load SCENE" : "load-additive SCENE"); !r)
                return std::move(r).error();
            auto r = rt.scenes.TryLoadNow(a[0], mode);
            if (!r) return std::move(r).error();
            return json(a[0]);
        };
    };
    cmd["load"] = load(LoadSceneMode::Single);
    cmd["load-additive"] = load(LoadSceneMode::Additive);

    cmd["step"] = [&rt](const auto& a, const auto&) -> Result<json> {
        if (auto r = Arity(a, 1, "step N"); !r) return std::move(r).error();
        // A count of 0 is allowed: it runs no frame and just answers the current frame number.
        auto n = ParseInt(a[0], 0, "a frame count");
        if (!n) return Fail("step takes a frame count of 0.." + std::to_string(INT_MAX));
        rt.StepFrames(*n);
        return json(Time::frameCount());
    };
    cmd["wait"] = [&rt](const auto& a, const auto&) -> Result<json> {
        if (auto r = Arity(a, 1, "wait SECONDS"); !r) return std::move(r).error();
        auto s = ParseNumber(a[0]);
        if (!s || *s < 0) return Fail("wait takes seconds of 0 or more");
        // The small slack absorbs rounding in the summed frame times. If frames last 1/60 s, 60 of
        // them may add up to 0.9999999999, and without the slack "wait 1" would run a 61st. "wait
        // 0" runs no frame. The loop relies on each step moving unscaled time forward.
        const double until = Time::unscaledTime() + *s - 1e-6;
        int frames = 0;
        while (Time::unscaledTime() < until) {
            rt.StepFrames(1);
            ++frames;
        }
        return json(frames);
    };

    // Shared by the pointer commands, which copy this lambda because the local one ends with the
    // constructor. Both numbers must parse before any input is touched.
    auto point = [](const std::vector<std::string>& a, const char* usage) -> Result<std::pair<float, float>> {
        if (a.size() != 2) return Fail(std::string("usage: ") + usage);
        auto x = ParseNumber(a[0]);
        auto y = ParseNumber(a[1]);
        if (!x || !y) return Fail(std::string("usage: ") + usage + " (screen pixels from the bottom-left)");
        return std::pair<float, float>(static_cast<float>(*x), static_cast<float>(*y));
    };
    cmd["pointer-down"] = [&in, point](const auto& a, const auto&) -> Result<json> {
        auto p = point(a, "pointer-down X Y");
        if (!p) return std::move(p).error();
        in.PointerDown(p->first, p->second);
        return json(true);
    };
    cmd["pointer-move"] = [&in, point](const auto& a, const auto&) -> Result<json> {
        auto p = point(a, "pointer-move X Y");
        if (!p) return std::move(p).error();
        in.PointerMove(p->first, p->second);
        return json(true);
    };
    cmd["pointer-up"] = [&in, point](const auto& a, const auto&) -> Result<json> {
        auto p = point(a, "pointer-up X Y");
        if (!p) return std::move(p).error();
        in.PointerUp(p->first, p->second);
        return json(true);
    };
    cmd["tap"] = [&in, &rt, point](const auto& a, const auto&) -> Result<json> {
        auto p = point(a, "tap X Y");
        if (!p) return std::move(p).error();
        in.PointerDown(p->first, p->second);
        // The frame between press and release lets the game see the pointer held down; with both
        // in the same frame the press could be missed. The second frame lets it handle the release
        // before the next command. The plain pointer commands step nothing, so a script must step
        // by itself.
        rt.StepFrames(1);
        in.PointerUp(p->first, p->second);
        rt.StepFrames(1);
        return json(true);
    };
    auto keyOf = [](const std::vector<std::string>& a, const char* usage) -> Result<Key> {
        if (a.size() != 1) return Fail(std::string("usage: ") + usage);
        auto k = KeyFromName(a[0]);
        if (!k) return Fail("unknown key \"" + Clip(a[0]) + "\"");
        return *k;
    };
    cmd["key-down"] = [&in, keyOf](const auto& a, const auto&) -> Result<json> {
        auto k = keyOf(a, "key-down NAME");
        if (!k) return std::move(k).error();
        in.KeyDown(*k);
        return json(true);
    };
    cmd["key-up"] = [&in, keyOf](const auto& a, const auto&) -> Result<json> {
        auto k = keyOf(a, "key-up NAME");
        if (!k) return std::move(k).error();
        in.KeyUp(*k);
        return json(true);
    };
    cmd["key"] = [&in, &rt, keyOf](const auto& a, const auto&) -> Result<json> {
        auto k = keyOf(a, "key NAME");
        if (!k) return std::move(k).error();
        in.KeyDown(*k);
        // Paced like tap: one frame with the key held, one after its release.
        rt.StepFrames(1);
        in.KeyUp(*k);
        rt.StepFrames(1);
        return json(true);
    };

    cmd["get"] = [](const auto& a, const auto&) -> Result<json> {
        if (auto r = Arity(a, 2, "get TARGET MEMBER"); !r) return std::move(r).error();
        auto t = ResolveTarget(a[0]);
        if (!t) return std::move(t).error();
        return GetOn(*t, a[1]);
    };
    cmd["set"] = [](const auto& a, const auto&) -> Result<json> {
        if (a.size() != 3) return Fail("usage: set TARGET MEMBER JSON");
        auto t = ResolveTarget(a[0]);
        if (!t) return std::move(t).error();
        auto v = ParseJson(a[2]);
        if (!v) return std::move(v).error();
        auto r = t->statics ? t->statics->SetPath(a[1], *v) : t->cls->SetPath(*t->object, a[1], *v);
        if (!r) return std::move(r).error();
        // Reads the member back instead of echoing the input, so the answer shows what it holds
        // after the write, even if a setter adjusted the value.
        return GetOn(*t, a[1]);
    };
    cmd["call"] = [](const auto& a, const auto&) -> Result<json> {
        if (a.size() < 2) return Fail("usage: call TARGET METHOD [JSON ...]");
        auto t = ResolveTarget(a[0]);
        if (!t) return std::move(t).error();
        // All arguments are parsed before the method is invoked, so a bad one leaves the game
        // untouched. With none given, the method receives an empty array.
        json args = json::array();
        for (std::size_t i = 2; i < a.size(); ++i) {
            auto v = ParseJson(a[i]);
            if (!v) return std::move(v).error();
            args.push_back(std::move(*v));
        }
        return t->statics ? t->statics->Invoke(a[1], args) : t->cls->Invoke(*t->object, a[1], args);
    };
    cmd["expect"] = [](const auto& a, const auto&) -> Result<json> {
        if (a.size() != 3) return Fail("usage: expect TARGET MEMBER JSON");
        auto t = ResolveTarget(a[0]);
        if (!t) return std::move(t).error();
        auto want = ParseJson(a[2]);
        if (!want) return std::move(want).error();
        auto got = GetOn(*t, a[1]);
        if (!got) return std::move(got).error();
        if (!Equivalent(*got, *want))
            return Fail(Clip(a[0]) + " " + Clip(a[1]) + ": expected " + ClipDump(*want) + ", got " + ClipDump(*got));
        // Answers the value that was read, not the wanted one; within the tolerance the two can
        // differ, such as 3.00005 against 3.
        return *got;
    };
    // Numeric bounds, for what a scenario can only know roughly (the fish moved right, the score rose).
    for (const bool above : {true, false}) {
        // The flag is captured by value, since the loop variable is gone by the time a handler
        // runs.
        cmd[above ? "expect-above" : "expect-below"] = [above](const auto& a, const auto&) -> Result<json> {
            const char* usage = above ? "usage: expect-above TARGET MEMBER NUMBER" : "usage: expect-below TARGET MEMBER NUMBER";
            if (a.size() != 3) return Fail(usage);
            auto t = ResolveTarget(a[0]);
            if (!t) return std::move(t).error();
            auto bound = ParseNumber(a[2]);
            if (!bound) return Fail(usage);
            auto got = GetOn(*t, a[1]);
            if (!got) return std::move(got).error();
            if (!got->is_number()) return Fail(Clip(a[0]) + " " + Clip(a[1]) + ": expected a number, got " + ClipDump(*got));
            const double v = got->template get<double>();
            // Strict bounds: a value equal to the bound fails both commands. Negating the
            // comparison, rather than testing v <= bound, makes NaN fail as well, because any
            // comparison with it is false.
            if (above ? !(v > *bound) : !(v < *bound))
                return Fail(Clip(a[0]) + " " + Clip(a[1]) + ": expected " + (above ? "above " : "below ") + Clip(a[2]) +
                            ", got " + ClipDump(*got));
            return *got;
        };
    }
    // Runs frames until a member holds a value, for at most MAXFRAMES; a member that cannot be read yet (an
    // object not loaded) counts as not holding it.
    cmd["until"] = [&rt](const auto& a, const auto&) -> Result<json> {
        if (a.size() != 4) return Fail("usage: until TARGET MEMBER JSON MAXFRAMES");
        auto want = ParseJson(a[2]);
        if (!want) return std::move(want).error();
        auto most = ParseInteger(a[3]);
        if (!most || *most < 0) return Fail("until takes a frame limit of 0 or more");
        std::string last = "nothing";
        // Checks before it steps, so a limit of 0 is a single look without running a frame, and a
        // limit of 5 gives up to six looks around five frames. The answer is the number of frames
        // run.
        for (long long frames = 0;; ++frames) {
            // Resolved anew each round, because a frame may destroy the object or load the one
            // being waited for. Errors are dropped here, so a misspelt member shows up only as a
            // timeout whose last value is "nothing".
            if (auto t = ResolveTarget(a[0])) {
                if (auto got = GetOn(*t, a[1])) {
                    if (Equivalent(*got, *want)) return json(frames);
                    last = ClipDump(*got);
                }
            }
            if (frames == *most) break;
            rt.StepFrames(1);
        }
        return Fail(Clip(a[0]) + " " + Clip(a[1]) + ": not " + ClipDump(*want) + " within " + Clip(a[3]) +
                    " frames (last " + last + ")");
    };
    cmd["count"] = [](const auto& a, const auto&) -> Result<json> {
        if (auto r = Arity(a, 1, "count TYPE"); !r) return std::move(r).error();
        auto cls = TypeRegistry::Find(a[0]);
        if (!cls) return std::move(cls).error();
        // Having no active instance is a good answer of 0 here, whereas get and expect fail when a
        // bare type name finds none.
        return json(Instances(**cls).size());
    };
    cmd["find"] = [](const auto& a, const auto&) -> Result<json> {
        if (auto r = Arity(a, 1, "find TYPE"); !r) return std::move(r).error();
        auto cls = TypeRegistry::Find(a[0]);
        if (!cls) return std::move(cls).error();
        json out = json::array();
        for (Object* o : Instances(**cls)) out.push_back(DescribeObject(*o));
        return out;
    };

    cmd["time"] = [](const auto& a, const auto&) -> Result<json> {
        if (auto r = Arity(a, 0, "time"); !r) return std::move(r).error();
        return json{{"time", Time::time()},
                    {"unscaledTime", Time::unscaledTime()},
                    {"timeScale", Time::timeScale()},
                    {"frame", Time::frameCount()}};
    };
    cmd["log"] = [](const auto& a, const auto&) -> Result<json> {
        if (auto r = Arity(a, 0, "log"); !r) return std::move(r).error();
        json out = json::array();
        for (const auto& l : Debug::TakeLines()) {
            const char* level = l.level == Debug::Level::Error ? "error" : l.level == Debug::Level::Warning ? "warning" : "info";
            out.push_back({{"level", level}, {"text", l.text}});
        }
        return out;
    };
    for (const char* channel : {"sounds", "vibrations", "events", "urls", "messages", "scenes"}) {
        // The channel pointer refers to a string literal, which lives as long as the program, so
        // storing it in the handler is fine. The same text serves as command name, usage message
        // and trace channel.
        cmd[channel] = [channel](const auto& a, const auto&) -> Result<json> {
            if (auto r = Arity(a, 0, channel); !r) return std::move(r).error();
            return TraceArray(channel);
        };
    }
    cmd["screenshot"] = [](const auto& a, const auto&) -> Result<json> {
        if (auto r = Arity(a, 1, "screenshot PATH"); !r) return std::move(r).error();
        // Tested before the path is used, so a run without a renderer gets a clear reason instead
        // of a failed write.
        if (!ScreenshotService::installed())
            return Fail("no renderer in this build: screenshots need the window backend");
        if (auto r = ScreenshotService::Take(a[0]); !r) return std::move(r).error();
        return json(a[0]);
    };
    cmd["quit"] = [this](const auto& a, const auto&) -> Result<json> {
        if (auto r = Arity(a, 0, "quit"); !r) return std::move(r).error();
        // Only sets the flag. Run looks at it before reading the next line, so the answer to quit
        // itself is still written.
        _quit = true;
        return json(true);
    };
}

// A name already in the table is replaced, built-in commands included, so the last one added wins.
void Driver::AddCommand(std::string name, Command command) { _commands[std::move(name)] = std::move(command); }

Result<json> Driver::Dispatch(const std::string& name, const std::vector<std::string>& args, const std::string& rest) {
    auto it = _commands.find(name);
    if (it == _commands.end()) return Fail("unknown command \"" + Clip(name) + "\"");
    return it->second(args, rest);
}

// Answers a null json for lines that hold no command, which Run takes as nothing to print.
// Otherwise a failed Result turns into an answer with ok false, and the caller decides whether to
// go on.
json Driver::Execute(const std::string& raw, int lineNumber) {
    std::string line = raw;
    // getline leaves the carriage return of a CRLF file in place; without this a command with no
    // arguments would be looked up as "quit\r" and not be found.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const auto first = line.find_first_not_of(" \t");
    if (first == std::string::npos || line[first] == '#') return json();
    line = line.substr(first);
    const auto space = line.find_first_of(" \t");
    // With no space on the line, space is npos and substr takes all of it as the name, while rest
    // stays empty.
    const std::string name = line.substr(0, space);
    const std::string rest = space == std::string::npos ? "" : line.substr(space + 1);
    auto result = Dispatch(name, SplitArguments(rest), rest);
    if (!result) return json{{"line", lineNumber}, {"ok", false}, {"error", result.message()}};
    return json{{"line", lineNumber}, {"ok", true}, {"value", std::move(*result)}};
}

// Status 0 covers both the end of the input and quit. The quit flag is never reset, so a later Run
// on the same driver returns 0 without reading.
int Driver::Run(std::istream& in, std::ostream& out) {
    std::string line;
    int number = 0;
    while (!_quit && std::getline(in, line)) {
        // Counted before the null check, so blank and comment lines have numbers too and an answer
        // points at the real line of the script.
        ++number;
        json answer = Execute(line, number);
        if (answer.is_null()) continue;
        // Written field by field so every answer reads line, ok, then value or error.
        const bool ok = answer["ok"].get<bool>();
        // nlohmann's default objects sort their keys, so dumping the whole answer would put error
        // ahead of line. An indent of -1 keeps each value on one line, and the replace handler
        // swaps invalid UTF-8 for a replacement character where dump would otherwise throw.
        const auto dump = [](const json& j) { return j.dump(-1, ' ', false, json::error_handler_t::replace); };
        // The flush after each answer lets a program at the other end of a pipe read it before
        // sending its next command; a buffered answer could leave both sides waiting.
        out << "{\"line\": " << number << ", \"ok\": " << (ok ? "true" : "false") << ", "
            << (ok ? "\"value\": " + dump(answer["value"]) : "\"error\": " + dump(answer["error"])) << "}\n"
            << std::flush;
        if (!ok) return 1;
    }
    return 0;
}

}  // namespace engine
