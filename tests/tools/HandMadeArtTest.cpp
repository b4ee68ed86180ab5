// The hand-drawn sprites under assets/Resources/Sprites and their animation data.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "SvgCheck.h"
#include "engine/render/AnimatorController.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Resources.h"

namespace {

namespace fs = std::filesystem;
const fs::path kResources = fs::path(FINBITE_SOURCE_ASSETS_DIR) / "Resources";

// Walks the whole Sprites tree, so a new drawing is checked without being listed here; files of
// other types are passed over.
TEST(HandMadeArt, EverySvgIsWellFormed) {
    int checked = 0;
    for (const auto& entry : fs::recursive_directory_iterator(kResources / "Sprites")) {
        if (entry.path().extension() != ".svg") continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        EXPECT_EQ(finbite_test::CheckSvg(text.str()), "") << entry.path();
        ++checked;
    }
    // With no SVG found the loop would pass without testing a thing, so the count has to be above
    // zero.
    EXPECT_GT(checked, 0) << "no sprites found under " << kResources;
}

TEST(HandMadeArt, AnimationsLoadWithEveryStateTheGamePlays) {
    // The source assets are the sole root here, so these animations must find their frames without
    // the build's output. The caches are cleared next because an entry loaded under other roots
    // could hide a missing file.
    engine::Resources::SetRoots({FINBITE_SOURCE_ASSETS_DIR});
    engine::Sprite::ClearCache();
    engine::AnimatorController::ClearCache();
    struct Case {
        const char* data;
        std::vector<std::string> states;
        const char* startsIn;
    };
    // The oyster starts shut and holds each end of its motion until its routine says otherwise.
    const Case cases[] = {{"Animations/Items/Oyster", {"Open", "Close"}, "Close"},
                          {"Animations/Items/Explosion", {"Explode"}, "Explode"}};
    for (const Case& c : cases) {
        const auto controller = engine::AnimatorController::Load(c.data);
        ASSERT_TRUE(controller) << c.data;
        // The start state is compared by its id in layer 0, so the name has to resolve first.
        const auto start = controller->Find(c.startsIn);
        ASSERT_TRUE(start) << c.data;
        EXPECT_EQ(controller->layers()[0].defaultState, start->state) << c.data;
        for (const std::string& name : c.states) {
            const auto id = controller->Find(name);
            ASSERT_TRUE(id) << c.data << " has no state " << name;
            const auto& clip = controller->state(*id);
            // Comes before the frame loop, which would pass unnoticed on an empty clip.
            ASSERT_FALSE(clip.frames().empty()) << name;
            EXPECT_FALSE(clip.loop()) << name;
            EXPECT_EQ(clip.exit(), engine::AnimationClip::Exit::Hold) << name;
            for (const auto& frame : clip.frames()) EXPECT_TRUE(frame.sprite) << name << ": " << frame.path;
        }
    }
}

}  // namespace
