/*
 * Plays a one-stage scene with three item buttons and checks both ways to get an item: a tap,
 * which spends one of eight free uses, and a reward video, which spends none. A fake player writes
 * down what it is given, and a fake facade stands for the ad service and records the events. Taps
 * and counters are reached by name through the type registry. A video stops the game's time until
 * its answer arrives, so many checks read the time scale as well as the items.
 */
#include "game/ui/ingame/ButtonsController.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Reflection.h"
#include "engine/core/Trace.h"
#include "engine/core/Transform.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/Resources.h"
#include "engine/scene/SceneManager.h"
#include "engine/store/Prefs.h"
#include "engine/time/Time.h"
#include "engine/ui/UISprite.h"
#include "game/services/RewardVideoListener.h"
#include "game/stage/GameManager.h"
#include "game/stage/IStagePlayer.h"
#include "game/stage/IStagePlayerItems.h"
#include "game/stage/SingletonRegistry.h"
#include "game/state/CommonDefine.h"
#include "tests/engine/store/TempFolder.h"
#include "tests/game/stage/StageServiceFakes.h"

using engine::GameObject;
using game::ButtonsController;
using game::RewardType;

namespace {

// A player that records the items it is given.
class ItemsPlayer : public engine::Behaviour, public game::IStagePlayer, public game::IStagePlayerItems {
public:
    // Empty because a scene has nothing to set on it; the type still has to be registered for
    // kStage to name it.
    static void Reflect(engine::TypeInfo<ItemsPlayer>&) {}
    std::vector<std::string> given;
    void Revive() override { gameObject().SetActive(true); }
    void Clear() override {}
    bool ShowMermaid() override { return false; }
    game::FishSize SizeOfFish() const override { return game::FishSize::Small; }
    void GetItemStunAll(GameObject* particleStun, GameObject* explosionEffect, bool shouldCreateStunImg) override {
        // Both prefabs and the flag are folded into one string, with "-" for a null object, so one
        // comparison covers every argument. A full call gives "stun ParticleStun Explosion
        // marked".
        given.push_back(std::string("stun ") + (particleStun ? particleStun->name : "-") + " " +
                        (explosionEffect ? explosionEffect->name : "-") + (shouldCreateStunImg ? " marked" : ""));
    }
    void GetShield() override { given.push_back("shield"); }
    void GetFurryBubble() override { given.push_back("fury"); }
};

}  // namespace

// The recording facade is registered once for this program, beside the HUD's tests.
FINBITE_REGISTER_COMPONENT(ItemsPlayer)

namespace {

// The stage with its manager, the player and the three buttons. The stun button carries a count badge
// (a third sprite); the shield button has only its picture and icon.
constexpr const char* kStage = R"({"objects": [
  {"name": "GameManager", "components": [{"type": "GameManager", "_playerController": "/Player:ItemsPlayer"}]},
  {"name": "Player", "tag": "Player", "components": [{"type": "ItemsPlayer"}]},
  {"name": "UI", "components": [{"type": "UIRoot"}], "children": [
    {"name": "Items", "components": [{"type": "ButtonsController",
      "_btnStun": "/UI/Items/BtnStun", "_btnFurry": "/UI/Items/BtnFury", "_btnShield": "/UI/Items/BtnShield"}],
     "children": [
      {"name": "BtnStun", "active": false, "components": [{"type": "UISprite"}], "children": [
        {"name": "Icon", "components": [{"type": "UISprite"}]},
        {"name": "Badge", "components": [{"type": "UISprite"}], "children": [{"name": "Count", "components": [{"type": "UILabel"}]}]}]},
      {"name": "BtnFury", "components": [{"type": "UISprite"}], "children": [
        {"name": "Icon", "components": [{"type": "UISprite"}]},
        {"name": "Badge", "components": [{"type": "UISprite"}]}]},
      {"name": "BtnShield", "components": [{"type": "UISprite"}], "children": [
        {"name": "Icon", "components": [{"type": "UISprite"}]}]}]}]}]})";

// Each test starts one frame into stage Game_1, with fresh preferences and the facade already in
// the world. The singletons, events, time and traces are shared by the program, so they are reset
// on both sides of a test.
class ButtonsControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Time::Reset();
        engine::Debug::SetEcho(false);
        game::SingletonRegistry::ResetAll();
        game::CommonDefine::ResetEvents();
        ASSERT_TRUE(engine::Prefs::Open(_folder / "prefs.db"));
        engine::Resources::SetRoots({_folder.Path()});
        Write("Resources/Prefaps/ParticleStun.json", R"({"name": "ParticleStun"})");
        Write("Resources/Prefaps/Explosion.json", R"({"name": "Explosion"})");
        Write("Scenes/Game_1.json", kStage);
        _rt->scenes.SetBuildList({"Game_1"});
        // A fixed seed, so that chance, such as which button pulses and when, falls the same way
        // in every run.
        engine::Random::InitState(7);
        GameObject* services = GameObject::Create("AdsvertMachine");
        // Loading Game_1 would otherwise destroy the services object, and _facade would point at
        // nothing.
        _rt->world.DontDestroyOnLoad(*services);
        _facade = services->AddComponent<finbite_test::FakeFacade>();
        ASSERT_TRUE(engine::SceneManager::LoadScene("Game_1"));
        _rt->StepFrames(1);
        // Drops what loading the stage recorded, so the tests count only their own sounds and
        // messages.
        engine::Trace::Clear();
    }
    void TearDown() override {
        // The runtime goes first, so its objects are torn down while the preferences and resource
        // roots are still in place.
        _rt.reset();
        game::SingletonRegistry::ResetAll();
        game::CommonDefine::ResetEvents();
        engine::Prefs::Close();
        engine::Resources::SetRoots({});
        engine::Time::Reset();
        engine::Trace::Clear();
        engine::Debug::TakeLines();
        engine::Debug::SetEcho(true);
    }
    void Write(const std::string& relative, const std::string& text) {
        std::filesystem::create_directories((_folder / relative).parent_path());
        finbite_test::WriteFile(_folder / relative, text);
    }
    ButtonsController& Buttons() const { return *_rt->world.FindObjectOfType<ButtonsController>(true); }
    ItemsPlayer& Player() const { return *_rt->world.FindObjectOfType<ItemsPlayer>(true); }
    // Paths start at the object that holds the ButtonsController, as in "BtnStun/Badge".
    GameObject& At(const std::string& path) const {
        engine::Transform* t = Buttons().transform().Find(path);
        EXPECT_NE(t, nullptr) << path;
        return t->gameObject();
    }
    std::vector<game::RewardVideoListener*> Listeners() const {
        std::vector<game::RewardVideoListener*> out;
        for (auto* l : Buttons().gameObject().GetComponents<game::RewardVideoListener>())
            if (!l->IsDestroying()) out.push_back(l);
        return out;
    }
    int ButtonSounds() const {
        int n = 0;
        // Take empties the channel, so each call counts the sounds since the last one; a match
        // adds one.
        for (const nlohmann::json& r : engine::Trace::Take(engine::Trace::kSounds)) n += r.at("name") == "SE_Button";
        return n;
    }

    finbite_test::TempFolder _folder;
    std::unique_ptr<engine::Runtime> _rt = std::make_unique<engine::Runtime>();
    // Owned by the world, not by the fixture: it is not to be used once its object is destroyed.
    finbite_test::FakeFacade* _facade = nullptr;
};

TEST_F(ButtonsControllerTest, EachButtonGivesItsItemEightTimesThenGoesAwayForTheRestOfTheStage) {
    const struct {
        const char* tap;
        const char* button;
        const char* counter;
        const char* given;
        const char* event;
    } cases[] = {
        {"ItemStunTouched", "BtnStun", "TimeUsedStun", "stun ParticleStun Explosion marked", "Item_StunTouched"},
        {"ItemFurryTouched", "BtnFury", "TimeUsedFurry", "fury", "Item_FurryTouched"},
        {"ItemShieldTouched", "BtnShield", "TimeUsedShield", "shield", "Item_ShieldTouched"},
    };
    ButtonsController& buttons = Buttons();
    auto info = *engine::TypeRegistry::Of(static_cast<engine::Object&>(buttons));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tap);
        Player().given.clear();
        _facade->events.clear();
        for (int use = 1; use <= 8; ++use) {
            // Checked before each tap, the eighth included: the button goes away after its last
            // use, not ahead of it.
            EXPECT_TRUE(At(c.button).activeSelf()) << "before use " << use;
            ASSERT_TRUE(info->Invoke(buttons, c.tap));
        }
        EXPECT_FALSE(At(c.button).activeSelf());
        EXPECT_EQ(Player().given, std::vector<std::string>(8, c.given));
        EXPECT_EQ(_facade->events, std::vector<std::string>(8, c.event));
        // Reading empties the sound trace, so each button is held to its own eight.
        EXPECT_EQ(ButtonSounds(), 8);
        EXPECT_EQ(info->GetMember(buttons, c.counter)->get<int>(), 8);
    }
    // A continue brings none of them back.
    auto* stage = _rt->world.FindObjectOfType<game::GameManager>();
    // Game over and revive are what a continue does; the half second after them gives the
    // controller time to bring a button back by mistake.
    stage->GameOver();
    stage->RevivePlayer();
    _rt->StepFrames(30);
    for (const char* b : {"BtnStun", "BtnFury", "BtnShield"}) EXPECT_FALSE(At(b).activeSelf()) << b;
}

TEST_F(ButtonsControllerTest, TheButtonsShowOnEveryStageAndOnlyAThirdSpriteIsHidden) {
    // The scene has BtnStun inactive, so seeing it here means it was switched on when the stage
    // started.
    for (const char* b : {"BtnStun", "BtnFury", "BtnShield"}) EXPECT_TRUE(At(b).activeSelf()) << b;
    // A button's own picture is the first sprite and the icon the second, so the badge is the
    // third and is hidden.
    EXPECT_FALSE(At("BtnStun/Badge").activeSelf());
    EXPECT_FALSE(At("BtnFury/Badge").activeSelf());
    EXPECT_TRUE(At("BtnStun/Icon").activeSelf());
    EXPECT_TRUE(At("BtnShield/Icon").activeSelf()) << "a button with two sprites keeps both";
    EXPECT_TRUE(At("BtnShield").GetComponent<engine::UISprite>()->enabled());
}

TEST_F(ButtonsControllerTest, NowAndThenOneButtonPulsesSixTimesAndEndsAtItsOwnScaleAndNothingPulsesWhilePaused) {
    const char* names[] = {"BtnStun", "BtnFury", "BtnShield"};
    const auto scaleOf = [&](const char* b) { return At(b).transform().localScale().x; };
    const auto pulsing = [&]() -> const char* {
        // The margin over 1 keeps rounding in the scale from counting as a pulse.
        for (const char* b : names)
            if (scaleOf(b) > 1.001f) return b;
        return nullptr;
    };
    // Nothing before three seconds.
    for (int f = 0; f < 3 * 60 - 2; ++f) {
        _rt->StepFrames(1);
        ASSERT_EQ(pulsing(), nullptr) << "frame " << f;
    }
    // One button within eight seconds, never more than 1.1 times its scale, back to it 2.4 s later.
    const char* first = nullptr;
    float largest = 1.f;
    for (int f = 0; f < 6 * 60 && !first; ++f) {
        _rt->StepFrames(1);
        first = pulsing();
    }
    ASSERT_NE(first, nullptr);
    int lastPulsingFrame = 0;
    // 2.4 s is 144 frames, counted from the first frame seen to pulse. Going on to 150 leaves a
    // few frames in which the button must be back at rest.
    for (int f = 1; f <= 150; ++f) {
        _rt->StepFrames(1);
        if (scaleOf(first) > 1.001f) lastPulsingFrame = f;
        largest = std::max(largest, scaleOf(first));
        for (const char* b : names)
            if (b != first) {
                // Only one button may pulse at a time, so the other two are held to their own
                // scale on each frame.
                EXPECT_FLOAT_EQ(scaleOf(b), 1.f) << b;
            }
    }
    EXPECT_NEAR(largest, 1.1f, 0.005f);
    EXPECT_NEAR(lastPulsingFrame, 144, 3) << "2.4 s of pulse";
    EXPECT_FLOAT_EQ(scaleOf(first), 1.f);

    // Paused, the loop waits: nothing pulses however long the pause.
    engine::Time::SetTimeScale(0.f);
    // 720 frames would be twelve seconds of play, longer than the whole search for the first
    // pulse, so a wait that ignored the time scale would show itself.
    for (int f = 0; f < 12 * 60; ++f) {
        _rt->StepFrames(1);
        ASSERT_EQ(pulsing(), nullptr);
    }
    engine::Time::SetTimeScale(1.f);
    bool again = false;
    for (int f = 0; f < 10 * 60 && !again; ++f) {
        _rt->StepFrames(1);
        again = pulsing() != nullptr;
    }
    EXPECT_TRUE(again);
}

// ---- the video route ----

TEST_F(ButtonsControllerTest, AWatchedVideoGivesItsItemWithoutSpendingAFreeUseAndAnUnfinishedOneGivesNothing) {
    const struct {
        RewardType type;
        const char* tap;
        const char* button;
        const char* counter;
        const char* given;
    } cases[] = {
        {RewardType::ItemStun, "ItemStunTouched", "BtnStun", "TimeUsedStun", "stun ParticleStun Explosion marked"},
        {RewardType::ItemFurry, "ItemFurryTouched", "BtnFury", "TimeUsedFurry", "fury"},
        {RewardType::ItemShield, "ItemShieldTouched", "BtnShield", "TimeUsedShield", "shield"},
    };
    ButtonsController& buttons = Buttons();
    auto info = *engine::TypeRegistry::Of(static_cast<engine::Object&>(buttons));
    _facade->videoReady = true;
    for (const auto& c : cases) {
        const std::string name = game::NameOf(c.type);
        SCOPED_TRACE(name);
        // Seven of the eight free uses first.
        for (int use = 0; use < 7; ++use) ASSERT_TRUE(info->Invoke(buttons, c.tap));
        Player().given.clear();
        _facade->events.clear();

        buttons.AdRewardVideo(c.type);
        // The game waits for the video.
        EXPECT_FLOAT_EQ(engine::Time::timeScale(), 0.f);
        ASSERT_EQ(Listeners().size(), 1u);
        EXPECT_EQ(Listeners()[0]->TypeReward(), c.type);
        EXPECT_EQ(_facade->events, std::vector<std::string>{"ItemTouched/ShowVideo_" + name + "=1"});
        EXPECT_TRUE(Player().given.empty()) << "nothing before the video's end";

        _facade->Finish(true);
        EXPECT_EQ(Player().given, std::vector<std::string>{c.given});
        EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1.f);
        // Checked with no frame run since the answer, so the listener has to be on its way out
        // already.
        EXPECT_TRUE(Listeners().empty());
        EXPECT_EQ(_facade->events.back(), "ItemTouched/Rewared_Sucess" + name + "=1");
        EXPECT_EQ(info->GetMember(buttons, c.counter)->get<int>(), 7) << "the video is a gift";
        EXPECT_TRUE(At(c.button).activeSelf());

        // A video closed before its end gives nothing and starts the game again all the same.
        buttons.AdRewardVideo(c.type);
        _facade->Finish(false);
        // Still the one item from the finished video; the closed one added nothing.
        EXPECT_EQ(Player().given.size(), 1u);
        EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1.f);
        EXPECT_EQ(_facade->events.back(), "ItemTouched/Rewared_Failed" + name + "=1");
        _rt->StepFrames(1);
        EXPECT_TRUE(Listeners().empty());

        // The eighth tap is still the one that hides the button.
        ASSERT_TRUE(info->Invoke(buttons, c.tap));
        EXPECT_FALSE(At(c.button).activeSelf());
        // And a used-up button's item still comes by video.
        buttons.AdRewardVideo(c.type);
        _facade->Finish(true);
        EXPECT_EQ(Player().given.back(), c.given);
        // The counter stays at 8: a video's item is not counted after the free uses are gone
        // either.
        EXPECT_EQ(info->GetMember(buttons, c.counter)->get<int>(), 8);
    }
    EXPECT_TRUE(Listeners().empty());
}

TEST_F(ButtonsControllerTest, WithNoVideoToShowThePlayerIsToldAndTheGameGoesOn) {
    // The order matters: the second round destroys the facade's object, so _facade is read only in
    // the first.
    for (bool withFacade : {true, false}) {
        SCOPED_TRACE(withFacade ? "no video ready" : "no ad service");
        if (!withFacade) _rt->world.DestroyImmediate(&_facade->gameObject());
        else _facade->events.clear();
        engine::Trace::Clear();
        Buttons().AdRewardVideo(RewardType::ItemFurry);
        // The clock must still run: with no video there would be no answer to start it again.
        EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1.f);
        EXPECT_TRUE(Listeners().empty());
        EXPECT_TRUE(Player().given.empty());
        const std::vector<nlohmann::json> boxes = engine::Trace::Take(engine::Trace::kMessages);
        // Exactly one message in each round, with the same words whether the service has no video
        // or does not exist.
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].at("title"), "Notice");
        EXPECT_EQ(boxes[0].at("text"), "Video unavailable! Please check your connection!");
        if (withFacade) {
            EXPECT_EQ(_facade->videoRequests, 1);
            EXPECT_EQ(_facade->events, std::vector<std::string>{"ItemTouched/FailShowVideo_ItemFurry=1"});
        }
    }
}

TEST_F(ButtonsControllerTest, ASecondRequestDuringAVideoTakesItOverAndTheOneAnswerGivesOneItem) {
    _facade->videoReady = true;
    Buttons().AdRewardVideo(RewardType::ItemStun);
    // The second request changes what the waiting listener is for and does not add another. The
    // single answer then gives a shield and no stun.
    Buttons().AdRewardVideo(RewardType::ItemShield);
    ASSERT_EQ(Listeners().size(), 1u);
    _facade->Finish(true);
    EXPECT_EQ(Player().given, std::vector<std::string>{"shield"});
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1.f);
    // A late answer with nothing asked for gives nothing and leaves the game as it is.
    engine::Time::SetTimeScale(0.5f);
    Buttons().Reward(true);
    EXPECT_EQ(Player().given.size(), 1u);
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 0.5f);
    // Only items come by video.
    Buttons().AdRewardVideo(RewardType::Normal);
    // Still the two requests from the start of the test: a reward that is not an item is turned
    // away before the facade is asked.
    EXPECT_EQ(_facade->videoRequests, 2);
}

}  // namespace
