// The window loop's pacing and the desktop command-line options.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/backend/sdl/DesktopOptions.h"
#include "engine/backend/sdl/FramePacer.h"

using namespace engine;

namespace {

TEST(FramePacerTest, KeepsASteadyBeatAndRestartsItAfterAStall) {
    FramePacer pacer;
    const double period = 1.0 / 60;
    // Frames that take 5 ms wait out the rest of their sixtieth.
    double now = 0.005;
    EXPECT_NEAR(pacer.Delay(now, 60), period, 1e-9) << "the first frame waits a whole period";
    double start = now + period;  // the second frame starts at its deadline
    for (int i = 0; i < 5; ++i) {
        now = start + 0.005;
        const double wait = pacer.Delay(now, 60);
        EXPECT_NEAR(wait, period - 0.005, 1e-9);
        start = now + wait;
    }
    // A frame a little late: no wait, and the beat holds (the next frame gets a shorter wait).
    now = start + period + 0.004;
    EXPECT_EQ(pacer.Delay(now, 60), 0.0);
    const double next = pacer.Delay(now + 0.002, 60);
    EXPECT_NEAR(next, period - 0.006, 1e-9);
    // A stall of a quarter second: no burst of catch-up frames afterwards.
    now += 0.25;
    EXPECT_EQ(pacer.Delay(now, 60), 0.0);
    EXPECT_NEAR(pacer.Delay(now + 0.001, 60), period - 0.001, 1e-9);
    // Unpaced, and a new rate starting a new beat.
    EXPECT_EQ(pacer.Delay(now + 0.002, 0), 0.0);
    EXPECT_NEAR(pacer.Delay(now + 0.003, 30), 1.0 / 30, 1e-9);
}

TEST(DesktopOptionsTest, ParsesTheWindowAndScreenshotOptions) {
    auto o = DesktopOptions::Parse({"--stage", "3", "--window", "800x600", "--screenshot", "/tmp/a.png",
                                    "--at-frame", "30", "--fullscreen"});
    ASSERT_TRUE(o.ok()) << o.message();
    EXPECT_EQ(o->windowWidth, 800);
    EXPECT_EQ(o->windowHeight, 600);
    EXPECT_TRUE(o->fullscreen);
    EXPECT_EQ(o->screenshot, "/tmp/a.png");
    EXPECT_EQ(o->atFrame, 30);
    EXPECT_EQ(o->rest, (std::vector<std::string>{"--stage", "3"})) << "the game's own options pass through";

    auto d = DesktopOptions::Parse({});
    ASSERT_TRUE(d.ok());
    EXPECT_EQ(d->windowWidth, 1334);
    EXPECT_EQ(d->windowHeight, 750);
    EXPECT_FALSE(d->fullscreen);
    EXPECT_FALSE(d->screenshot);
    EXPECT_EQ(d->atFrame, 1);
    EXPECT_FALSE(d->raster) << "the system's renderer unless asked";
    auto r = DesktopOptions::Parse({"--renderer", "raster"});
    ASSERT_TRUE(r.ok()) << r.message();
    EXPECT_TRUE(r->raster);
    EXPECT_TRUE(r->rest.empty());
    EXPECT_FALSE(DesktopOptions::Parse({"--renderer", "gpu"})->raster);

    const std::vector<std::vector<std::string>> bad = {
        {"--window"}, {"--window", "800"}, {"--window", "0x600"}, {"--window", "799x450"}, {"--window", "800x449"}, {"--window", "axb"}, {"--screenshot"},
        {"--screenshot", "x.png", "--at-frame", "-1"}, {"--screenshot", "x.png", "--at-frame", "3.5"},
        {"--at-frame", "3"},  // a frame for a screenshot nobody asked for
        {"--renderer"}, {"--renderer", "gl"}, {"--renderer", "Raster"},
    };
    for (const auto& args : bad) EXPECT_FALSE(DesktopOptions::Parse(args).ok()) << args.front() << " " << args.size();
}

}  // namespace
