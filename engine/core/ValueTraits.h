#pragma once
// Value conversion for reflection: every C++ type a reflected field, property or argument may have,
// and how it reads from and writes to JSON, copies, and re-points the references it holds.
//
//   bool                     true / false
//   integers                 whole numbers in range (3.0 is accepted, 3.5 is not)
//   float, double            any number
//   std::string              a string
//   enums                    the name of a value registered with RegisterEnum ("Small"); a registered
//                            value as a number is accepted too
//   glm::vec2/3/4            [x, y, z] (exactly as many numbers), or {"x": .., "y": ..} where missing
//                            members keep their value
//   Color                    "#RRGGBB", "#RRGGBBAA", or [r, g, b, a] / [r, g, b] in [0, 1]; written as floats
//   Ref<T>                   whatever the RefResolver in use reads and writes; null is the empty reference
//   std::vector<T>           an array, which replaces the whole list
//   records                  plain structs registered with RegisterRecord: an object whose members are
//                            set one by one (an unknown member is an error, a missing one keeps its value)
//
// A conversion that fails leaves the target as it was and says why, with the path inside the value
// ("[2].RateSpawn: expected float, got string \"fast\"").
//
// Each type's traits are static functions, so a typed field calls them directly. ValueType is the
// same thing behind a virtual interface, for the places that only know a type at run time (member
// paths, records).

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <nlohmann/json.hpp>

#include "engine/core/Color.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/RefResolver.h"
#include "engine/core/Result.h"

namespace engine {

class ValueType;

// A value somewhere in memory together with its run-time type.
struct ValuePtr {
    void* address = nullptr;
    const ValueType* type = nullptr;
};

class ValueType {
public:
    virtual ~ValueType() = default;
    virtual std::string TypeName() const = 0;
    virtual json ToJson(const void* value, RefResolver& resolver) const = 0;
    // Leaves the value unchanged when it fails.
    virtual Result<void> FromJson(const json& j, void* value, RefResolver& resolver) const = 0;
    // False when no value of this type can hold a reference, so copies skip re-pointing it.
    virtual bool MayHoldRefs() const = 0;
    virtual void RemapRefs(void* value, const RefRemapper& remapper) const = 0;
    // A part of the value: a record's member or a vector's component by name, a list's element by index.
    virtual Result<ValuePtr> Part(void* value, std::string_view key) const;
    // Adds a line for each enum or record type this type needs that was never registered.
    virtual void CollectMissing(std::vector<std::string>& /*out*/) const {}
};

template <class T>
const ValueType& ValueTypeOf();

// ---- run-time descriptions of registered enums (records live in Reflection.h) ----

class EnumInfo {
public:
    using Values = std::vector<std::pair<std::string, std::int64_t>>;
    EnumInfo(std::string name, Values values) : _name(std::move(name)), _values(std::move(values)) {}

    const std::string& name() const { return _name; }
    const Values& values() const { return _values; }
    const std::string* NameOf(std::int64_t value) const;
    // A registered name, or a registered value given as a number.
    Result<std::int64_t> FromJson(const json& j) const;
    // The value's name; a value that has no name is written as its number.
    json ToJson(std::int64_t value) const;

private:
    std::string _name;
    Values _values;
};

// Filled in when the type is registered (constant-initialised, so safe at any point of start-up).
template <class E>
struct EnumSlot {
    static inline const EnumInfo* info = nullptr;
};
template <class R>
struct RecordSlot {
    static inline const ValueType* type = nullptr;
};

namespace detail {

// `string "abc"`, `number 3.5`, `array of 2`, `object`, `null`, for error messages.
std::string DescribeJson(const json& j);
Error Expected(std::string_view what, const json& got);
Error OutOfRange(std::string_view what, const json& got);
std::string Demangle(const std::type_info& type);
// The registered name of a class, else its C++ name.
std::string ClassNameOf(const std::type_info& type);
// "the GameObject 'Stage/Rock'" or "a Shark component ('Stage/Shark:Shark')".
std::string DescribeObject(const Object& object, RefResolver& resolver);
std::string IntegerName(bool isSigned, std::size_t bytes);
// The double with the float's shortest decimal form, so 0.1f is written as 0.1.
double Shortest(float value);
Result<std::size_t> ParseIndex(std::string_view key, std::size_t size);
Result<void> ReadColor(const json& j, Color& out);
std::string NotRegistered(std::string_view kind, const std::type_info& type);

template <class T>
bool FitsSigned(std::int64_t v) {
    if constexpr (std::is_signed_v<T>)
        return v >= static_cast<std::int64_t>(std::numeric_limits<T>::min()) &&
               v <= static_cast<std::int64_t>(std::numeric_limits<T>::max());
    else
        return v >= 0 &&
               static_cast<std::uint64_t>(v) <= static_cast<std::uint64_t>(std::numeric_limits<T>::max());
}
template <class T>
bool FitsUnsigned(std::uint64_t v) {
    return v <= static_cast<std::uint64_t>(std::numeric_limits<T>::max());
}

// Resolves a JSON reference to a T: a component wanted and a GameObject given takes that object's
// component of the wanted type; anything else of the wrong type is an error.
template <class T>
Result<T*> ResolveAs(const json& j, RefResolver& resolver) {
    Result<Object*> found = resolver.Resolve(j);
    if (!found) return std::move(found).error();
    Object* o = found.value();
    if (!o) return Fail("the reference " + DescribeJson(j) + " names nothing");
    if (T* t = dynamic_cast<T*>(o)) return t;
    if constexpr (std::is_base_of_v<Component, T>) {
        if (auto* g = dynamic_cast<GameObject*>(o)) {
            if (T* t = g->GetComponent<T>()) return t;
            return Fail(DescribeObject(*o, resolver) + " has no " + ClassNameOf(typeid(T)) + " component");
        }
    }
    return Fail("expected a reference to " + ClassNameOf(typeid(T)) + ", got " +
                DescribeObject(*o, resolver));
}

}  // namespace detail

// ---- the traits ----

// Shared by every type that cannot hold a reference.
struct PlainValueTraits {
    static constexpr bool MayHoldRefs() { return false; }
    template <class U>
    static void RemapRefs(U&, const RefRemapper&) {}
};

// Records: plain structs registered with RegisterRecord. Every other supported type has its own traits below.
template <class T>
struct ValueTraits {
    static_assert(
        std::is_class_v<T>,
        "reflection cannot convert this type: use bool, a number, std::string, an enum, glm::vec2/3/4, "
        "Color, Ref<T>, std::vector or a record registered with RegisterRecord");
    static_assert(std::is_default_constructible_v<T> && std::is_copy_assignable_v<T>,
                  "a reflected record must be default-constructible and copyable");

    static std::string Name() {
        const ValueType* t = RecordSlot<T>::type;
        return t ? t->TypeName() : detail::Demangle(typeid(T));
    }
    static bool Prefers(const json& j) { return j.is_object(); }
    // An unregistered record has nothing to write (TypeRegistry::CheckRegistrations reports it).
    static json ToJson(const T& v, RefResolver& r) {
        const ValueType* t = RecordSlot<T>::type;
        return t ? t->ToJson(&v, r) : json(nullptr);
    }
    static Result<void> FromJson(const json& j, T& out, RefResolver& r) {
        const ValueType* t = RecordSlot<T>::type;
        if (!t) return Fail(detail::NotRegistered("record", typeid(T)));
        return t->FromJson(j, &out, r);
    }
    static bool MayHoldRefs() {
        const ValueType* t = RecordSlot<T>::type;
        return t && t->MayHoldRefs();
    }
    static void RemapRefs(T& v, const RefRemapper& m) {
        if (const ValueType* t = RecordSlot<T>::type) t->RemapRefs(&v, m);
    }
    static Result<ValuePtr> Part(T& v, std::string_view key) {
        const ValueType* t = RecordSlot<T>::type;
        if (!t) return Fail(detail::NotRegistered("record", typeid(T)));
        return t->Part(&v, key);
    }
    static void CollectMissing(std::vector<std::string>& out) {
        if (const ValueType* t = RecordSlot<T>::type)
            t->CollectMissing(out);
        else
            out.push_back(detail::NotRegistered("record", typeid(T)));
    }
};

template <>
struct ValueTraits<bool> : PlainValueTraits {
    static std::string Name() { return "bool"; }
    static bool Prefers(const json& j) { return j.is_boolean(); }
    static json ToJson(bool v, RefResolver&) { return v; }
    static Result<void> FromJson(const json& j, bool& out, RefResolver&) {
        if (!j.is_boolean()) return detail::Expected("bool", j);
        out = j.get<bool>();
        return {};
    }
};

template <class T>
requires(std::is_integral_v<T> && !std::is_same_v<T, bool>) struct ValueTraits<T> : PlainValueTraits {
    static std::string Name() { return detail::IntegerName(std::is_signed_v<T>, sizeof(T)); }
    static bool Prefers(const json& j) { return j.is_number_integer(); }
    static json ToJson(T v, RefResolver&) {
        if constexpr (std::is_signed_v<T>)
            return static_cast<std::int64_t>(v);
        else
            return static_cast<std::uint64_t>(v);
    }
    static Result<void> FromJson(const json& j, T& out, RefResolver&) {
        if (j.is_number_unsigned()) {
            const auto v = j.get<std::uint64_t>();
            if (!detail::FitsUnsigned<T>(v)) return detail::OutOfRange(Name(), j);
            out = static_cast<T>(v);
            return {};
        }
        if (j.is_number_integer()) {
            const auto v = j.get<std::int64_t>();
            if (!detail::FitsSigned<T>(v)) return detail::OutOfRange(Name(), j);
            out = static_cast<T>(v);
            return {};
        }
        if (j.is_number_float()) {
            // Whole numbers written with a decimal point (3.0) are fine; only exact ones are taken.
            const double d = j.get<double>();
            if (!(std::fabs(d) < 9007199254740992.0) || d != std::trunc(d))
                return detail::Expected(Name(), j);
            const auto v = static_cast<std::int64_t>(d);
            if (!detail::FitsSigned<T>(v)) return detail::OutOfRange(Name(), j);
            out = static_cast<T>(v);
            return {};
        }
        return detail::Expected(Name(), j);
    }
};

template <class T>
requires std::is_floating_point_v<T>
struct ValueTraits<T> : PlainValueTraits {
    static std::string Name() { return std::is_same_v<T, float> ? "float" : "double"; }
    static bool Prefers(const json& j) { return j.is_number_float(); }
    static json ToJson(T v, RefResolver&) {
        if constexpr (std::is_same_v<T, float>)
            return detail::Shortest(v);
        else
            return static_cast<double>(v);
    }
    static Result<void> FromJson(const json& j, T& out, RefResolver&) {
        if (!j.is_number()) return detail::Expected(Name(), j);
        const double d = j.get<double>();
        if constexpr (std::is_same_v<T, float>)
            if (std::fabs(d) > static_cast<double>(std::numeric_limits<float>::max()))
                return detail::OutOfRange(Name(), j);
        out = static_cast<T>(d);
        return {};
    }
};

template <>
struct ValueTraits<std::string> : PlainValueTraits {
    static std::string Name() { return "string"; }
    static bool Prefers(const json& j) { return j.is_string(); }
    static json ToJson(const std::string& v, RefResolver&) { return v; }
    static Result<void> FromJson(const json& j, std::string& out, RefResolver&) {
        if (!j.is_string()) return detail::Expected("string", j);
        out = j.get<std::string>();
        return {};
    }
};

template <class E>
requires std::is_enum_v<E>
struct ValueTraits<E> : PlainValueTraits {
    static std::string Name() {
        const EnumInfo* info = EnumSlot<E>::info;
        return info ? info->name() : detail::Demangle(typeid(E));
    }
    static bool Prefers(const json& j) { return j.is_string(); }
    static json ToJson(E v, RefResolver&) {
        const auto n = static_cast<std::int64_t>(v);
        const EnumInfo* info = EnumSlot<E>::info;
        return info ? info->ToJson(n) : json(n);
    }
    static Result<void> FromJson(const json& j, E& out, RefResolver&) {
        const EnumInfo* info = EnumSlot<E>::info;
        if (!info) return Fail(detail::NotRegistered("enum", typeid(E)));
        Result<std::int64_t> v = info->FromJson(j);
        if (!v) return std::move(v).error();
        out = static_cast<E>(v.value());
        return {};
    }
    static void CollectMissing(std::vector<std::string>& out) {
        if (!EnumSlot<E>::info) out.push_back(detail::NotRegistered("enum", typeid(E)));
    }
};

template <glm::length_t L, class F, glm::qualifier Q>
struct ValueTraits<glm::vec<L, F, Q>> : PlainValueTraits {
    using Vec = glm::vec<L, F, Q>;
    static constexpr const char* kAxes[4] = {"x", "y", "z", "w"};

    static std::string Name() {
        const std::string n = "vec" + std::to_string(L);
        return std::is_same_v<F, float> ? n : n + "<" + ValueTraits<F>::Name() + ">";
    }
    static bool Prefers(const json& j) { return j.is_array() || j.is_object(); }
    static json ToJson(const Vec& v, RefResolver& r) {
        json out = json::array();
        for (glm::length_t i = 0; i < L; ++i) out.push_back(ValueTraits<F>::ToJson(v[i], r));
        return out;
    }
    static Result<void> FromJson(const json& j, Vec& out, RefResolver& r) {
        Vec tmp = out;
        if (j.is_array()) {
            if (j.size() != static_cast<std::size_t>(L))
                return detail::Expected(Name() + " (" + std::to_string(L) + " numbers)", j);
            for (glm::length_t i = 0; i < L; ++i)
                if (auto res = ValueTraits<F>::FromJson(j[static_cast<std::size_t>(i)], tmp[i], r); !res)
                    return std::move(res).error().AtIndex(static_cast<std::size_t>(i));
        } else if (j.is_object()) {
            for (const auto& [key, value] : j.items()) {
                const glm::length_t i = AxisOf(key);
                if (i < 0) return Fail(Name() + " has no member '" + key + "'");
                if (auto res = ValueTraits<F>::FromJson(value, tmp[i], r); !res)
                    return std::move(res).error().AtMember(key);
            }
        } else {
            return detail::Expected(Name(), j);
        }
        out = tmp;
        return {};
    }
    static Result<ValuePtr> Part(Vec& v, std::string_view key) {
        glm::length_t i = AxisOf(key);
        if (i < 0) {
            Result<std::size_t> index = detail::ParseIndex(key, static_cast<std::size_t>(L));
            if (!index) return Fail(Name() + " has no member '" + std::string(key) + "'");
            i = static_cast<glm::length_t>(index.value());
        }
        return ValuePtr{&v[i], &ValueTypeOf<F>()};
    }

private:
    static glm::length_t AxisOf(std::string_view key) {
        for (glm::length_t i = 0; i < L; ++i)
            if (key == kAxes[i]) return i;
        return -1;
    }
};

template <>
struct ValueTraits<Color> : PlainValueTraits {
    static std::string Name() { return "Color"; }
    static bool Prefers(const json& j) { return j.is_string() || j.is_array(); }
    static json ToJson(const Color& c, RefResolver&) {
        return json::array(
            {detail::Shortest(c.r), detail::Shortest(c.g), detail::Shortest(c.b), detail::Shortest(c.a)});
    }
    static Result<void> FromJson(const json& j, Color& out, RefResolver&) {
        return detail::ReadColor(j, out);
    }
    static Result<ValuePtr> Part(Color& c, std::string_view key) {
        float* channel = key == "r"   ? &c.r
                         : key == "g" ? &c.g
                         : key == "b" ? &c.b
                         : key == "a" ? &c.a
                                      : nullptr;
        if (!channel) {
            std::string why = "Color has no member '";
            why += key;
            why += '\'';
            return Fail(why);
        }
        return ValuePtr{channel, &ValueTypeOf<float>()};
    }
};

template <class T>
struct ValueTraits<Ref<T>> {
    static_assert(std::is_base_of_v<GameObject, T> || std::is_base_of_v<Component, T>,
                  "a Ref<T> field points at a GameObject or a component");

    static std::string Name() { return "Ref<" + detail::ClassNameOf(typeid(T)) + ">"; }
    static bool Prefers(const json& j) { return j.is_string() || j.is_null(); }
    static json ToJson(const Ref<T>& v, RefResolver& r) {
        T* p = v.get();
        return p ? r.Describe(*p) : json(nullptr);
    }
    static Result<void> FromJson(const json& j, Ref<T>& out, RefResolver& r) {
        if (j.is_null()) {
            out.reset();
            return {};
        }
        Result<T*> target = detail::ResolveAs<T>(j, r);
        if (!target) return std::move(target).error();
        out = Ref<T>(target.value());
        return {};
    }
    static constexpr bool MayHoldRefs() { return true; }
    static void RemapRefs(Ref<T>& v, const RefRemapper& m) {
        T* p = v.get();
        if (!p) return;
        Object* mapped = m.Map(p);
        if (mapped != p) v = Ref<T>(dynamic_cast<T*>(mapped));
    }
};

// Plain object pointers, for property getters, method arguments and results only: a field holds a
// Ref<T>, which cannot dangle.
template <class T>
struct ValueTraits<T*> : PlainValueTraits {
    using U = std::remove_const_t<T>;
    static_assert(std::is_base_of_v<GameObject, U> || std::is_base_of_v<Component, U>,
                  "reflection converts pointers to a GameObject or a component only");

    static std::string Name() { return "Ref<" + detail::ClassNameOf(typeid(U)) + ">"; }
    static bool Prefers(const json& j) { return j.is_string() || j.is_null(); }
    static json ToJson(const T* p, RefResolver& r) { return p ? r.Describe(*p) : json(nullptr); }
    static Result<void> FromJson(const json& j, T*& out, RefResolver& r) {
        if (j.is_null()) {
            out = nullptr;
            return {};
        }
        Result<U*> target = detail::ResolveAs<U>(j, r);
        if (!target) return std::move(target).error();
        out = target.value();
        return {};
    }
};

template <class E, class A>
struct ValueTraits<std::vector<E, A>> {
    using List = std::vector<E, A>;
    using Elem = ValueTraits<E>;

    static std::string Name() {
        // Built by appending: g++ 12 at -O3 warns falsely (-Wrestrict) on "literal" + std::string.
        std::string n = "list<";
        n += Elem::Name();
        n += '>';
        return n;
    }
    static bool Prefers(const json& j) { return j.is_array(); }
    static json ToJson(const List& v, RefResolver& r) {
        json out = json::array();
        for (const auto& e : v) out.push_back(Elem::ToJson(e, r));
        return out;
    }
    static Result<void> FromJson(const json& j, List& out, RefResolver& r) {
        if (!j.is_array()) return detail::Expected(Name(), j);
        List tmp;
        tmp.reserve(j.size());
        for (std::size_t i = 0; i < j.size(); ++i) {
            E e{};
            if (auto res = Elem::FromJson(j[i], e, r); !res) return std::move(res).error().AtIndex(i);
            tmp.push_back(std::move(e));
        }
        out = std::move(tmp);
        return {};
    }
    static bool MayHoldRefs() { return Elem::MayHoldRefs(); }
    static void RemapRefs(List& v, const RefRemapper& m) {
        if constexpr (!std::is_same_v<E, bool>) {
            if (!Elem::MayHoldRefs()) return;
            for (auto& e : v) Elem::RemapRefs(e, m);
        }
    }
    static Result<ValuePtr> Part(List& v, std::string_view key) {
        if constexpr (std::is_same_v<E, bool>) {
            return Fail("one element of a list<bool> cannot be addressed; set the whole list");
        } else {
            Result<std::size_t> i = detail::ParseIndex(key, v.size());
            if (!i) return std::move(i).error();
            return ValuePtr{&v[i.value()], &ValueTypeOf<E>()};
        }
    }
    static void CollectMissing(std::vector<std::string>& out) {
        if constexpr (requires { Elem::CollectMissing(out); }) Elem::CollectMissing(out);
    }
};

// ---- the run-time face of the traits ----

namespace detail {
template <class T>
class TraitsValueType final : public ValueType {
public:
    using Traits = ValueTraits<T>;
    std::string TypeName() const override { return Traits::Name(); }
    json ToJson(const void* value, RefResolver& r) const override {
        return Traits::ToJson(*static_cast<const T*>(value), r);
    }
    Result<void> FromJson(const json& j, void* value, RefResolver& r) const override {
        return Traits::FromJson(j, *static_cast<T*>(value), r);
    }
    bool MayHoldRefs() const override { return Traits::MayHoldRefs(); }
    void RemapRefs(void* value, const RefRemapper& m) const override {
        Traits::RemapRefs(*static_cast<T*>(value), m);
    }
    Result<ValuePtr> Part(void* value, std::string_view key) const override {
        if constexpr (requires(T & v) { Traits::Part(v, key); })
            return Traits::Part(*static_cast<T*>(value), key);
        else
            return ValueType::Part(value, key);
    }
    void CollectMissing(std::vector<std::string>& out) const override {
        if constexpr (requires { Traits::CollectMissing(out); }) Traits::CollectMissing(out);
    }
};
}  // namespace detail

template <class T>
const ValueType& ValueTypeOf() {
    static const detail::TraitsValueType<T> type;
    return type;
}

}  // namespace engine
