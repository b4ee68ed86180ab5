/*
 * Finds, reads, writes and calls reflected members by name. Lookup searches a host and then its
 * parents, and GetOn, SetOn and InvokeOn act on what it finds. The path versions split text such
 * as a.b[2] into steps, look up the first one, and walk the rest by address for a field or hand
 * them to the property. Failures come back as errors that carry the member path, and an unknown
 * name gets a suggestion by edit distance. Hosts are filled through the Add methods, which log and
 * drop duplicates.
 */
#include "engine/core/Members.h"

#include <algorithm>
#include <charconv>

#include "engine/core/Debug.h"

namespace engine {

namespace {

// Counts the single-character insertions, removals and replacements that turn a into b, keeping
// one row of the table instead of all of it. For "hp" and "help" the result is 2.
std::size_t EditDistance(std::string_view a, std::string_view b) {
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        // Holds the value up and to the left of the current cell, which the write to row[j] would
        // otherwise have destroyed.
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t above = row[j];
            const bool same = a[i - 1] == b[j - 1];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (same ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

// Digits only, so a sign or an empty step is not an index.
bool IsIndex(std::string_view step) {
    return !step.empty() &&
           std::all_of(step.begin(), step.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// "a.b[2].c" and "a.b.2.c" both give a, b, 2, c.
Result<std::vector<std::string_view>> SplitPath(std::string_view path) {
    auto malformed = [&] { return Fail("malformed member path '" + Clip(path) + "'"); };
    std::vector<std::string_view> steps;
    std::size_t i = 0;
    while (i < path.size()) {
        if (path[i] == '[') {
            const std::size_t close = path.find(']', i);
            if (close == std::string_view::npos || close == i + 1) return malformed();
            steps.push_back(path.substr(i + 1, close - i - 1));
            i = close + 1;
        } else {
            const std::size_t end = std::min(path.find_first_of(".[", i), path.size());
            if (end == i) return malformed();
            steps.push_back(path.substr(i, end - i));
            i = end;
        }
        if (i < path.size() && path[i] == '.') {
            ++i;
            if (i == path.size()) return malformed();
        }
    }
    if (steps.empty()) return malformed();
    return steps;
}

// Puts the first `count` steps of a path in front of an error met after them.
Error AtSteps(Error e, const std::vector<std::string_view>& steps, std::size_t count) {
    // Runs from the last step to the first because each call puts its step in front of what is
    // already there.
    for (std::size_t i = count; i-- > 0;) {
        std::size_t index = 0;
        const std::string_view step = steps[i];
        const auto parsed = std::from_chars(step.data(), step.data() + step.size(), index);
        // The digit check is needed because from_chars alone would read 2x as 2 and succeed. An
        // index too large for size_t fails to parse and is shown as a member name instead.
        if (IsIndex(step) && parsed.ec == std::errc())
            e.AtIndex(index);
        else
            e.AtMember(step);
    }
    return e;
}

}  // namespace

// `at` must already stand for steps[0], so the walk starts at 1. An empty or single-step path
// returns `at` unchanged.
Result<ValuePtr> detail::StepInto(ValuePtr at, const std::vector<std::string_view>& steps) {
    for (std::size_t i = 1; i < steps.size(); ++i) {
        Result<ValuePtr> next = at.type->Part(at.address, steps[i]);
        // The error from Part concerns step i, so only the i steps before it are put in front.
        if (!next) return AtSteps(std::move(next).error(), steps, i);
        at = next.value();
    }
    return at;
}

Error detail::AtPath(Error e, const std::vector<std::string_view>& steps) {
    return AtSteps(std::move(e), steps, steps.size());
}

std::string detail::DidYouMean(std::string_view wanted, const std::vector<std::string>& names) {
    const std::string* best = nullptr;
    // One more than the largest distance accepted, which is a third of the name's length but at
    // least 2. A 5-letter name allows 2 edits and a 12-letter name allows 4.
    std::size_t bestDistance = std::max<std::size_t>(2, wanted.size() / 3) + 1;
    for (const std::string& candidate : names) {
        // The distance is at least the difference in length: skip what cannot win (and a huge name
        // from a damaged file costs nothing).
        const std::size_t gap = wanted.size() > candidate.size() ? wanted.size() - candidate.size()
                                                                  : candidate.size() - wanted.size();
        if (gap >= bestDistance) continue;
        const std::size_t d = EditDistance(wanted, candidate);
        // Strictly less, so the earliest of equally close names wins. UnknownMember lists a host's
        // own names before its parents', which favours the nearer host.
        if (d < bestDistance) {
            bestDistance = d;
            best = &candidate;
        }
    }
    return best ? " (did you mean '" + *best + "'?)" : std::string();
}

// The nearest host with a match ends the search. Its overloads are therefore not joined with those
// of a parent: a method declared here hides every parent member of that name, whatever the
// signature.
MemberHost::Member MemberHost::Lookup(std::string_view member) const {
    for (const MemberHost* h = this; h; h = h->parentHost()) {
        Member m;
        for (const auto& f : h->_fields)
            if (f->name() == member) m.field = f.get();
        for (const auto& p : h->_properties)
            if (p->name() == member) m.property = p.get();
        for (const auto& fn : h->_methods)
            if (fn->name() == member) m.methods.push_back(fn.get());
        if (m) return m;
    }
    return {};
}

// Looks at this host alone, so a host may declare a name again that its parent already has.
bool MemberHost::Declares(std::string_view member) const {
    auto named = [&](const auto& list) {
        return std::any_of(list.begin(), list.end(), [&](const auto& x) { return x->name() == member; });
    };
    return named(_fields) || named(_properties) || named(_methods);
}

// Here a method of the same name also counts as a clash, whereas AddMethod lets methods share a
// name.
void MemberHost::AddField(std::unique_ptr<FieldInfo> field) {
    if (Declares(field->name())) {
        Debug::LogError("reflection: " + _name + " declares '" + field->name() +
                        "' twice; the second is ignored");
        return;
    }
    _fields.push_back(std::move(field));
}

void MemberHost::AddProperty(std::unique_ptr<PropertyInfo> property) {
    if (Declares(property->name())) {
        Debug::LogError("reflection: " + _name + " declares '" + property->name() +
                        "' twice; the second is ignored");
        return;
    }
    _properties.push_back(std::move(property));
}

void MemberHost::AddMethod(std::unique_ptr<MethodInfo> method) {
    // Fields and properties clash by name but methods by signature, which is what allows
    // overloads.
    const bool clash = std::any_of(_fields.begin(), _fields.end(),
                                   [&](const auto& f) { return f->name() == method->name(); }) ||
                       std::any_of(_properties.begin(), _properties.end(),
                                   [&](const auto& p) { return p->name() == method->name(); }) ||
                       std::any_of(_methods.begin(), _methods.end(),
                                   [&](const auto& m) { return m->Signature() == method->Signature(); });
    if (clash) {
        Debug::LogError("reflection: " + _name + " declares '" + method->Signature() +
                        "' twice; the second is ignored");
        return;
    }
    _methods.push_back(std::move(method));
}

// The message names the host the lookup started from, even though parents' members are among the
// suggestions.
Error MemberHost::UnknownMember(std::string_view member) const {
    std::vector<std::string> names;
    for (const MemberHost* h = this; h; h = h->parentHost()) {
        for (const auto& f : h->_fields) names.push_back(f->name());
        for (const auto& p : h->_properties) names.push_back(p->name());
        for (const auto& m : h->_methods) names.push_back(m->name());
    }
    return Fail(_name + " has no member '" + Clip(member) + "'" + detail::DidYouMean(member, names));
}

Result<json> MemberHost::GetOn(const void* owner, std::string_view member, RefResolver& resolver) const {
    const Member m = Lookup(member);
    if (m.field) return m.field->Get(owner, resolver);
    if (m.property) return m.property->Get(owner, resolver);
    if (!m.methods.empty())
        return Fail(_name + "." + std::string(member) + " is a method; call it with Invoke");
    return UnknownMember(member);
}

Result<void> MemberHost::SetOn(void* owner, std::string_view member, const json& value,
                               RefResolver& resolver) const {
    const Member m = Lookup(member);
    if (m.field) {
        // The member's name is added here because the error from Set describes only the value.
        if (auto res = m.field->Set(owner, value, resolver); !res)
            return std::move(res).error().AtMember(member);
        return {};
    }
    if (m.property) {
        if (!m.property->writable()) return Fail(_name + "." + std::string(member) + " is read-only");
        if (auto res = m.property->Set(owner, value, resolver); !res)
            return std::move(res).error().AtMember(member);
        return {};
    }
    if (!m.methods.empty())
        return Fail(_name + "." + std::string(member) + " is a method; call it with Invoke");
    return UnknownMember(member);
}

Result<json> MemberHost::InvokeOn(void* owner, std::string_view member, const json& args,
                                  RefResolver& resolver) const {
    const std::string qualified = _name + "." + std::string(member);
    const Member m = Lookup(member);
    if (m.methods.empty()) {
        if (m.field) return Fail(qualified + " is a field, not a method");
        if (m.property) return Fail(qualified + " is a property, not a method");
        return UnknownMember(member);
    }
    // Null arguments mean an empty list. `none` is a named variable so that `list` can refer to it
    // or to args without copying either.
    const json none = json::array();
    const json& list = args.is_null() ? none : args;
    if (!list.is_array())
        return Fail("the arguments of " + qualified + " must be an array, got " + detail::DescribeJson(args));

    std::vector<const MethodInfo*> fits;
    std::string all;
    for (const MethodInfo* method : m.methods) {
        // Only overloads with the exact number of parameters are tried; `all` gathers every
        // signature for the message in case none fits.
        if (method->arity() == list.size()) fits.push_back(method);
        all += (all.empty() ? "" : ", ") + method->Signature();
    }
    if (fits.empty())
        return Fail("no overload of " + qualified + " takes " + std::to_string(list.size()) + " argument" +
                    (list.size() == 1 ? "" : "s") + " (" + all + ")");
    // Best match for the argument values first. The sort is stable, so overloads with equal
    // preference keep the order they were declared in.
    std::stable_sort(fits.begin(), fits.end(), [&](const MethodInfo* a, const MethodInfo* b) {
        return a->Preference(list) > b->Preference(list);
    });
    std::string why;
    for (const MethodInfo* method : fits) {
        // The first call that succeeds decides the result. Any failure, whatever its cause, moves
        // on to the next overload, and its reason is kept for the final message.
        Result<json> res = method->Call(owner, list, resolver);
        if (res) return res;
        why += (why.empty() ? "" : "; ") + method->Signature() + ": " + res.error().message();
    }
    // With a single candidate, `why` already begins with its signature, so the host's name
    // completes it.
    if (fits.size() == 1) return Fail(_name + "." + why);
    return Fail("no overload of " + qualified + " accepts these arguments: " + why);
}

Result<json> MemberHost::GetPathOn(const void* owner, std::string_view path, RefResolver& resolver) const {
    auto split = SplitPath(path);
    if (!split) return std::move(split).error();
    const std::vector<std::string_view>& steps = split.value();
    if (steps.size() == 1) return GetOn(owner, steps[0], resolver);

    const Member m = Lookup(steps[0]);
    if (m.field) {
        // The cast is needed because AddressIn takes a mutable owner; this path only reads through
        // the address.
        Result<ValuePtr> at =
            detail::StepInto({m.field->AddressIn(const_cast<void*>(owner)), &m.field->type()}, steps);
        if (!at) return std::move(at).error();
        return at.value().type->ToJson(at.value().address, resolver);
    }
    // A property is asked for the part itself and receives every step, its own name included.
    if (m.property) return m.property->GetPart(owner, steps, resolver);
    return GetOn(owner, steps[0], resolver);  // a method, or nothing: its message
}

Result<void> MemberHost::SetPathOn(void* owner, std::string_view path, const json& value,
                                   RefResolver& resolver) const {
    auto split = SplitPath(path);
    if (!split) return std::move(split).error();
    const std::vector<std::string_view>& steps = split.value();
    if (steps.size() == 1) return SetOn(owner, steps[0], value, resolver);

    const Member m = Lookup(steps[0]);
    if (m.field) {
        Result<ValuePtr> at = detail::StepInto({m.field->AddressIn(owner), &m.field->type()}, steps);
        if (!at) return std::move(at).error();
        // Writes straight into the nested part, leaving the rest of the field alone. Only this
        // error needs the full path added, since StepInto has already put the steps before the
        // failing one in front of its own.
        if (auto res = at.value().type->FromJson(value, at.value().address, resolver); !res)
            return detail::AtPath(std::move(res).error(), steps);
        return {};
    }
    if (m.property) {
        // Checked before SetPart, so a nested write to a read-only property is refused with the
        // same message as a plain one.
        if (!m.property->writable()) return Fail(_name + "." + std::string(steps[0]) + " is read-only");
        return m.property->SetPart(owner, steps, value, resolver);
    }
    return SetOn(owner, steps[0], value, resolver);  // a method, or nothing: its message
}

void MemberHost::CollectMissingMembers(std::vector<std::string>& out) const {
    // Collects into a list of its own first, so that each line found can be given the host and
    // member it came from.
    auto under = [&](const std::string& member, auto&& collect) {
        std::vector<std::string> found;
        collect(found);
        for (auto& line : found) out.push_back(_name + "." + member + ": " + line);
    };
    // Covers only what this host declares; parents are not visited.
    for (const auto& f : _fields) under(f->name(), [&](auto& o) { f->type().CollectMissing(o); });
    for (const auto& p : _properties) under(p->name(), [&](auto& o) { p->type().CollectMissing(o); });
    for (const auto& m : _methods) under(m->Signature(), [&](auto& o) { m->CollectMissing(o); });
}

}  // namespace engine
