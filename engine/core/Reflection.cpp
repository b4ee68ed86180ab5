/*
 * Keeps the process-wide registry of classes, enums, records and static classes, and carries out
 * reads, writes, calls and copies by name through it. Registering checks for a clash, stores the
 * description in its table and raises the generation number. ClassInfo compares its cached base
 * and field lists with that number and rebuilds them when it has moved. A call on an object finds
 * the class by dynamic type, checks the object and passes on to the inherited member lookup.
 * Descriptions are not removed once added, so pointers to them stay valid.
 */
#include "engine/core/Reflection.h"

#include <map>
#include <unordered_map>

#include "engine/core/Debug.h"

namespace engine {

namespace {

// The maps hold plain pointers to what owned keeps; each description has its own heap block, so
// they survive the vector growing. std::less<> lets a string_view be looked up without building a
// string. Static classes have no C++ type, so their byType stays empty.
template <class T>
struct Table {
    std::vector<std::unique_ptr<T>> owned;
    std::map<std::string, const T*, std::less<>> byName;
    std::unordered_map<std::type_index, const T*> byType;

    const T* Named(std::string_view name) const {
        auto it = byName.find(name);
        return it == byName.end() ? nullptr : it->second;
    }
    const T* Typed(std::type_index type) const {
        auto it = byType.find(type);
        return it == byType.end() ? nullptr : it->second;
    }
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& [n, info] : byName) names.push_back(n);
        return names;
    }
};

struct Registry {
    Table<ClassInfo> classes;
    Table<EnumInfo> enums;
    Table<RecordType> records;
    Table<StaticInfo> statics;
    // Starts at 0 while a ClassInfo cache starts at the largest value, so the first Cached call
    // finds a mismatch and builds.
    std::uint64_t generation = 0;
    bool engineTypesAdded = false;
};

// Name and type must both be free. A refused description is freed with the argument, so no pointer
// to it may be kept.
const ClassInfo* InsertClass(Registry& r, std::unique_ptr<ClassInfo> info) {
    if (r.classes.Named(info->name())) {
        Debug::LogError("reflection: two classes are registered as '" + info->name() +
                        "'; the second is ignored");
        return nullptr;
    }
    if (const ClassInfo* same = r.classes.Typed(info->typeId())) {
        Debug::LogError("reflection: '" + info->name() + "' is a type already registered as '" +
                        same->name() + "'; the second is ignored");
        return nullptr;
    }
    const ClassInfo* raw = info.get();
    r.classes.byName.emplace(raw->name(), raw);
    r.classes.byType.emplace(raw->typeId(), raw);
    r.classes.owned.push_back(std::move(info));
    ++r.generation;
    return raw;
}

// Never destroyed: objects torn down at exit may still be copied or described. The engine's types go
// in on first use; building them asks the registry for names again, which then sees it as it is so far.
Registry& TheRegistry() {
    static Registry* registry = new Registry;
    if (!registry->engineTypesAdded) {
        // Set before the build, since a nested call would otherwise start the build again without
        // end.
        registry->engineTypesAdded = true;
        std::vector<std::unique_ptr<ClassInfo>> engineTypes;
        detail::AddEngineTypes(engineTypes);
        for (auto& info : engineTypes) InsertClass(*registry, std::move(info));
    }
    return *registry;
}

template <class T>
Result<const T*> FindNamed(const Table<T>& table, std::string_view kind, std::string_view name) {
    if (const T* found = table.Named(name)) return found;
    return Fail("unknown " + std::string(kind) + " '" + Clip(name) + "'" +
                detail::DidYouMean(name, table.Names()));
}

}  // namespace

// ---- classes ----

ClassInfo::ClassInfo(std::string name, std::type_index typeId, Factory factory, InstanceTest isInstance,
                     bool isComponent, bool isBehaviour)
    : MemberHost(std::move(name)),
      _typeId(typeId),
      _factory(factory),
      _isInstance(isInstance),
      _isComponent(isComponent),
      _isBehaviour(isBehaviour) {}

// Base fields come first: a base with a and b and an own field c give a, b, c. Asking the base for
// its fields refreshes its cache too, so the whole chain is current. After a registration the next
// call replaces these vectors, so do not hold a reference from fields() across one.
const ClassInfo::Cache& ClassInfo::Cached() const {
    const std::uint64_t now = TypeRegistry::generation();
    if (_cache.generation == now) return _cache;
    Cache c;
    c.generation = now;
    // A base that is not registered gives null here, and the type works with its own members alone
    // until the base arrives.
    c.base = _baseType ? TypeRegistry::Lookup(*_baseType) : nullptr;
    if (c.base) {
        c.fields = c.base->fields();
        c.refFields = c.base->Cached().refFields;
    }
    for (const auto& f : ownFields()) {
        c.fields.push_back(f.get());
        if (f->MayHoldRefs()) c.refFields.push_back(f.get());
    }
    _cache = std::move(c);
    return _cache;
}

Error ClassInfo::WrongObject(const Object& object) const {
    return Fail("expected a " + name() + ", got a " + detail::ClassNameOf(typeid(object)));
}

// This and the four wrappers below test the type first, because the member lookup takes the
// object's address and relies on it being of this class. A mismatch comes back as an error and
// leaves the object untouched.
Result<json> ClassInfo::GetMember(const Object& object, std::string_view member,
                                  RefResolver& resolver) const {
    if (!IsInstance(object)) return WrongObject(object);
    return GetOn(&object, member, resolver);
}

Result<void> ClassInfo::SetMember(Object& object, std::string_view member, const json& value,
                                  RefResolver& resolver) const {
    if (!IsInstance(object)) return WrongObject(object);
    return SetOn(&object, member, value, resolver);
}

Result<json> ClassInfo::Invoke(Object& object, std::string_view method, const json& args,
                               RefResolver& resolver) const {
    if (!IsInstance(object)) return WrongObject(object);
    return InvokeOn(&object, method, args, resolver);
}

Result<json> ClassInfo::GetPath(const Object& object, std::string_view path, RefResolver& resolver) const {
    if (!IsInstance(object)) return WrongObject(object);
    return GetPathOn(&object, path, resolver);
}

Result<void> ClassInfo::SetPath(Object& object, std::string_view path, const json& value,
                                RefResolver& resolver) const {
    if (!IsInstance(object)) return WrongObject(object);
    return SetPathOn(&object, path, value, resolver);
}

json ClassInfo::FieldsToJson(const Object& object, RefResolver& resolver) const {
    json out = json::object();
    // A wrong type gives an empty object, not an error. When a base and this class both have a
    // field of one name, the later one, this class's own, wins.
    if (!IsInstance(object)) return out;
    for (const FieldInfo* f : fields()) out[f->name()] = f->Get(&object, resolver);
    return out;
}

// The caller must ensure both types, as the assert vanishes in release builds. Objects of a
// derived type are accepted, but only the fields known to this class are copied.
void ClassInfo::CopyFields(const Object& from, Object& to) const {
    assert(IsInstance(from) && IsInstance(to));
    const void* source = &from;
    void* target = &to;
    for (const FieldInfo* f : fields()) f->Copy(source, target);
}

void ClassInfo::RemapRefs(Object& object, const RefRemapper& remapper) const {
    void* target = &object;
    for (const FieldInfo* f : Cached().refFields) f->RemapRefs(target, remapper);
}

void ClassInfo::CollectMissing(std::vector<std::string>& out) const {
    // The cached base is null both for no base and for an unregistered one; _baseType tells the
    // two apart.
    if (_baseType && !TypeRegistry::Lookup(*_baseType))
        out.push_back(name() + ": its base " + detail::Demangle(*_baseType) + " is not registered");
    CollectMissingMembers(out);
}

// ---- records ----

json RecordType::ToJson(const void* value, RefResolver& resolver) const {
    json out = json::object();
    for (const auto& f : ownFields()) out[f->name()] = f->Get(value, resolver);
    return out;
}

// Take a record with a list of itself and a Ref: the list asks this record again and gets false,
// then the Ref makes the outer answer true. Without the flag the question would never end.
bool RecordType::MayHoldRefs() const {
    if (_visiting) return false;  // the other members decide
    _visiting = true;
    bool any = false;
    for (const auto& f : ownFields())
        if (f->MayHoldRefs()) {
            any = true;
            // Leaves by break so that the flag below is cleared; left set, it would make later
            // calls answer false.
            break;
        }
    _visiting = false;
    return any;
}

void RecordType::RemapRefs(void* value, const RefRemapper& remapper) const {
    for (const auto& f : ownFields())
        if (f->MayHoldRefs()) f->RemapRefs(value, remapper);
}

Result<ValuePtr> RecordType::Part(void* value, std::string_view key) const {
    // Gives the member's address inside the record with its type, so a caller can work on it in
    // place. It is valid only while the record stays where it is.
    if (const FieldInfo* f = FindField(key)) return ValuePtr{f->AddressIn(value), &f->type()};
    return UnknownMember(key);
}

void RecordType::CollectMissing(std::vector<std::string>& out) const {
    // Nothing is lost by returning here, since the outer call is already going through the same
    // members.
    if (_visiting) return;
    _visiting = true;
    CollectMissingMembers(out);
    _visiting = false;
}

// Stops at the first unknown or refused key, with earlier keys already written: if B is refused
// after A, A keeps its new value. RecordInfo::FromJson therefore passes a copy and drops it on
// failure. Members absent from the JSON keep their values.
Result<void> RecordType::Apply(const json& j, void* value, RefResolver& resolver) const {
    for (const auto& [key, v] : j.items()) {
        const FieldInfo* f = FindField(key);
        if (!f) return UnknownMember(key).AtMember(key);
        if (auto res = f->Set(value, v, resolver); !res) return std::move(res).error().AtMember(key);
    }
    return {};
}

// ---- the registry ----

Result<const ClassInfo*> TypeRegistry::Find(std::string_view name) {
    return FindNamed(TheRegistry().classes, "type", name);
}

Result<const ClassInfo*> TypeRegistry::Of(const Object& object) {
    // The match is exact: an unregistered subclass of a registered class is an error, with no fall
    // back to the base.
    if (const ClassInfo* info = Lookup(typeid(object))) return info;
    return Fail("type " + detail::Demangle(typeid(object)) + " is not registered");
}

const ClassInfo* TypeRegistry::Lookup(const std::type_info& type) {
    return TheRegistry().classes.Typed(type);
}

Result<const StaticInfo*> TypeRegistry::FindStatic(std::string_view name) {
    return FindNamed(TheRegistry().statics, "static class", name);
}

Result<const EnumInfo*> TypeRegistry::FindEnum(std::string_view name) {
    return FindNamed(TheRegistry().enums, "enum", name);
}

Result<const RecordType*> TypeRegistry::FindRecord(std::string_view name) {
    return FindNamed(TheRegistry().records, "record", name);
}

std::vector<const ClassInfo*> TypeRegistry::Classes() {
    std::vector<const ClassInfo*> out;
    for (const auto& [n, info] : TheRegistry().classes.byName) out.push_back(info);
    return out;
}

std::vector<std::string> TypeRegistry::CheckRegistrations() {
    std::vector<std::string> out;
    const Registry& r = TheRegistry();
    for (const auto& [n, info] : r.classes.byName) info->CollectMissing(out);
    for (const auto& [n, info] : r.records.byName) info->CollectMissing(out);
    for (const auto& [n, info] : r.statics.byName) info->CollectMissing(out);
    return out;
}

const ClassInfo* TypeRegistry::AddClass(std::unique_ptr<ClassInfo> info) {
    // TheRegistry adds the engine's types first, so a game class that reuses one of their names is
    // the one refused.
    return InsertClass(TheRegistry(), std::move(info));
}

const EnumInfo* TypeRegistry::AddEnum(std::type_index type, std::unique_ptr<EnumInfo> info) {
    Registry& r = TheRegistry();
    // Either clash refuses the enum. RegisterEnum returns early for a harmless repeat, so that
    // case does not get here.
    if (r.enums.Named(info->name()) || r.enums.Typed(type)) {
        Debug::LogError("reflection: the enum '" + info->name() +
                        "' or its type is registered twice; the second is ignored");
        return nullptr;
    }
    const EnumInfo* raw = info.get();
    r.enums.byName.emplace(raw->name(), raw);
    r.enums.byType.emplace(type, raw);
    r.enums.owned.push_back(std::move(info));
    ++r.generation;
    return raw;
}

const RecordType* TypeRegistry::AddRecord(std::type_index type, std::unique_ptr<RecordType> info) {
    Registry& r = TheRegistry();
    if (r.records.Named(info->name()) || r.records.Typed(type)) {
        Debug::LogError("reflection: the record '" + info->name() +
                        "' or its type is registered twice; the second is ignored");
        return nullptr;
    }
    const RecordType* raw = info.get();
    r.records.byName.emplace(raw->name(), raw);
    r.records.byType.emplace(type, raw);
    r.records.owned.push_back(std::move(info));
    // Class caches must go stale here too, since whether a field may hold references can depend on
    // the record in it.
    ++r.generation;
    return raw;
}

const StaticInfo* TypeRegistry::AddStatic(std::unique_ptr<StaticInfo> info) {
    Registry& r = TheRegistry();
    if (r.statics.Named(info->name())) {
        Debug::LogError("reflection: two static classes are registered as '" + info->name() +
                        "'; the second is ignored");
        return nullptr;
    }
    const StaticInfo* raw = info.get();
    r.statics.byName.emplace(raw->name(), raw);
    r.statics.owned.push_back(std::move(info));
    ++r.generation;
    return raw;
}

std::uint64_t TypeRegistry::generation() {
    return TheRegistry().generation;
}

// ---- by dynamic type ----

Result<json> GetMember(const Object& object, std::string_view member, RefResolver& resolver) {
    // These five functions look up the class first; a failed lookup passes its error on in the
    // caller's result type.
    Result<const ClassInfo*> type = TypeRegistry::Of(object);
    if (!type) return std::move(type).error();
    return type.value()->GetMember(object, member, resolver);
}

Result<void> SetMember(Object& object, std::string_view member, const json& value, RefResolver& resolver) {
    Result<const ClassInfo*> type = TypeRegistry::Of(object);
    if (!type) return std::move(type).error();
    return type.value()->SetMember(object, member, value, resolver);
}

Result<json> Invoke(Object& object, std::string_view method, const json& args, RefResolver& resolver) {
    Result<const ClassInfo*> type = TypeRegistry::Of(object);
    if (!type) return std::move(type).error();
    return type.value()->Invoke(object, method, args, resolver);
}

Result<json> GetPath(const Object& object, std::string_view path, RefResolver& resolver) {
    Result<const ClassInfo*> type = TypeRegistry::Of(object);
    if (!type) return std::move(type).error();
    return type.value()->GetPath(object, path, resolver);
}

Result<void> SetPath(Object& object, std::string_view path, const json& value, RefResolver& resolver) {
    Result<const ClassInfo*> type = TypeRegistry::Of(object);
    if (!type) return std::move(type).error();
    return type.value()->SetPath(object, path, value, resolver);
}

std::string detail::UnqualifiedName(std::string_view spelled) {
    // "game :: Fish" is cut after the last "::" to " Fish", then trimmed to "Fish". A name without
    // "::" is only trimmed.
    const std::size_t colons = spelled.rfind("::");
    if (colons != std::string_view::npos) spelled.remove_prefix(colons + 2);
    while (!spelled.empty() && spelled.front() == ' ') spelled.remove_prefix(1);
    while (!spelled.empty() && spelled.back() == ' ') spelled.remove_suffix(1);
    return std::string(spelled);
}

}  // namespace engine
