/*
 * Turns scene JSON into game objects in two stages. Reading works on plain data: Expand walks a
 * node, pulls in prefab files through a cache shared by all loads, lays overrides on top and
 * yields NodeSpec trees without touching the world. Building takes those trees: CreateTree makes
 * objects and components and queues each component as Pending, then BuildAsleep sets members and
 * validates once the whole tree exists, so references can point forwards. BuildAsleep opens the
 * world's load and, on success, leaves it open; Build or another caller must end it. Errors travel
 * back as Results that carry file and JSON path.
 */
#include "engine/scene/SceneLoader.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <limits>
#include <map>
#include <mutex>
#include <set>
#include <sstream>

#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/JsonText.h"
#include "engine/core/Reflection.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"
#include "engine/physics/PhysicsLayers.h"
#include "engine/scene/Resources.h"

namespace engine {

using json = nlohmann::json;

namespace {

std::string Where(const std::string& file, const std::string& jsonPath) { return file + ": " + jsonPath; }

// The JSON path is made of the file's own keys, so it is cut like any other input it repeats.
Error At(const std::string& file, const std::string& jsonPath, std::string reason) {
    return Fail(Where(file, Clip(jsonPath, 2 * kMaxQuotedInput)) + ": " + std::move(reason));
}

std::string TypeOfJson(const json& j) { return j.type_name(); }

// Parsed prefab files, by resolved path: forty stages instance the same few templates many times.
struct PrefabFileCache {
    std::mutex mutex;
    std::map<std::string, json> files;
};
// A function-local static is made on first use, and the language makes that first use thread-safe.
// The files inside still need the mutex held for every access.
PrefabFileCache& Cache() {
    static PrefabFileCache c;
    return c;
}

// Gives read and parse failures the same "file: reason" shape. Expand relies on that ": " to tell
// that an error already names its place.
Result<json> ParseFile(const std::filesystem::path& file) {
    auto text = Resources::ReadFile(file);
    if (!text) return Fail(file.string() + ": cannot read the file");
    auto j = ParseJsonText(*text, true);
    if (!j) return Fail(file.string() + ": " + j.message());
    return j;
}

// A transform number: finite and within a float's range, since the transform holds floats and an
// infinity there spreads to every child and every collider.
Result<float> ReadFloat(const json& n) {
    if (!n.is_number()) return Fail("expected a number");
    const double v = n.get<double>();
    // The range test runs on the double, before the cast, because converting an out-of-range
    // double to float is undefined. So 1e39 is refused here, while 3e38 still fits under the float
    // limit of about 3.4e38.
    if (!std::isfinite(v) || std::fabs(v) > std::numeric_limits<float>::max())
        return Fail(ClipDump(n) + " is beyond the range of a float");
    return static_cast<float>(v);
}

// Overwrites the leading parts of base and keeps the rest, so a two-number array leaves z at the
// caller's default. A scale of [2, 3] on a base of 1 gives (2, 3, 1); a position of [2, 3] on a
// base of 0 gives (2, 3, 0).
Result<glm::vec3> ReadVec(const json& j, glm::vec3 base, const std::string& file, const std::string& path) {
    if (!j.is_array() || j.size() < 2 || j.size() > 3)
        return At(file, path, "expected an array of 2 or 3 numbers, got " + ClipDump(j));
    for (std::size_t i = 0; i < j.size(); ++i) {
        // With the type tested here, ReadFloat can fail only on range. A wrong type is reported
        // against the whole array, a range error against its element, such as
        // "/transform/position/1".
        if (!j[i].is_number()) return At(file, path, "expected an array of 2 or 3 numbers, got " + ClipDump(j));
        auto v = ReadFloat(j[i]);
        if (!v) return At(file, path + "/" + std::to_string(i), v.message());
        base[static_cast<glm::length_t>(i)] = *v;
    }
    return base;
}

// Writes only the keys that are present, which is what lets a prefab instance move an object and
// keep the prefab's scale. A key that is present replaces the whole vector: ReadVec starts from 0
// or 1, not from the prefab's value, so an instance position of [5, 3] sets z to 0. Unknown keys
// are errors, so a misspelt one is not silently dropped.
Result<void> ReadTransform(const json& t, NodeSpec& n, const std::string& file, const std::string& path) {
    if (!t.is_object()) return At(file, path, "expected an object, got " + TypeOfJson(t));
    for (auto it = t.begin(); it != t.end(); ++it) {
        const std::string p = path + "/" + it.key();
        if (it.key() == "position") {
            auto v = ReadVec(*it, glm::vec3(0.f), file, p);
            if (!v) return std::move(v).error();
            n.position = *v;
        } else if (it.key() == "scale") {
            auto v = ReadVec(*it, glm::vec3(1.f), file, p);
            if (!v) return std::move(v).error();
            n.scale = *v;
        } else if (it.key() == "rotation") {
            if (!it->is_number()) return At(file, p, "expected a number (degrees), got " + TypeOfJson(*it));
            auto v = ReadFloat(*it);
            if (!v) return At(file, p, v.message());
            n.rotation = *v;
        } else {
            return At(file, p, "unknown transform key \"" + Clip(it.key()) + "\" (position, rotation, scale)");
        }
    }
    return {};
}

// name, tag, layer, active and transform: shared by plain nodes and prefab instances.
Result<bool> ReadCommonKey(const std::string& key, const json& v, NodeSpec& n, const std::string& file,
                           const std::string& path) {
    const std::string p = path + "/" + key;
    if (key == "name" || key == "tag") {
        if (!v.is_string()) return At(file, p, "expected a string, got " + TypeOfJson(v));
        (key == "name" ? n.name : n.tag) = v.get<std::string>();
        return true;
    }
    if (key == "layer") {
        // Integers only: 3 passes, while 3.0 is a float to the JSON library and falls through to
        // the string check below, which refuses it. The library holds signed and unsigned integers
        // apart, so each is compared in its own 64-bit type, and the narrowing to int happens only
        // after the range is known to be good.
        if (v.is_number_integer()) {
            // Read wide, so a huge number is refused rather than wrapped into range.
            const bool inRange = v.is_number_unsigned()
                                     ? v.get<std::uint64_t>() < std::uint64_t{PhysicsLayers::kCount}
                                     : v.get<std::int64_t>() >= 0 && v.get<std::int64_t>() < PhysicsLayers::kCount;
            if (!inRange)
                return At(file, p, "expected a layer number 0.." + std::to_string(PhysicsLayers::kCount - 1) +
                                       ", got " + ClipDump(v));
            n.layer = v.get<int>();
            return true;
        }
        if (!v.is_string()) return At(file, p, "expected a layer number or name, got " + TypeOfJson(v));
        // Names come from the game's layer table (Physics/Layers.json). A broken table names no layer
        // but Default: its own fault is the one to show, not an unknown name in a good file.
        const auto layers = PhysicsLayers::Project();
        const auto layer = layers->Find(v.get<std::string>());
        if (!layer && !PhysicsLayers::ProjectError().empty())
            return At(file, p, "cannot name layer " + Quoted(v.get<std::string>()) + ": the layer table is broken: " +
                                   PhysicsLayers::ProjectError());
        if (!layer)
            return At(file, p, "unknown layer " + Quoted(v.get<std::string>()) + " (named: " + layers->NameList() + ")");
        n.layer = *layer;
        return true;
    }
    if (key == "active") {
        if (!v.is_boolean()) return At(file, p, "expected true or false, got " + TypeOfJson(v));
        n.active = v.get<bool>();
        return true;
    }
    if (key == "transform") {
        auto r = ReadTransform(v, n, file, p);
        if (!r) return std::move(r).error();
        return true;
    }
    return false;
}

// Only the shape is checked here. Whether the type exists and can be added is decided in
// CreateTree, and the member values are judged in BuildAsleep, so the file and path are stored for
// those later errors.
Result<NodeSpec::ComponentSpec> ReadComponent(const json& c, const std::string& file, const std::string& path) {
    if (!c.is_object()) return At(file, path, "expected a component object, got " + TypeOfJson(c));
    auto t = c.find("type");
    if (t == c.end() || !t->is_string()) return At(file, path, "a component needs a \"type\" string");
    NodeSpec::ComponentSpec spec;
    spec.type = t->get<std::string>();
    spec.file = file;
    spec.jsonPath = path;
    // "type" is left out because BuildAsleep passes each remaining key to SetMember, where it
    // would be taken for a member of the component.
    for (auto it = c.begin(); it != c.end(); ++it)
        if (it.key() != "type") spec.members[it.key()] = *it;
    return spec;
}

// Declared early because the readers are mutually recursive: Expand reads children through
// ReadComponentsAndChildren and prefabs through ReadPrefabFile, and both call Expand again.
// prefabStack holds the prefab paths being expanded at this moment, outermost first.
Result<NodeSpec> Expand(const json& node, const std::string& file, const std::string& path,
                        std::vector<std::string>& prefabStack);

// Appends to whatever n already holds. For a prefab instance that means the prefab's own
// components and children come first and the instance's additions follow: a prefab with two
// children and an instance that adds one give three, the added one last. Both keys may be absent,
// but if present they must be arrays.
Result<void> ReadComponentsAndChildren(const json& node, NodeSpec& n, const std::string& file,
                                       const std::string& path, std::vector<std::string>& stack) {
    if (auto c = node.find("components"); c != node.end()) {
        if (!c->is_array()) return At(file, path + "/components", "expected an array");
        for (std::size_t i = 0; i < c->size(); ++i) {
            auto spec = ReadComponent((*c)[i], file, path + "/components/" + std::to_string(i));
            if (!spec) return std::move(spec).error();
            n.components.push_back(std::move(*spec));
        }
    }
    if (auto ch = node.find("children"); ch != node.end()) {
        if (!ch->is_array()) return At(file, path + "/children", "expected an array");
        for (std::size_t i = 0; i < ch->size(); ++i) {
            auto child = Expand((*ch)[i], file, path + "/children/" + std::to_string(i), stack);
            if (!child) return std::move(child).error();
            n.children.push_back(std::move(*child));
        }
    }
    return {};
}

// Walks child names from root, which is itself never matched by name. An empty path gives the
// root, and empty or "." steps are skipped, so "./Body//Gun" is the same as "Body/Gun". Among
// siblings with the same name the first wins. Returns null when a step has no match. The pointer
// reaches into the tree's vectors, so it holds only until children are added or moved.
NodeSpec* FindNode(NodeSpec& root, std::string_view objPath) {
    NodeSpec* n = &root;
    while (!objPath.empty() && n) {
        const auto slash = objPath.find('/');
        const std::string_view head = objPath.substr(0, slash);
        objPath = slash == std::string_view::npos ? std::string_view{} : objPath.substr(slash + 1);
        if (head.empty() || head == ".") continue;
        NodeSpec* next = nullptr;
        for (auto& ch : n->children)
            if (ch.name == head) {
                next = &ch;
                break;
            }
        n = next;
    }
    return n;
}

// Changes members of components the prefab already has; it never adds a component. Keys read
// "path:Type#index": "Body/Gun:Weapon#1" means the second Weapon on Gun under Body, and a bare
// "Weapon" means the first one on the prefab's root. Each member value given replaces the old one
// whole, with no merging inside it, and members not named keep the prefab's value.
Result<void> ApplyOverrides(const json& overrides, NodeSpec& root, const std::string& file, const std::string& path) {
    if (!overrides.is_object()) return At(file, path, "expected an object of \"path:Type\" keys");
    for (auto it = overrides.begin(); it != overrides.end(); ++it) {
        const std::string& key = it.key();
        const std::string p = path + "/" + key;
        // The last colon splits path from type, so an object name may itself contain a colon.
        const auto colon = key.rfind(':');
        const std::string objPath = colon == std::string::npos ? "" : key.substr(0, colon);
        std::string type = colon == std::string::npos ? key : key.substr(colon + 1);
        std::size_t index = 0;
        if (const auto hash = type.find('#'); hash != std::string::npos) {
            const std::string digits = type.substr(hash + 1);
            const char* end = digits.data() + digits.size();
            // from_chars stops at the first character that is no digit, so the stop pointer must
            // reach the end for the text to count: "1x" stops early and is refused. An unsigned
            // target takes no minus sign, so "-1" fails as well.
            const auto [stop, ec] = std::from_chars(digits.data(), end, index);
            // Only plain digits; a number too big for an index is refused, not wrapped or thrown.
            if (digits.empty() || digits.front() == '+' || stop != end || ec != std::errc{})
                return At(file, p, "bad component index in \"" + Clip(key) + "\"");
            type = type.substr(0, hash);
        }
        NodeSpec* target = FindNode(root, objPath);
        if (!target) return At(file, p, "the prefab has no object at \"" + Clip(objPath) + "\"");
        NodeSpec::ComponentSpec* comp = nullptr;
        std::size_t seen = 0;
        // seen grows only when the type matches, because && skips the right side otherwise. With
        // components Weapon, Health, Weapon and index 1, the first Weapon makes seen 1, Health
        // leaves it, and the second Weapon is taken.
        for (auto& c : target->components)
            if (c.type == type && seen++ == index) {
                comp = &c;
                break;
            }
        if (!comp)
            return At(file, p, "the prefab object \"" + Clip(objPath) + "\" has no component " + Clip(type) +
                                   (index ? " #" + std::to_string(index) : ""));
        if (!it->is_object()) return At(file, p, "expected an object of member values");
        for (auto m = it->begin(); m != it->end(); ++m) comp->members[m.key()] = *m;
        // Errors in overridden values point at the override.
        comp->file = file;
        // A component keeps a single source position, so from here on errors in its other members
        // are reported at this override too. Where a component is overridden in several layers,
        // the outermost is applied last and is the one named.
        comp->jsonPath = p;
    }
    return {};
}

// Checks the path, refuses cycles, fetches the parsed file from the cache and expands it. The
// cycle check needs the stack as it stood before this prefab was pushed: if A instances B and B
// instances A, the second A is found and the message reads "A -> B -> A".
Result<NodeSpec> ReadPrefabFile(const std::string& resourcePath, std::vector<std::string>& stack) {
    if (!Resources::IsSafeRelative(resourcePath))
        return Fail("prefab path \"" + Clip(resourcePath) + "\" must be relative and stay inside the assets");
    if (std::find(stack.begin(), stack.end(), resourcePath) != stack.end()) {
        std::string chain;
        for (const auto& s : stack) chain += s + " -> ";
        return Fail("a cycle of prefab instances: " + chain + resourcePath);
    }
    auto file = Resources::Find(resourcePath, {".json"});
    if (!file) return Fail("no prefab \"" + Clip(resourcePath) + "\" in the assets");
    json j;
    {
        // The lock covers lookup and parsing, so two loads cannot parse the same file into the
        // cache at once. A file that fails to parse is not stored, and the next request reads it
        // again.
        auto& cache = Cache();
        std::lock_guard lock(cache.mutex);
        auto it = cache.files.find(file->string());
        if (it == cache.files.end()) {
            auto parsed = ParseFile(*file);
            if (!parsed) return std::move(parsed).error();
            it = cache.files.emplace(file->string(), std::move(*parsed)).first;
        }
        // Copied out so the lock can end before Expand runs. Expand may come back here for a
        // nested prefab, and locking this mutex twice on one thread would be undefined. The copy
        // also stays valid if ForgetCachedFiles clears the map meanwhile.
        j = it->second;
    }
    stack.push_back(resourcePath);
    auto n = Expand(j, file->string(), "", stack);
    // Popped on failure as well, since Expand reports errors by return value. The stack then holds
    // only ancestors, so two siblings may instance the same prefab without being taken for a
    // cycle.
    stack.pop_back();
    return n;
}

// Produces the full description of one node and everything below it. path is empty for the top of
// a prefab file, so child paths come out as "/children/0", while here holds "/" for messages about
// the node itself.
Result<NodeSpec> Expand(const json& node, const std::string& file, const std::string& path,
                        std::vector<std::string>& prefabStack) {
    const std::string here = path.empty() ? "/" : path;
    if (!node.is_object()) return At(file, here, "expected an object node, got " + TypeOfJson(node));
    if (auto pf = node.find("prefab"); pf != node.end()) {
        if (!pf->is_string()) return At(file, here + "/prefab", "expected a prefab path string");
        auto base = ReadPrefabFile(pf->get<std::string>(), prefabStack);
        if (!base) {
            Error e = std::move(base).error();
            // A nested failure already names its own file; say which instance led there.
            return Fail(e.reason.find(": ") != std::string::npos && e.reason.rfind("a cycle", 0) != 0
                            ? e.message()
                            : Where(file, here + "/prefab") + ": " + e.message());
        }
        // The prefab's expanded root becomes this node, and the instance's keys are written over
        // it. Only the root takes the instance's file and path; components and children from the
        // prefab keep theirs, so their errors still point into the prefab file.
        NodeSpec n = std::move(*base);
        n.file = file;
        n.jsonPath = here;
        for (auto it = node.begin(); it != node.end(); ++it) {
            const std::string& key = it.key();
            if (key == "prefab" || key == "components" || key == "children") continue;
            if (key == "overrides") {
                auto r = ApplyOverrides(*it, n, file, path + "/overrides");
                if (!r) return std::move(r).error();
                continue;
            }
            auto common = ReadCommonKey(key, *it, n, file, path);
            if (!common) return std::move(common).error();
            if (!*common) return At(file, path + "/" + key, "unknown key \"" + Clip(key) + "\" for a prefab instance");
        }
        // Runs after the loop so that overrides see only what the prefab brought. Read earlier,
        // the instance's own components would count in the "#index" numbering.
        auto rest = ReadComponentsAndChildren(node, n, file, path, prefabStack);
        if (!rest) return std::move(rest).error();
        return n;
    }
    NodeSpec n;
    n.file = file;
    n.jsonPath = here;
    for (auto it = node.begin(); it != node.end(); ++it) {
        const std::string& key = it.key();
        if (key == "components" || key == "children") continue;
        auto common = ReadCommonKey(key, *it, n, file, path);
        if (!common) return std::move(common).error();
        if (!*common) return At(file, path + "/" + key, "unknown key \"" + Clip(key) + "\"");
    }
    auto rest = ReadComponentsAndChildren(node, n, file, path, prefabStack);
    if (!rest) return std::move(rest).error();
    return n;
}

}  // namespace

Result<NodeSpec> SceneLoader::ExpandNode(const json& node, const std::string& file, const std::string& jsonPath) {
    std::vector<std::string> stack;
    return Expand(node, file, jsonPath, stack);
}

// The scene file itself is parsed anew on each call; only the prefabs it instances come from the
// cache.
Result<std::vector<NodeSpec>> SceneLoader::ReadScene(const std::filesystem::path& file) {
    auto j = ParseFile(file);
    if (!j) return std::move(j).error();
    return ReadSceneJson(*j, file.string());
}

Result<std::vector<NodeSpec>> SceneLoader::ReadSceneText(std::string_view text, const std::string& file) {
    auto j = ParseJsonText(text, true);
    if (!j) return Fail(file + ": " + j.message());
    return ReadSceneJson(*j, file);
}

Result<std::vector<NodeSpec>> SceneLoader::ReadSceneJson(const json& scene, const std::string& f) {
    const json* j = &scene;
    if (!j->is_object()) return At(f, "/", "a scene file is an object with an \"objects\" array");
    // Extra top-level keys are refused before "objects" is looked up, so a misspelt "objects" is
    // reported by the name the author wrote.
    for (auto it = j->begin(); it != j->end(); ++it)
        if (it.key() != "objects")
            return At(f, "/" + it.key(), "unknown key \"" + Clip(it.key()) + "\" (a scene has \"objects\")");
    auto objs = j->find("objects");
    if (objs == j->end() || !objs->is_array()) return At(f, "/objects", "a scene file needs an \"objects\" array");
    std::vector<NodeSpec> nodes;
    // One stack serves all objects, because each push is matched by a pop and it is empty again
    // between them.
    std::vector<std::string> stack;
    for (std::size_t i = 0; i < objs->size(); ++i) {
        auto n = Expand((*objs)[i], f, "/objects/" + std::to_string(i), stack);
        if (!n) return std::move(n).error();
        nodes.push_back(std::move(*n));
    }
    return nodes;
}

// Affects later reads only. Node trees already expanded hold their own copies of the data.
void SceneLoader::ForgetCachedFiles() {
    auto& cache = Cache();
    std::lock_guard lock(cache.mutex);
    cache.files.clear();
}

Result<NodeSpec> SceneLoader::ReadPrefab(const std::string& resourcePath) {
    std::vector<std::string> stack;
    return ReadPrefabFile(resourcePath, stack);
}

}  // namespace engine

// ---- building ----

namespace engine {

namespace {

// Resolves the reference paths of scene data against the tree being built.
class LoaderResolver final : public RefResolver {
public:
    // Keeps a reference to the roots vector, not a copy, so the resolver must not outlive it.
    // BuildAsleep makes one per component, because relative paths start at the object that owns
    // the component.
    LoaderResolver(GameObject& self, const std::vector<GameObject*>& roots) : _self(self), _roots(roots) {}

    // Accepts two forms. An object {"prefab": "path"} with no other key gives the loaded prefab's
    // object. A string is a path, optionally followed by ":Type": "Body/Gun" gives the object and
    // "Body/Gun:Weapon" the first component on it that IsInstance accepts as a Weapon.
    Result<Object*> Resolve(const json& value) override {
        if (value.is_object()) {
            auto pf = value.find("prefab");
            if (value.size() != 1 || pf == value.end() || !pf->is_string())
                return Fail("expected a path string or {\"prefab\": \"path\"}, got " + ClipDump(value));
            GameObject* t = Resources::LoadPrefab(pf->get<std::string>());
            if (!t) return Fail("no prefab \"" + Clip(pf->get<std::string>()) + "\"");
            return static_cast<Object*>(t);
        }
        if (!value.is_string()) return Fail("expected a reference path, got " + std::string(value.type_name()));
        const std::string text = value.get<std::string>();
        const auto colon = text.rfind(':');
        const std::string path = colon == std::string::npos ? text : text.substr(0, colon);
        GameObject* g = Walk(path);
        if (!g) return Fail("no object at \"" + Clip(path) + "\"");
        if (colon == std::string::npos) return static_cast<Object*>(g);
        const std::string type = text.substr(colon + 1);
        auto info = TypeRegistry::Find(type);
        if (!info) return std::move(info).error();
        for (const auto& c : g->components())
            if ((*info)->IsInstance(*c)) return static_cast<Object*>(c.get());
        return Fail("the object at \"" + Clip(path) + "\" has no " + Clip(type));
    }

    json Describe(const Object& target) override { return DefaultRefResolver().Describe(target); }

private:
    // A leading "/" picks the start among the roots of this load by name, first match winning;
    // other paths start at the owning object. Roots that were in the scene before this load are
    // not searched, so "/Door" cannot reach an older Door. Null means no such object.
    GameObject* Walk(std::string_view path) const {
        const GameObject* from = &_self;
        if (!path.empty() && path.front() == '/') {
            // From a root object of this load.
            path.remove_prefix(1);
            const auto slash = path.find('/');
            const std::string_view head = path.substr(0, slash);
            from = nullptr;
            for (GameObject* r : _roots)
                if (r->name == head) {
                    from = r;
                    break;
                }
            path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        }
        if (!from) return nullptr;
        Transform* t = from->transform().Find(path);
        return t ? &t->gameObject() : nullptr;
    }

    GameObject& _self;
    const std::vector<GameObject*>& _roots;
};

// A component waiting for its members. spec points into the NodeSpec tree given to BuildAsleep,
// which must stay unchanged until the members are set and validated.
struct Pending {
    Component* component;
    const ClassInfo* info;
    const NodeSpec::ComponentSpec* spec;
};

// Creates one object, then its components, then its children, depth first. With no parent, scene
// must not be null. Members are not set here, only queued in out, because a reference may name an
// object that comes later. On an error the half-built object is left in place for BuildAsleep to
// remove.
Result<GameObject*> CreateTree(const NodeSpec& n, Scene* scene, Transform* parent, std::vector<Pending>& out) {
    GameObject* g = parent ? GameObject::Create(n.name, parent) : GameObject::CreateIn(*scene, n.name);
    g->tag = n.tag;
    g->layer = n.layer;
    Transform& t = g->transform();
    t.SetLocalPosition(n.position);
    t.SetLocalEulerZ(n.rotation);
    t.SetLocalScale(n.scale);
    if (!n.active) g->SetActive(false);
    for (const auto& c : n.components) {
        auto info = TypeRegistry::Find(c.type);
        if (!info) return At(c.file, c.jsonPath + "/type", info.message());
        if (!(*info)->isComponent() || !(*info)->creatable())
            return At(c.file, c.jsonPath + "/type", c.type + " is not a component that scene data can add");
        if (c.type == "Transform") return At(c.file, c.jsonPath + "/type", "every object has its transform already");
        Component* added = g->AddComponent((*info)->Create());
        out.push_back({added, *info, &c});
    }
    for (const auto& ch : n.children) {
        auto child = CreateTree(ch, scene, &t, out);
        if (!child) return std::move(child).error();
    }
    return g;
}

}  // namespace

// On success the world's load is still open and the caller must call EndLoad. On failure the load
// has been closed here, and the caller must not close it again.
Result<std::vector<GameObject*>> SceneLoader::BuildAsleep(const std::vector<NodeSpec>& nodes, Scene* scene,
                                                           Transform* parent) {
    World& world = World::Current();
    world.BeginLoad();
    std::vector<GameObject*> roots;
    std::vector<Pending> pending;
    // Destroys before EndLoad, so the load has nothing left to wake. Roots go in reverse order of
    // creation, and each takes its subtree with it.
    auto fail = [&](Error e) -> Result<std::vector<GameObject*>> {
        for (auto it = roots.rbegin(); it != roots.rend(); ++it) world.DestroyImmediate(*it);
        world.EndLoad();
        return e;
    };
    for (const auto& n : nodes) {
        // A root is noted as soon as it exists, so a failure further down still removes it.
        auto g = CreateTree(n, scene, parent, pending);
        // CreateTree makes its object before anything can fail, so a failed root exists but was
        // never returned. It is the newest, hence the last child of parent or the last root of the
        // scene. The search of roots keeps it from being listed, and destroyed, twice.
        if (!g) {
            if (parent) {
                if (parent->childCount() > 0) {
                    GameObject* last = &parent->GetChild(parent->childCount() - 1)->gameObject();
                    if (std::find(roots.begin(), roots.end(), last) == roots.end()) roots.push_back(last);
                }
            } else if (scene && scene->rootCount() > 0) {
                GameObject* last = scene->GetRootGameObjects().back().get();
                if (std::find(roots.begin(), roots.end(), last) == roots.end()) roots.push_back(last);
            }
            return fail(std::move(g).error());
        }
        roots.push_back(*g);
    }
    // Starts only when every node has been created, so the first object may refer to the last:
    // with roots A and B, a member on A can name "/B".
    for (const Pending& p : pending) {
        LoaderResolver resolver(p.component->gameObject(), roots);
        for (auto it = p.spec->members.begin(); it != p.spec->members.end(); ++it) {
            auto r = p.info->SetMember(*p.component, it.key(), *it, resolver);
            // Matches the start of the message Resolve gives when Walk finds nothing, so the two
            // texts must change together. A missing component or prefab is worded differently and
            // stays an error, even for an optional member.
            if (!r && p.info->IsOptional(it.key()) && r.error().reason.rfind("no object at", 0) == 0) {
                // An optional reference to an object this scene does not have stays empty.
                r = p.info->SetMember(*p.component, it.key(), nullptr, resolver);
            }
            if (!r) {
                // For the key "waves", an empty inner path gives "waves", "waves.count" is kept as
                // it is, and "count" becomes "waves.count".
                const Error& e = r.error();
                // Reflection names the member (and the way into it) itself; keep one copy of the name.
                const std::string inner = e.path.empty()                  ? it.key()
                                          : e.path.rfind(it.key(), 0) == 0 ? e.path
                                                                           : it.key() + "." + e.path;
                return fail(At(p.spec->file, p.spec->jsonPath + "/" + inner, e.reason));
            }
        }
    }
    // A separate pass, so that Validate runs with the members of every component already set, not
    // just its own.
    for (const Pending& p : pending)
        if (auto v = p.info->Validate(*p.component); !v) return fail(At(p.spec->file, p.spec->jsonPath, v.message()));
    return roots;
}

// EndLoad is called only on success, since BuildAsleep has already ended a load that failed.
Result<std::vector<GameObject*>> SceneLoader::Build(const std::vector<NodeSpec>& nodes, Scene* scene, Transform* parent) {
    auto built = BuildAsleep(nodes, scene, parent);
    if (built) World::Current().EndLoad();
    return built;
}

}  // namespace engine
