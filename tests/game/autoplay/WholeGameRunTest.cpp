// The whole game from a fresh profile, played through its own screens by the autopilot, and the check of
// the saved state it ends with.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/Debug.h"
#include "engine/scene/Resources.h"
#include "engine/store/Prefs.h"
#include "game/autoplay/HeadlessSession.h"
#include "game/autoplay/WholeGameRun.h"
#include "game/state/CommonDefine.h"
#include "tests/engine/store/TempFolder.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define FINBITE_WHOLE_GAME_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define FINBITE_WHOLE_GAME_ASAN 1
#endif

using game::CommonDefine;
using game::WholeGameResult;
using game::WholeGameRun;
using ::testing::HasSubstr;

namespace {

class WholeGameRunTest : public ::testing::Test {
public:
    void SetUp() override {
        engine::Debug::SetEcho(false);
        ASSERT_TRUE(engine::Prefs::Open(_folder / "prefs.db"));
        engine::Prefs::DeleteAll();
        engine::Resources::UseDefaultRoots(std::filesystem::read_symlink("/proc/self/exe"));
    }
    void TearDown() override {
        engine::Prefs::Close();
        engine::Resources::SetRoots({});
        engine::Debug::TakeLines();
        engine::Debug::SetEcho(true);
    }
    // The store read back from its file, as the next start of the game reads it.
    void Reopen() {
        engine::Prefs::Close();
        ASSERT_TRUE(engine::Prefs::Open(_folder / "prefs.db"));
    }

    finbite_test::TempFolder _folder;
};

// A fresh profile through its first two stages (an ordinary one and a bonus one), as a person plays them:
// every screen on the way by taps, the saved state read back from its file at the end. The whole forty
// is `finbite --whole-game` (half a minute in a release build; too long for the checks of every change).
TEST_F(WholeGameRunTest, AFreshProfileIsPlayedFromTheTitleThroughTheScreensAndSavesWhatTheTalliesGave) {
    game::WholeGameOptions options;
    options.lastStage = 2;
    WholeGameResult run;
    {
        game::HeadlessSession session(2);
        ASSERT_TRUE(session.ready());
        auto played = WholeGameRun::Play(session.runtime(), session.input(), options);
        ASSERT_TRUE(played) << played.message();
        run = *played;
    }
    SCOPED_TRACE(run.ToJson().dump());
    EXPECT_FALSE(run.allClear);
    EXPECT_EQ(run.stopped, "stopped after stage 2, as asked");
    ASSERT_EQ(run.stages.size(), 2u);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(run.stages[static_cast<std::size_t>(i)].stage, i + 1);
        EXPECT_TRUE(run.stages[static_cast<std::size_t>(i)].cleared);
        EXPECT_GT(run.stages[static_cast<std::size_t>(i)].banked, 0);
    }
    EXPECT_EQ(run.lastCleared, 2);
    EXPECT_EQ(run.expectedFoodBank, run.stages[0].banked + run.stages[1].banked);

    Reopen();
    const game::WholeGameSaved saved = WholeGameRun::CheckSaved(run);
    EXPECT_TRUE(saved.ok()) << WholeGameRun::ToText(run, saved);
    EXPECT_EQ(saved.unlockedStage, 3);
    EXPECT_EQ(saved.foodBank, run.expectedFoodBank);
    EXPECT_EQ(saved.coins, 0);
}

// The end of the game: a profile that has reached the last stage plays it from the title, and the clear
// tally's Next brings the all-clear; every stage is unlocked then, and the bank holds the old fish and the
// new.
TEST_F(WholeGameRunTest, TheLastStageClearedFromTheTitleEndsInTheAllClear) {
#ifdef FINBITE_WHOLE_GAME_ASAN
    // Two simulated minutes of the last stage take four minutes under the sanitizers; the same screens
    // and stores are covered there by the fresh profile's test, and this one runs in the other builds.
    GTEST_SKIP() << "the last stage is too long a play under the sanitizers";
#endif
    CommonDefine::SetUnlockedStage(CommonDefine::Max_Stage);
    CommonDefine::SetCurrentStage(CommonDefine::Max_Stage);
    CommonDefine::SetFoodBank(500);
    WholeGameResult run;
    {
        game::HeadlessSession session(1);
        ASSERT_TRUE(session.ready());
        auto played = WholeGameRun::Play(session.runtime(), session.input());
        ASSERT_TRUE(played) << played.message();
        run = *played;
    }
    SCOPED_TRACE(run.ToJson().dump());
    EXPECT_TRUE(run.allClear);
    EXPECT_EQ(run.stopped, "");
    ASSERT_EQ(run.stages.size(), 1u);
    EXPECT_EQ(run.stages[0].stage, CommonDefine::Max_Stage);
    EXPECT_EQ(run.lastCleared, CommonDefine::Max_Stage);
    EXPECT_EQ(run.expectedFoodBank, 500 + run.stages[0].banked);

    Reopen();
    const game::WholeGameSaved saved = WholeGameRun::CheckSaved(run);
    EXPECT_TRUE(saved.ok()) << WholeGameRun::ToText(run, saved);
    EXPECT_EQ(saved.unlockedStage, CommonDefine::Max_Stage + 1);
}

// The check of the saved state finds each way it can be off from what the clears gave.
TEST_F(WholeGameRunTest, TheSavedStateCheckNamesEachValueThatIsNotAsTheClearsGaveIt) {
    WholeGameResult run;
    run.lastCleared = 4;
    run.stages.push_back({4, 1, true, 30.0, 100, 20, 20});
    run.expectedFoodBank = 120;
    run.expectedCoins = 0;
    struct Case {
        int unlocked, bank, coins;
        std::vector<std::string> problems;
    };
    const std::vector<Case> cases = {
        {5, 120, 0, {}},
        {4, 120, 0, {"the unlocked stage is 4, but stages 1..4 were cleared (it should be 5)"}},
        {5, 240, 0, {"the food bank holds 240, but the tallies gave 120"}},
        {5, 120, 30, {"the coins are 30, but the tallies gave 0"}},
        {6, 0, 0, {"the unlocked stage is 6, but stages 1..4 were cleared (it should be 5)",
                   "the food bank holds 0, but the tallies gave 120"}},
    };
    for (const Case& c : cases) {
        CommonDefine::SetUnlockedStage(c.unlocked);
        CommonDefine::SetFoodBank(c.bank);
        CommonDefine::SetCoin(c.coins);
        const game::WholeGameSaved saved = WholeGameRun::CheckSaved(run);
        EXPECT_EQ(saved.problems, c.problems);
        EXPECT_EQ(saved.ok(), c.problems.empty());
    }
    // A stage whose clear banked other than its tally counted is named, even when the total comes right.
    run.stages[0].bankGrew = 40;
    run.expectedFoodBank = 120;
    CommonDefine::SetUnlockedStage(5);
    CommonDefine::SetFoodBank(120);
    CommonDefine::SetCoin(0);
    EXPECT_EQ(WholeGameRun::CheckSaved(run).problems,
              std::vector<std::string>{"stage 4: its tally counted 20 fish, but the food bank grew by 40"});
}

}  // namespace
