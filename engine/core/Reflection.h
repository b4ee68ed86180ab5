#pragma once
// Reflection: the registry of component types, records, enums and static classes, so that scene
// files, button bindings, the game driver and Instantiate can read, write, copy and call members by
// name. Each component registers once, beside its declaration:
//
//   // Fish.h
//   class Fish : public Behaviour {
//   public:
//       static void Reflect(TypeInfo<Fish>& t);
//       ...
//   };
//   // Fish.cpp
//   void Fish::Reflect(TypeInfo<Fish>& t) {
//       t.Base<Creature>()                                    // inherit a registered base's members
//        .Field("_fishSize", &Fish::_fishSize)                // copied by Instantiate, set by scene files
//        .Property("IsDead", &Fish::IsDead)                   // getter: const member function or data member
//        .Property("Speed", &Fish::Speed, &Fish::SetSpeed)    // with a setter
//        .Method("GoOutSide", &Fish::GoOutSide)               // any arity
//        .Method("Eat", static_cast<void (Fish::*)(int)>(&Fish::Eat));  // overloads share a name
//   }
//   FINBITE_REGISTER_COMPONENT(Fish)
//
// A type derived from Behaviour inherits Behaviour's members (`enabled`) unless Base<> names another
// registered base. Enums and records a component uses are registered with RegisterEnum and
// RegisterRecord, which may be called from the component's Reflect (repeating them is harmless):
//
//   RegisterEnum<FishSize>("FishSize", {{"Small", FishSize::Small}, {"Big", FishSize::Big}});
//   RegisterRecord<BalanceInfo>("BalanceInfo", [](RecordInfo<BalanceInfo>& r) {
//       r.Field("TotalQuantity", &BalanceInfo::TotalQuantity).Field("RateSpawn", &BalanceInfo::RateSpawn);
//   });
//
// Static classes hold app-wide state behind free functions:
//
//   RegisterStatic("CommonDefine", [](StaticInfo& s) {
//       s.Property("TotalCoin", &GetTotalCoin, &SetTotalCoin).Method("Reset", &ResetAll);
//   });
//
// The engine's own types are always registered: Behaviour (`enabled`), Transform (`localPosition`,
// `position`, `localEulerZ`, `eulerZ`, `localScale`, `lossyScale`, ...) and GameObject (`name`, `tag`,
// `layer`, `activeSelf`, ...), so the driver reaches them like any component.
//
// Registration runs during static initialisation: link the engine and the game as whole archives so
// the linker keeps every registering object file. The registry itself is built on first use, so the
// order of static initialisation between files does not matter; use it (lookups, conversions) only
// from main on, and from the main thread.

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <utility>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Members.h"
#include "engine/core/Transform.h"
#include "engine/core/ValueTraits.h"

namespace engine {

class ClassInfo;

// Filled in when the type is registered (constant-initialised, so safe at any point of start-up).
template <class T>
struct ClassSlot {
    static inline const ClassInfo* info = nullptr;
};

// A registered class: a component type, Behaviour or Transform, or GameObject.
class ClassInfo : public MemberHost {
public:
    std::type_index typeId() const { return _typeId; }
    bool isComponent() const { return _isComponent; }
    bool isBehaviour() const { return _isBehaviour; }
    // Whether Create makes one: false for GameObject, Transform (every object has its own) and abstract
    // types.
    bool creatable() const { return _factory != nullptr; }
    std::unique_ptr<Component> Create() const { return _factory ? _factory() : nullptr; }
    // The registered base whose members this type inherits, if any.
    const ClassInfo* base() const { return Cached().base; }
    // True if `object` is of this type or derived from it.
    bool IsInstance(const Object& object) const { return _isInstance(object); }

    // Every field, the base's first.
    const std::vector<const FieldInfo*>& fields() const { return Cached().fields; }
    // Whether some field may hold a reference (Instantiate re-points only those).
    bool MayHoldRefs() const { return !Cached().refFields.empty(); }

    // By name; `object` must be of this type. A missing resolver means DefaultRefResolver().
    Result<json> GetMember(const Object& object, std::string_view member,
                           RefResolver& resolver = DefaultRefResolver()) const;
    Result<void> SetMember(Object& object, std::string_view member, const json& value,
                           RefResolver& resolver = DefaultRefResolver()) const;
    // `args` is a JSON array (null for none). Picks the overload whose arity matches and whose
    // arguments convert, preferring exact JSON kinds; void gives null.
    Result<json> Invoke(Object& object, std::string_view method, const json& args = json::array(),
                        RefResolver& resolver = DefaultRefResolver()) const;
    Result<json> GetPath(const Object& object, std::string_view path,
                         RefResolver& resolver = DefaultRefResolver()) const;
    Result<void> SetPath(Object& object, std::string_view path, const json& value,
                         RefResolver& resolver = DefaultRefResolver()) const;
    // Every field as one JSON object.
    json FieldsToJson(const Object& object, RefResolver& resolver = DefaultRefResolver()) const;

    // Copies every registered field (not properties) from one object of this type to another.
    void CopyFields(const Object& from, Object& to) const;
    // Re-points the references held in the object's fields.
    void RemapRefs(Object& object, const RefRemapper& remapper) const;

    // Lines for every enum, record or base this type uses that was never registered.
    void CollectMissing(std::vector<std::string>& out) const;

    // Checks a component whose members scene data has just set (the base's checks first); the scene
    // loader fails the load with the reason.
    Result<void> Validate(const Object& object) const {
        if (const ClassInfo* b = base())
            if (auto r = b->Validate(object); !r) return r;
        for (const auto& check : _validators)
            if (std::string why = check(object); !why.empty()) return Fail(std::move(why));
        return {};
    }
    // A reference member that scene data may point at an object that is not there: it stays empty.
    bool IsOptional(std::string_view member) const {
        for (const auto& m : _optional)
            if (m == member) return true;
        const ClassInfo* b = base();
        return b && b->IsOptional(member);
    }

protected:
    using Factory = std::unique_ptr<Component> (*)();
    using InstanceTest = bool (*)(const Object&);
    ClassInfo(std::string name, std::type_index typeId, Factory factory, InstanceTest isInstance,
              bool isComponent, bool isBehaviour);
    void SetBase(const std::type_info& base) { _baseType = &base; }
    const MemberHost* parentHost() const override { return base(); }
    std::vector<std::function<std::string(const Object&)>> _validators;
    std::vector<std::string> _optional;

private:
    struct Cache {
        std::uint64_t generation = ~std::uint64_t{0};
        const ClassInfo* base = nullptr;
        std::vector<const FieldInfo*> fields;
        std::vector<const FieldInfo*> refFields;
    };
    // Built on first use and again after any later registration, so a base registered after its
    // derived type is still found.
    const Cache& Cached() const;
    Error WrongObject(const Object& object) const;

    std::type_index _typeId;
    const std::type_info* _baseType = nullptr;
    Factory _factory;
    InstanceTest _isInstance;
    bool _isComponent;
    bool _isBehaviour;
    mutable Cache _cache;
};

// The registration interface of one class.
template <class T>
class TypeInfo final : public ClassInfo {
public:
    explicit TypeInfo(std::string name)
        : ClassInfo(
              std::move(name), typeid(T), MakeFactory(),
              [](const Object& o) { return dynamic_cast<const T*>(&o) != nullptr; },
              std::is_base_of_v<Component, T>, std::is_base_of_v<Behaviour, T>) {
        static_assert(std::is_base_of_v<Object, T>, "register records with RegisterRecord, not as a class");
        if constexpr (std::is_base_of_v<Behaviour, T> && !std::is_same_v<Behaviour, T>)
            SetBase(typeid(Behaviour));
    }

    template <class B>
    TypeInfo& Base() {
        static_assert(std::is_base_of_v<B, T> && !std::is_same_v<B, T>,
                      "Base<B> names a base class of the type");
        SetBase(typeid(B));
        return *this;
    }

    template <class C, class M>
    TypeInfo& Field(std::string name, M C::*member) {
        static_assert(!std::is_function_v<M>,
                      "Field takes a data member; register member functions with Property or Method");
        static_assert(std::is_base_of_v<C, T>, "the field belongs to another class");
        static_assert(!std::is_pointer_v<M>,
                      "hold references in fields as Ref<T>: a plain pointer could dangle");
        static_assert(!std::is_const_v<M>, "a const member cannot be set or copied");
        AddField(std::make_unique<detail::MemberField<Object, C, M>>(std::move(name), member));
        return *this;
    }

    template <class G>
    TypeInfo& Property(std::string name, G getter) {
        return Property(std::move(name), std::move(getter), nullptr);
    }
    template <class G, class S>
    TypeInfo& Property(std::string name, G getter, S setter) {
        static_assert(
            std::is_invocable_v<const G&, const T&>,
            "a property getter is a const member function, a data member, or a callable taking const T&");
        AddProperty(std::make_unique<detail::MemberProperty<Object, T, G, S>>(
            std::move(name), std::move(getter), std::move(setter)));
        return *this;
    }

    // `check` returns an empty string when the component's values are usable, else the reason.
    TypeInfo& Validate(std::function<std::string(const T&)> check) {
        _validators.push_back([c = std::move(check)](const Object& o) { return c(static_cast<const T&>(o)); });
        return *this;
    }
    // Marks a reference member as optional in scene data (see ClassInfo::IsOptional).
    TypeInfo& Optional(std::string member) {
        _optional.push_back(std::move(member));
        return *this;
    }

    template <class F>
    TypeInfo& Method(std::string name, F f) {
        using Sig = detail::Signature<F>;
        AddMethod(detail::MakeMemberMethod<Object, T, F, typename Sig::Ret>(std::move(name), std::move(f),
                                                                            typename Sig::Params{}));
        return *this;
    }

private:
    static Factory MakeFactory() {
        if constexpr (std::is_base_of_v<Component, T> && !std::is_same_v<T, Transform> &&
                      !std::is_abstract_v<T> && std::is_default_constructible_v<T>)
            return []() -> std::unique_ptr<Component> { return std::make_unique<T>(); };
        else
            return nullptr;
    }
};

// A registered record: a plain struct of fields, converted to and from a JSON object.
class RecordType : public ValueType, public MemberHost {
public:
    std::string TypeName() const override { return name(); }
    json ToJson(const void* value, RefResolver& resolver) const override;
    bool MayHoldRefs() const override;
    void RemapRefs(void* value, const RefRemapper& remapper) const override;
    Result<ValuePtr> Part(void* value, std::string_view key) const override;
    void CollectMissing(std::vector<std::string>& out) const override;

protected:
    explicit RecordType(std::string name) : MemberHost(std::move(name)) {}
    // Sets each member present in the object `j` on the record at `value`.
    Result<void> Apply(const json& j, void* value, RefResolver& resolver) const;

private:
    mutable bool _visiting = false;  // a record that holds a list of itself is asked once
};

template <class R>
class RecordInfo final : public RecordType {
public:
    explicit RecordInfo(std::string name) : RecordType(std::move(name)) {}

    template <class C, class M>
    RecordInfo& Field(std::string name, M C::*member) {
        static_assert(!std::is_function_v<M>, "a record has data members only");
        static_assert(std::is_base_of_v<C, R>, "the field belongs to another struct");
        static_assert(!std::is_pointer_v<M>,
                      "hold references in fields as Ref<T>: a plain pointer could dangle");
        static_assert(!std::is_const_v<M>, "a const member cannot be set or copied");
        AddField(std::make_unique<detail::MemberField<R, C, M>>(std::move(name), member));
        return *this;
    }

    // The whole record changes or nothing does.
    Result<void> FromJson(const json& j, void* value, RefResolver& resolver) const override {
        if (!j.is_object()) return detail::Expected(name() + " (an object)", j);
        R copy = *static_cast<const R*>(value);
        if (auto res = Apply(j, &copy, resolver); !res) return res;
        *static_cast<R*>(value) = std::move(copy);
        return {};
    }
};

// A registered static class: properties over free functions, variables and functions.
class StaticInfo final : public MemberHost {
public:
    explicit StaticInfo(std::string name) : MemberHost(std::move(name)) {}

    template <class G>
    StaticInfo& Property(std::string name, G getter) {
        return Property(std::move(name), std::move(getter), nullptr);
    }
    template <class G, class S>
    StaticInfo& Property(std::string name, G getter, S setter) {
        static_assert(std::is_invocable_v<const G&>, "a static property getter takes no arguments");
        AddProperty(std::make_unique<detail::StaticProperty<G, S>>(std::move(name), std::move(getter),
                                                                   std::move(setter)));
        return *this;
    }
    template <class M>
    StaticInfo& Field(std::string name, M* variable) {
        static_assert(!std::is_function_v<M>, "register functions with Property or Method");
        static_assert(!std::is_const_v<M>, "a const variable cannot be set");
        AddField(std::make_unique<detail::VariableField<M>>(std::move(name), variable));
        return *this;
    }
    template <class F>
    StaticInfo& Method(std::string name, F f) {
        using Sig = detail::Signature<F>;
        AddMethod(detail::MakeStaticMethod<F, typename Sig::Ret>(std::move(name), std::move(f),
                                                                 typename Sig::Params{}));
        return *this;
    }

    Result<json> GetMember(std::string_view member, RefResolver& resolver = DefaultRefResolver()) const {
        return GetOn(nullptr, member, resolver);
    }
    Result<void> SetMember(std::string_view member, const json& value,
                           RefResolver& resolver = DefaultRefResolver()) const {
        return SetOn(nullptr, member, value, resolver);
    }
    Result<json> Invoke(std::string_view method, const json& args = json::array(),
                        RefResolver& resolver = DefaultRefResolver()) const {
        return InvokeOn(nullptr, method, args, resolver);
    }
    Result<json> GetPath(std::string_view path, RefResolver& resolver = DefaultRefResolver()) const {
        return GetPathOn(nullptr, path, resolver);
    }
    Result<void> SetPath(std::string_view path, const json& value,
                         RefResolver& resolver = DefaultRefResolver()) const {
        return SetPathOn(nullptr, path, value, resolver);
    }
    void CollectMissing(std::vector<std::string>& out) const { CollectMissingMembers(out); }
};

class TypeRegistry {
public:
    // A class by its registered name ("Fish", "Transform", "GameObject").
    static Result<const ClassInfo*> Find(std::string_view name);
    // The class of an object's dynamic type.
    static Result<const ClassInfo*> Of(const Object& object);
    template <class T>
    static Result<const ClassInfo*> Of() {
        if (const ClassInfo* info = ClassSlot<T>::info) return info;
        if (const ClassInfo* info = Lookup(typeid(T))) return info;
        return Fail("type " + detail::Demangle(typeid(T)) + " is not registered");
    }
    // The class registered for exactly this C++ type, or null (no message: for hot paths).
    static const ClassInfo* Lookup(const std::type_info& type);

    static Result<const StaticInfo*> FindStatic(std::string_view name);
    static Result<const EnumInfo*> FindEnum(std::string_view name);
    static Result<const RecordType*> FindRecord(std::string_view name);

    static std::vector<const ClassInfo*> Classes();  // in name order
    // One line per enum, record or base that a registered member or type uses and nobody registered.
    // Empty when the game's registrations are complete; a test asserts that.
    static std::vector<std::string> CheckRegistrations();

    // Registration; false (with an error line) when the name or the type is taken.
    template <class T>
    static bool Register(std::string name, void (*reflect)(TypeInfo<T>&)) {
        auto info = std::make_unique<TypeInfo<T>>(std::move(name));
        if (reflect) reflect(*info);
        const ClassInfo* added = AddClass(std::move(info));
        if (added) ClassSlot<T>::info = added;
        return added != nullptr;
    }
    static const ClassInfo* AddClass(std::unique_ptr<ClassInfo> info);
    static const EnumInfo* AddEnum(std::type_index type, std::unique_ptr<EnumInfo> info);
    static const RecordType* AddRecord(std::type_index type, std::unique_ptr<RecordType> info);
    static const StaticInfo* AddStatic(std::unique_ptr<StaticInfo> info);

    // Bumped by every registration; cached views of the registry compare against it.
    static std::uint64_t generation();
};

template <class E>
bool RegisterEnum(std::string name, std::initializer_list<std::pair<std::string_view, E>> values) {
    static_assert(std::is_enum_v<E>);
    // The same registration again is harmless; another name for the same type is refused with an error line.
    if (const EnumInfo* existing = EnumSlot<E>::info; existing && existing->name() == name) return true;
    EnumInfo::Values list;
    for (const auto& [n, v] : values) list.emplace_back(std::string(n), static_cast<std::int64_t>(v));
    const EnumInfo* added =
        TypeRegistry::AddEnum(typeid(E), std::make_unique<EnumInfo>(std::move(name), std::move(list)));
    if (added) EnumSlot<E>::info = added;
    return added != nullptr;
}

template <class R, class F>
bool RegisterRecord(std::string name, F&& reflect) {
    static_assert(std::is_class_v<R> && !std::is_base_of_v<Object, R>, "a record is a plain struct");
    if (const ValueType* existing = RecordSlot<R>::type; existing && existing->TypeName() == name)
        return true;
    auto info = std::make_unique<RecordInfo<R>>(std::move(name));
    std::forward<F>(reflect)(*info);
    const RecordType* added = TypeRegistry::AddRecord(typeid(R), std::move(info));
    if (added) RecordSlot<R>::type = added;
    return added != nullptr;
}

template <class F>
bool RegisterStatic(std::string name, F&& reflect) {
    auto info = std::make_unique<StaticInfo>(std::move(name));
    std::forward<F>(reflect)(*info);
    return TypeRegistry::AddStatic(std::move(info)) != nullptr;
}

// The same calls on any registered object, by its dynamic type.
Result<json> GetMember(const Object& object, std::string_view member,
                       RefResolver& resolver = DefaultRefResolver());
Result<void> SetMember(Object& object, std::string_view member, const json& value,
                       RefResolver& resolver = DefaultRefResolver());
Result<json> Invoke(Object& object, std::string_view method, const json& args = json::array(),
                    RefResolver& resolver = DefaultRefResolver());
Result<json> GetPath(const Object& object, std::string_view path,
                     RefResolver& resolver = DefaultRefResolver());
Result<void> SetPath(Object& object, std::string_view path, const json& value,
                     RefResolver& resolver = DefaultRefResolver());

namespace detail {
// "game::Fish" -> "Fish": registered names carry no namespace.
std::string UnqualifiedName(std::string_view spelled);
// The engine's own classes, added when the registry is first used.
void AddEngineTypes(std::vector<std::unique_ptr<ClassInfo>>& out);
}  // namespace detail

}  // namespace engine

#define FINBITE_REFLECTION_CAT2(a, b) a##b
#define FINBITE_REFLECTION_CAT(a, b) FINBITE_REFLECTION_CAT2(a, b)

// Registers a component type with its static Reflect function, at static initialisation.
#define FINBITE_REGISTER_COMPONENT_AS(Type, Name)                                             \
    [[maybe_unused]] static const bool FINBITE_REFLECTION_CAT(finbiteRegistered_, __LINE__) = \
        ::engine::TypeRegistry::Register<Type>(Name, &Type::Reflect);
#define FINBITE_REGISTER_COMPONENT(Type) \
    FINBITE_REGISTER_COMPONENT_AS(Type, ::engine::detail::UnqualifiedName(#Type))

// Runs a registration call (RegisterEnum, RegisterRecord, RegisterStatic) at static initialisation.
#define FINBITE_REGISTER(...)                                                                 \
    [[maybe_unused]] static const bool FINBITE_REFLECTION_CAT(finbiteRegistered_, __LINE__) = \
        ((__VA_ARGS__), true);
