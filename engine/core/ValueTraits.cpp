/*
 * Does the part of JSON value conversion that needs no template: turning enum values and colours
 * from and to JSON, parsing list indexes and wording the errors. The per-type traits call in here
 * with the JSON value, and a failure comes back as a Result whose text names both what was wanted
 * and what was found. Readers check the whole input before they hand over a value, so a failed
 * read leaves the caller's target untouched. Type names in messages come from the registry when
 * the class is registered, and otherwise from the demangled C++ name.
 */
#include "engine/core/ValueTraits.h"

#include <cxxabi.h>
#include <charconv>
#include <cstdlib>
#include <memory>

#include "engine/core/Reflection.h"
#include "engine/core/JsonText.h"
#include "engine/core/NumberText.h"

namespace engine {

// Fallback for types without parts: TraitsValueType::Part lands here when the traits define no
// Part of their own, as for bool or string.
Result<ValuePtr> ValueType::Part(void* /*value*/, std::string_view key) const {
    return Fail(TypeName() + " has no member '" + Clip(key) + "'");
}

// ---- enums ----

const std::string* EnumInfo::NameOf(std::int64_t value) const {
    // The first match wins, so when two names share a value, the one listed first is the one
    // written out. The returned pointer refers into _values and must not outlive this EnumInfo.
    for (const auto& [n, v] : _values)
        if (v == value) return &n;
    return nullptr;
}

Result<std::int64_t> EnumInfo::FromJson(const json& j) const {
    auto choices = [&] {
        std::string s;
        for (const auto& [n, v] : _values) s += (s.empty() ? "" : ", ") + n;
        return s;
    };
    if (j.is_string()) {
        const auto& text = j.get_ref<const std::string&>();
        for (const auto& [n, v] : _values)
            if (n == text) return v;
        return detail::Expected(_name + " (one of " + choices() + ")", j);
    }
    if (j.is_number_integer()) {
        // Only values that have a name: a number from old data must still mean something.
        if (j.is_number_unsigned()) {
            const auto u = j.get<std::uint64_t>();
            // The range test has to come before the cast: 18446744073709551615 would otherwise
            // turn into -1 and could match an enumerator registered as -1.
            if (u <= static_cast<std::uint64_t>(INT64_MAX) && NameOf(static_cast<std::int64_t>(u)))
                return static_cast<std::int64_t>(u);
        } else if (NameOf(j.get<std::int64_t>())) {
            return j.get<std::int64_t>();
        }
        return Fail(ClipDump(j) + " is not a value of " + _name + " (" + choices() + ")");
    }
    // Floats end up here too, so 1.0 is refused for an enum although integer fields accept it.
    return detail::Expected(_name + " (one of " + choices() + ")", j);
}

json EnumInfo::ToJson(std::int64_t value) const {
    if (const std::string* n = NameOf(value)) return *n;
    return value;
}

// ---- helpers ----

namespace detail {

std::string DescribeJson(const json& j) {
    switch (j.type()) {
        case json::value_t::null:
            return "null";
        case json::value_t::boolean:
            return j.get<bool>() ? "boolean true" : "boolean false";
        case json::value_t::number_integer:
        case json::value_t::number_unsigned:
        case json::value_t::number_float:
            return "number " + ClipDump(j);
        case json::value_t::string: {
            std::string s = j.dump();
            // The size counts the quotes that dump() adds. A longer string keeps its first 38
            // bytes and gains three dots and a closing quote, 42 in total.
            if (s.size() > 42) s = s.substr(0, 38) + "...\"";
            return "string " + s;
        }
        case json::value_t::array:
            return "array of " + std::to_string(j.size());
        case json::value_t::object:
            return "object";
        case json::value_t::binary:
        case json::value_t::discarded:
            break;
    }
    return "unreadable value";
}

Error Expected(std::string_view what, const json& got) {
    return Fail("expected " + std::string(what) + ", got " + DescribeJson(got));
}

Error OutOfRange(std::string_view what, const json& got) {
    return Fail(ClipDump(got) + " is out of range for " + std::string(what));
}

std::string Demangle(const std::type_info& type) {
    int status = 0;
    // __cxa_demangle returns a buffer from malloc, hence std::free as the deleter. If it fails,
    // the raw type name is used instead.
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                std::free);
    return status == 0 && name ? std::string(name.get()) : std::string(type.name());
}

std::string ClassNameOf(const std::type_info& type) {
    if (const ClassInfo* info = TypeRegistry::Lookup(type)) return info->name();
    return Demangle(type);
}

std::string DescribeObject(const Object& object, RefResolver& resolver) {
    const json d = resolver.Describe(object);
    const std::string where = d.is_string() ? Clip(d.get<std::string>()) : ClipDump(d);
    if (dynamic_cast<const GameObject*>(&object)) return "the GameObject '" + where + "'";
    // typeid on the reference yields the object's dynamic class, so the message names the actual
    // component type and not Object.
    return "a " + ClassNameOf(typeid(object)) + " component ('" + where + "')";
}

std::string IntegerName(bool isSigned, std::size_t bytes) {
    // With a 4-byte int, a signed 4-byte type is "int", a signed 2-byte one "int16" and an
    // unsigned 4-byte one "uint32".
    if (isSigned && bytes == sizeof(int)) return "int";
    return std::string(isSigned ? "int" : "uint") + std::to_string(bytes * 8);
}

double Shortest(float value) { return ShortestDouble(value); }

Result<std::size_t> ParseIndex(std::string_view key, std::size_t size) {
    std::size_t i = 0;
    const auto parsed = std::from_chars(key.data(), key.data() + key.size(), i);
    // from_chars stops at the first character it cannot use, so the end pointer must be checked to
    // refuse "3x". A sign, a leading space or a number too big for size_t fails here as well.
    if (key.empty() || parsed.ec != std::errc() || parsed.ptr != key.data() + key.size())
        return Fail(Quoted(key) + " is not a list index");
    if (i >= size)
        return Fail("index " + std::to_string(i) + " is out of range (the list has " + std::to_string(size) +
                    ")");
    return i;
}

namespace {
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
}  // namespace

Result<void> ReadColor(const json& j, Color& out) {
    static constexpr const char* kWhat = "a colour (\"#RRGGBB\", \"#RRGGBBAA\" or [r, g, b, a] in 0..1)";
    if (j.is_string()) {
        const auto& s = j.get_ref<const std::string&>();
        if ((s.size() != 7 && s.size() != 9) || s[0] != '#') return Expected(kWhat, j);
        float channel[4] = {0.f, 0.f, 0.f, 1.f};
        // Seven characters give three rounds and nine give four, so alpha stays 1 when it is left
        // out. "#FF8000" reads as 1, 128/255 (about 0.502), 0, 1.
        for (std::size_t i = 0; i * 2 + 1 < s.size(); ++i) {
            const int hi = HexDigit(s[1 + i * 2]), lo = HexDigit(s[2 + i * 2]);
            if (hi < 0 || lo < 0) return Expected(kWhat, j);
            channel[i] = static_cast<float>(hi * 16 + lo) / 255.f;
        }
        out = {channel[0], channel[1], channel[2], channel[3]};
        return {};
    }
    if (j.is_array()) {
        if (j.size() != 3 && j.size() != 4) return Expected(kWhat, j);
        float channel[4] = {0.f, 0.f, 0.f, 1.f};
        for (std::size_t i = 0; i < j.size(); ++i) {
            if (!j[i].is_number()) return Expected("a number in 0..1", j[i]).AtIndex(i);
            const double v = j[i].get<double>();
            // Written as a negated range test so that NaN, which fails every comparison, is
            // refused too.
            if (!(v >= 0.0 && v <= 1.0)) return Fail(ClipDump(j[i]) + " is outside 0..1").AtIndex(i);
            channel[i] = static_cast<float>(v);
        }
        out = {channel[0], channel[1], channel[2], channel[3]};
        return {};
    }
    return Expected(kWhat, j);
}

std::string NotRegistered(std::string_view kind, const std::type_info& type) {
    return std::string(kind) + " type " + Demangle(type) + " is not registered";
}

}  // namespace detail

}  // namespace engine
