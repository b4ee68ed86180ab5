/*
 * Drives an Animator through a hand-stepped World and checks which state it is in and which sprite
 * its SpriteRenderer shows. The fixture writes PNG headers and controller JSON into a temporary
 * folder, makes that folder the Resources root and builds a fish on the data. The tests then play
 * states, step frames and read back state names, normalised time and log lines. Caches, resource
 * roots, time and the debug log are static state that outlives a test, so SetUp and TearDown reset
 * them. Taking log lines also empties the log, so a count covers what was logged since the
 * previous take.
 */
#include "engine/render/Animator.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/core/World.h"
#include "engine/render/AnimatorController.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/Resources.h"
#include "engine/time/Time.h"
#include "tests/engine/store/TempFolder.h"

using namespace engine;
using ::testing::HasSubstr;
using finbite_test::TempFolder;

namespace {

// The signature and IHDR chunk of a PNG: all the sprite loader reads.
std::string PngHeader(unsigned width, unsigned height) {
    std::string s = "\x89PNG\r\n\x1A\n";
    // Appends a number as four bytes, highest first, as PNG stores them: 64 becomes 00 00 00 40.
    auto be32 = [&](unsigned v) {
        for (int shift = 24; shift >= 0; shift -= 8) s += static_cast<char>((v >> shift) & 0xFF);
    };
    // Length of the IHDR data that follows the tag: 4 bytes of width, 4 of height and the 5 below
    // make 13.
    be32(13);
    s += "IHDR";
    be32(width);
    be32(height);
    // The length 5 is passed because the literal contains zero bytes; without it the string would
    // end at the first one and the chunk would be short.
    s += std::string("\x08\x06\x00\x00\x00", 5);
    be32(0);  // checksum: not read
    return s;
}

// Move (loops at 4 fps), Eat (one-shot back to the default), Turn (one-shot into Eat), Dead (holds),
// and a Mouth layer whose default state has no frames of its own.
constexpr const char* kFish = R"({
  "default": "Move",
  "states": [
    { "name": "Move", "fps": 4, "loop": true, "frames": ["Sprites/Move_0.png", "Sprites/Move_1.png", "Sprites/Move_2"] },
    { "name": "Eat", "fps": 8, "loop": false, "frames": ["Sprites/Eat_0.png", "Sprites/Eat_1.png"] },
    { "name": "Turn", "fps": 8, "loop": false, "next": "Eat", "frames": ["Sprites/Turn_0.png"] },
    { "name": "Dead", "fps": 8, "loop": false, "next": null, "frames": ["../Shared/Dead.png"] }
  ],
  "layers": [
    { "name": "Mouth", "default": "Closed", "states": [
      { "name": "Closed", "frames": [] },
      { "name": "Open", "fps": 4, "loop": false, "frames": ["Sprites/Mouth.png"] } ] }
  ]
})";

// Members are destroyed in reverse order, so the world and its objects go before the folder their
// data came from. TearDown runs earlier still, while the animators exist.
class AnimatorTest : public ::testing::Test {
protected:
    void SetUp() override {
        Time::Reset();
        Debug::SetEcho(false);
        for (const char* frame : {"Move_0", "Move_1", "Move_2", "Eat_0", "Eat_1", "Turn_0", "Mouth"})
            Write(std::string("Resources/Animations/Fish/Sprites/") + frame + ".png", PngHeader(64, 32));
        Write("Resources/Animations/Shared/Dead.png", PngHeader(64, 32));
        Write("Resources/Animations/Fish/Fish.json", kFish);
        // The root is the folder that holds Resources, not Resources itself.
        // "Animations/Fish/Fish" therefore leads to Resources/Animations/Fish/Fish.json under it.
        Resources::SetRoots({_dir.Path()});
        // Drops whatever was logged up to here, so a test can expect an exact number of lines.
        Debug::TakeLines();
    }
    void TearDown() override {
        // Tests reuse the same resource paths with different content. A controller or sprite kept
        // from one test would otherwise be handed to the next.
        AnimatorController::ClearCache();
        Sprite::ClearCache();
        Resources::SetRoots({});
        Time::Reset();
        Debug::SetEcho(true);
    }

    // Takes a path relative to the temporary folder. Missing parent folders are created first,
    // since writing a file does not create them, and a second write to the same path replaces the
    // content.
    void Write(const std::string& path, const std::string& bytes) {
        std::filesystem::create_directories((_dir / path).parent_path());
        finbite_test::WriteFile(_dir / path, bytes);
    }

    // A fish with a renderer and an animator on the given data.
    Animator* NewFish(const std::string& controller = "Animations/Fish/Fish") {
        GameObject* g = GameObject::Create("Fish");
        // The object stays inactive while it is put together, so the animator wakes with its path
        // already set and loads the right data on the first try.
        g->SetActive(false);
        // Each call replaces this pointer, so Shown() reports on the fish made last.
        renderer = g->AddComponent<SpriteRenderer>();
        auto* a = g->AddComponent<Animator>();
        a->controllerPath = controller;
        g->SetActive(true);
        return a;
    }

    // The name of the sprite the renderer shows ("" for none).
    std::string Shown() const { return renderer->sprite ? renderer->sprite->name() : std::string(); }

    // The default step is half a Move frame (1/4 s) and exactly one Eat frame (1/8 s). Being a
    // power of two, 0.125 adds up without rounding, so the tests can land exactly on frame
    // boundaries.
    void Frames(int n, float step = 0.125f) {
        for (int i = 0; i < n; ++i) world.Step(step);
    }

    TempFolder _dir;
    World world;
    SpriteRenderer* renderer = nullptr;
};

TEST_F(AnimatorTest, StartsInTheDefaultStateAndAdvancesFramesAtItsRate) {
    Animator* a = NewFish();
    EXPECT_EQ(a->GetCurrentStateName(), "Move");
    EXPECT_EQ(Shown(), "Move_0") << "the first frame shows before the first Update";
    EXPECT_EQ(a->layerCount(), 2u);
    // Silence here also covers two lenient cases in the data: Move_2 is listed without its
    // extension, and Closed has an empty frame list.
    EXPECT_TRUE(Debug::TakeLines().empty());

    // 4 fps: a frame every 0.25 s, wrapping after three.
    const std::vector<std::string> expected = {"Move_0", "Move_1", "Move_1", "Move_2",
                                               "Move_2", "Move_0", "Move_0", "Move_1"};
    // After step i + 1 the clock is (i + 1) * 0.125 s and the frame is that time times 4, rounded
    // down, modulo 3. Step 2 gives 0.25 s and frame 1; step 6 gives 0.75 s, which is frame 3 and
    // wraps to 0.
    for (std::size_t i = 0; i < expected.size(); ++i) {
        Frames(1);
        EXPECT_EQ(Shown(), expected[i]) << "after frame " << i + 1;
    }
    EXPECT_EQ(a->GetCurrentStateName(), "Move");
    // Eight steps make 1 s, and one round of Move is 3 / 4 = 0.75 s, so the value is about 1.33
    // rather than being cut back to 0.33.
    EXPECT_NEAR(a->GetCurrentNormalizedTime(), 1.f / 0.75f, 1e-5f) << "a loop's rounds count up";
}

TEST_F(AnimatorTest, PlayRestartsTheStateFromTheGivenNormalisedTime) {
    Animator* a = NewFish();
    // Half of Move's 0.75 s is 0.375 s; times 4 fps that is 1.5, so frame 1 shows. Layer -1 leaves
    // the layer to be found from the state's name.
    a->Play("Move", -1, 0.5f);
    EXPECT_FLOAT_EQ(a->GetCurrentNormalizedTime(), 0.5f);
    EXPECT_EQ(Shown(), "Move_1") << "the frame changes at once, not at the next Update";

    Frames(1);
    EXPECT_GT(a->GetCurrentNormalizedTime(), 0.5f);
    a->Play("Move");
    EXPECT_EQ(a->GetCurrentNormalizedTime(), 0.f) << "playing the current state starts it over";
    EXPECT_EQ(Shown(), "Move_0");

    a->Play("Eat", 0, 0.5f);
    EXPECT_TRUE(a->IsInState("Eat"));
    EXPECT_EQ(Shown(), "Eat_1");
}

TEST_F(AnimatorTest, NonLoopingStateHoldsItsLastFrameThenGoesOn) {
    Animator* a = NewFish();
    a->Play("Eat");  // 2 frames at 8 fps: 0.25 s
    Frames(1);
    EXPECT_EQ(Shown(), "Eat_1");
    EXPECT_TRUE(a->IsInState("Eat"));
    // The second step reaches 0.25 s, exactly Eat's length. Reaching the end is enough to leave
    // the state; it need not be passed.
    Frames(1);
    EXPECT_EQ(a->GetCurrentStateName(), "Move") << "no next: back to the default state";
    EXPECT_EQ(Shown(), "Move_0");

    a->Play("Turn");  // 1 frame, then Eat, then Move
    // Turn lasts one step exactly, so nothing is left over and Eat begins at time 0. The two steps
    // that follow use up Eat's 0.25 s.
    Frames(1);
    EXPECT_EQ(a->GetCurrentStateName(), "Eat");
    EXPECT_NEAR(a->GetCurrentNormalizedTime(), 0.f, 1e-5f) << "the time past Turn's end carries into Eat";
    Frames(2);
    EXPECT_EQ(a->GetCurrentStateName(), "Move");

    a->Play("Dead");
    // 1.25 s is ten times the length of Dead. The last check accepts a time held at 1 as well as
    // one that keeps growing.
    Frames(10);
    EXPECT_EQ(a->GetCurrentStateName(), "Dead") << "next: null holds the last frame";
    EXPECT_EQ(Shown(), "Dead");
    EXPECT_GE(a->GetCurrentNormalizedTime(), 1.f);
}

TEST_F(AnimatorTest, OneFrameLongStepCanPassSeveralStates) {
    Animator* a = NewFish();
    a->speed = 2.f;
    a->Play("Turn");      // 0.125 s, then Eat 0.25 s, then Move
    // The remainder has to travel through two transitions within one update: 0.4375 - 0.125 - 0.25
    // = 0.0625. With a single transition per step the animator would still be in Eat.
    Frames(1, 0.21875f);  // 0.4375 s of animation: 0.0625 s past the end of Eat
    EXPECT_EQ(a->GetCurrentStateName(), "Move");
    EXPECT_NEAR(a->GetCurrentNormalizedTime(), 0.0625f / 0.75f, 1e-5f);
}

TEST_F(AnimatorTest, UnknownStateOrWrongLayerWarnsOnceAndChangesNothing) {
    Animator* a = NewFish();
    // Moves the clock off zero (0.125 / 0.75), so a refused Play that restarted the state would be
    // noticed.
    Frames(1);
    const float before = a->GetCurrentNormalizedTime();
    // The four refusals differ: a state found nowhere, a state of layer 1 asked for on layer 0, a
    // base state asked for on layer 1, and a layer that does not exist.
    for (const auto& [state, layer] :
         std::vector<std::pair<std::string, int>>{{"Swim", -1}, {"Open", 0}, {"Eat", 1}, {"Eat", 7}}) {
        a->Play(state, layer);
        const auto lines = Debug::TakeLines();
        ASSERT_EQ(lines.size(), 1u) << state << " on layer " << layer;
        EXPECT_EQ(lines[0].level, Debug::Level::Warning);
        EXPECT_NE(lines[0].text.find(state), std::string::npos) << lines[0].text;
        EXPECT_EQ(a->GetCurrentStateName(0), "Move");
        EXPECT_EQ(a->GetCurrentStateName(1), "Closed");
        EXPECT_EQ(a->GetCurrentNormalizedTime(), before);
    }
    // HasState looks through all layers, so a state of the Mouth layer counts too.
    EXPECT_TRUE(a->HasState("Open"));
    EXPECT_FALSE(a->HasState("Swim"));
    EXPECT_EQ(a->GetCurrentStateName(5), "");
}

TEST_F(AnimatorTest, SpeedScalesAndAPausedGameFreezesAnimations) {
    Animator* a = NewFish();
    a->speed = 2.f;
    Frames(1);
    EXPECT_EQ(Shown(), "Move_1") << "0.125 s at double speed is a quarter second of animation";
    a->speed = 0.f;
    Frames(8);
    EXPECT_EQ(Shown(), "Move_1");

    a->speed = 1.f;
    Time::SetTimeScale(0.f);
    // Play still switches the state at a time scale of 0; what stands still is the clock inside
    // it.
    a->Play("Eat");
    Frames(20);
    EXPECT_EQ(a->GetCurrentStateName(), "Eat") << "scaled time: nothing moves while paused";
    EXPECT_EQ(a->GetCurrentNormalizedTime(), 0.f);
    Time::SetTimeScale(1.f);
    Frames(2);
    EXPECT_EQ(a->GetCurrentStateName(), "Move");
}

TEST_F(AnimatorTest, HighestLayerWithFramesIsShown) {
    Animator* a = NewFish();
    EXPECT_EQ(a->GetCurrentStateName(1), "Closed");
    a->Play("Open");  // finds layer 1 by name
    EXPECT_EQ(a->GetCurrentStateName(1), "Open");
    EXPECT_EQ(a->GetCurrentStateName(0), "Move") << "the base layer plays on";
    EXPECT_EQ(Shown(), "Mouth");
    EXPECT_TRUE(a->IsInState("Open"));
    EXPECT_TRUE(a->IsInState("Move"));
    Frames(2);  // Open is 0.25 s
    EXPECT_EQ(a->GetCurrentStateName(1), "Closed") << "back to its own layer's default";
    // The base layer advanced 0.25 s while it was covered, so it reappears on its second frame
    // instead of resuming at Move_0.
    EXPECT_EQ(Shown(), "Move_1");
}

TEST_F(AnimatorTest, EnablingStartsOverUnlessPlayedWhileDisabled) {
    Animator* a = NewFish();
    a->Play("Dead");
    a->gameObject().SetActive(false);
    a->gameObject().SetActive(true);
    // Waking resets to the default state, even from Dead, which would otherwise hold for good.
    EXPECT_EQ(a->GetCurrentStateName(), "Move");

    a->gameObject().SetActive(false);
    a->Play("Eat");
    a->gameObject().SetActive(true);
    EXPECT_EQ(a->GetCurrentStateName(), "Eat") << "a state chosen while disabled is kept";
}

TEST_F(AnimatorTest, ChangingTheControllerPathLoadsTheNewData) {
    // Frame paths are relative to the controller file's folder, here Animations. With no "default"
    // key, the one state present becomes the starting state.
    Write("Resources/Animations/Crab.json",
          R"({"states": [{"name": "Walk", "fps": 2, "frames": ["Fish/Sprites/Move_2.png"]}]})");
    Animator* a = NewFish();
    a->controllerPath = "Animations/Crab.json";
    // controllerPath is a plain field, so assigning it loads nothing by itself; the change is
    // noticed during the next step.
    Frames(1);
    EXPECT_EQ(a->GetCurrentStateName(), "Walk");
    EXPECT_EQ(Shown(), "Move_2");
    EXPECT_FALSE(a->HasState("Move"));

    // The same data is shared between animators.
    Animator* b = NewFish("Animations/Crab");
    // Equal pointers mean that Load returned the object the animator already holds, not a second
    // parse of the file.
    EXPECT_EQ(b->controller(), AnimatorController::Load("Animations/Crab"));
}

TEST_F(AnimatorTest, BrokenDataFailsTheLoadWithOneError) {
    // Some rules behind the cases: names must be unique across layers, because Play can find a
    // layer by state name alone. A next state must be in the same layer. Frame paths may climb
    // with "..", as Dead does, but not out of Resources; three steps up from Resources/Animations
    // do leave it.
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"not json", "{ states: "},
        {"unknown key", R"({"states": [{"name": "A", "frame": []}]})"},
        {"unknown top-level key", R"({"states": [{"name": "A"}], "speed": 2})"},
        {"no name", R"({"states": [{"fps": 4}]})"},
        {"duplicate name", R"({"states": [{"name": "A"}], "layers": [{"states": [{"name": "A"}]}]})"},
        {"next in another layer",
         R"({"states": [{"name": "A", "loop": false, "next": "B"}], "layers": [{"states": [{"name": "B"}]}]})"},
        {"unknown default", R"({"default": "Z", "states": [{"name": "A"}]})"},
        {"zero fps", R"({"states": [{"name": "A", "fps": 0}]})"},
        {"frame out of Resources", R"({"states": [{"name": "A", "frames": ["../../../x.png"]}]})"},
        {"no states", R"({"states": []})"},
        {"number beyond a double", R"({"states": [{"name": "A", "fps": 1e400}]})"},
    };
    // 5000 objects inside each other as a state: refused before anything walks it.
    const std::string deep = R"({"states": [)" + std::string(5000, '[') + std::string(5000, ']') + "]}";
    Write("Resources/Animations/Deep.json", deep);
    EXPECT_EQ(AnimatorController::Load("Animations/Deep"), nullptr);
    const auto deepLines = Debug::TakeLines();
    ASSERT_EQ(deepLines.size(), 1u);
    EXPECT_THAT(deepLines[0].text, HasSubstr("nested deeper than 256 levels"));
    for (const auto& [what, text] : cases) {
        Write("Resources/Animations/Bad.json", text);
        // The cases share one path, so the cache is emptied to make Load read the text just
        // written.
        AnimatorController::ClearCache();
        EXPECT_EQ(AnimatorController::Load("Animations/Bad"), nullptr) << what;
        const auto lines = Debug::TakeLines();
        ASSERT_EQ(lines.size(), 1u) << what;
        EXPECT_EQ(lines[0].level, Debug::Level::Error) << what;
    }

    // An animator on broken data logs once, draws nothing, and refuses Play with a warning.
    Animator* a = NewFish("Animations/Bad");
    Frames(3);
    EXPECT_EQ(Debug::TakeLines().size(), 1u) << "the failed path is not retried every frame";
    EXPECT_EQ(renderer->sprite, nullptr);
    a->Play("A");
    EXPECT_EQ(Debug::TakeLines().size(), 1u);
    EXPECT_EQ(a->GetCurrentStateName(), "");

    // Once the file is fixed, Rebind tries it again.
    Write("Resources/Animations/Bad.json",
          R"({"states": [{"name": "A", "frames": ["Fish/Sprites/Eat_1"]}]})");
    // The cache is not cleared by hand here: Rebind alone has to get from the earlier failure to
    // the new content.
    a->Rebind();
    EXPECT_EQ(a->GetCurrentStateName(), "A");
    EXPECT_EQ(Shown(), "Eat_1");
}

TEST_F(AnimatorTest, MissingFrameSpriteDoesNotFailTheData) {
    Write("Resources/Animations/Gap.json",
          R"({"states": [{"name": "A", "fps": 4, "frames": ["Nope.png", "Fish/Sprites/Eat_0"]}]})");
    Animator* a = NewFish("Animations/Gap");
    ASSERT_NE(a->controller(), nullptr);
    // Frame 0 has no sprite, so the renderer shows none, yet the frame keeps its 0.25 s. The two
    // steps below then reach frame 1.
    EXPECT_EQ(renderer->sprite, nullptr);
    Frames(2);
    EXPECT_EQ(Shown(), "Eat_0");
    EXPECT_EQ(Debug::TakeLines().size(), 1u) << "the sprite loader's line for the missing frame";
}

TEST_F(AnimatorTest, SceneDataSetsTheControllerAndSpeed) {
    GameObject* g = GameObject::Create("Fish");
    g->SetActive(false);
    renderer = g->AddComponent<SpriteRenderer>();
    auto* a = g->AddComponent<Animator>();
    // Fields are set by name before the object wakes, the same order NewFish uses.
    ASSERT_TRUE(SetMember(*a, "controllerPath", "Animations/Fish/Fish").ok());
    ASSERT_TRUE(SetMember(*a, "speed", 2.0).ok());
    g->SetActive(true);
    EXPECT_EQ(a->speed, 2.f);
    // One argument is enough: the layer and the start time fall back to their defaults.
    ASSERT_TRUE(Invoke(*a, "Play", json::array({"Eat"})).ok());
    EXPECT_EQ(Invoke(*a, "GetCurrentStateName", json::array({0})).value(), "Eat");
    EXPECT_EQ(Invoke(*a, "IsInState", json::array({"Eat"})).value(), true);
}

}  // namespace
