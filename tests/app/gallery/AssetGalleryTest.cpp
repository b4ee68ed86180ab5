/*
 * Checks the asset gallery against a few small files written for each test into two resource
 * roots. The fixture sets the roots and the grid size before the first Frames call, because the
 * gallery builds its lists when it starts; a test that needs other roots or an early page sets
 * them before that call too. Afterwards pages are turned by method, reflection, key or tap, and
 * the titles, shown names, cells and recorded sounds are compared.
 */
#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "engine/ui/UIFixture.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Reflection.h"
#include "engine/core/Trace.h"
#include "engine/render/Animator.h"
#include "engine/render/AnimatorController.h"
#include "engine/render/Sprite.h"
#include "engine/scene/SceneFixture.h"
#include "engine/audio/SoundFiles.h"
#include "engine/render/SpriteFiles.h"
#include "app/gallery/AssetGallery.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UISprite.h"

using namespace engine;
using gallery::AssetGallery;
using ::testing::ElementsAre;

namespace {

std::string Svg(int w, int h) {
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(w) + "\" height=\"" +
           std::to_string(h) + "\"/>";
}

std::string Wav() { return finbite_test::MakeWav({.rate = 8000, .dataBytes = 1600}); }  // 0.1 s

// Two roots: the first shadows the second's Sprites/A.svg, the second adds what the first lacks.
// With 2 x 1 cells of 200 x 100 a page holds two sprites, one animation or two clips.
class AssetGalleryTest : public uitest::UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        // The caches and the trace are static and outlive a test, so they are emptied to keep an
        // earlier test's assets and sounds out of this one.
        Sprite::ClearCache();
        AudioClip::ClearCache();
        AnimatorController::ClearCache();
        Trace::Clear();

        main.Write("Resources/Sprites/A.svg", Svg(40, 20));
        main.Write("Resources/Sprites/Sub/B.png", finbite_test::MakePng(8, 16));
        main.Write("Resources/Sprites/readme.txt", "not a picture");
        // Both states have two frames at 10 fps, so each runs 0.2 s. The frame paths start from
        // the Animations folder.
        main.Write("Resources/Animations/Thing.json", R"({
          "default": "Swim",
          "states": [
            { "name": "Swim", "fps": 10, "loop": true, "frames": ["../Sprites/A.svg", "../Sprites/Sub/B.png"] },
            { "name": "Bite", "fps": 10, "loop": false, "frames": ["../Sprites/Sub/B.png", "../Sprites/A.svg"] }
          ] })");
        main.Write("Resources/Audios/Beep.wav", Wav());
        main.Write("Resources/Audios/Boop.wav", Wav());
        extra.Write("Resources/Sprites/A.svg", Svg(10, 10));
        extra.Write("Resources/Sprites/C.svg", Svg(30, 30));
        extra.Write("Resources/Audios/Zap.wav", Wav());
        extra.Write("Resources/Audios/Zap.ogg", "a second file of the same clip name");
        Resources::SetRoots({main.root, extra.root});

        gallery = Node("Gallery")->AddComponent<AssetGallery>();
        gallery->cellWidth = 200.f;
        gallery->cellHeight = 100.f;
        gallery->columns = 2;
        gallery->rows = 1;
    }

    // Each title is read before Next, so n reads also turn n pages: six reads from page 0 of five
    // end on page 1.
    std::vector<std::string> Titles(int n) {
        std::vector<std::string> out;
        for (int i = 0; i < n; ++i, gallery->Next()) out.push_back(gallery->pageTitle());
        return out;
    }

    // Removed before the base's runtime ends; nothing reads the files while the world shuts down.
    scenetest::Assets main;
    scenetest::Assets extra;
    AssetGallery* gallery = nullptr;
};

// Sprites keep their extension, while animations and clips are named without one. C.svg comes from
// the second root yet stands between two files of the first, so the roots are merged into one
// sorted list, and Zap appears once for its two files.
TEST_F(AssetGalleryTest, ListsExactlyTheResourceFilesOnceEach) {
    Frames();
    EXPECT_THAT(gallery->sprites(), ElementsAre("Sprites/A.svg", "Sprites/C.svg", "Sprites/Sub/B.png"));
    EXPECT_THAT(gallery->animations(), ElementsAre("Animations/Thing"));
    EXPECT_THAT(gallery->clips(), ElementsAre("Audios/Beep", "Audios/Boop", "Audios/Zap"));
    // The shadowed A.svg is the first root's: 40 x 20, fitted into a 200 x 100 cell keeps 2:1.
    EXPECT_THAT(gallery->shownNames(), ElementsAre("A", "C"));
    Transform* picture = rootObject->transform().Find("Gallery/Cells/A/Picture");
    ASSERT_NE(picture, nullptr);
    const auto* sprite = picture->gameObject().GetComponent<UISprite>();
    ASSERT_TRUE(sprite->sprite);
    // The other root's A.svg is 10 x 10 and would give a ratio of 1, so path and ratio both tell
    // which file was loaded.
    EXPECT_EQ(sprite->sprite->file().parent_path(), main.root / "Resources" / "Sprites");
    EXPECT_NEAR(sprite->width / sprite->height, 2.f, 1e-4f);
    EXPECT_LE(sprite->width, 200.f);
    EXPECT_LE(sprite->height, 100.f);
}

// Each section begins a new page: three sprites at two a page take 2, one animation takes 1 and
// three clips take 2, which makes 5.
TEST_F(AssetGalleryTest, PagesRunThroughTheSectionsAndWrapBothWays) {
    Frames();
    ASSERT_EQ(gallery->pageCount(), 5);
    EXPECT_THAT(Titles(6), ElementsAre("Sprites 1/2", "Sprites 2/2", "Animations 1/1", "Sounds 1/2", "Sounds 2/2",
                                       "Sprites 1/2"));
    EXPECT_EQ(gallery->page(), 1);

    struct Case {
        int set;
        int page;
        std::vector<std::string> names;
    };
    // A number outside 0 to 4 wraps by the page count: 12 - 10 = 2 and -6 + 10 = 4. In C++ -6 % 5
    // is -1, so a plain remainder would not do for the negative ones.
    const std::vector<Case> cases = {
        {0, 0, {"A", "C"}},      {1, 1, {"Sub/B"}}, {2, 2, {"Thing"}}, {3, 3, {"Beep", "Boop"}},
        {4, 4, {"Zap"}},         {5, 0, {"A", "C"}}, {-1, 4, {"Zap"}}, {-6, 4, {"Zap"}},
        {12, 2, {"Thing"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.set);
        gallery->SetPage(c.set);
        EXPECT_EQ(gallery->page(), c.page);
        EXPECT_EQ(gallery->shownNames(), c.names);
    }
    gallery->SetPage(0);
    gallery->Prev();
    EXPECT_EQ(gallery->pageTitle(), "Sounds 2/2");
}

// With five pages -2 becomes 3, the first page of sounds.
TEST_F(AssetGalleryTest, PageSetBeforeStartAndThroughReflectionIsShown) {
    gallery->SetPage(-2);  // before Start: kept, wrapped once the lists are known
    Frames();
    EXPECT_EQ(gallery->pageTitle(), "Sounds 1/2");

    auto found = TypeRegistry::Find("AssetGallery");
    ASSERT_TRUE(found.ok());
    const ClassInfo* info = *found;
    ASSERT_TRUE(info->SetMember(*gallery, "page", 2));
    EXPECT_EQ(gallery->pageTitle(), "Animations 1/1");
    ASSERT_TRUE(info->Invoke(*gallery, "Next"));
    EXPECT_EQ(info->GetMember(*gallery, "pageTitle").value(), "Sounds 1/2");
    EXPECT_EQ(info->GetMember(*gallery, "pageCount").value(), 5);
}

// From page 1 the first Left gives 0 and the second wraps to 4; from there the Next button wraps
// forward to 0 and Prev back to 4.
TEST_F(AssetGalleryTest, ArrowKeysAndOnScreenButtonsTurnPages) {
    Frames();
    auto press = [this](Key key) {
        input.KeyPress(key);
        Frames();
    };
    press(Key::Right);
    EXPECT_EQ(gallery->page(), 1);
    press(Key::Left);
    press(Key::Left);
    EXPECT_EQ(gallery->page(), 4);

    // Next and Prev sit 60 units in from the sides of the 1334-unit interface, 335 above its middle.
    Tap(Px(667.f - 60.f, 335.f));
    EXPECT_EQ(gallery->page(), 0);
    Tap(Px(-667.f + 60.f, 335.f));
    EXPECT_EQ(gallery->page(), 4);
    // The title label says so.
    const auto* title = rootObject->transform().Find("Gallery/Title")->gameObject().GetComponent<UILabel>();
    EXPECT_EQ(title->text, "Sounds 2/2");
}

// A clip is found by its short name or by its path without extension, even while a page of sprites
// is shown. The whole name must match, so Boo does not find Boop, and a failed call leaves no
// sound in the trace.
TEST_F(AssetGalleryTest, PlayClipPlaysTheNamedClipThroughTheGallerysSource) {
    Frames();
    Trace::Clear();
    EXPECT_TRUE(gallery->PlayClip("Boop"));
    EXPECT_TRUE(gallery->PlayClip("Audios/Zap"));
    EXPECT_FALSE(gallery->PlayClip("Nope"));
    EXPECT_FALSE(gallery->PlayClip("Boo"));
    const auto sounds = Trace::Take(Trace::kSounds);
    ASSERT_EQ(sounds.size(), 2u);
    EXPECT_EQ(sounds[0]["name"], "Boop");
    EXPECT_EQ(sounds[0]["source"], "UI/Gallery");
    EXPECT_EQ(sounds[1]["name"], "Zap");
    EXPECT_EQ(sounds[1]["played"], sounds[0]["played"]);
    // Zap.wav, not the unreadable Zap.ogg beside it: the clip loader's choice.
    const auto* source = gallery->gameObject().GetComponent<AudioSource>();
    ASSERT_NE(source, nullptr);
    ASSERT_TRUE(source->clip());
    EXPECT_EQ(source->clip()->file().extension(), ".wav");
}

// With y up, the grid reaches from 12.5 down to -87.5 and its lower button from -37.5 to -87.5, so
// the tap at -62.5 hits the middle of Boop, the second clip of page 3.
TEST_F(AssetGalleryTest, TappingASoundButtonPlaysItsClip) {
    Frames();
    gallery->SetPage(3);
    Frames();
    Trace::Clear();
    // Sounds: one column of two 400 x 50 buttons in the 400 x 100 grid, centred 37.5 below the middle.
    Tap(Px(0.f, -37.5f - 25.f));
    const auto sounds = Trace::Take(Trace::kSounds);
    ASSERT_EQ(sounds.size(), 1u);
    EXPECT_EQ(sounds[0]["name"], "Boop");
}

TEST_F(AssetGalleryTest, AnimationCellsCycleThroughEveryStateAndLeaveWithThePage) {
    Frames();
    gallery->SetPage(2);
    Frames();
    auto* animator = World::Current().FindObjectOfType<Animator>();
    ASSERT_NE(animator, nullptr);
    const auto* stateLabel =
        rootObject->transform().Find("Gallery/Cells/Thing/State")->gameObject().GetComponent<UILabel>();
    const auto* picture =
        rootObject->transform().Find("Gallery/Cells/Thing/Picture")->gameObject().GetComponent<UISprite>();
    EXPECT_EQ(animator->GetCurrentStateName(), "Swim");
    EXPECT_EQ(stateLabel->text, "Swim  1/2");
    ASSERT_TRUE(picture->sprite);
    EXPECT_EQ(picture->sprite, animator->currentSprite());

    Frames(100);  // past 1.6 s: the next state
    EXPECT_EQ(animator->GetCurrentStateName(), "Bite");
    EXPECT_EQ(stateLabel->text, "Bite  2/2");
    // Bite is 0.2 s and would fall back to Swim: the gallery replays it for its whole turn.
    Frames(30);
    EXPECT_EQ(animator->GetCurrentStateName(), "Bite");
    EXPECT_EQ(picture->sprite, animator->currentSprite());
    // At sixty frames a second the 210 frames counted so far make 3.5 s; two turns of 1.6 s end at
    // 3.2 s, so Swim is on again.
    Frames(80);
    EXPECT_EQ(animator->GetCurrentStateName(), "Swim");

    gallery->SetPage(0);
    Frames();
    // Leaving the page removes the cell together with its Animator, so no animation goes on
    // running behind the sprites.
    EXPECT_TRUE(World::Current().FindObjectsOfType<Animator>(true).empty());
    EXPECT_EQ(rootObject->transform().Find("Gallery/Cells/Thing"), nullptr);
}

// The roots are replaced before the first frame, so the gallery starts with empty lists. A page
// count of 0 leaves nothing to wrap by, and a remainder by zero is undefined in C++, so Next and
// SetPage must leave the page at 0.
TEST_F(AssetGalleryTest, EmptyFoldersGiveOneTitleAndNoPages) {
    scenetest::Assets empty;
    Resources::SetRoots({empty.root});
    Frames();
    EXPECT_EQ(gallery->pageCount(), 0);
    EXPECT_EQ(gallery->pageTitle(), "No assets found");
    gallery->Next();
    gallery->SetPage(3);
    EXPECT_EQ(gallery->page(), 0);
    EXPECT_TRUE(gallery->shownNames().empty());
    EXPECT_FALSE(gallery->PlayClip("Beep"));
}

}  // namespace
