#pragma once
// Resources: assets loaded by path ("Prefaps/Shield", "Audios/SE_Eat", "data"), rooted at the assets
// folders. A path is always relative and may not climb out of its root; a missing path gives nothing
// and one debug line.
//
// Roots, searched in order: the folder given by --assets (or FINBITE_ASSETS), the "assets" folder next to
// the executable (or one level up, where the build writes generated assets), then the source tree's.

#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace engine {

class GameObject;

class Resources {
public:
    // Replaces the search roots (the --assets option and tests).
    static void SetRoots(std::vector<std::filesystem::path> roots);
    // Finds the roots from the executable's location and the source tree; call once at start-up.
    static void UseDefaultRoots(const std::filesystem::path& executable);
    static const std::vector<std::filesystem::path>& roots();

    // The file for `path` under the "Resources" folder of a root, trying each extension in turn.
    static std::optional<std::filesystem::path> Find(std::string_view path, std::initializer_list<std::string_view> extensions);
    // Same, for any file under the roots themselves (scenes, fonts, animation data).
    static std::optional<std::filesystem::path> FindAsset(std::string_view path);

    // A text asset ("data" reads Resources/data.txt).
    static std::optional<std::string> LoadText(std::string_view path);
    // A prefab template ("Prefaps/Shield"): built once per world, kept inactive, never updated; copy it with Instantiate.
    static GameObject* LoadPrefab(std::string_view path);
    // Forgets the templates built so far, so the next LoadPrefab builds from the file as it is now. The
    // old templates stay where they are for the copies and holders that still use them.
    static void ForgetPrefabs();

    // One call for every kind of resource, as game code writes it:
    //   Resources::Load<GameObject>("Prefaps/Shield")   a prefab template (copy it with Instantiate)
    //   Resources::Load<std::string>("data")            a text asset
    //   Resources::Load<AudioClip>("Audios/SE_Button")  a clip; Sprite likewise ("Sprites/Items/Pearl")
    // Each gives nothing (null or an empty optional) and one debug line when the path names nothing.
    template <class T>
    static auto Load(std::string_view path) {
        if constexpr (std::is_same_v<T, GameObject>)
            return LoadPrefab(path);
        else if constexpr (std::is_same_v<T, std::string>)
            return LoadText(path);
        else
            return T::Load(path);  // types with their own cache of resource paths (Sprite, AudioClip)
    }

    // True for a relative path that stays inside its root.
    static bool IsSafeRelative(std::string_view path);

    static std::optional<std::string> ReadFile(const std::filesystem::path& file);
};

}  // namespace engine
