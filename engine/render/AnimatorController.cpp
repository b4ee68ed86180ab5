/*
 * Turns animation data files into immutable controllers and shares them through a process-wide
 * cache. Load looks in the cache, then finds, reads and parses the file and hands the JSON to
 * FromJson, which builds the base layer and the extra ones with ReadLayer, and that in turn reads
 * its states with ReadState. Problems travel up as Result errors that gain their place on the way;
 * Load logs them and returns null. Sprites are loaded only after the whole file has been accepted.
 */
#include "engine/render/AnimatorController.h"

#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <utility>

#include "engine/core/Debug.h"
#include "engine/core/JsonText.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Resources.h"

namespace engine {

namespace {

using nlohmann::json;

// Reports the first key that is not allowed, so a misspelt "lop" fails the load instead of quietly
// leaving `loop` at its default.
Result<void> OnlyKeys(const json& object, std::initializer_list<std::string_view> allowed) {
    for (const auto& [key, value] : object.items()) {
        bool known = false;
        for (std::string_view a : allowed) known = known || key == a;
        if (!known) return Fail("unknown key '" + key + "'");
    }
    return {};
}

// The resource path of a frame written relative to the data file's folder.
Result<std::string> FramePath(std::string_view folder, const std::string& frame) {
    if (frame.empty()) return Fail("empty frame path");
    const std::filesystem::path written(frame);
    if (written.is_absolute())
        return Fail("frame '" + frame + "' is absolute; frames are relative to the file");
    const std::string joined =
        (std::filesystem::path(std::string(folder)) / written).lexically_normal().generic_string();
    // Normalizing works on the text alone and leaves surplus ".." parts at the front, so looking
    // at the start is enough. From "Animations/Fish", "../Shared/x.png" becomes
    // "Animations/Shared/x.png", while "../../../x.png" becomes "../x.png" and is refused. The
    // slash in the test lets a folder named "..art" pass.
    if (joined == ".." || joined.starts_with("../")) return Fail("frame '" + frame + "' leaves Resources");
    return joined;
}

// A state as written, before `next` is resolved.
struct StateSpec {
    std::string name;
    std::vector<AnimationClip::Frame> frames;
    float fps = 12.f;
    bool loop = true;
    // Tells a missing `next` (go to the default state) from an explicit null (hold the last
    // frame); `next` is empty in both cases.
    bool hasNext = false;
    std::optional<std::string> next;  // empty with hasNext: "next": null
};

Result<StateSpec> ReadState(const json& j, std::string_view folder) {
    if (!j.is_object()) return Fail("a state is an object");
    if (auto ok = OnlyKeys(j, {"name", "frames", "fps", "loop", "next"}); !ok) return ok.error();
    StateSpec s;
    // contains() has to come first: operator[] on a const json object must not be given a missing
    // key.
    if (!j.contains("name") || !j["name"].is_string() || j["name"].get<std::string>().empty())
        return Fail("a state needs a name");
    // Errors from here on carry the state's name, so the log can say which state is wrong.
    s.name = j["name"].get<std::string>();
    if (j.contains("fps")) {
        if (!j["fps"].is_number() || !(j["fps"].get<double>() > 0.0))
            return Error{"fps must be a number above 0", s.name};
        s.fps = j["fps"].get<float>();
    }
    if (j.contains("loop")) {
        if (!j["loop"].is_boolean()) return Error{"loop must be true or false", s.name};
        s.loop = j["loop"].get<bool>();
    }
    if (j.contains("next")) {
        s.hasNext = true;
        if (j["next"].is_string())
            s.next = j["next"].get<std::string>();
        else if (!j["next"].is_null())
            return Error{"next must be a state name or null", s.name};
    }
    if (j.contains("frames")) {
        if (!j["frames"].is_array()) return Error{"frames must be a list of sprite paths", s.name};
        for (const json& f : j["frames"]) {
            if (!f.is_string()) return Error{"frames must be a list of sprite paths", s.name};
            Result<std::string> path = FramePath(folder, f.get<std::string>());
            if (!path) return Error{path.error().reason, s.name};
            s.frames.push_back({std::move(*path), nullptr});
        }
    }
    return s;
}

// Works in two passes: it reads every state first and resolves names to indices afterwards, so
// `next` and `default` may name a state written further down. `seen` is shared by the layers of
// one file, which keeps state names unique across them.
Result<AnimatorController::Layer> ReadLayer(const json& j, std::string_view folder, std::string name,
                                            std::set<std::string, std::less<>>& seen) {
    if (!j.contains("states") || !j["states"].is_array()) return Fail("a layer needs a list of states");
    AnimatorController::Layer layer;
    layer.name = std::move(name);
    std::vector<StateSpec> specs;
    for (std::size_t i = 0; i < j["states"].size(); ++i) {
        Result<StateSpec> spec = ReadState(j["states"][i], folder);
        if (!spec) return Error(spec.error()).AtIndex(i);
        if (!seen.insert(spec->name).second) return Fail("state '" + spec->name + "' is declared twice");
        specs.push_back(std::move(*spec));
    }
    if (specs.empty()) return Fail("a layer needs at least one state");
    auto indexOf = [&](const std::string& state) -> std::optional<std::size_t> {
        for (std::size_t i = 0; i < specs.size(); ++i)
            if (specs[i].name == state) return i;
        return std::nullopt;
    };
    if (j.contains("default")) {
        if (!j["default"].is_string()) return Fail("default must be a state name");
        const auto d = indexOf(j["default"].get<std::string>());
        if (!d) return Fail("default state '" + j["default"].get<std::string>() + "' is not in this layer");
        layer.defaultState = *d;
    }
    for (std::size_t i = 0; i < specs.size(); ++i) {
        StateSpec& s = specs[i];
        // The frames are moved out but the name is copied, because indexOf still searches the
        // names in specs for the states that follow.
        AnimationClip clip(s.name, std::move(s.frames), s.fps, s.loop);
        if (s.hasNext && !s.next) {
            clip.SetExit(AnimationClip::Exit::Hold);
        } else if (s.next) {
            const auto n = indexOf(*s.next);
            if (!n) return Error{"next state '" + *s.next + "' is not in this layer", s.name};
            // A looping state may have a `next` too. It must exist, but Animator::Advance never
            // follows it, since a loop does not end.
            clip.SetExit(AnimationClip::Exit::State, *n);
        } else if (i == layer.defaultState) {
            clip.SetExit(AnimationClip::Exit::Hold);  // going "back" to itself would loop a one-shot
        } else {
            // With the default at index 0, a one-shot at index 2 without `next` returns to state 0
            // when it ends.
            clip.SetExit(AnimationClip::Exit::State, layer.defaultState);
        }
        layer.states.push_back(std::move(clip));
    }
    return layer;
}

// The mutex guards the map; the controllers are const and need no lock once handed out.
// std::less<> lets Load search by string_view without building a string.
struct Cache {
    std::mutex mutex;
    std::map<std::string, std::shared_ptr<const AnimatorController>, std::less<>> controllers;
};

Cache& TheCache() {
    static Cache* c = new Cache;  // never destroyed: animators may let go of controllers during shutdown
    return *c;
}

}  // namespace

Result<std::shared_ptr<const AnimatorController>> AnimatorController::FromJson(const json& data,
                                                                               std::string_view folder) {
    if (!data.is_object()) return Fail("animation data is a JSON object");
    if (auto ok = OnlyKeys(data, {"default", "states", "layers"}); !ok) return ok.error();
    auto controller = std::make_shared<AnimatorController>();
    std::set<std::string, std::less<>> seen;

    // The top level is repacked as a layer object so that ReadLayer serves both kinds. Only keys
    // that are present are copied, so a missing "states" gets ReadLayer's own error.
    json base = json::object();
    if (data.contains("states")) base["states"] = data["states"];
    if (data.contains("default")) base["default"] = data["default"];
    Result<Layer> layer0 = ReadLayer(base, folder, "Base", seen);
    if (!layer0) return Error(layer0.error()).AtMember("states");
    controller->_layers.push_back(std::move(*layer0));

    if (data.contains("layers")) {
        const json& layers = data["layers"];
        if (!layers.is_array()) return Fail("layers must be a list");
        for (std::size_t i = 0; i < layers.size(); ++i) {
            const json& l = layers[i];
            if (!l.is_object()) return Fail("a layer is an object").AtIndex(i).AtMember("layers");
            if (auto ok = OnlyKeys(l, {"name", "default", "states"}); !ok)
                return Error(ok.error()).AtIndex(i).AtMember("layers");
            // The fallback matches the layer's number: the base layer is 0, so the first entry
            // here, i = 0, becomes "Layer 1".
            std::string name = l.contains("name") && l["name"].is_string() ? l["name"].get<std::string>()
                                                                           : "Layer " + std::to_string(i + 1);
            Result<Layer> layer = ReadLayer(l, folder, std::move(name), seen);
            if (!layer) return Error(layer.error()).AtIndex(i).AtMember("layers");
            controller->_layers.push_back(std::move(*layer));
        }
    }

    // Each sprite once, here, so playing never touches the disk.
    for (Layer& l : controller->_layers)
        for (AnimationClip& clip : l.states) clip.LoadSprites();
    // Becomes const here: from now on it is shared between animators, which keep their own playing
    // state.
    return std::shared_ptr<const AnimatorController>(std::move(controller));
}

// The lock is held for the lookup and again for the insertion, but not while reading the file and
// its sprites, so a slow load does not hold up others. Two threads may therefore build the same
// controller at once.
std::shared_ptr<const AnimatorController> AnimatorController::Load(std::string_view path) {
    Cache& cache = TheCache();
    {
        std::lock_guard lock(cache.mutex);
        if (auto it = cache.controllers.find(path); it != cache.controllers.end()) return it->second;
    }
    const std::string assetPath(path);
    const std::optional<std::filesystem::path> file =
        Resources::IsSafeRelative(path) ? Resources::Find(path, {".json", ""}) : std::nullopt;
    if (!file) {
        Debug::LogError("Animator: no animation data '" + assetPath + "'");
        return nullptr;
    }
    const std::optional<std::string> text = Resources::ReadFile(*file);
    if (!text) {
        Debug::LogError("Animator: cannot read '" + assetPath + "'");
        return nullptr;
    }
    Result<json> data = ParseJsonText(*text);
    if (!data) {
        Debug::LogError("Animator: '" + assetPath + "': " + data.message());
        return nullptr;
    }
    // Taken from the resource path, not from the file found on disk, so frame paths stay resource
    // paths: "Animations/Fish/Small_1" gives "Animations/Fish".
    const std::string folder = std::filesystem::path(assetPath).parent_path().generic_string();
    Result<std::shared_ptr<const AnimatorController>> built = FromJson(*data, folder);
    if (!built) {
        Debug::LogError("Animator: '" + assetPath + "': " + built.message());
        return nullptr;
    }
    std::lock_guard lock(cache.mutex);
    // emplace keeps an entry that another thread put in meanwhile, so both callers get the same
    // controller. The key is the path as given; two spellings of one file are cached apart.
    return cache.controllers.emplace(std::string(path), std::move(*built)).first->second;
}

// Animators hold their own reference and keep playing the old controller until Rebind or a new
// controllerPath makes them load again.
void AnimatorController::ClearCache() {
    Cache& cache = TheCache();
    std::lock_guard lock(cache.mutex);
    cache.controllers.clear();
}

std::optional<AnimatorController::StateId> AnimatorController::Find(std::string_view state) const {
    for (std::size_t l = 0; l < _layers.size(); ++l)
        for (std::size_t s = 0; s < _layers[l].states.size(); ++s)
            if (_layers[l].states[s].name() == state) return StateId{l, s};
    return std::nullopt;
}

}  // namespace engine
