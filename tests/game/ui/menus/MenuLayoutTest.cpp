// The menu screens as a player sees them on the four reference screen shapes: every control on the
// screen and clear of the others, every text large enough to read in the smallest window, and every
// control within reach of the keys.

#include <string>
#include <vector>

#include <glm/common.hpp>

#include "engine/render/Screen.h"
#include "engine/ui/Localization.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIKeyNavigation.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UISprite.h"
#include "engine/ui/UIToggle.h"
#include "engine/ui/UIWidget.h"
#include "game/ui/menus/SelectManager.h"
#include "game/ui/menus/TitleManager.h"
#include "game/ui/menus/UIShopManager.h"
#include "tests/game/ui/menus/MenuSceneFixture.h"

using engine::GameObject;
using game::CommonDefine;

namespace {

// Loads the title and the stage select at several resolutions and languages and measures what is
// on show. Widget corners are turned into pixel rectangles, which are compared with the screen's
// edges and with one another; label sizes are worked out for the smallest window instead of being
// measured in it. The resolution is global state, so it is set before a scene is loaded and put
// back after each test. The shop lives in the kept global interface and outlasts scene loads, so a
// loop that opens it must also close it.
struct Shape {
    const char* name;
    int width, height;
};
constexpr Shape kShapes[] = {
    {"16:9", 1920, 1080}, {"reference", 1334, 750}, {"long phone", 2436, 1125}, {"tablet", 2048, 1536}};

// A screen rectangle: min and max corners in pixels.
struct Rect {
    glm::vec2 lo, hi;
    // The margin lets neighbours touch or share up to one pixel, which rounding can cause. With
    // one control ending at x = 100, another starting at 99 passes, since 99 + 1 < 100 is false,
    // while one starting at 98.5 counts as an overlap if they also meet in y.
    bool Overlaps(const Rect& o, float margin = 1.f) const {
        return lo.x + margin < o.hi.x && o.lo.x + margin < hi.x && lo.y + margin < o.hi.y && o.lo.y + margin < hi.y;
    }
};

class MenuLayoutTest : public finbite_test::MenuSceneFixture {
protected:
    void TearDown() override {
        // The shared tear-down does not reset the resolution, so without this the last shape would
        // carry over into the next test.
        engine::Screen::Reset();
        MenuSceneFixture::TearDown();
    }

    // Gives the upright box around the widget's four corners, so a turned widget is measured by
    // its full extent. The widget must sit below a UIRoot, whose scale and origin the conversion
    // to pixels uses.
    static Rect OnScreen(const engine::UIWidget& w) {
        const engine::UIRoot* root = engine::UIRoot::Find(w.transform());
        // The box starts inside out, so the first corner sets both ends whatever its coordinates
        // are.
        Rect r{glm::vec2(1e9f), glm::vec2(-1e9f)};
        for (const glm::vec3& corner : w.worldCorners()) {
            const glm::vec3 p = root->UIToScreen(root->WorldToUI(corner));
            r.lo = glm::min(r.lo, glm::vec2(p));
            r.hi = glm::max(r.hi, glm::vec2(p));
        }
        return r;
    }
    // The controls a tap or a key can reach now, with where they are on screen.
    std::vector<std::pair<std::string, Rect>> Controls() const {
        std::vector<std::pair<std::string, Rect>> out;
        // The search covers the whole world, so the controls of an open shop are found along with
        // those of the scene.
        for (engine::UIKeyNavigation* nav : _rt->world.FindObjectsOfType<engine::UIKeyNavigation>())
            if (nav->IsReachable()) out.emplace_back(nav->gameObject().path(), OnScreen(*nav->widget()));
        return out;
    }
    void ExpectControlsOnScreenAndApart(const std::string& what) {
        SCOPED_TRACE(what);
        const auto controls = Controls();
        // With an empty list the loops below would pass without checking anything.
        EXPECT_GE(controls.size(), 2u) << "the screen's controls were found";
        const Rect screen{{0.f, 0.f},
                          {static_cast<float>(engine::Screen::width()), static_cast<float>(engine::Screen::height())}};
        for (std::size_t i = 0; i < controls.size(); ++i) {
            const Rect& r = controls[i].second;
            EXPECT_TRUE(r.lo.x >= screen.lo.x && r.lo.y >= screen.lo.y && r.hi.x <= screen.hi.x && r.hi.y <= screen.hi.y)
                << controls[i].first << " leaves the screen";
            // Starting at i + 1 compares each pair once and no control with itself: four controls
            // give six comparisons.
            for (std::size_t j = i + 1; j < controls.size(); ++j)
                EXPECT_FALSE(r.Overlaps(controls[j].second)) << controls[i].first << " overlaps " << controls[j].first;
        }
    }
    // At 800 x 450, the smallest window, 0.6 pixel per interface unit; our font's capitals stand 0.714 of
    // its size. Every text a player reads must reach about 12 px there.
    void ExpectEveryTextReadable(const GameObject& top, const std::string& what) {
        SCOPED_TRACE(what);
        const auto* root = engine::UIRoot::Find(top.transform());
        ASSERT_NE(root, nullptr);
        int checked = 0;
        for (engine::UILabel* label : top.GetComponentsInChildren<engine::UILabel>()) {
            if (label->text.empty() || !label->isVisible()) continue;
            // Dividing by the root's own scale leaves only the scaling set between root and label,
            // in interface units; the root's fit to the current screen drops out.
            const float scale = label->transform().lossyScale().y / root->transform().lossyScale().y;
            // A label of size 30 at scale 1 gives 30 * 0.6 * 0.714 = 12.85 px and passes, and size
            // 28 gives 11.995 and fails. Shrunk to 0.9, the size 30 label falls to 11.57 and fails
            // as well.
            const float capitals = label->fontSize * scale * label->shrinkFactor() * 0.6f * 0.714f;
            EXPECT_GE(capitals, 12.f) << label->gameObject().path() << " \"" << label->text << "\" shows " << capitals;
            ++checked;
        }
        // Empty and hidden labels are skipped above, so this count shows that some text was really
        // measured.
        EXPECT_GE(checked, 3);
    }
    // The global interface has a UIRoot of its own that is kept across loads, so it has to be
    // passed over to find the root of the loaded scene.
    GameObject& SceneRoot() const {
        for (engine::UIRoot* root : _rt->world.FindObjectsOfType<engine::UIRoot>())
            if (&root->gameObject() != global) return root->gameObject();
        static GameObject* none = nullptr;
        return *none;
    }
};

TEST_F(MenuLayoutTest, TheTitleFitsEveryScreenShape) {
    for (const Shape& s : kShapes) {
        // The shape is set before the load, so the scene starts at that resolution instead of
        // being resized while it runs.
        engine::Screen::SetResolution(s.width, s.height);
        Load("Title");
        Frames(2);
        ExpectControlsOnScreenAndApart(std::string("title, ") + s.name);
        _rt->world.FindObjectOfType<game::TitleManager>()->GameOptionTouched();
        Seconds(1.f);
        ExpectControlsOnScreenAndApart(std::string("options, ") + s.name);
    }
}

TEST_F(MenuLayoutTest, TheStageSelectAndItsPanelsFitEveryScreenShape) {
    // Stage 40 is the highest with which the popup still opens by itself; with 41 there is no
    // stage left to open.
    CommonDefine::SetUnlockedStage(40);
    for (const Shape& s : kShapes) {
        engine::Screen::SetResolution(s.width, s.height);
        Load("SelectScene");
        // Together with the frame that Load runs, this measures the bare screen three frames in,
        // well before the popup comes at 1.25 s.
        Frames(2);
        ExpectControlsOnScreenAndApart(std::string("select, ") + s.name);
        Seconds(2.f);  // the popup has opened by itself
        ExpectControlsOnScreenAndApart(std::string("play popup, ") + s.name);
        auto* select = _rt->world.FindObjectOfType<game::SelectManager>();
        select->ClosePlayPopup();
        select->ShopTouched();
        Seconds(1.f);
        ExpectControlsOnScreenAndApart(std::string("shop, ") + s.name);
        // The shop would survive the next Load and still be open when the following shape's bare
        // stage select is measured. The second after it lets the closing animation end.
        Shop().GetComponent<game::UIShopManager>()->BackTouched();
        Seconds(1.f);
    }
    // The reset belongs to the state with all stages cleared. No popup opens in that state, so the
    // reset panel is measured alone.
    CommonDefine::SetUnlockedStage(41);
    for (const Shape& s : kShapes) {
        engine::Screen::SetResolution(s.width, s.height);
        Load("SelectScene");
        _rt->world.FindObjectOfType<game::SelectManager>()->ResetDataTouched();
        Seconds(1.f);
        ExpectControlsOnScreenAndApart(std::string("reset panel, ") + s.name);
    }
}

// In every language: a translation longer than its label shrinks to fit, and must still be readable.
TEST_F(MenuLayoutTest, NoMenuTextIsTooSmallToRead) {
    // Time attack is the mode that shows the clock and the added time, so those labels are
    // measured too. Its progress is stored apart from normal play, hence the separate setter.
    facade->mode = game::GameMode::TimeAttack;
    CommonDefine::SetUnlockStageAttackMode(41);
    // Besides fixing the set of languages, this stops the test if the list is empty, when the loop
    // below would check nothing.
    ASSERT_EQ(engine::Localization::knownLanguages(), (std::vector<std::string>{"Eng", "Indo", "Thai", "Viet"}));
    for (const std::string& language : engine::Localization::knownLanguages()) {
        ASSERT_TRUE(engine::Localization::SetLanguage(language));
        Load("Title");
        _rt->world.FindObjectOfType<game::TitleManager>()->GameOptionTouched();
        Seconds(1.f);
        ExpectEveryTextReadable(SceneRoot(), "title, " + language);

        Load("SelectScene");
        auto* select = _rt->world.FindObjectOfType<game::SelectManager>();
        // At 41 the popup does not open by itself, so it is opened by hand. The reset panel is
        // opened on top of it, and one pass then reads the texts of both.
        select->ShowPlayContent(21);
        select->ResetDataTouched();
        Seconds(1.f);
        ExpectEveryTextReadable(SceneRoot(), "select, " + language);
        select->ShopTouched();
        Seconds(1.f);
        ExpectEveryTextReadable(Shop(), "shop, " + language);
        Shop().GetComponent<game::UIShopManager>()->BackTouched();
        Seconds(1.f);
    }
}

// The play and time-attack buttons carry their own pictures (an arrow, a stopwatch): a caption is written
// beside them, never over the picture. The other buttons' art is plain and takes a caption inside.
TEST_F(MenuLayoutTest, NoCaptionIsWrittenOverAButtonsOwnPicture) {
    CommonDefine::SetUnlockedStage(41);
    int pictured = 0;
    // Finds the pictured buttons by sprite name and compares the printed text, not the whole label
    // box, with the picture. A label's box may reach over the art as long as its letters do not.
    const auto expectCaptionsBeside = [&](const GameObject& top, const std::string& what) {
        SCOPED_TRACE(what);
        for (engine::UISprite* art : top.GetComponentsInChildren<engine::UISprite>()) {
            const std::string name = art->spriteName();
            if (!art->isVisible() || (name.find("UI/ButtonPlay") == std::string::npos &&
                                      name.find("UI/ButtonTimeAttack") == std::string::npos))
                continue;
            // Counted before any caption is looked at, so a pictured button without a caption
            // still shows that the name filter matches.
            ++pictured;
            for (engine::UILabel* caption : art->gameObject().GetComponentsInChildren<engine::UILabel>()) {
                if (caption->text.empty() || !caption->isVisible()) continue;
                const glm::vec2 size = caption->printedSize() * caption->shrinkFactor();
                const Rect box = OnScreen(*caption);
                const glm::vec2 middle = (box.lo + box.hi) * 0.5f;
                // Turns the printed size from interface units into pixels by the ratio of the
                // label's box on screen to its own width and height. A 200 x 50 label shown at 300
                // x 75 px with 100 x 20 of text gives a half size of 75 x 15 px. The text is taken
                // to be centred in its box.
                const glm::vec2 half = size * 0.5f * (box.hi - box.lo) / glm::vec2(caption->width, caption->height);
                EXPECT_FALSE((Rect{middle - half, middle + half}.Overlaps(OnScreen(*art))))
                    << caption->gameObject().path() << " \"" << caption->text << "\" over " << name;
            }
        }
    };
    Load("Title");
    Frames(2);
    expectCaptionsBeside(SceneRoot(), "title");
    Load("SelectScene");
    auto* select = _rt->world.FindObjectOfType<game::SelectManager>();
    select->ShowPlayContent(21);
    Seconds(1.f);
    expectCaptionsBeside(SceneRoot(), "play popup");
    select->ClosePlayPopup();
    select->ResetDataTouched();
    Seconds(1.f);
    expectCaptionsBeside(SceneRoot(), "reset panel");
    EXPECT_GE(pictured, 3) << "the pictured buttons were found";
}

TEST_F(MenuLayoutTest, EveryMenuControlCanBeReachedByTheKeys) {
    for (const char* scene : {"Title", "SelectScene"}) {
        Load(scene);
        // Passing true takes in inactive objects, so buttons on panels that are still closed right
        // after the load are checked as well.
        for (const auto* button : SceneRoot().GetComponentsInChildren<engine::UIButton>(true))
            EXPECT_NE(button->GetComponent<engine::UIKeyNavigation>(), nullptr) << button->gameObject().path();
        for (const auto* toggle : SceneRoot().GetComponentsInChildren<engine::UIToggle>(true))
            EXPECT_NE(toggle->GetComponent<engine::UIKeyNavigation>(), nullptr) << toggle->gameObject().path();
    }
    // The global interface: the shop and every panel beside it (video, consent, rating, leaderboard).
    for (const auto* button : global->GetComponentsInChildren<engine::UIButton>(true))
        EXPECT_NE(button->GetComponent<engine::UIKeyNavigation>(), nullptr) << button->gameObject().path();
}

}  // namespace
