/*
 * Checks that method calls written as data in a scene reach live objects when a button is clicked
 * or a toggle changes. BindingsTest writes scene text into a temporary assets folder, loads it
 * through the runtime, taps with a scripted pointer, then compares what Probe recorded and which
 * errors were logged. The UITest cases build their widgets in code instead and cover copying,
 * radio groups and press tinting. The last test looks up interface types in the registry under the
 * names scene data uses.
 */
#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "UIFixture.h"
#include "engine/core/Instantiate.h"
#include "engine/core/Reflection.h"
#include "engine/scene/Resources.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UISprite.h"
#include "engine/ui/UIToggle.h"

using namespace engine;
using namespace uitest;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace uibind {

// What scene bindings call.
class Probe : public Behaviour {
public:
    static void Reflect(TypeInfo<Probe>& t);
    std::vector<std::string> calls;
    // Both arguments go into the entry, so [3, "three"] in the scene comes out as "Hit 3 three"
    // and shows that each arrived in its place.
    void Hit(int n, const std::string& what) { calls.push_back("Hit " + std::to_string(n) + " " + what); }
    void Flag() { calls.push_back("Flag"); }
    // Takes no arguments, so the toggle's state has to come from current(). A null current() is
    // recorded as "off" too; it is the "Toggle on" entry that shows the toggle was available
    // during the call.
    void ToggleChanged() {
        const UIToggle* t = UIToggle::current();
        calls.push_back(std::string("Toggle ") + (t && t->value() ? "on" : "off"));
    }
};

void Probe::Reflect(TypeInfo<Probe>& t) {
    t.Method("Hit", &Probe::Hit).Method("Flag", &Probe::Flag).Method("ToggleChanged", &Probe::ToggleChanged);
}
// kMenu relies on this registered name both as a component "type" and after the colon in binding
// targets.
FINBITE_REGISTER_COMPONENT_AS(Probe, "UITestProbe")

}  // namespace uibind

namespace {

using uibind::Probe;

// Target paths start at the object holding the binding: from UI/Play, "../Manager" is UI/Manager.
// A suffix such as ":UITestProbe" picks a component; without one the method may belong to a
// component (Flag) or to the object itself (SetActive). The tappable areas must stay apart,
// because the tests tap by position: Play covers x -260..-140, Sound x 160..240, and Broken sits
// above them at y 160..240.
const char* kMenu = R"({ "objects": [
  { "name": "UI", "components": [ { "type": "UIRoot" } ],
    "children": [
      { "name": "Camera", "components": [ { "type": "UICamera" } ] },
      { "name": "Manager", "components": [ { "type": "UITestProbe" } ] },
      { "name": "Popup" },
      { "name": "Play", "transform": { "position": [-200, 0] },
        "components": [
          { "type": "UISprite", "width": 120, "height": 60, "raycastTarget": true },
          { "type": "UIButton", "onClick": [
              { "target": "../Manager:UITestProbe", "method": "Hit", "arguments": [3, "three"] },
              { "target": "../Manager", "method": "Flag" },
              { "target": "../Popup", "method": "SetActive", "arguments": [false] } ] } ] },
      { "name": "Broken", "transform": { "position": [0, 200] },
        "components": [
          { "type": "UIWidget", "width": 80, "height": 80, "raycastTarget": true },
          { "type": "UIButton", "onClick": [
              { "target": "../Manager:UITestProbe", "method": "Hitt", "arguments": [1, "one"] },
              { "target": "../Manager:UITestProbe", "method": "Hit", "arguments": [1] },
              { "target": "../Manager:UITestProbe", "method": "Flag" } ] } ] },
      { "name": "Sound", "transform": { "position": [200, 0] },
        "components": [
          { "type": "UIWidget", "width": 80, "height": 80, "raycastTarget": true },
          { "type": "UIToggle", "value": true, "checkmark": "Check:UISprite",
            "onChange": [ { "target": "../Manager:UITestProbe", "method": "ToggleChanged" } ] } ],
        "children": [ { "name": "Check", "components": [ { "type": "UISprite" } ] } ] }
    ] }
] })";

class BindingsTest : public ::testing::Test {
protected:
    // The random suffix keeps test processes that run at the same time out of each other's folder.
    // Lines logged before the test are discarded so that Errors() starts from nothing.
    void SetUp() override {
        Debug::SetEcho(false);
        Debug::TakeLines();
        Screen::Reset();
        Input::Reset();
        std::random_device rd;
        assets = std::filesystem::temp_directory_path() / ("finbite-ui-" + std::to_string(rd()));
        std::filesystem::create_directories(assets / "Scenes");
        Resources::SetRoots({assets});
    }
    // Resources lets go of the folder before it is deleted. Passing an error_code makes a failed
    // removal harmless to the test, where the other overload would throw.
    void TearDown() override {
        input.ReleaseAll();
        Input::Reset();
        Resources::SetRoots({});
        std::error_code ec;
        std::filesystem::remove_all(assets, ec);
    }
    // The ofstream is a temporary, destroyed at the end of its statement, so the text is flushed
    // and the file closed before the scene is read. The Result is returned unchecked because one
    // test expects a failure and reads its message.
    Result<void> Load(const std::string& text) {
        std::ofstream(assets / "Scenes" / "Menu.json") << text;
        rt.scenes.SetBuildList({"Menu"});
        return rt.scenes.TryLoadNow("Menu", LoadSceneMode::Single);
    }
    // Shifts from centre-based units to pointer coordinates by half the screen: (-200, 0) becomes
    // (467, 375). Press and release each get their own frame, so the interface sees the pointer
    // held before it sees it let go.
    void Tap(float x, float y) {  // interface units, default screen
        input.PointerDown(x + 667.f, y + 375.f);
        rt.StepFrames(1);
        input.PointerUp(x + 667.f, y + 375.f);
        rt.StepFrames(1);
    }
    // Empties the whole log, not just its errors, so a second call reports only what was logged in
    // between.
    std::vector<std::string> Errors() {
        std::vector<std::string> out;
        for (const auto& l : Debug::TakeLines())
            if (l.level == Debug::Level::Error) out.push_back(l.text);
        return out;
    }

    std::filesystem::path assets;
    Runtime rt;
    ScriptedInput input;
};

TEST_F(BindingsTest, ButtonClickCallsItsBindingsWithTheirArguments) {
    ASSERT_TRUE(Load(kMenu).ok());
    Probe* probe = GameObject::Find("UI/Manager")->GetComponent<Probe>();
    GameObject* popup = GameObject::Find("UI/Popup");
    ASSERT_NE(popup, nullptr);
    // Called only to drain the log: the Broken button has already reported its two errors at load,
    // and they would fail the last check.
    Errors();

    Tap(-200, 0);
    EXPECT_THAT(probe->calls, ElementsAre("Hit 3 three", "Flag"));
    EXPECT_FALSE(popup->activeSelf());
    EXPECT_TRUE(Errors().empty());
}

TEST_F(BindingsTest, BrokenBindingsAreReportedOnceAtLoadAndTheRestStillRun) {
    ASSERT_TRUE(Load(kMenu).ok());
    const std::vector<std::string> atLoad = Errors();
    // Must stop the test on a mismatch, since the next lines index both entries.
    ASSERT_EQ(atLoad.size(), 2u);
    EXPECT_THAT(atLoad[0], HasSubstr("'Hitt'"));
    EXPECT_THAT(atLoad[0], HasSubstr("UI/Broken"));
    // Hit exists but takes two parameters, so a right name with the wrong number of arguments is
    // reported as well.
    EXPECT_THAT(atLoad[1], HasSubstr("'Hit' taking 1 arguments"));

    Probe* probe = GameObject::Find("UI/Manager")->GetComponent<Probe>();
    Tap(0, 200);
    Tap(0, 200);
    // One "Flag" per tap: the two bad bindings ahead of it neither stop the list nor log again.
    EXPECT_THAT(probe->calls, ElementsAre("Flag", "Flag"));
    EXPECT_TRUE(Errors().empty());
}

TEST_F(BindingsTest, ToggleFlipsShowsItsCheckmarkAndNotifies) {
    ASSERT_TRUE(Load(kMenu).ok());
    Probe* probe = GameObject::Find("UI/Manager")->GetComponent<Probe>();
    auto* toggle = GameObject::Find("UI/Sound")->GetComponent<UIToggle>();
    auto* check = GameObject::Find("UI/Sound/Check")->GetComponent<UISprite>();
    EXPECT_TRUE(toggle->value());
    EXPECT_FLOAT_EQ(check->alpha(), 1.f);
    EXPECT_TRUE(probe->calls.empty());  // the scene's starting value notifies nobody

    std::vector<bool> seen;
    toggle->changed.Add([&](bool v) { seen.push_back(v); });
    Tap(200, 0);
    EXPECT_FALSE(toggle->value());
    // The checkmark is hidden through its alpha; its object is not looked up again, and the same
    // pointer serves to the end.
    EXPECT_FLOAT_EQ(check->alpha(), 0.f);
    Tap(200, 0);
    EXPECT_THAT(probe->calls, ElementsAre("Toggle off", "Toggle on"));
    EXPECT_EQ(seen, (std::vector<bool>{false, true}));

    toggle->Set(true);  // no change: no notification
    // The second argument turns off notification only. The value still changes, as the checkmark's
    // alpha shows, while the call count stays at the two made by the taps.
    toggle->Set(false, false);
    EXPECT_EQ(probe->calls.size(), 2u);
    EXPECT_FLOAT_EQ(check->alpha(), 0.f);
}

TEST_F(BindingsTest, MalformedBindingFailsTheLoadAndSaysWhere) {
    const std::string bad = R"({ "objects": [ { "name": "UI", "components": [
        { "type": "UIButton", "onClick": [ { "target": ".", "metod": "Flag" } ] } ] } ] })";
    const Result<void> r = Load(bad);
    ASSERT_FALSE(r.ok());
    EXPECT_THAT(r.message(), HasSubstr("onClick[0]"));
    EXPECT_THAT(r.message(), HasSubstr("metod"));
    // A failed load leaves no half-built objects behind.
    EXPECT_EQ(GameObject::Find("UI"), nullptr);
}

TEST_F(UITest, CopiedButtonsCallTheirOwnCopy) {
    GameObject* card = Node("Card");
    auto* probe = Node("Counter", card)->AddComponent<Probe>();
    Widget("Button", card, 0, 0, 50, 50);
    auto* button = card->transform().Find("Button")->gameObject().AddComponent<UIButton>();
    EventDelegate d;
    d.target = probe;
    d.method = "Flag";
    // The target is a direct pointer here, not a path, so copying the card has to redirect it from
    // the original Counter to the copied one.
    button->onClick.push_back(d);

    GameObject* copy = Instantiate(*card, &rootObject->transform());
    // Moves the copied button to x 275..325, clear of the original at -25..25, so the tap can
    // reach only the copy.
    copy->transform().SetLocalPosition({300, 0, 0});
    Tap(Px(300, 0));
    EXPECT_EQ(copy->transform().Find("Counter")->gameObject().GetComponent<Probe>()->calls.size(), 1u);
    EXPECT_TRUE(probe->calls.empty());
}

TEST_F(UITest, RadioGroupKeepsOneOn) {
    std::vector<UIToggle*> options;
    for (int i = 0; i < 3; ++i) {
        auto* t =
            Widget("Option" + std::to_string(i), nullptr, -200.f + 200.f * static_cast<float>(i), 0, 100, 100)
                ->gameObject()
                .AddComponent<UIToggle>();
        // Sharing one group number is what makes the three exclusive. They stand at x -200, 0 and
        // 200, each 100 wide, so a tap at 200 lands on the third alone.
        t->group = 7;
        options.push_back(t);
    }
    options[0]->Set(true);
    Tap(Px(200, 0));
    EXPECT_FALSE(options[0]->value());
    EXPECT_TRUE(options[2]->value());
    Tap(Px(200, 0));  // clicking the one that is on keeps it on
    EXPECT_TRUE(options[2]->value());
    options[1]->gameObject().SetActive(false);
    options[1]->Set(true);  // inactive members count too
    EXPECT_FALSE(options[2]->value());
}

TEST_F(UITest, ButtonTintsWhilePressedKeepingAlphaAndIgnoresTapsWhenDisabled) {
    auto* sprite = Widget<UISprite>("Dash", nullptr, 0, 0, 100, 100);
    sprite->color = {1.f, 1.f, 1.f, 0.4f};
    auto* button = sprite->gameObject().AddComponent<UIButton>();
    button->pressedScale = glm::vec3(1.2f);
    // With no transition time, the full tint and scale are there after a single frame.
    button->duration = 0.f;
    int clicks = 0;
    button->clicked.Add([&] { ++clicks; });

    input.PointerDown(667.f, 375.f);
    Frames();
    EXPECT_FLOAT_EQ(sprite->color.r, button->pressedColor.r);
    EXPECT_FLOAT_EQ(sprite->color.a, 0.4f);
    EXPECT_FLOAT_EQ(sprite->transform().localScale().x, 1.2f);
    // Release must restore the colour but keep this newer alpha: 0.1 is expected afterwards, not
    // the 0.4 the sprite had when pressed.
    sprite->SetAlpha(0.1f);  // the game fades it while held
    input.PointerUp(667.f, 375.f);
    Frames();
    EXPECT_FLOAT_EQ(sprite->color.r, 1.f);
    EXPECT_FLOAT_EQ(sprite->color.a, 0.1f);
    EXPECT_FLOAT_EQ(sprite->transform().localScale().x, 1.f);
    EXPECT_EQ(clicks, 1);

    button->SetIsEnabled(false);
    Frames();
    EXPECT_FLOAT_EQ(sprite->color.r, button->disabledColor.r);
    Tap(Px(0, 0));
    EXPECT_EQ(clicks, 1);
}

}  // namespace

namespace {

TEST(UIRegistrationTest, EveryInterfaceComponentIsThereForSceneData) {
    for (const char* name :
         {"UIRoot", "UICamera", "UIWidget", "UISprite", "UILabel", "UIPanel", "UIButton", "UIToggle",
          "UIEventTrigger", "UIGrid", "UIScrollView", "UIDragScrollView", "UICenterOnChild", "UIAnchor",
          "SpringPosition", "SpringPanel", "TweenAlpha", "TweenPosition", "TweenScale"}) {
        SCOPED_TRACE(name);
        Result<const ClassInfo*> info = TypeRegistry::Find(name);
        // Ends the test at the first unregistered name, because value() below needs a successful
        // result.
        ASSERT_TRUE(info.ok()) << info.message();
        std::vector<std::string> missing;
        info.value()->CollectMissing(missing);
        // front() is evaluated only when the expectation fails, that is, when the list has an
        // entry, so an empty list is no problem here.
        EXPECT_TRUE(missing.empty()) << missing.front();
    }
    EXPECT_TRUE(TypeRegistry::FindStatic("Localization").ok());
}

}  // namespace
