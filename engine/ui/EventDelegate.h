#pragma once
// EventDelegate: one call that scene data binds to an interface event (a button's click, a toggle's
// change, a tween's end): a target, a method name and the arguments to pass.
//
//   "onClick": [ { "target": "../../Manager:SelectManager", "method": "SelectButtonTouched", "arguments": [3]
//   },
//                { "target": "../Popup", "method": "SetActive", "arguments": [false] } ]
//
// The target is a reference as scene data writes it: "path:Type" names a component, a bare path an object.
// For an object, the method is looked up on the GameObject itself first (SetActive), then on its
// components in order; the first that declares it with as many parameters as there are arguments is
// called. Methods are found and called through the reflection registry, so only registered methods
// can be bound; arguments convert as reflection converts them.
//
// A binding that cannot work (no target, no such method, arguments that do not convert) logs one error
// and is skipped from then on; the others in the list still run. Components that hold bindings check
// them when they wake (Validate), so most mistakes are reported at load time rather than at the first tap.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/core/Result.h"
#include "engine/core/ValueTraits.h"

namespace engine {

struct EventDelegate {
    Ref<Object> target;
    std::string method;
    json arguments = json::array();

    // Whether the binding names a live target and a method.
    bool IsSet() const { return target.get() != nullptr && !method.empty(); }

    // Finds the object that will receive the call (the target itself, or for a GameObject target its
    // first member that declares the method with a matching arity); an error says why there is none.
    Result<Object*> FindReceiver() const;
    // Calls the method now. The error (if any) is returned, not logged.
    Result<json> Invoke() const;

    // Runs every binding of the list, in order, on a copy (a binding may change the list it came from).
    // `owner` names the holder in error lines ("UIButton 'Menu/Play'").
    static void Execute(const std::vector<EventDelegate>& list, std::string_view owner);
    // Checks every binding of the list now and logs one error for each that cannot be called; returns
    // the number of bad bindings. Bad ones are not reported again by Execute.
    static int Validate(const std::vector<EventDelegate>& list, std::string_view owner);

    // Shared by copies, so an error is logged once per binding however often it is copied or run.
    std::shared_ptr<bool> reported = std::make_shared<bool>(false);
};

// Scene data writes a binding as {"target": REF, "method": NAME, "arguments": [...]}; "arguments" may be
// left out. The target is resolved like any reference field (null for none).
template <>
struct ValueTraits<EventDelegate> {
    // Out of line: g++ 12 at -O3 warns falsely on "list<" + Name() when it sees a short literal here.
    static std::string Name();
    static bool Prefers(const json& j) { return j.is_object(); }
    static json ToJson(const EventDelegate& d, RefResolver& r);
    static Result<void> FromJson(const json& j, EventDelegate& out, RefResolver& r);
    static constexpr bool MayHoldRefs() { return true; }
    static void RemapRefs(EventDelegate& d, const RefRemapper& m);
};

}  // namespace engine
