/*
 * Turns relative asset paths into files by trying the roots in order, so a file in an earlier root
 * hides its namesake in a later one. The roots and the prefab templates are static state shared by
 * all callers, without locks. Replacing the roots also empties the prefab cache, because the same
 * key may then name a different file.
 */
#include "engine/scene/Resources.h"

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

#include "engine/core/Debug.h"
#include "engine/core/Ref.h"
#include "engine/core/World.h"
#include "engine/scene/SceneLoader.h"

#ifndef FINBITE_SOURCE_ASSETS
#define FINBITE_SOURCE_ASSETS ""
#endif

namespace engine {

namespace fs = std::filesystem;

namespace {
std::vector<fs::path>& Roots() {
    static std::vector<fs::path> roots;
    return roots;
}

std::map<std::string, Ref<GameObject>>& PrefabCache() {
    static std::map<std::string, Ref<GameObject>> cache;
    return cache;
}

// Stores the canonical form, so two spellings of one folder, such as "a/../b" and "b", give one
// root. A folder that is missing or cannot be examined is skipped without a message.
void AddIfDir(std::vector<fs::path>& out, const fs::path& p) {
    std::error_code ec;
    if (!p.empty() && fs::is_directory(p, ec)) {
        const fs::path canon = fs::weakly_canonical(p, ec);
        for (const auto& r : out)
            if (r == canon) return;
        out.push_back(canon);
    }
}
}  // namespace

void Resources::SetRoots(std::vector<fs::path> roots) {
    Roots().clear();
    for (auto& r : roots) AddIfDir(Roots(), r);
    PrefabCache().clear();
}

void Resources::UseDefaultRoots(const fs::path& executable) {
    std::vector<fs::path> roots;
    if (const char* env = std::getenv("FINBITE_ASSETS"); env && *env) AddIfDir(roots, env);
    std::error_code ec;
    const fs::path exeDir = fs::weakly_canonical(executable, ec).parent_path();
    AddIfDir(roots, exeDir / "assets");
    // For an executable in "out/bin", this tries "out/assets" after "out/bin/assets".
    AddIfDir(roots, exeDir.parent_path() / "assets");
    AddIfDir(roots, FINBITE_SOURCE_ASSETS);
    Roots() = std::move(roots);
    PrefabCache().clear();
}

const std::vector<fs::path>& Resources::roots() {
    // Covers lookups made before any root was set. If this folder is absent too, the list stays
    // empty, lookups give nothing and the next call tries again.
    if (Roots().empty()) AddIfDir(Roots(), FINBITE_SOURCE_ASSETS);
    return Roots();
}

bool Resources::IsSafeRelative(std::string_view path) {
    // Joining paths with operator/ drops the left side when the right side is absolute, so a
    // leading slash would discard the root. A colon is refused below for the same reason: on
    // Windows it can name a drive.
    if (path.empty() || path.front() == '/' || path.front() == '\\') return false;
    if (path.find('\\') != std::string_view::npos || path.find(':') != std::string_view::npos) return false;
    std::size_t start = 0;
    // The <= lets a trailing slash yield one last, empty part: for "a/", start becomes 2, equal to
    // the size, and the path is refused. Just a whole ".." part counts as climbing, so "a/b..c"
    // passes.
    while (start <= path.size()) {
        const auto slash = path.find('/', start);
        const std::string_view part = path.substr(start, slash == std::string_view::npos ? path.npos : slash - start);
        if (part == ".." || part.empty()) return false;
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    return true;
}

std::optional<fs::path> Resources::FindAsset(std::string_view path) {
    if (!IsSafeRelative(path)) {
        Debug::Log("refused asset path \"" + std::string(path) + "\": it must be relative and stay inside the assets");
        return std::nullopt;
    }
    std::error_code ec;
    for (const auto& root : roots()) {
        const fs::path p = root / fs::path(std::string(path));
        if (fs::is_regular_file(p, ec)) return p;
    }
    return std::nullopt;
}

std::optional<fs::path> Resources::Find(std::string_view path, std::initializer_list<std::string_view> extensions) {
    if (!IsSafeRelative(path)) {
        Debug::Log("refused resource path \"" + std::string(path) + "\": it must be relative and stay inside the assets");
        return std::nullopt;
    }
    std::error_code ec;
    // Roots are the outer loop, so root order outranks extension order: "data.json" in the first
    // root wins over "data.txt" in the second.
    for (const auto& root : roots())
        for (std::string_view ext : extensions) {
            const fs::path p = root / "Resources" / fs::path(std::string(path) + std::string(ext));
            if (fs::is_regular_file(p, ec)) return p;
        }
    return std::nullopt;
}

std::optional<std::string> Resources::ReadFile(const fs::path& file) {
    // Binary mode keeps the bytes as they are on disk, with no newline translation. An empty file
    // gives an empty string, while one that cannot be opened gives nothing.
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::optional<std::string> Resources::LoadText(std::string_view path) {
    // The empty extension comes last, so a path that already carries its extension is found as
    // well.
    auto file = Find(path, {".txt", ".json", ""});
    if (!file) {
        // Find has already said why it refused a path that leaves the assets.
        if (IsSafeRelative(path)) Debug::Log("no text resource \"" + std::string(path) + "\"");
        return std::nullopt;
    }
    return ReadFile(*file);
}

void Resources::ForgetPrefabs() { PrefabCache().clear(); }

GameObject* Resources::LoadPrefab(std::string_view path) {
    const std::string key(path);
    auto& cache = PrefabCache();
    // An entry whose Ref yields null is dropped, and the prefab is built again below.
    if (auto it = cache.find(key); it != cache.end()) {
        if (GameObject* g = it->second.get()) return g;
        cache.erase(it);
    }
    World* world = World::CurrentOrNull();
    if (!world) return nullptr;
    auto spec = SceneLoader::ReadPrefab(key);
    if (!spec) {
        Debug::Log("no prefab \"" + key + "\": " + spec.message());
        return nullptr;
    }
    auto built = SceneLoader::Build({std::move(*spec)}, nullptr, &world->assetHolder().transform());
    if (!built) {
        Debug::LogError("prefab \"" + key + "\" failed to load: " + built.message());
        return nullptr;
    }
    GameObject* g = built->front();
    // Cached only after a successful build, so a failed load is tried again on the next call.
    cache[key] = g;
    return g;
}

}  // namespace engine
