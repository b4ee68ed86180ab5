/*
 * Checks which text a label gets from the stage number and a list in the scene. A list entry that
 * is a key of the localization table shows its translation, and any other entry shows as written.
 * The fixture loads a two-language table for each test, because the table is shared by the whole
 * program.
 */
#include "game/ui/ingame/AdjustTextByStage.h"

#include <gtest/gtest.h>

#include "engine/ui/Localization.h"
#include "tests/game/goals/GoalsFixture.h"

namespace {

class AdjustTextByStageTest : public finbite_test::GoalsFixture {
protected:
    void SetUp() override {
        GoalsFixture::SetUp();
        engine::Localization::Reset();
        ASSERT_TRUE(engine::Localization::LoadText("KEY,Eng,Viet\n"
                                                   "StageTitle_2,Stage 2: Quick Snack,Màn 2: Bữa Ăn Nhanh\n"));
    }
    void TearDown() override {
        engine::Localization::Reset();
        GoalsFixture::TearDown();
    }
    static std::string LabelNode() {
        return R"({"name": "Hud", "children": [{"name": "Name", "components": [
            {"type": "UILabel", "text": "scene text"},
            {"type": "AdjustTextByStage", "_listTexts": ["Plain first stage", "StageTitle_2"]}]}]})";
    }
};

TEST_F(AdjustTextByStageTest, AKeyOfTheTableShowsInTheLanguageAndFollowsIt) {
    Load(2, LabelNode());
    EXPECT_EQ(Text("Name"), "Stage 2: Quick Snack");
    // No second Load here: the label already on screen has to change with the language.
    ASSERT_TRUE(engine::Localization::SetLanguage("Viet"));
    EXPECT_EQ(Text("Name"), "Màn 2: Bữa Ăn Nhanh");
}

TEST_F(AdjustTextByStageTest, APlainEntryIsShownAsItIsAndAStageBeyondTheListKeepsTheSceneText) {
    Load(1, LabelNode());
    EXPECT_EQ(Text("Name"), "Plain first stage");
    // The list holds entries for stages 1 and 2, so stage 3 finds none.
    Load(3, LabelNode());
    EXPECT_EQ(Text("Name"), "scene text");
}

}  // namespace
