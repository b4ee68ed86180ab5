#pragma once
// The members a reflected type declares: fields, properties and methods.
//
// Each is a small typed object (a member pointer, a getter and setter, a callable) behind a virtual
// interface, so reading, writing and copying a field costs a virtual call and a typed conversion,
// never a JSON round trip. MemberHost keeps the members of one class, record or static class and
// answers get / set / invoke / member paths by name.
//
// Owners travel as void*: for a class, a pointer to its Object base; for a record, to the record; for
// a static class nothing. The typed members cast back; MemberHost's users (ClassInfo, RecordType,
// StaticInfo) are the only ones that form these pointers.

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/ValueTraits.h"

namespace engine {

class FieldInfo {
public:
    explicit FieldInfo(std::string name) : _name(std::move(name)) {}
    virtual ~FieldInfo() = default;
    FieldInfo(const FieldInfo&) = delete;
    FieldInfo& operator=(const FieldInfo&) = delete;

    const std::string& name() const { return _name; }
    virtual const ValueType& type() const = 0;
    bool MayHoldRefs() const { return type().MayHoldRefs(); }

    virtual void* AddressIn(void* owner) const = 0;
    virtual json Get(const void* owner, RefResolver& resolver) const = 0;
    virtual Result<void> Set(void* owner, const json& j, RefResolver& resolver) const = 0;
    // Plain assignment from one owner to another of the same type (references are copied as they are).
    virtual void Copy(const void* from, void* to) const = 0;
    virtual void RemapRefs(void* owner, const RefRemapper& remapper) const = 0;

private:
    std::string _name;
};

class PropertyInfo {
public:
    explicit PropertyInfo(std::string name) : _name(std::move(name)) {}
    virtual ~PropertyInfo() = default;
    PropertyInfo(const PropertyInfo&) = delete;
    PropertyInfo& operator=(const PropertyInfo&) = delete;

    const std::string& name() const { return _name; }
    virtual const ValueType& type() const = 0;
    virtual bool writable() const = 0;
    virtual json Get(const void* owner, RefResolver& resolver) const = 0;
    // Starts from the current value, so {"x": 1} on a vector keeps its other members. Only when writable.
    virtual Result<void> Set(void* owner, const json& j, RefResolver& resolver) const = 0;
    // A part of the value by a member path whose first step is this property ("localPosition.x",
    // "color.a", "Balance.1.RateSpawn"): read from a copy of the value, or written by setting the whole
    // value with that part changed, so the setter runs as for any other write.
    virtual Result<json> GetPart(const void* owner, const std::vector<std::string_view>& steps,
                                 RefResolver& resolver) const = 0;
    virtual Result<void> SetPart(void* owner, const std::vector<std::string_view>& steps, const json& value,
                                 RefResolver& resolver) const = 0;

private:
    std::string _name;
};

// One overload of a method.
class MethodInfo {
public:
    explicit MethodInfo(std::string name) : _name(std::move(name)) {}
    virtual ~MethodInfo() = default;
    MethodInfo(const MethodInfo&) = delete;
    MethodInfo& operator=(const MethodInfo&) = delete;

    const std::string& name() const { return _name; }
    virtual std::size_t arity() const = 0;
    virtual std::string Signature() const = 0;  // "Eat(int, string)"
    // How many arguments have exactly the JSON kind their parameter prefers (2 for an int, 2.5 for a
    // float), so Eat(int) and Eat(float) each get the calls meant for them.
    virtual std::size_t Preference(const json& args) const = 0;
    // Converts every argument first and calls only if all of them convert. Void gives null.
    virtual Result<json> Call(void* owner, const json& args, RefResolver& resolver) const = 0;
    virtual void CollectMissing(std::vector<std::string>& out) const = 0;

private:
    std::string _name;
};

// The members of one class, record or static class, with name lookup through its parents.
class MemberHost {
public:
    explicit MemberHost(std::string name) : _name(std::move(name)) {}
    virtual ~MemberHost() = default;
    MemberHost(const MemberHost&) = delete;
    MemberHost& operator=(const MemberHost&) = delete;

    const std::string& name() const { return _name; }
    // Declared here, in registration order (inherited ones are the parent's).
    const std::vector<std::unique_ptr<FieldInfo>>& ownFields() const { return _fields; }
    const std::vector<std::unique_ptr<PropertyInfo>>& ownProperties() const { return _properties; }
    const std::vector<std::unique_ptr<MethodInfo>>& ownMethods() const { return _methods; }

    // A member by name. A name declared here hides the same name in a parent, as in C++.
    struct Member {
        const FieldInfo* field = nullptr;
        const PropertyInfo* property = nullptr;
        std::vector<const MethodInfo*> methods;  // every overload
        explicit operator bool() const { return field || property || !methods.empty(); }
    };
    Member Lookup(std::string_view member) const;
    const FieldInfo* FindField(std::string_view member) const { return Lookup(member).field; }
    const PropertyInfo* FindProperty(std::string_view member) const { return Lookup(member).property; }

protected:
    virtual const MemberHost* parentHost() const { return nullptr; }

    // Registration: a name may be a field, a property or a method (with overloads), once.
    void AddField(std::unique_ptr<FieldInfo> field);
    void AddProperty(std::unique_ptr<PropertyInfo> property);
    void AddMethod(std::unique_ptr<MethodInfo> method);

    Result<json> GetOn(const void* owner, std::string_view member, RefResolver& resolver) const;
    Result<void> SetOn(void* owner, std::string_view member, const json& value, RefResolver& resolver) const;
    Result<json> InvokeOn(void* owner, std::string_view member, const json& args,
                          RefResolver& resolver) const;
    // Paths step from a field or a property into records, vectors and lists: "_current.TotalQuantity",
    // "ListFish.0", "_list[2].Rate", "localPosition.x" (a vector's parts are x, y, z, w or 0, 1, 2, 3; a
    // colour's r, g, b, a). Writing part of a property sets the whole property with that part changed.
    Result<json> GetPathOn(const void* owner, std::string_view path, RefResolver& resolver) const;
    Result<void> SetPathOn(void* owner, std::string_view path, const json& value,
                           RefResolver& resolver) const;

    Error UnknownMember(std::string_view member) const;
    void CollectMissingMembers(std::vector<std::string>& out) const;

private:
    bool Declares(std::string_view member) const;
    std::string _name;
    std::vector<std::unique_ptr<FieldInfo>> _fields;
    std::vector<std::unique_ptr<PropertyInfo>> _properties;
    std::vector<std::unique_ptr<MethodInfo>> _methods;
};

namespace detail {

// " (did you mean 'Speed'?)" when one of the names is close to `wanted`, else empty.
std::string DidYouMean(std::string_view wanted, const std::vector<std::string>& names);

// Steps from a value into its parts along steps[1..] (steps[0] names the member holding the value). A
// failure names the steps taken before it.
Result<ValuePtr> StepInto(ValuePtr at, const std::vector<std::string_view>& steps);
// An error met after every step of a path, named by the whole path.
Error AtPath(Error e, const std::vector<std::string_view>& steps);

// Reads a part of a property's value from a copy of it; writes one by writing the whole value back.
template <class V, class Read>
Result<json> ReadPart(Read&& read, const std::vector<std::string_view>& steps, RefResolver& r) {
    if constexpr (std::is_copy_constructible_v<V>) {
        V v = read();
        Result<ValuePtr> part = StepInto(ValuePtr{&v, &ValueTypeOf<V>()}, steps);
        if (!part) return std::move(part).error();
        return part.value().type->ToJson(part.value().address, r);
    } else {
        return Fail(std::string(steps.front()) + " cannot be read in parts");
    }
}
template <class V, class Read, class Write>
Result<void> WritePart(Read&& read, Write&& write, const std::vector<std::string_view>& steps, const json& value,
                       RefResolver& r) {
    if constexpr (std::is_copy_constructible_v<V>) {
        V v = read();
        Result<ValuePtr> part = StepInto(ValuePtr{&v, &ValueTypeOf<V>()}, steps);
        if (!part) return std::move(part).error();
        if (auto res = part.value().type->FromJson(value, part.value().address, r); !res)
            return AtPath(std::move(res).error(), steps);
        write(std::move(v));
        return {};
    } else {
        return Fail(std::string(steps.front()) + " cannot be written in parts");
    }
}

template <class Root, class C>
C& OwnerAs(void* owner) {
    return static_cast<C&>(*static_cast<Root*>(owner));
}
template <class Root, class C>
const C& OwnerAs(const void* owner) {
    return static_cast<const C&>(*static_cast<const Root*>(owner));
}

// A data member of C, reached from owners of type Root (Object for classes, the record itself).
template <class Root, class C, class M>
class MemberField final : public FieldInfo {
public:
    MemberField(std::string name, M C::*member) : FieldInfo(std::move(name)), _member(member) {}
    const ValueType& type() const override { return ValueTypeOf<M>(); }
    void* AddressIn(void* owner) const override { return &(OwnerAs<Root, C>(owner).*_member); }
    json Get(const void* owner, RefResolver& r) const override {
        return ValueTraits<M>::ToJson(OwnerAs<Root, C>(owner).*_member, r);
    }
    Result<void> Set(void* owner, const json& j, RefResolver& r) const override {
        return ValueTraits<M>::FromJson(j, OwnerAs<Root, C>(owner).*_member, r);
    }
    void Copy(const void* from, void* to) const override {
        OwnerAs<Root, C>(to).*_member = OwnerAs<Root, C>(from).*_member;
    }
    void RemapRefs(void* owner, const RefRemapper& m) const override {
        ValueTraits<M>::RemapRefs(OwnerAs<Root, C>(owner).*_member, m);
    }

private:
    M C::*_member;
};

// A variable of a static class.
template <class M>
class VariableField final : public FieldInfo {
public:
    VariableField(std::string name, M* variable) : FieldInfo(std::move(name)), _variable(variable) {}
    const ValueType& type() const override { return ValueTypeOf<M>(); }
    void* AddressIn(void*) const override { return _variable; }
    json Get(const void*, RefResolver& r) const override { return ValueTraits<M>::ToJson(*_variable, r); }
    Result<void> Set(void*, const json& j, RefResolver& r) const override {
        return ValueTraits<M>::FromJson(j, *_variable, r);
    }
    void Copy(const void*, void*) const override {}  // one variable: nothing to copy between owners
    void RemapRefs(void*, const RefRemapper&) const override {}

private:
    M* _variable;
};

// A getter (data member, const member function or callable taking const C&) and an optional setter
// (member function or callable taking C& and the value); S is std::nullptr_t when read-only.
template <class Root, class C, class G, class S>
class MemberProperty final : public PropertyInfo {
public:
    using V = std::remove_cvref_t<std::invoke_result_t<const G&, const C&>>;
    static_assert(std::is_same_v<S, std::nullptr_t> || std::is_invocable_v<const S&, C&, V>,
                  "a property setter must accept the getter's value type");

    MemberProperty(std::string name, G getter, S setter)
        : PropertyInfo(std::move(name)), _get(std::move(getter)), _set(std::move(setter)) {}
    const ValueType& type() const override { return ValueTypeOf<V>(); }
    bool writable() const override { return !std::is_same_v<S, std::nullptr_t>; }
    json Get(const void* owner, RefResolver& r) const override {
        decltype(auto) v = std::invoke(_get, OwnerAs<Root, C>(owner));
        return ValueTraits<V>::ToJson(v, r);
    }
    Result<void> Set(void* owner, const json& j, RefResolver& r) const override {
        if constexpr (std::is_same_v<S, std::nullptr_t>) {
            return Fail(name() + " is read-only");
        } else {
            C& self = OwnerAs<Root, C>(owner);
            V v = std::invoke(_get, std::as_const(self));
            if (auto res = ValueTraits<V>::FromJson(j, v, r); !res) return res;
            std::invoke(_set, self, std::move(v));
            return {};
        }
    }
    Result<json> GetPart(const void* owner, const std::vector<std::string_view>& steps,
                         RefResolver& r) const override {
        const C& self = OwnerAs<Root, C>(owner);
        return ReadPart<V>([&]() -> V { return std::invoke(_get, self); }, steps, r);
    }
    Result<void> SetPart(void* owner, const std::vector<std::string_view>& steps, const json& value,
                         RefResolver& r) const override {
        if constexpr (std::is_same_v<S, std::nullptr_t>) {
            return Fail(name() + " is read-only");
        } else {
            C& self = OwnerAs<Root, C>(owner);
            return WritePart<V>([&]() -> V { return std::invoke(_get, std::as_const(self)); },
                                [&](V v) { std::invoke(_set, self, std::move(v)); }, steps, value, r);
        }
    }

private:
    G _get;
    S _set;
};

// A static property: a getter taking nothing and an optional setter taking the value.
template <class G, class S>
class StaticProperty final : public PropertyInfo {
public:
    using V = std::remove_cvref_t<std::invoke_result_t<const G&>>;
    static_assert(std::is_same_v<S, std::nullptr_t> || std::is_invocable_v<const S&, V>,
                  "a property setter must accept the getter's value type");

    StaticProperty(std::string name, G getter, S setter)
        : PropertyInfo(std::move(name)), _get(std::move(getter)), _set(std::move(setter)) {}
    const ValueType& type() const override { return ValueTypeOf<V>(); }
    bool writable() const override { return !std::is_same_v<S, std::nullptr_t>; }
    json Get(const void*, RefResolver& r) const override {
        decltype(auto) v = std::invoke(_get);
        return ValueTraits<V>::ToJson(v, r);
    }
    Result<void> Set(void*, const json& j, RefResolver& r) const override {
        if constexpr (std::is_same_v<S, std::nullptr_t>) {
            return Fail(name() + " is read-only");
        } else {
            V v = std::invoke(_get);
            if (auto res = ValueTraits<V>::FromJson(j, v, r); !res) return res;
            std::invoke(_set, std::move(v));
            return {};
        }
    }
    Result<json> GetPart(const void*, const std::vector<std::string_view>& steps, RefResolver& r) const override {
        return ReadPart<V>([&]() -> V { return std::invoke(_get); }, steps, r);
    }
    Result<void> SetPart(void*, const std::vector<std::string_view>& steps, const json& value,
                         RefResolver& r) const override {
        if constexpr (std::is_same_v<S, std::nullptr_t>) {
            return Fail(name() + " is read-only");
        } else {
            return WritePart<V>([&]() -> V { return std::invoke(_get); },
                                [&](V v) { std::invoke(_set, std::move(v)); }, steps, value, r);
        }
    }

private:
    G _get;
    S _set;
};

// ---- methods ----

// The return type and parameters of a callable; a member function's object comes first as C&.
template <class F>
struct Signature;
template <class R, class... P>
struct Signature<R (*)(P...)> {
    using Ret = R;
    using Params = std::type_identity<std::tuple<P...>>;
};
template <class R, class... P>
struct Signature<R (*)(P...) noexcept> : Signature<R (*)(P...)> {};
template <class R, class C, class... P>
struct Signature<R (C::*)(P...)> {
    using Ret = R;
    using Params = std::type_identity<std::tuple<C&, P...>>;
};
template <class R, class C, class... P>
struct Signature<R (C::*)(P...) noexcept> : Signature<R (C::*)(P...)> {};
template <class R, class C, class... P>
struct Signature<R (C::*)(P...) const> {
    using Ret = R;
    using Params = std::type_identity<std::tuple<const C&, P...>>;
};
template <class R, class C, class... P>
struct Signature<R (C::*)(P...) const noexcept> : Signature<R (C::*)(P...) const> {};

// A lambda or function object: the parameters of its call operator, without the closure itself.
template <class F>
struct CallOperatorSignature;
template <class R, class L, class... P>
struct CallOperatorSignature<R (L::*)(P...) const> : Signature<R (*)(P...)> {};
template <class R, class L, class... P>
struct CallOperatorSignature<R (L::*)(P...) const noexcept> : Signature<R (*)(P...)> {};
template <class R, class L, class... P>
struct CallOperatorSignature<R (L::*)(P...)> : Signature<R (*)(P...)> {};
template <class R, class L, class... P>
struct CallOperatorSignature<R (L::*)(P...) noexcept> : Signature<R (*)(P...)> {};
template <class F>
requires requires {
    &F::operator();
}
struct Signature<F> : CallOperatorSignature<decltype(&F::operator())> {};

// Holds one converted argument for the length of a call.
template <class A>
struct ArgHolder {
    using D = std::remove_cvref_t<A>;
    D value{};
    static std::string Name() { return ValueTraits<D>::Name(); }
    static bool Prefers(const json& j) { return ValueTraits<D>::Prefers(j); }
    static void CollectMissing(std::vector<std::string>& out) { ValueTypeOf<D>().CollectMissing(out); }
    Result<void> Read(const json& j, RefResolver& r) { return ValueTraits<D>::FromJson(j, value, r); }
    A Get() { return static_cast<A&&>(value); }
};
// A parameter that is a reference to an object (GameObject& sender): given like a Ref, never null.
template <class A>
requires(
    std::is_lvalue_reference_v<A>&& std::is_base_of_v<Object, std::remove_cvref_t<A>>) struct ArgHolder<A> {
    using T = std::remove_cvref_t<A>;
    T* pointer = nullptr;
    static std::string Name() { return detail::ClassNameOf(typeid(T)); }
    static bool Prefers(const json& j) { return j.is_string(); }
    static void CollectMissing(std::vector<std::string>&) {}
    Result<void> Read(const json& j, RefResolver& r) {
        if (auto res = ValueTraits<T*>::FromJson(j, pointer, r); !res) return res;
        if (!pointer) return Expected("a " + Name(), j);
        return {};
    }
    A Get() { return *pointer; }
};

template <class... A>
std::string ParameterList() {
    std::string s;
    ((s += (s.empty() ? "" : ", ") + ArgHolder<A>::Name()), ...);
    return s;
}

template <class Tuple, std::size_t... I>
Result<void> ReadArgs(Tuple& holders, const json& args, RefResolver& r, std::index_sequence<I...>) {
    (void)args;
    (void)r;
    Result<void> res;
    auto readOne = [&](auto& holder, std::size_t index, const std::string& type) {
        Result<void> one = holder.Read(args[index], r);
        if (!one)
            res = Fail("argument " + std::to_string(index + 1) + " (" + type + "): " + one.error().message());
        return one.ok();
    };
    (void)readOne;  // unused by methods without arguments
    [[maybe_unused]] const bool all =
        (true && ... && readOne(std::get<I>(holders), I, std::tuple_element_t<I, Tuple>::Name()));
    return res;
}

template <class R, class Call>
json CallAndWrap(Call&& call, RefResolver& r) {
    if constexpr (std::is_void_v<R>) {
        call();
        return nullptr;
    } else if constexpr (std::is_lvalue_reference_v<R> && std::is_base_of_v<Object, std::remove_cvref_t<R>>) {
        return r.Describe(call());
    } else {
        decltype(auto) v = call();
        return ValueTraits<std::remove_cvref_t<R>>::ToJson(v, r);
    }
}

// A method of a class: F is called with the object (Self) first, then the arguments.
template <class Root, class F, class R, class Self, class... A>
class MemberMethod final : public MethodInfo {
public:
    using C = std::remove_cvref_t<Self>;
    MemberMethod(std::string name, F f) : MethodInfo(std::move(name)), _f(std::move(f)) {}
    std::size_t arity() const override { return sizeof...(A); }
    std::string Signature() const override { return name() + "(" + ParameterList<A...>() + ")"; }
    std::size_t Preference(const json& args) const override {
        return Score(args, std::index_sequence_for<A...>{});
    }
    Result<json> Call(void* owner, const json& args, RefResolver& r) const override {
        return CallWith(OwnerAs<Root, C>(owner), args, r, std::index_sequence_for<A...>{});
    }
    void CollectMissing(std::vector<std::string>& out) const override {
        (void)out;
        (ArgHolder<A>::CollectMissing(out), ...);
    }

private:
    template <std::size_t... I>
    std::size_t Score(const json& args, std::index_sequence<I...>) const {
        (void)args;
        return (std::size_t{0} + ... + (ArgHolder<A>::Prefers(args[I]) ? 1u : 0u));
    }
    template <std::size_t... I>
    Result<json> CallWith(C& self, const json& args, RefResolver& r, std::index_sequence<I...> seq) const {
        std::tuple<ArgHolder<A>...> holders;
        if (auto res = ReadArgs(holders, args, r, seq); !res) return std::move(res).error();
        return CallAndWrap<R>(
            [&]() -> decltype(auto) { return std::invoke(_f, self, std::get<I>(holders).Get()...); }, r);
    }
    F _f;
};

// A function of a static class.
template <class F, class R, class... A>
class StaticMethod final : public MethodInfo {
public:
    StaticMethod(std::string name, F f) : MethodInfo(std::move(name)), _f(std::move(f)) {}
    std::size_t arity() const override { return sizeof...(A); }
    std::string Signature() const override { return name() + "(" + ParameterList<A...>() + ")"; }
    std::size_t Preference(const json& args) const override {
        return Score(args, std::index_sequence_for<A...>{});
    }
    Result<json> Call(void*, const json& args, RefResolver& r) const override {
        return CallWith(args, r, std::index_sequence_for<A...>{});
    }
    void CollectMissing(std::vector<std::string>& out) const override {
        (void)out;
        (ArgHolder<A>::CollectMissing(out), ...);
    }

private:
    template <std::size_t... I>
    std::size_t Score(const json& args, std::index_sequence<I...>) const {
        (void)args;
        return (std::size_t{0} + ... + (ArgHolder<A>::Prefers(args[I]) ? 1u : 0u));
    }
    template <std::size_t... I>
    Result<json> CallWith(const json& args, RefResolver& r, std::index_sequence<I...> seq) const {
        std::tuple<ArgHolder<A>...> holders;
        if (auto res = ReadArgs(holders, args, r, seq); !res) return std::move(res).error();
        return CallAndWrap<R>(
            [&]() -> decltype(auto) { return std::invoke(_f, std::get<I>(holders).Get()...); }, r);
    }
    F _f;
};

template <class Root, class T, class F, class R, class Self, class... A>
std::unique_ptr<MethodInfo> MakeMemberMethod(std::string name, F f,
                                             std::type_identity<std::tuple<Self, A...>>) {
    static_assert(std::is_lvalue_reference_v<Self> && std::is_base_of_v<std::remove_cvref_t<Self>, T>,
                  "a method is a member function of the type (or a base), or a callable taking the object "
                  "by reference first");
    return std::make_unique<MemberMethod<Root, F, R, Self, A...>>(std::move(name), std::move(f));
}
template <class Root, class T, class F, class R>
std::unique_ptr<MethodInfo> MakeMemberMethod(std::string, F, std::type_identity<std::tuple<>>) {
    static_assert(sizeof(F) == 0, "a method callable takes the object by reference first");
    return nullptr;
}
template <class F, class R, class... A>
std::unique_ptr<MethodInfo> MakeStaticMethod(std::string name, F f, std::type_identity<std::tuple<A...>>) {
    return std::make_unique<StaticMethod<F, R, A...>>(std::move(name), std::move(f));
}

}  // namespace detail

}  // namespace engine
