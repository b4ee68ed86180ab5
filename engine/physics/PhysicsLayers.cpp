/*
 * Builds the symmetric table of which layers touch from JSON text and keeps the project's copy of
 * it. Parsing starts with every pair touching, reads the names first because ignore entries are
 * resolved through them, then clears bits for the ignored pairs. Project and ProjectError share
 * one cache behind a mutex, and either call may trigger the reload when the resource roots differ
 * from those last read. Callers receive shared ownership of a const table, so one they hold
 * outlives a reload.
 */
#include "engine/physics/PhysicsLayers.h"

#include <filesystem>
#include <mutex>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Debug.h"
#include "engine/core/JsonText.h"
#include "engine/scene/Resources.h"

namespace engine {

using json = nlohmann::json;

namespace {

constexpr std::uint32_t kAll = 0xFFFFFFFFu;

// One side of an "ignore" entry: a name or a list of names, as layer numbers.
Result<std::vector<int>> ReadSide(const PhysicsLayers& layers, const json& side, const std::string& where) {
    std::vector<int> out;
    // The path pins down the exact element: a bad third name in the second side of the first entry
    // is reported at /ignore/0/1/2.
    auto one = [&](const json& name, const std::string& at) -> Result<void> {
        if (!name.is_string()) return Fail(at + ": expected a layer name, got " + ClipDump(name));
        auto layer = layers.Find(name.get<std::string>());
        if (!layer)
            return Fail(at + ": unknown layer " + Quoted(name.get<std::string>()) +
                        " (named: " + layers.NameList() + ")");
        out.push_back(*layer);
        return {};
    };
    if (side.is_array()) {
        // An empty side would make the A x B product empty, so the entry would silently do
        // nothing.
        if (side.empty()) return Fail(where + ": expected a layer name or a list of them, got an empty list");
        for (std::size_t i = 0; i < side.size(); ++i)
            if (auto r = one(side[i], where + "/" + std::to_string(i)); !r) return std::move(r).error();
    } else if (auto r = one(side, where); !r) {
        return std::move(r).error();
    }
    return out;
}

}  // namespace

PhysicsLayers::PhysicsLayers() {
    _names[0] = "Default";
    // Each layer's own bit is set too, so colliders on the same layer touch until an entry says
    // otherwise.
    _masks.fill(kAll);
}

// Writes both rows, which keeps Touches(a, b) equal to Touches(b, a): clearing 1 and 3 drops bit 3
// of mask 1 and bit 1 of mask 3. When a equals b, both writes hit the same bit. Numbers out of
// range have no row and are ignored.
void PhysicsLayers::SetTouches(int a, int b, bool touch) {
    if (!Valid(a) || !Valid(b)) return;
    const auto ua = static_cast<std::size_t>(a), ub = static_cast<std::size_t>(b);
    if (touch) {
        _masks[ua] |= 1u << ub;
        _masks[ub] |= 1u << ua;
    } else {
        _masks[ua] &= ~(1u << ub);
        _masks[ub] &= ~(1u << ua);
    }
}

std::optional<int> PhysicsLayers::Find(std::string_view name) const {
    // Unnamed layers are stored as empty strings, so an empty name would otherwise match the first
    // of them.
    if (name.empty()) return std::nullopt;
    for (int i = 0; i < kCount; ++i)
        if (_names[static_cast<std::size_t>(i)] == name) return i;
    return std::nullopt;
}

// The view points into this table's own string, so it must not be used after the table is gone.
std::string_view PhysicsLayers::NameOf(int layer) const {
    return Valid(layer) ? std::string_view(_names[static_cast<std::size_t>(layer)]) : std::string_view{};
}

std::string PhysicsLayers::NameList() const {
    std::string out;
    for (const std::string& n : _names) {
        if (n.empty()) continue;
        if (!out.empty()) out += ", ";
        out += n;
    }
    return out;
}

Result<PhysicsLayers> PhysicsLayers::Parse(std::string_view text) {
    auto parsed = ParseJsonText(text, true);
    if (!parsed) return std::move(parsed).error();
    const json& j = *parsed;
    if (!j.is_object())
        return Fail("expected an object with \"layers\" and \"ignore\", got " + std::string(j.type_name()));
    PhysicsLayers out;
    // A misspelt key is refused here; skipped, it would leave its settings out without a word.
    for (auto it = j.begin(); it != j.end(); ++it)
        if (it.key() != "layers" && it.key() != "ignore")
            return Fail("/" + Clip(it.key()) + ": unknown key (layers, ignore)");

    if (auto layers = j.find("layers"); layers != j.end()) {
        if (!layers->is_object()) return Fail("/layers: expected an object of names to layer numbers");
        // Layer 0 keeps "Default" only if the file gives 0 no other name.
        out._names[0].clear();
        bool zeroNamed = false;
        std::array<bool, kCount> taken{};
        for (auto it = layers->begin(); it != layers->end(); ++it) {
            const std::string at = "/layers/" + Clip(it.key());
            if (it.key().empty()) return Fail("/layers: a layer name may not be empty");
            // Read wide, so a huge number is refused rather than wrapped into range.
            if (!it->is_number_integer() || it->get<std::int64_t>() < 0 || it->get<std::int64_t>() >= kCount)
                return Fail(at + ": expected a layer number 0.." + std::to_string(kCount - 1) + ", got " +
                            ClipDump(*it));
            const auto n = static_cast<std::size_t>(it->get<std::int64_t>());
            if (taken[n])
                return Fail(at + ": layer " + std::to_string(n) + " is already named " +
                            Quoted(out._names[n]));
            taken[n] = true;
            if (n == 0) zeroNamed = true;
            out._names[n] = it.key();
        }
        if (!zeroNamed) {
            // The default name was cleared above, so a match here can only be a name the file gave
            // to another layer. Restoring it at 0 would then leave two layers with the same name.
            if (out.Find("Default")) return Fail("/layers/Default: \"Default\" can only name layer 0");
            out._names[0] = "Default";
        }
    }

    if (auto ignore = j.find("ignore"); ignore != j.end()) {
        if (!ignore->is_array()) return Fail("/ignore: expected a list of [layer, layer] pairs");
        for (std::size_t i = 0; i < ignore->size(); ++i) {
            const std::string at = "/ignore/" + std::to_string(i);
            const json& entry = (*ignore)[i];
            if (!entry.is_array() || entry.size() != 2)
                return Fail(at + ": expected a pair [layer, layer] (either side may be a list), got " +
                            ClipDump(entry));
            auto a = ReadSide(out, entry[0], at + "/0");
            if (!a) return std::move(a).error();
            auto b = ReadSide(out, entry[1], at + "/1");
            if (!b) return std::move(b).error();
            // With Item as 7 and FishMouth as 3, ["Item", ["FishMouth", "Item"]] clears 7-3 and
            // 7-7. Repeated pairs are harmless, since clearing a bit twice changes nothing.
            for (const int x : *a)
                for (const int y : *b) out.SetTouches(x, y, false);
        }
    }
    return out;
}

namespace {

// The table is null only before the first refresh. A non-empty error goes with the default table,
// and roots are the ones both were read for.
struct ProjectCache {
    std::mutex mutex;
    std::vector<std::filesystem::path> roots;
    std::shared_ptr<const PhysicsLayers> table;
    std::string error;  // the file and why it was refused, when it was
};
ProjectCache& TheProjectCache() {
    static ProjectCache cache;
    return cache;
}

// Reads the table again if the resource roots changed since it was last read. Call with the lock held.
void Refresh(ProjectCache& cache) {
    const auto& roots = Resources::roots();
    // Only the roots are compared, so an edit to the file under unchanged roots is not picked up.
    if (cache.table && cache.roots == roots) return;
    // Roots, default table and empty error are set before the lookup, so a missing file can simply
    // return. A refused file is also logged once rather than on every call, as the roots already
    // match next time.
    cache.roots = roots;
    cache.table = std::make_shared<const PhysicsLayers>();
    cache.error.clear();
    auto file = Resources::Find(PhysicsLayers::kResourcePath, {".json"});
    if (!file) return;
    auto text = Resources::ReadFile(*file);
    // A failed read becomes a failed parse result, so both kinds of failure take the same logging
    // branch.
    auto parsed = text ? PhysicsLayers::Parse(*text) : Result<PhysicsLayers>(Fail("cannot read the file"));
    if (parsed) {
        cache.table = std::make_shared<const PhysicsLayers>(std::move(*parsed));
    } else {
        cache.error = file->string() + ": " + parsed.message();
        Debug::LogError(cache.error + "; every layer touches every layer");
    }
}

}  // namespace

std::shared_ptr<const PhysicsLayers> PhysicsLayers::Project() {
    ProjectCache& cache = TheProjectCache();
    std::lock_guard lock(cache.mutex);
    Refresh(cache);
    return cache.table;
}

std::string PhysicsLayers::ProjectError() {
    ProjectCache& cache = TheProjectCache();
    std::lock_guard lock(cache.mutex);
    // Refreshing here too means the answer does not depend on Project having been called first.
    Refresh(cache);
    return cache.error;
}

}  // namespace engine
