// The game's own item, effect and spawner prefabs and the SeaItems stage, loaded from the assets as the
// game loads them.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Debug.h"
#include "engine/core/Random.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/PhysicsLayers.h"
#include "engine/scene/Resources.h"
#include "engine/scene/SceneManager.h"
#include "engine/store/Prefs.h"
#include "engine/runtime/Runtime.h"
#include "engine/time/Time.h"
#include "game/player/PlayerController.h"
#include "game/sea/Item.h"
#include "game/sea/ItemTrigger.h"
#include "game/sea/MermaidMove.h"
#include "game/sea/PearlController.h"
#include "game/sea/SpawnJellyFish.h"
#include "game/sea/SpawnStarFish.h"
#include "game/stage/SingletonRegistry.h"
#include "game/state/CommonDefine.h"
#include "tests/engine/store/TempFolder.h"

using engine::Debug;
using engine::GameObject;
using game::Item;
using game::ItemType;

namespace {

// Fixture that runs the game's real assets in a fresh engine. Settings go to a temporary folder,
// and what the engine logs is gathered so that a test can require silence.
class SeaContentTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Time::Reset();
        // The stage's spawners draw from the engine's generator: a fixed seed makes every run the same run.
        engine::Random::InitState(7);
        Debug::SetEcho(false);
        game::SingletonRegistry::ResetAll();
        game::CommonDefine::ResetEvents();
        // A fatal failure here keeps the test body from running, but TearDown still does its
        // cleaning up.
        ASSERT_TRUE(engine::Prefs::Open(_folder / "prefs.db"));
        // On Linux this link names the running executable, so the assets are found from its place
        // and not from the folder the tests are started in.
        engine::Resources::UseDefaultRoots(std::filesystem::read_symlink("/proc/self/exe"));
        _rt = std::make_unique<engine::Runtime>();
        ASSERT_TRUE(_rt->scenes.LoadBuildList());
        // Drops the lines logged during the setup, so that Complaints() reports just what a test
        // itself causes.
        Debug::TakeLines();
    }
    void TearDown() override {
        // The runtime goes first, while the registry, the events and the settings its objects may
        // use still exist. The settings file is closed here too, before the temporary folder is
        // destroyed with the fixture.
        _rt.reset();
        game::SingletonRegistry::ResetAll();
        game::CommonDefine::ResetEvents();
        engine::Prefs::Close();
        engine::Resources::SetRoots({});
        engine::Time::Reset();
        Debug::TakeLines();
        Debug::SetEcho(true);
    }
    // Returns the text of each line above Info level. Reading also empties the log, Info lines
    // included, so a second call reports just what came after the first.
    static std::vector<std::string> Complaints() {
        std::vector<std::string> out;
        for (const Debug::Line& line : Debug::TakeLines())
            if (line.level != Debug::Level::Info) out.push_back(line.text);
        return out;
    }

    finbite_test::TempFolder _folder;
    std::unique_ptr<engine::Runtime> _rt;
};

TEST_F(SeaContentTest, EveryItemPrefabIsAnItemOfItsKindThatTheMouthAndTheFishCanTouch) {
    const struct {
        const char* path;
        ItemType type;
    } items[] = {
        {"Prefaps/Items/StarFish", ItemType::StarFish},   {"Prefaps/Items/PearlWhite", ItemType::Pearl},
        {"Prefaps/Items/PearlBlack", ItemType::Pearl},    {"Prefaps/Items/JellyFish", ItemType::JellyFish},
        {"Prefaps/Items/StunBubble", ItemType::StunItem}, {"Prefaps/Items/SpeedUp", ItemType::SpeedUp},
        {"Prefaps/Items/FuryBubble", ItemType::Fury},     {"Prefaps/Items/ShieldBubble", ItemType::Shield},
        {"Prefaps/Items/Mine", ItemType::Boom},
    };
    // The layer number is looked up by name, so the project can reorder its layers without
    // breaking this test. An unknown name becomes -1 and shows up in the comparison for each
    // prefab.
    const auto layers = engine::PhysicsLayers::Project();
    ASSERT_NE(layers, nullptr);
    const int itemLayer = layers->Find("Item").value_or(-1);
    for (const auto& c : items) {
        // The checks read the loaded template itself, and nothing is placed in a world.
        const GameObject* templ = engine::Resources::LoadPrefab(c.path);
        ASSERT_NE(templ, nullptr) << c.path;
        const Item* item = templ->GetComponent<Item>();
        ASSERT_NE(item, nullptr) << c.path;
        EXPECT_EQ(item->TypeOfItem(), c.type) << c.path;
        EXPECT_EQ(templ->tag, "Item") << c.path;
        EXPECT_EQ(templ->layer, itemLayer) << c.path;
        EXPECT_NE(templ->GetComponent<engine::SpriteRenderer>(), nullptr) << c.path;
    }
    // No null checks are needed for the items from here to the mine: the loop asserted that each
    // of these paths loads and has an Item, and a failure there ends the test.
    const Item* black = engine::Resources::LoadPrefab("Prefaps/Items/PearlBlack")->GetComponent<Item>();
    EXPECT_TRUE(black->IsBlackPearl);
    // What a stun bubble, a jellyfish and a mine carry with them.
    const Item* stun = engine::Resources::LoadPrefab("Prefaps/Items/StunBubble")->GetComponent<Item>();
    EXPECT_NE(stun->GetParticleStun(), nullptr);
    EXPECT_NE(stun->GetStunImg(), nullptr);
    EXPECT_NE(stun->GetExplosionEffect(), nullptr);
    EXPECT_NE(engine::Resources::LoadPrefab("Prefaps/Items/JellyFish")->GetComponent<Item>()->GetParticleStun(), nullptr);
    const GameObject* mine = engine::Resources::LoadPrefab("Prefaps/Items/Mine");
    EXPECT_NE(mine->GetComponent<game::ItemTrigger>(), nullptr);
    EXPECT_NE(mine->GetComponent<Item>()->GetExplosionEffect(), nullptr);
    // The player's resources.
    for (const char* path : {"Prefaps/Shield", "Prefaps/StunImg", "Prefaps/TimerSprite", "Prefaps/ParticleStun",
                             "Prefaps/Explosion"})
        EXPECT_NE(engine::Resources::LoadPrefab(path), nullptr) << path;
    // The sting rides on the player and goes with it at a death, as every particle child does.
    EXPECT_NE(engine::Resources::LoadPrefab("Prefaps/Effects/JellySting")->name.find("Particle"), std::string::npos);
    // Asked last, so it covers every load above. Comparing with an empty list makes a failure
    // print the messages themselves.
    EXPECT_EQ(Complaints(), std::vector<std::string>{});
}

TEST_F(SeaContentTest, TheOysterHoldsAWhiteAndABlackPearlAndTheMermaidRidesWithHers) {
    const GameObject* oyster = engine::Resources::LoadPrefab("Prefaps/Items/Oyster");
    ASSERT_NE(oyster, nullptr);
    EXPECT_NE(oyster->GetComponent<game::PearlController>(), nullptr);
    // Find() also reaches children that are switched off, as both pearls must be: they are
    // templates and should not lie in the shell before it opens.
    const engine::Transform* white = oyster->transform().Find("PearlWhite");
    const engine::Transform* black = oyster->transform().Find("PearlBlack");
    ASSERT_NE(white, nullptr);
    ASSERT_NE(black, nullptr);
    EXPECT_FALSE(white->gameObject().activeSelf());
    EXPECT_FALSE(black->gameObject().activeSelf());

    const GameObject* mermaid = engine::Resources::LoadPrefab("Prefaps/Mermaid");
    ASSERT_NE(mermaid, nullptr);
    // The flag is the prefab's own, so a mermaid placed from it stays still until something
    // activates her.
    EXPECT_FALSE(mermaid->activeSelf()) << "off until a clear switches her on";
    const engine::Transform* pearl = mermaid->transform().Find("Pearl");
    ASSERT_NE(pearl, nullptr);
    EXPECT_FALSE(pearl->gameObject().activeSelf());
    EXPECT_EQ(pearl->GetComponent<Item>()->TypeOfItem(), ItemType::Pearl);
    EXPECT_FLOAT_EQ(pearl->GetComponent<engine::SpriteRenderer>()->color.a, 0.f) << "it fades in as it falls";
}

TEST_F(SeaContentTest, TheSeaItemsStagePlaysWithoutAComplaintAndFillsItsSea) {
    ASSERT_TRUE(engine::SceneManager::LoadScene("SeaItems"));
    // 1200 frames, written as 20 seconds of 60 frames, give the spawners time to bring their
    // items.
    _rt->StepFrames(60 * 20);
    // This covers the loading of the scene as well as the play, since the log was last emptied in
    // SetUp.
    EXPECT_EQ(Complaints(), std::vector<std::string>{});
    EXPECT_EQ(_rt->world.FindObjectsOfType<game::PearlController>().size(), 3u);
    // A lower bound, because the number depends on what the spawners have brought by now. The
    // oysters, by contrast, are part of the stage and must be exactly three.
    EXPECT_GT(_rt->world.FindObjectsOfType<Item>().size(), 10u) << "mines, and what the spawners brought";
    // The argument true includes inactive objects, so the player is found whether or not it is
    // switched on at this moment.
    EXPECT_NE(_rt->world.FindObjectOfType<game::PlayerController>(true), nullptr);
    // The two searches together show that the mermaid is in the scene but switched off: the plain
    // one skips her, the one with true finds her.
    EXPECT_EQ(_rt->world.FindObjectsOfType<game::MermaidMove>().size(), 0u) << "she waits for the clear";
    EXPECT_NE(_rt->world.FindObjectOfType<game::MermaidMove>(true), nullptr);
}

}  // namespace
