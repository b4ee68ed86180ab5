// What a person reads off the screen: a fish the player may eat is drawn clearly smaller than the
// player fish, and a fish that may eat the player clearly bigger, at every player size (Small, Normal,
// Big), for every fish template with every player skin and for every fish of every stage.
//
// Sizes are measured on the art as the game draws it (SDL_image's rasteriser, the one the game uses),
// at the resting pose (the first frame of the default state), times the object's scale:
//   bulk   the square root of the opaque area: what the eye takes in as "how much fish";
//   length nose to tail tip.
// Bulk decides: an edible fish has at most 0.8 of the player's bulk (0.64 of its area), a bigger fish at
// least 1.2 (1.44 of its area), so no pair is within a fifth of each other. Length keeps the elongated
// and the tall species honest: an edible fish is never longer than the player, a bigger one never
// shorter (a long, thin barracuda the player may eat must not stretch past its nose and tail).
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Instantiate.h"
#include "engine/core/Reflection.h"
#include "engine/render/Animator.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/Resources.h"
#include "engine/scene/SceneManager.h"
#include "engine/store/Prefs.h"
#include "engine/runtime/Runtime.h"
#include "engine/time/Time.h"
#include "game/player/PlayerController.h"
#include "game/sea/Fish.h"
#include "game/stage/SingletonRegistry.h"
#include "game/state/CommonDefine.h"
#include "tests/engine/store/TempFolder.h"

using engine::Debug;
using engine::GameObject;
using game::Fish;
using game::FishSize;
using game::PlayerController;

namespace {

constexpr float kEdibleBulk = 0.8f;
constexpr float kBiggerBulk = 1.2f;
constexpr int kOpaque = 128;

// The opaque part of an image file, in its own pixels.
struct Ink {
    float length = 0.f;
    float area = 0.f;
};

Ink Measure(const std::filesystem::path& file) {
    static std::map<std::filesystem::path, Ink> cache;
    if (auto it = cache.find(file); it != cache.end()) return it->second;
    Ink ink;
    SDL_Surface* loaded = IMG_Load(file.string().c_str());
    EXPECT_NE(loaded, nullptr) << file << ": " << IMG_GetError();
    if (!loaded) return ink;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    int left = rgba->w, right = -1;
    long count = 0;
    for (int y = 0; y < rgba->h; ++y)
        for (int x = 0; x < rgba->w; ++x) {
            const auto* p = static_cast<const Uint8*>(rgba->pixels) + y * rgba->pitch + x * 4;
            if (p[3] < kOpaque) continue;
            ++count;
            left = std::min(left, x);
            right = std::max(right, x);
        }
    SDL_FreeSurface(rgba);
    ink.length = right >= left ? static_cast<float>(right - left + 1) : 0.f;
    ink.area = static_cast<float>(count);
    cache[file] = ink;
    return ink;
}

// A fish or the player as drawn, in world units.
struct Drawn {
    std::string name;
    float bulk = 0.f;
    float length = 0.f;
};

// Measured at rest: the animator is put back to the first frame of its default state (a fish caught
// mid-turn is drawn narrower for a moment).
Drawn DrawnSize(const GameObject& g, float growth = 1.f) {
    Drawn d;
    d.name = g.path();
    std::shared_ptr<const engine::Sprite> sprite;
    if (auto* a = g.GetComponent<engine::Animator>()) {
        a->Rebind();
        sprite = a->currentSprite();
    }
    if (!sprite)
        if (const auto* r = g.GetComponent<engine::SpriteRenderer>()) sprite = r->sprite;
    EXPECT_NE(sprite, nullptr) << d.name << " shows no sprite";
    if (!sprite) return d;
    const Ink ink = Measure(sprite->file());
    const glm::vec3 s = g.transform().lossyScale() * growth;
    const float ppu = sprite->pixelsPerUnit();
    d.length = ink.length / ppu * std::abs(s.x);
    d.bulk = std::sqrt(ink.area * std::abs(s.x * s.y)) / ppu;
    return d;
}

// The player at each size it grows through. A stage may start the player grown (drawn already at its
// size's scale), so the small size is measured back from the size it has.
std::vector<Drawn> PlayerSizes(const PlayerController& player) {
    const engine::ClassInfo* info = engine::ClassSlot<PlayerController>::info;
    const float normal = info->GetMember(player, "_normalSize")->get<float>();
    const float big = info->GetMember(player, "_bigSize")->get<float>();
    const FishSize now = player.SizeOfFish();
    const float grown = now == FishSize::Big ? big : now == FishSize::Normal ? normal : 1.f;
    return {DrawnSize(player.gameObject(), 1.f / grown), DrawnSize(player.gameObject(), normal / grown),
            DrawnSize(player.gameObject(), big / grown)};
}

// Every breach of the rule by `fish` against the player at each size, one line each.
void Judge(const Fish& fish, const std::vector<Drawn>& player, const std::string& skin, std::vector<std::string>& breaches) {
    const Drawn f = DrawnSize(fish.gameObject());
    const char* sizes[] = {"Small", "Normal", "Big"};
    for (int p = 0; p < 3; ++p) {
        const Drawn& me = player[static_cast<std::size_t>(p)];
        const float bulk = f.bulk / me.bulk, length = f.length / me.length;
        const bool edible = static_cast<int>(fish.SizeOfFish()) <= p;
        const bool fine = edible ? bulk <= kEdibleBulk && length <= 1.f : bulk >= kBiggerBulk && length >= 1.f;
        if (fine) continue;
        std::ostringstream line;
        line << f.name << " (" << (edible ? "edible" : "bigger") << ") against " << skin << " at " << sizes[p]
             << ": bulk " << bulk << ", length " << length;
        breaches.push_back(line.str());
    }
}

class DrawnSizeTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Time::Reset();
        Debug::SetEcho(false);
        game::SingletonRegistry::ResetAll();
        game::CommonDefine::ResetEvents();
        ASSERT_TRUE(engine::Prefs::Open(_folder / "prefs.db"));
        engine::Resources::UseDefaultRoots(std::filesystem::read_symlink("/proc/self/exe"));
        _rt = std::make_unique<engine::Runtime>();
        ASSERT_TRUE(_rt->scenes.LoadBuildList());
        Debug::TakeLines();
    }
    void TearDown() override {
        _rt.reset();
        game::SingletonRegistry::ResetAll();
        game::CommonDefine::ResetEvents();
        engine::Prefs::Close();
        engine::Resources::SetRoots({});
        engine::Time::Reset();
        Debug::TakeLines();
        Debug::SetEcho(true);
    }

    // The resource paths of every prefab in a folder of the assets ("Prefaps/Fish/Minnow", ...).
    static std::vector<std::string> PrefabsIn(const std::string& folder) {
        std::vector<std::string> out;
        for (const auto& root : engine::Resources::roots()) {
            const std::filesystem::path dir = root / "Resources" / folder;
            std::error_code ec;
            if (!std::filesystem::is_directory(dir, ec)) continue;
            for (const auto& e : std::filesystem::directory_iterator(dir))
                if (e.path().extension() == ".json") out.push_back(folder + "/" + e.path().stem().string());
        }
        std::sort(out.begin(), out.end());
        out.erase(std::unique(out.begin(), out.end()), out.end());
        return out;
    }
    // A live, awake copy of a prefab.
    GameObject* Copy(const std::string& path) {
        GameObject* templ = engine::Resources::LoadPrefab(path);
        EXPECT_NE(templ, nullptr) << path;
        if (!templ) return nullptr;
        GameObject* copy = engine::Instantiate(*templ);
        copy->SetActive(true);
        return copy;
    }

    finbite_test::TempFolder _folder;
    std::unique_ptr<engine::Runtime> _rt;
};

TEST_F(DrawnSizeTest, EveryFishTemplateAgainstEveryPlayerSkin) {
    const std::vector<std::string> fishPaths = PrefabsIn("Prefaps/Fish");
    const std::vector<std::string> skins = PrefabsIn("Prefaps/Player");
    ASSERT_GE(fishPaths.size(), 16u);
    ASSERT_GE(skins.size(), 2u);
    std::vector<std::string> breaches;
    for (const std::string& skin : skins) {
        GameObject* playerObject = Copy(skin);
        ASSERT_NE(playerObject, nullptr);
        const auto* player = playerObject->GetComponent<PlayerController>();
        ASSERT_NE(player, nullptr) << skin;
        const std::vector<Drawn> sizes = PlayerSizes(*player);
        for (const std::string& path : fishPaths) {
            GameObject* fishObject = Copy(path);
            ASSERT_NE(fishObject, nullptr);
            const Fish* fish = fishObject->GetComponent<Fish>();
            ASSERT_NE(fish, nullptr) << path;
            Judge(*fish, sizes, skin, breaches);
        }
    }
    EXPECT_TRUE(breaches.empty()) << ::testing::PrintToString(breaches);
}

TEST_F(DrawnSizeTest, EveryFishOfEveryStageAgainstThatStagesPlayer) {
    int stages = 0;
    std::vector<std::string> breaches;
    for (const std::string& name : _rt->scenes.buildList()) {
        if (name.rfind("Game_", 0) != 0 || !engine::Resources::FindAsset("Scenes/" + name + ".json")) continue;
        SCOPED_TRACE(name);
        ASSERT_TRUE(engine::SceneManager::LoadScene(name));
        _rt->StepFrames(1);  // templates switched off, first batches out
        const auto* player = _rt->world.FindObjectOfType<PlayerController>(true);
        ASSERT_NE(player, nullptr);
        const std::vector<Drawn> sizes = PlayerSizes(*player);
        const std::vector<Fish*> fish = _rt->world.FindObjectsOfType<Fish>(true);
        EXPECT_FALSE(fish.empty());
        for (const Fish* f : fish) Judge(*f, sizes, name, breaches);
        ++stages;
    }
    EXPECT_GE(stages, 2);
    EXPECT_TRUE(breaches.empty()) << ::testing::PrintToString(breaches);
}

}  // namespace
