/*
 * Calls methods that data binds by name, and converts those bindings to and from JSON.
 * FindReceiver picks the object and Invoke calls it through reflection; Execute and Validate run
 * over lists and turn failures into log lines. They share each binding's `reported` flag: the
 * first failure sets it, and Execute passes over the binding from then on. Reading JSON checks
 * only the shape and the target reference; whether the method exists is settled later, by
 * FindReceiver.
 */
#include "engine/ui/EventDelegate.h"

#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"

namespace engine {

namespace {

// True if the class declares `method` with `arity` parameters (any overload).
bool Declares(const ClassInfo& info, std::string_view method, std::size_t arity) {
    // Only the parameter count is compared: for arguments [3] any overload with one parameter will
    // do, and whether 3 converts shows only when the call is made.
    for (const MethodInfo* m : info.Lookup(method).methods)
        if (m->arity() == arity) return true;
    return false;
}

bool ObjectDeclares(const Object& o, std::string_view method, std::size_t arity) {
    const ClassInfo* info = TypeRegistry::Lookup(typeid(o));
    if (!info) {
        // Asked only when the lookup by dynamic type finds nothing; a type that fails here too
        // counts as declaring no methods.
        auto found = TypeRegistry::Of(o);
        if (!found) return false;
        info = found.value();
    }
    return Declares(*info, method, arity);
}

// Builds the text for error lines. A component shows as path:Type, the form scene data uses, and a
// single argument ends the text with "(1 arguments)".
std::string Describe(const EventDelegate& d) {
    Object* t = d.target.get();
    std::string who = "(no target)";
    if (auto* g = dynamic_cast<GameObject*>(t)) {
        who = Quoted(g->path());
    } else if (auto* c = dynamic_cast<Component*>(t)) {
        auto info = TypeRegistry::Of(*c);
        std::string where = c->gameObject().path();
        where += ':';
        where += info ? info.value()->name() : std::string("?");
        who = Quoted(where);
    }
    return who + "." + d.method + "(" + std::to_string(d.arguments.is_array() ? d.arguments.size() : 0) +
           " arguments)";
}

void Report(const EventDelegate& d, std::string_view owner, const std::string& why) {
    // The flag sits behind a shared pointer, so it can be set through a const binding, and setting
    // it on the copy Execute runs also silences the original.
    if (*d.reported) return;
    *d.reported = true;
    Debug::LogError(std::string(owner) + ": the binding " + Describe(d) + " cannot be called: " + why);
}

}  // namespace

Result<Object*> EventDelegate::FindReceiver() const {
    Object* t = target.get();
    if (!t) return Fail("its target is missing or was destroyed");
    if (method.empty()) return Fail("it names no method");
    if (!arguments.is_array() && !arguments.is_null()) return Fail("its arguments are not a list");
    // Null arguments count as an empty list, so they look for a method without parameters.
    const std::size_t arity = arguments.is_array() ? arguments.size() : 0;
    if (ObjectDeclares(*t, method, arity)) return t;
    if (auto* g = dynamic_cast<GameObject*>(t)) {
        // Reached only for a GameObject target; a component target never falls back to its
        // siblings. Components already being destroyed are passed over, so a later one may receive
        // the call.
        for (const auto& c : g->components())
            if (!c->IsDestroying() && ObjectDeclares(*c, method, arity)) return static_cast<Object*>(c.get());
        return Fail("neither the object nor any of its components has a registered method '" + method +
                    "' taking " + std::to_string(arity) + " arguments");
    }
    return Fail("its target has no registered method '" + method + "' taking " + std::to_string(arity) +
                " arguments");
}

Result<json> EventDelegate::Invoke() const {
    Result<Object*> receiver = FindReceiver();
    // The receiver is looked up afresh on each call, so components added or removed since the last
    // one are taken into account.
    if (!receiver) return std::move(receiver).error();
    return engine::Invoke(*receiver.value(), method, arguments.is_null() ? json::array() : arguments);
}

void EventDelegate::Execute(const std::vector<EventDelegate>& list, std::string_view owner) {
    if (list.empty()) return;
    const std::vector<EventDelegate> copy = list;
    for (const EventDelegate& d : copy) {
        // Read at the binding's turn, so one marked as failed earlier in this same run is skipped
        // too.
        if (*d.reported) continue;
        // A target destroyed since load is not a mistake in the data: the call is simply not made.
        if (!d.target.IsAlive()) continue;
        Result<json> r = d.Invoke();
        if (!r) Report(d, owner, r.message());
    }
}

int EventDelegate::Validate(const std::vector<EventDelegate>& list, std::string_view owner) {
    int bad = 0;
    for (const EventDelegate& d : list) {
        Result<Object*> receiver = d.FindReceiver();
        if (receiver) continue;
        // Counted even if Report stays silent: validating the same list twice gives the same
        // number but logs each error once.
        ++bad;
        Report(d, owner, receiver.message());
    }
    return bad;
}

std::string ValueTraits<EventDelegate>::Name() {
    return "EventDelegate";
}

json ValueTraits<EventDelegate>::ToJson(const EventDelegate& d, RefResolver& r) {
    json out = json::object();
    Object* t = d.target.get();
    out["target"] = t ? r.Describe(*t) : json(nullptr);
    out["method"] = d.method;
    // Null is written as [] because FromJson accepts nothing but an array here.
    out["arguments"] = d.arguments.is_null() ? json::array() : d.arguments;
    return out;
}

Result<void> ValueTraits<EventDelegate>::FromJson(const json& j, EventDelegate& out, RefResolver& r) {
    if (!j.is_object())
        return detail::Expected("EventDelegate (an object with target, method, arguments)", j);
    // Filled apart from `out`, which is assigned only after every check has passed, so a failed
    // read leaves the caller's binding as it was.
    EventDelegate d;
    for (const auto& [key, value] : j.items()) {
        if (key == "target") {
            if (value.is_null()) continue;
            Result<Object*> target = r.Resolve(value);
            if (!target) return std::move(target).error().AtMember("target");
            d.target = Ref<Object>(target.value());
        } else if (key == "method") {
            if (!value.is_string()) return detail::Expected("string", value).AtMember("method");
            d.method = value.get<std::string>();
        } else if (key == "arguments") {
            if (!value.is_array()) return detail::Expected("a list of values", value).AtMember("arguments");
            d.arguments = value;
        } else {
            // An unknown key is an error, so a misspelt "argument" is caught instead of quietly
            // giving a call without arguments.
            return Fail("EventDelegate has no member '" + key + "' (target, method, arguments)");
        }
    }
    // Checked after the loop to catch both a missing "method" and an empty one.
    if (d.method.empty()) return Fail("an EventDelegate needs a method name").AtMember("method");
    out = std::move(d);
    return {};
}

void ValueTraits<EventDelegate>::RemapRefs(EventDelegate& d, const RefRemapper& m) {
    Object* t = d.target.get();
    if (!t) return;
    Object* mapped = m.Map(t);
    // An object that maps to itself keeps its reference untouched.
    if (mapped != t) d.target = Ref<Object>(mapped);
}

}  // namespace engine
