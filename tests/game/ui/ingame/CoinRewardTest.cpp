/*
 * Checks the show that flies coin sprites from a spawn point to the counter and credits a grant as
 * they land, and the label that displays the total. The fixture builds a small scene with an
 * inactive coin template; GetCoins starts a show, Run steps frames, and the tests compare the
 * saved total, the sprites in the air and the sounds and vibrations recorded in Trace. The central
 * rule is that a grant large enough to fly is credited in full exactly once, even when the show is
 * cut short or a second grant overlaps it.
 */
#include "game/ui/ingame/UICoinRewardAnimation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <glm/geometric.hpp>
#include <nlohmann/json.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Trace.h"
#include "engine/core/Transform.h"
#include "engine/runtime/Runtime.h"
#include "engine/time/Time.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UIRoot.h"
#include "engine/ui/UISprite.h"
#include "game/stage/Singleton.h"
#include "game/stage/SingletonRegistry.h"
#include "game/state/AudiosName.h"
#include "game/state/CommonDefine.h"
#include "game/state/SoundManager.h"
#include "game/ui/ingame/LabelCoin.h"
#include "tests/game/state/SavedStoreFixture.h"

using engine::GameObject;
using engine::Time;
using engine::Trace;
using game::CommonDefine;
using game::LabelCoin;
using game::UICoinRewardAnimation;

namespace {

class CoinRewardTest : public finbite_test::SavedStoreFixture {
protected:
    void SetUp() override {
        SavedStoreFixture::SetUp();
        game::SingletonRegistry::ResetAll();
        // A fixed seed makes the random burst the same on each run.
        engine::Random::InitState(11);
        Time::Reset();
        // The sound service is up before any show, as it is in the game.
        game::Singleton<game::SoundManager>::Instance();
        _root = GameObject::Create("UI");
        _root->AddComponent<engine::UIRoot>();
        _counter = GameObject::Create("Counter", &_root->transform());
        _counter->transform().SetLocalPosition({-500.f, 320.f, 0.f});
        _label = _counter->AddComponent<engine::UILabel>();
        _spawn = GameObject::Create("Spawn", &_root->transform());
        _spawn->transform().SetLocalPosition({100.f, -50.f, 0.f});
        _show = GameObject::Create("Shop", &_root->transform());
        GameObject* coin = GameObject::Create("Coin", &_show->transform());
        coin->AddComponent<engine::UISprite>();
        // The template stays inactive, which is also how Coins() tells it from the flying copies.
        coin->SetActive(false);
        _anim = _show->AddComponent<UICoinRewardAnimation>();
        _anim->_CoinPrefab = coin;
        _anim->_SpawnPos = &_spawn->transform();
        _anim->_DesiredPos = &_counter->transform();
        _rt.StepFrames(1);
        // Drops whatever the set-up recorded, so the counts in the tests belong to the show alone.
        Trace::Clear();
    }
    void TearDown() override {
        // Time is global: a test that pauses the game would otherwise leave the next one paused.
        Time::Reset();
        game::SingletonRegistry::ResetAll();
        SavedStoreFixture::TearDown();
    }

    // The coin sprites of the show now in the air (the template excluded).
    std::vector<GameObject*> Coins() const {
        std::vector<GameObject*> out;
        for (const auto& child : _show->children())
            if (child->activeSelf() && !child->IsDestroying()) out.push_back(child.get());
        return out;
    }
    // Cuts to whole frames and adds one, so 2 s becomes 121 frames and a step due exactly at the
    // end is not missed.
    void Run(float seconds) { _rt.StepFrames(static_cast<int>(seconds * 60.f) + 1); }
    // Requests for the clip (the test has no sound files behind the names).
    int Played(std::string_view name) const {
        int n = 0;
        // Peek leaves the records in place, so several clips can be counted one after another from
        // the same trace.
        for (const nlohmann::json& r : Trace::Peek(Trace::kSounds))
            if (r.at("name") == name) ++n;
        return n;
    }

    engine::Runtime _rt;
    GameObject* _root = nullptr;
    GameObject* _counter = nullptr;
    engine::UILabel* _label = nullptr;
    GameObject* _spawn = nullptr;
    GameObject* _show = nullptr;
    UICoinRewardAnimation* _anim = nullptr;
    std::vector<int> _heard;
};

TEST_F(CoinRewardTest, ThirtyFiveCoinsLandInStepsOfEightAndTheLastSetsTheExactTotal) {
    CommonDefine::SetCoin(100);
    // Added after SetCoin(100), so _heard holds only the changes the show makes.
    CommonDefine::OnCoinChange.Add([this](int v) { _heard.push_back(v); });
    int done = 0;
    _anim->GetCoins(35, [&] { ++done; });
    EXPECT_EQ(CommonDefine::Coin(), 100) << "nothing is credited before a coin lands";
    _rt.StepFrames(1);
    // 35 / 8 gives 4 whole coins; the remaining 3 get no sprite of their own.
    EXPECT_EQ(Coins().size(), 4u);

    Run(2.f);
    // Four landings add 8 each, 100 to 132, and a last change sets 100 + 35 = 135. That makes five
    // changes but four vibrations.
    EXPECT_EQ(_heard, (std::vector<int>{108, 116, 124, 132, 135}));
    EXPECT_EQ(CommonDefine::Coin(), 135);
    EXPECT_TRUE(Coins().empty());
    EXPECT_EQ(Trace::Take(Trace::kVibrations).size(), 4u) << "one tick per landing coin";
    EXPECT_EQ(Played(game::AudiosName::SFX_A5_COIN_PICKUP), 1);
    EXPECT_EQ(Played(game::AudiosName::SFX_B1_COIN_EXPLOSION), 1);
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(_show->activeSelf()) << "ShouldClose hides the show at its end";
}

TEST_F(CoinRewardTest, AThousandCoinsFlySixtySpritesAndArriveWhole) {
    _anim->GetCoins(1000, _anim->_SpawnPos.get(), nullptr, false);
    _rt.StepFrames(1);
    // At 8 a sprite 1000 would need 125 of them, so the number is capped at 60. The total below
    // shows that the cap costs nothing.
    EXPECT_EQ(Coins().size(), 60u);
    Run(2.f);
    EXPECT_EQ(CommonDefine::Coin(), 1000);
    EXPECT_EQ(Trace::Take(Trace::kVibrations).size(), 60u);
    EXPECT_TRUE(_show->activeSelf()) << "asked not to close";
}

TEST_F(CoinRewardTest, TheBurstSpringsOutAroundTheSpawnPointThenReachesTheCounter) {
    _anim->GetCoins(80, nullptr);
    _rt.StepFrames(1);
    const std::vector<GameObject*> coins = Coins();
    // 80 / 8 = 10 sprites with no remainder.
    ASSERT_EQ(coins.size(), 10u);
    for (GameObject* c : coins) EXPECT_EQ(c->transform().position(), _spawn->transform().position());

    Run(UICoinRewardAnimation::SpringSeconds + 0.1f);  // sprung and holding
    for (GameObject* c : coins) {
        // 0.8 to 1.5 of the spring radius, in half screen heights (375 units).
        const float d = glm::length(c->transform().position() - _spawn->transform().position());
        // The bounds come to 0.8 * 56.25 = 45 and 1.5 * 56.25 = about 84.4 units, with half a unit
        // of slack.
        EXPECT_GE(d, 0.8f * 0.15f * 375.f - 0.5f);
        EXPECT_LE(d, 1.5f * 0.15f * 375.f + 0.5f);
    }
    // Some coin is on its way, none has passed the counter.
    Run(0.35f);
    bool closing = false;
    // Coins() is asked again because a sprite that has landed may be gone, which would leave the
    // earlier pointers dangling.
    for (GameObject* c : Coins())
        closing |= glm::length(c->transform().position() - _counter->transform().position()) < 300.f;
    // The counter lies about 705 units from the spawn point, so being within 300 means more than
    // half the way is done. Fewer sprites than before means that some have already landed, which
    // counts too.
    EXPECT_TRUE(closing || Coins().size() < coins.size());
    Run(1.f);
    EXPECT_EQ(CommonDefine::Coin(), 80);
}

TEST_F(CoinRewardTest, CoinsLandWhileTheGameIsPaused) {
    Time::SetTimeScale(0.f);
    _anim->GetCoins(35, nullptr);
    Run(2.f);
    EXPECT_EQ(CommonDefine::Coin(), 35);
}

TEST_F(CoinRewardTest, AGrantTooSmallForOneSpriteFliesNothingAndCreditsNothing) {
    int done = 0;
    // 7 / 8 gives no whole coin, so there is no sprite and no credit, yet the callback still comes
    // once.
    _anim->GetCoins(7, [&] { ++done; });
    _rt.StepFrames(1);
    EXPECT_TRUE(Coins().empty());
    Run(2.f);
    EXPECT_EQ(CommonDefine::Coin(), 0);
    EXPECT_EQ(done, 1);
}

TEST_F(CoinRewardTest, AShowCutShortStillCreditsTheWholeGrant) {
    CommonDefine::SetCoin(20);
    _anim->GetCoins(35, nullptr);
    _show->SetActive(false);  // the show's object goes before a single coin has left
    Run(2.f);
    // 20 + 35 = 55, although no coin ever flew.
    EXPECT_EQ(CommonDefine::Coin(), 55);

    _show->SetActive(true);
    _anim->GetCoins(35, nullptr);
    Run(0.4f);  // coins in the air
    EXPECT_FALSE(Coins().empty());
    _show->SetActive(false);
    // No frame runs between switching off and this check: the rest of the grant is credited on the
    // spot, 55 + 35 = 90.
    EXPECT_EQ(CommonDefine::Coin(), 90);
    _show->SetActive(true);
    Run(2.f);
    EXPECT_TRUE(Coins().empty());
    EXPECT_EQ(CommonDefine::Coin(), 90) << "nothing is credited twice";
}

TEST_F(CoinRewardTest, ASecondGrantDuringAShowAddsToItInFull) {
    // Asked not to close, since the first show's end would otherwise switch off the object the
    // second one runs on.
    _anim->GetCoins(35, nullptr, nullptr, false);
    Run(0.4f);
    _anim->GetCoins(40, nullptr, nullptr, false);
    Run(2.f);
    EXPECT_EQ(CommonDefine::Coin(), 75);
}

// Reuses the coin scene, whose counter already carries the UILabel that LabelCoin writes to.
class LabelCoinTest : public CoinRewardTest {};

TEST_F(LabelCoinTest, ShowsTheSavedTotalAndFollowsItWhileEnabled) {
    CommonDefine::SetCoin(42);
    _counter->AddComponent<LabelCoin>();
    EXPECT_EQ(_label->text, "42");
    CommonDefine::SetCoin(50);
    EXPECT_EQ(_label->text, "50");
    _counter->SetActive(false);
    // Changed while the label is off; switching it on has to read the saved total again to reach
    // 60.
    CommonDefine::SetCoin(60);
    _counter->SetActive(true);
    EXPECT_EQ(_label->text, "60");
}

TEST_F(LabelCoinTest, EachChangeBumpsTheLabelAndASecondChangeRestartsTheBump) {
    auto* label = _counter->AddComponent<LabelCoin>();
    CommonDefine::SetCoin(8);
    _rt.StepFrames(2);
    const float swollen = _counter->transform().localScale().x;
    EXPECT_GT(swollen, 1.2f);

    CommonDefine::SetCoin(16);  // within 0.05 s of the first
    // No frame has run since SetCoin, so the change itself puts the scale back to 1 before the new
    // bump starts.
    EXPECT_FLOAT_EQ(_counter->transform().localScale().x, 1.f) << "starts again from the resting size";
    float largest = 0.f;
    // Twelve frames are 0.2 s, long enough for the bump to rise and settle back to 1.
    for (int i = 0; i < 12; ++i) {
        _rt.StepFrames(1);
        largest = std::max(largest, _counter->transform().localScale().x);
    }
    EXPECT_LE(largest, LabelCoin::BumpScale + 1e-4f) << "bumps never stack";
    EXPECT_FLOAT_EQ(_counter->transform().localScale().x, 1.f);

    // Turns off the bump alone; the text still follows the total.
    label->ShouldRunActionWhenChange = false;
    CommonDefine::SetCoin(24);
    _rt.StepFrames(2);
    EXPECT_FLOAT_EQ(_counter->transform().localScale().x, 1.f);
    EXPECT_EQ(_label->text, "24");
}

}  // namespace
