// The player fish in the game's own stages, steered to every edge and corner of the sea: wherever it
// goes, it stays where the player sees it, never under the top bar, the goal panel, the dash button or
// an item button, at every screen shape the game allows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <glm/geometric.hpp>
#include <glm/vec4.hpp>

#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Reflection.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/Resources.h"
#include "engine/scene/SceneManager.h"
#include "engine/store/Prefs.h"
#include "engine/ui/UICamera.h"
#include "engine/ui/UIRoot.h"
#include "engine/ui/UIWidget.h"
#include "game/player/PlayerController.h"
#include "game/player/UIJoyStick.h"
#include "game/stage/GameManager.h"
#include "game/state/CommonDefine.h"
#include "game/ui/ingame/GameUIManager.h"
#include "game/ui/menus/TutorialManager.h"
#include "tests/engine/store/TempFolder.h"

namespace {

using game::CommonDefine;
using game::PlayerController;

struct Shape {
    const char* name;
    int width, height;
};
void PrintTo(const Shape& s, std::ostream* os) { *os << s.name; }

class PlayerInSightTest : public ::testing::TestWithParam<Shape> {
protected:
    void SetUp() override {
        engine::Debug::SetEcho(false);
        ASSERT_TRUE(engine::Prefs::Open(_folder / "prefs.db"));
        engine::Resources::UseDefaultRoots(std::filesystem::read_symlink("/proc/self/exe"));
        ASSERT_TRUE(engine::Screen::SetResolution(GetParam().width, GetParam().height));
        _rt = std::make_unique<engine::Runtime>();
        ASSERT_TRUE(_rt->scenes.LoadBuildList());
        engine::Random::InitState(3);
    }
    void TearDown() override {
        _rt.reset();
        engine::Prefs::Close();
        engine::Resources::SetRoots({});
        engine::Debug::TakeLines();
        engine::Debug::SetEcho(true);
    }

    // The stage in its interface scene, steered by the joystick, dropped in, the tutorial closed; the
    // fish neither grows nor dies meanwhile, so only where it swims counts.
    PlayerController& Playing(int stage) {
        CommonDefine::SetControlType(game::ControlType::JoySticks);
        CommonDefine::SetCurrentStage(stage);
        EXPECT_TRUE(engine::SceneManager::LoadScene("GameScene"));
        _rt->StepFrames(2);
        auto* player = _rt->world.FindObjectOfType<PlayerController>();
        EXPECT_NE(player, nullptr);
        const auto* gm = game::SceneSingleton<game::GameManager>::Instance();
        for (int i = 0; i < 200 && !(gm && gm->IsPlayingGame); ++i) _rt->StepFrames(1);
        if (auto* tutorial = _rt->world.FindObjectOfType<game::TutorialManager>()) tutorial->CloseTutorial();
        EXPECT_TRUE(engine::ClassSlot<PlayerController>::info->SetMember(*player, "_maximumExperience", 1.0e9f));
        player->PlayerLive = 1000000;
        _rt->StepFrames(10);
        return *player;
    }

    // Steered one way until it stops, let go, and the camera settled.
    void Steer(PlayerController& p, glm::vec2 direction, int frames) {
        game::UIJoyStick* js = p.JoyStick.get();
        ASSERT_NE(js, nullptr);
        js->joyStickPosX = direction.x;
        js->joyStickPosY = direction.y;
        _rt->StepFrames(frames);
        js->joyStickPosX = js->joyStickPosY = 0.f;
        _rt->StepFrames(120);
    }

    // A piece of the stage's interface on the screen (0 to 1 from the bottom-left): the shown widgets of
    // the object at `path` below the interface's root and below it; false when none shows.
    bool PieceOnScreen(const std::string& path, glm::vec4& rect) const {
        const engine::UIRoot* root = nullptr;
        for (const engine::UIRoot* r : _rt->world.FindObjectsOfType<engine::UIRoot>())
            if (r->transform().Find("HUD")) root = r;
        if (!root) return false;
        const engine::Transform* piece = const_cast<engine::UIRoot*>(root)->transform().Find(path);
        const auto cameras = root->gameObject().GetComponentsInChildren<engine::UICamera>();
        if (!piece || !piece->gameObject().activeInHierarchy() || cameras.empty()) return false;
        const glm::vec2 screen(engine::Screen::width(), engine::Screen::height());
        rect = {1e9f, 1e9f, -1e9f, -1e9f};
        bool any = false;
        for (const engine::UIWidget* w : piece->gameObject().GetComponentsInChildren<engine::UIWidget>()) {
            if (!w->isVisible()) continue;
            for (const glm::vec3& c : w->worldCorners()) {
                const glm::vec3 s = cameras.front()->UIToScreen(cameras.front()->InterfaceWorldToUI(c));
                rect = {std::min(rect.x, s.x / screen.x), std::min(rect.y, s.y / screen.y),
                        std::max(rect.z, s.x / screen.x), std::max(rect.w, s.y / screen.y)};
            }
            any = true;
        }
        return any;
    }

    // What hides the sea, as a player sees the screen: the top bar across the whole width down to its
    // lowest piece (the goal panel among them), and each button at the edges.
    std::vector<glm::vec4> Hidden() const {
        std::vector<glm::vec4> out;
        float barBottom = 1.f;
        glm::vec4 r;
        for (const char* bar : {"HUD/TopUI/GrowthBar", "HUD/TopUI/AbilityBar", "HUD/TopUI/LabelScore",
                                "HUD/TopUI/ButtonPause", "BonusCounter", "AttackClock"})
            if (PieceOnScreen(bar, r)) barBottom = std::min(barBottom, r.y);
        out.push_back({0.f, barBottom, 1.f, 1.f});
        for (const char* button : {"Controls/ButtonDash", "ItemButtons/BtnStun", "ItemButtons/BtnFury",
                                   "ItemButtons/BtnShield", "HUD/FrenzyLines"})
            if (PieceOnScreen(button, r)) out.push_back(r);
        return out;
    }

    // The fish's picture on the screen lies inside the screen and under no piece of the interface.
    ::testing::AssertionResult InSight(const PlayerController& p) const {
        const engine::Camera* camera = engine::Camera::main();
        const auto* sprite = p.GetComponent<engine::SpriteRenderer>();
        if (!camera || !sprite) return ::testing::AssertionFailure() << "no camera or no sprite";
        const engine::Bounds box = sprite->bounds();
        const glm::vec3 lo = camera->WorldToViewportPoint(box.min());
        const glm::vec3 hi = camera->WorldToViewportPoint(box.max());
        std::ostringstream where;
        where << "fish (" << lo.x << ", " << lo.y << ")-(" << hi.x << ", " << hi.y << ")";
        constexpr float slack = 2e-3f;
        if (lo.x < -slack || lo.y < -slack || hi.x > 1.f + slack || hi.y > 1.f + slack)
            return ::testing::AssertionFailure() << where.str() << " leaves the screen";
        const std::vector<glm::vec4> hidden = Hidden();
        if (hidden.size() < 2 || hidden.front().y >= 1.f)
            return ::testing::AssertionFailure() << "the interface was not measured";
        for (const glm::vec4& r : hidden)
            if (lo.x < r.z - slack && hi.x > r.x + slack && lo.y < r.w - slack && hi.y > r.y + slack)
                return ::testing::AssertionFailure() << where.str() << " under (" << r.x << ", " << r.y << ")-("
                                                     << r.z << ", " << r.w << ")";
        return ::testing::AssertionSuccess();
    }
    finbite_test::TempFolder _folder;
    std::unique_ptr<engine::Runtime> _rt;
};

INSTANTIATE_TEST_SUITE_P(Screens, PlayerInSightTest,
                         ::testing::Values(Shape{"Wide16x9", 1334, 750}, Shape{"LongPhone", 2436, 1125},
                                           Shape{"Tablet4x3", 2048, 1536}, Shape{"SmallestWindow", 800, 450}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_P(PlayerInSightTest, SteeredToEveryEdgeAndCornerTheFishStaysInSight) {
    PlayerController& p = Playing(1);
    // Along each edge and across each corner; each way leads off from where the one before stopped. (A
    // joystick held exactly upright steers nothing sideways or up: the stick always leans a little.)
    const struct {
        const char* name;
        glm::vec2 direction;
    } ways[] = {{"up", {0.05f, 1.f}},          {"right along the top", {1.f, 0.05f}},
                {"down the right", {0.05f, -1.f}}, {"left along the bottom", {-1.f, -0.05f}},
                {"up the left", {-0.05f, 1.f}},   {"to the bottom-right", {0.7f, -0.7f}},
                {"to the top-left", {-0.7f, 0.7f}}, {"to the top-right", {0.7f, 0.05f}},
                {"to the bottom-left", {-0.7f, -0.7f}}};
    for (const auto& way : ways) {
        const glm::vec3 from = p.transform().position();
        Steer(p, way.direction, 360);
        const glm::vec3 to = p.transform().position();
        EXPECT_GT(glm::dot(glm::vec2(to - from), way.direction), 0.f) << way.name << ": the fish did not swim";
        EXPECT_TRUE(InSight(p)) << way.name;
    }
}

// A bonus stage's goal panel joins the top bar: the fish stays below it too.
TEST_P(PlayerInSightTest, OnABonusStageTheFishStaysBelowTheGoalPanel) {
    PlayerController& p = Playing(2);
    glm::vec4 panel;
    ASSERT_TRUE(PieceOnScreen("BonusCounter", panel));
    for (glm::vec2 d : {glm::vec2(0.f, 1.f), glm::vec2(-0.7f, 0.7f), glm::vec2(0.7f, 0.7f)}) {
        Steer(p, d, 300);
        EXPECT_TRUE(InSight(p)) << d.x << ", " << d.y;
    }
}


// The interface itself is all on the screen, the frenzy lines too, at every shape: one laid out for 16:9
// shrinks to fit a narrower screen rather than losing its sides (the pause and item buttons were off a
// tablet's screen), and its top bar and goal panel stay at the top.
TEST_P(PlayerInSightTest, EveryPieceOfTheInterfaceIsWhollyOnTheScreen) {
    Playing(2);
    if (auto* hud = _rt->world.FindObjectOfType<game::GameUIManager>()) hud->UpdateFrenzyText(2, 4);
    _rt->StepFrames(2);
    glm::vec4 r;
    float highest = 0.f;
    for (const char* piece : {"HUD/TopUI/GrowthBar", "HUD/TopUI/AbilityBar", "HUD/TopUI/LabelScore",
                              "HUD/TopUI/ButtonPause", "BonusCounter", "Controls/ButtonDash", "ItemButtons",
                              "HUD/FrenzyLines"}) {
        ASSERT_TRUE(PieceOnScreen(piece, r)) << piece << " is not shown";
        EXPECT_TRUE(r.x >= -1e-3f && r.y >= -1e-3f && r.z <= 1.f + 1e-3f && r.w <= 1.f + 1e-3f)
            << piece << " (" << r.x << ", " << r.y << ")-(" << r.z << ", " << r.w << ")";
        highest = std::max(highest, r.w);
    }
    EXPECT_GT(highest, 0.95f) << "the top bar came down from the top of the screen";
}


// The frenzy word types in at the left over the sea: while its lines show, the fish keeps out from under
// them as from the buttons.
TEST_P(PlayerInSightTest, TheFishKeepsOutFromUnderTheFrenzyLines) {
    PlayerController& p = Playing(1);
    auto* hud = _rt->world.FindObjectOfType<game::GameUIManager>();
    ASSERT_NE(hud, nullptr);
    hud->UpdateFrenzyText(2, 16);
    glm::vec4 lines;
    ASSERT_TRUE(PieceOnScreen("HUD/FrenzyLines", lines));
    game::UIJoyStick* js = p.JoyStick.get();
    ASSERT_NE(js, nullptr);
    // Each way for five seconds, then let go for two, the lines kept up all along (eating and the
    // frenzy's decay would change them).
    for (glm::vec2 d : {glm::vec2(-0.7f, 0.7f), glm::vec2(-1.f, -0.05f), glm::vec2(0.05f, 1.f), glm::vec2(-1.f, 0.05f)}) {
        for (int frame = 0; frame < 420; ++frame) {
            js->joyStickPosX = frame < 300 ? d.x : 0.f;
            js->joyStickPosY = frame < 300 ? d.y : 0.f;
            hud->UpdateFrenzyText(2, 16);
            _rt->StepFrames(1);
        }
        EXPECT_TRUE(InSight(p)) << d.x << ", " << d.y;
    }
}

}  // namespace
