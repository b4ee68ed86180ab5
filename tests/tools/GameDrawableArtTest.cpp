// The game rasterises every sprite itself (SDL2_image), which leaves out clipping, masks, filters,
// references and text, and misreads bare-number gradient ends; the art must need none of them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "SvgCheck.h"

namespace {

namespace fs = std::filesystem;

TEST(GameDrawableArt, NoGeneratedOrHandMadeSvgNeedsWhatTheGameLeavesOut) {
    struct Folder {
        const char* what;
        fs::path path;
    };
    const Folder folders[] = {{"hand-made", fs::path(FINBITE_SOURCE_ASSETS_DIR) / "Resources" / "Sprites"},
                              {"generated", fs::path(FINBITE_BUILT_ASSETS) / "Resources" / "Sprites"}};
    for (const Folder& folder : folders) {
        int checked = 0;
        for (const auto& entry : fs::recursive_directory_iterator(folder.path)) {
            if (entry.path().extension() != ".svg") continue;
            std::ifstream in(entry.path(), std::ios::binary);
            std::ostringstream text;
            text << in.rdbuf();
            EXPECT_EQ(finbite_test::CheckGameCanDraw(text.str()), "") << entry.path();
            ++checked;
        }
        EXPECT_GT(checked, 0) << "no " << folder.what << " sprites under " << folder.path;
    }
}

}  // namespace
