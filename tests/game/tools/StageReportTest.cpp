// The stage report: its figures from a known set of runs, and real plays of the game's stages in both modes,
// with the time-attack clock carried from one clear into the next stage.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Debug.h"
#include "engine/scene/Resources.h"
#include "engine/store/Prefs.h"
#include "game/goals/CounterAttackMode.h"
#include "game/tools/StageReport.h"
#include "tests/engine/store/TempFolder.h"

using game::ReportBot;
using game::ReportChain;
using game::ReportMode;
using game::ReportRun;
using game::StageReport;

namespace {

// Leaves the mode and the clock at their defaults; the figures below rely on the default mode
// being Normal.
ReportRun MakeRun(int stage, std::uint64_t seed, ReportBot bot, const std::string& outcome, double seconds, int score,
              int deaths, int frenzy) {
    ReportRun r;
    r.stage = stage;
    r.seed = seed;
    r.bot = bot;
    r.outcome = outcome;
    r.seconds = seconds;
    r.score = score;
    r.deaths = deaths;
    r.frenzyPeak = frenzy;
    return r;
}

// Stage 1 gives one run of each kind that matters to a row, stage 2 a bonus stage whose clock ran
// out, and stage 33 stands for the last ten stages. Stage 2 has no human run, which tests the
// empty cell. Changing a run here changes the figures expected in the tests below.
StageReport KnownReport() {
    StageReport report;
    report.options.stages = {1, 2, 33};
    report.options.unwritten = {3};
    report.options.seeds = {1, 2, 3, 4};
    report.options.modes = {ReportMode::Normal};
    report.options.bots = {ReportBot::Perfect, ReportBot::Human};
    report.runs = {MakeRun(1, 1, ReportBot::Perfect, "cleared", 30.0, 900, 0, 12),
                   MakeRun(1, 2, ReportBot::Perfect, "cleared", 44.0, 1100, 0, 9),
                   MakeRun(1, 3, ReportBot::Perfect, "died", 12.5, 300, 1, 4),
                   MakeRun(1, 4, ReportBot::Perfect, "stuck", 300.0, 700, 0, 6),
                   MakeRun(1, 1, ReportBot::Human, "cleared", 70.0, 800, 0, 8),
                   MakeRun(1, 2, ReportBot::Human, "died", 20.0, 100, 1, 3),
                   MakeRun(2, 1, ReportBot::Perfect, "clock", 60.0, 500, 0, 7),
                   MakeRun(33, 1, ReportBot::Perfect, "died", 50.0, 200, 1, 2),
                   MakeRun(33, 2, ReportBot::Perfect, "cleared", 90.0, 2000, 0, 12)};
    return report;
}

TEST(StageReportFiguresTest, ARowCountsClearsDeathsAndClocksAndTakesTheMediansOfItsRuns) {
    const StageReport report = KnownReport();
    const auto row = report.RowOf(1, ReportMode::Normal, ReportBot::Perfect);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->runs, 4);
    EXPECT_EQ(row->clears, 2);
    // Two clears in four runs; the stuck run and the death both count as runs.
    EXPECT_DOUBLE_EQ(row->clearRate(), 0.5);
    EXPECT_EQ(row->deaths, 1);
    EXPECT_EQ(row->stuck, 1);
    EXPECT_EQ(row->clocksOut, 0);
    ASSERT_TRUE(row->medianClearSeconds);
    // With an even number of values the median is the mean of the middle two: (30 + 44) / 2 = 37.
    // The 300 seconds of the stuck run must not come in.
    EXPECT_DOUBLE_EQ(*row->medianClearSeconds, 37.0);  // of the clears only
    // The middle two scores are 700 and 900, which gives 800.
    EXPECT_EQ(row->medianScore, 800);                   // of every run: 300, 700, 900, 1100
    // The highest peak among the row's runs, not a median.
    EXPECT_EQ(row->frenzyPeak, 12);

    const auto bonus = report.RowOf(2, ReportMode::Normal, ReportBot::Perfect);
    ASSERT_TRUE(bonus);
    // A run that ends by the clock is counted apart from deaths and stuck runs.
    EXPECT_EQ(bonus->clocksOut, 1);
    EXPECT_FALSE(bonus->medianClearSeconds) << "no clear, no clear time";
    EXPECT_FALSE(report.RowOf(2, ReportMode::Normal, ReportBot::Human)) << "no runs, no row";
    EXPECT_FALSE(report.RowOf(1, ReportMode::TimeAttack, ReportBot::Perfect));

    EXPECT_DOUBLE_EQ(StageReport::Median({5.0, 1.0, 3.0}), 3.0);
    // An empty list gives zero, which could pass for a real time; that is why the row's median
    // clear time is optional instead.
    EXPECT_DOUBLE_EQ(StageReport::Median({}), 0.0);
}

TEST(StageReportFiguresTest, TheTextPutsTheBotsSideBySideAndTheFirstTenStagesAgainstTheLastTen) {
    const std::string text = KnownReport().ToText();
    // Stage 1: perfect 2/4, median 37.0 s, 1 death, score 800, frenzy 12, one stuck; human 1/2, 70.0 s.
    EXPECT_NE(text.find("    1  grow                 |     2/4     37.0      1     800     12   1s |     1/2     70.0      1"),
              std::string::npos)
        << text;
    // A dash stands for the missing clear time, and another for the whole cell of the bot without
    // runs. The "1c" is the one run ended by the clock, as "1s" above is the stuck one.
    EXPECT_NE(text.find("    2  38 fish, 60 s        |     0/1        -      0     500      7   1c | -"), std::string::npos)
        << text;
    // Stages 1 and 2 together have five perfect runs: two clears make 40%, one death makes 0.20 a
    // run, and the median is again that of 30 and 44 seconds.
    EXPECT_NE(text.find("perfect stages  1-10:  40% cleared, median clear 37.0 s, 0.20 deaths a run"), std::string::npos)
        << text;
    // Only stage 33 falls into this range: one clear and one death in two runs.
    EXPECT_NE(text.find("perfect stages 31-40:  50% cleared, median clear 90.0 s, 0.50 deaths a run"), std::string::npos)
        << text;
    EXPECT_NE(text.find("(1 not written yet)"), std::string::npos) << text;
}

TEST(StageReportFiguresTest, RunsAndChainsComeBackWhole) {
    ReportRun r = MakeRun(7, 9, ReportBot::Human, "clock", 61.25, 420, 0, 5);
    r.mode = ReportMode::TimeAttack;
    // Zero is a clock that has run down, which is not the same as a run without a clock.
    r.clockLeft = 0.0;
    const auto back = ReportRun::FromJson(nlohmann::json::parse(r.ToJson().dump()));
    ASSERT_TRUE(back);
    // Comparing the JSON forms covers all fields that are written, without naming them one by one.
    EXPECT_EQ(back->ToJson(), r.ToJson());

    ReportChain c;
    c.seed = 3;
    c.bot = ReportBot::Human;
    c.cleared = {1, 2, 3};
    c.stoppedAt = 4;
    c.why = "died";
    c.clockLeft = 42.5;
    const auto chain = ReportChain::FromJson(nlohmann::json::parse(c.ToJson().dump()));
    ASSERT_TRUE(chain);
    EXPECT_EQ(chain->ToJson(), c.ToJson());

    // A record that lacks fields gives no run at all, rather than one filled up with defaults.
    EXPECT_FALSE(ReportRun::FromJson(nlohmann::json{{"stage", 1}}));
    // An unknown mode refuses the record too, instead of falling back to one of the known modes.
    EXPECT_FALSE(ReportRun::FromJson(nlohmann::json::parse(R"({"stage":1,"seed":1,"mode":"fast","bot":"perfect",
        "outcome":"cleared","seconds":1,"score":1,"deaths":0,"frenzyPeak":0})")));
}

// These tests play real stages, so they need a store of their own and the game's assets.
class StageReportPlayTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Debug::SetEcho(false);
        ASSERT_TRUE(engine::Prefs::Open(_folder / "prefs.db"));
        engine::Resources::UseDefaultRoots(std::filesystem::read_symlink("/proc/self/exe"));
        // The roots must be set before this lookup. A skip in SetUp leaves out the test body, but
        // TearDown still runs and closes the store.
        if (!engine::Resources::FindAsset("Scenes/Game_1.json") || !engine::Resources::FindAsset("Scenes/Game_2.json"))
            GTEST_SKIP() << "the first two stages are not written";
    }
    void TearDown() override {
        engine::Prefs::Close();
        engine::Resources::SetRoots({});
        engine::Debug::TakeLines();
        engine::Debug::SetEcho(true);
    }
    finbite_test::TempFolder _folder;
};

// A run in normal mode has no clock; the same stage in time attack runs its own allowance and nothing
// carried, whatever the store held before.
TEST_F(StageReportPlayTest, ARunPlaysItsModeFromAFreshProfile) {
    // A leftover clock that no run may pick up; if it were carried, the time attack below would
    // end far above its ninety seconds.
    game::CounterAttackMode::SetTimeRemain(500.f);
    const ReportRun normal = StageReport::Play(1, 2, ReportMode::Normal, ReportBot::Perfect);
    EXPECT_EQ(normal.outcome, "cleared") << normal.ToJson().dump();
    EXPECT_FALSE(normal.clockLeft);
    // Set once more, since the first play may have changed the store.
    game::CounterAttackMode::SetTimeRemain(500.f);
    const ReportRun attack = StageReport::Play(1, 2, ReportMode::TimeAttack, ReportBot::Perfect);
    ASSERT_TRUE(attack.clockLeft) << attack.ToJson().dump();
    // The seed is not required to clear in this mode. Only a clear is measured: one after 40
    // seconds should leave about 50, within two seconds.
    if (attack.outcome == "cleared") {
        EXPECT_NEAR(*attack.clockLeft, 90.0 - attack.seconds, 2.0) << "stage 1's ninety seconds alone";
    }
}

// Time attack from stage 1: the clock left at the first clear goes into the second stage, a bonus stage,
// whose own clock's rest is added to it; the chain stops where the stages run out.
TEST_F(StageReportPlayTest, AChainCarriesTheClockFromEachClearIntoTheNextStage) {
    const ReportChain first = StageReport::PlayChain(4, ReportBot::Perfect, {1});
    ASSERT_EQ(first.cleared, std::vector<int>{1}) << first.ToJson().dump();
    // The list of stages ends at 1, so the chain stops at 2 and reports it as not written, even
    // though its file exists.
    EXPECT_EQ(first.stoppedAt, 2);
    EXPECT_EQ(first.why, "not written yet");
    EXPECT_GT(first.clockLeft, 0.0);
    // Even a quick clear uses up some of the ninety seconds.
    EXPECT_LT(first.clockLeft, 90.0);

    const ReportChain two = StageReport::PlayChain(4, ReportBot::Perfect, {1, 2});
    ASSERT_EQ(two.cleared, (std::vector<int>{1, 2})) << two.ToJson().dump();
    EXPECT_EQ(two.stoppedAt, 3);
    // The same seed plays stage 1 the same way; stage 2's rest comes on top.
    EXPECT_GT(two.clockLeft, first.clockLeft + 1.0);
    // Stage 2 has a clock of 60 seconds, so what is left of it adds less than that.
    EXPECT_LT(two.clockLeft, first.clockLeft + 60.0);
}

}  // namespace
