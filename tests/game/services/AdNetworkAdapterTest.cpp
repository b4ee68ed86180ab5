/*
 * Drives the rewarded-video adapter through the facade, against a scripted ad service whose
 * answers each test releases by hand. A request with no video ready returns false and starts a
 * load; once one is loaded, a request shows it and the result comes back through the callback.
 * Answers are handed over in the next frame, so the tests step a frame between an answer and its
 * check. Retries and the load after a closed video run on time, which the tests pass by stepping
 * frames.
 */
#include "game/services/AdNetworkAdapter.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "tests/game/services/ServicesFixture.h"

namespace {

using game::AdNetworkAdapter;
using game::AdsvertMachine;

class AdNetworkAdapterTest : public finbite_test::ServicesFixture {
protected:
    // Headless frames are 1/60 s of real time each.
    void Seconds(float s) { _rt->StepFrames(static_cast<int>(s * 60.f + 0.5f)); }
};

// The first request serves only to start the load, and most tests here open the same way to get a
// video ready.
TEST_F(AdNetworkAdapterTest, TheFirstRequestStartsALoadAndALaterOneShowsTheLoadedVideo) {
    AdsvertMachine& facade = StartFacade();
    EXPECT_FALSE(facade.ShowRewardVideoAds({}));
    ASSERT_EQ(ads.pendingLoads(), 1u);
    ads.CompleteLoad();
    EXPECT_FALSE(facade.IsRewardVideoAvaiable());  // the answer is taken in the next frame
    _rt->StepFrames(1);
    EXPECT_TRUE(facade.IsRewardVideoAvaiable());
    EXPECT_EQ(Adapter()->TimeLoadRewardedFailed(), 0);
    EXPECT_TRUE(facade.ShowRewardVideoAds({}));
    EXPECT_EQ(ads.shows(), 1);
}

TEST_F(AdNetworkAdapterTest, FailedLoadsAreRetriedAfterTwoFourAndEightSecondsAndNotAfterTheFourth) {
    AdsvertMachine& facade = StartFacade();
    facade.ShowRewardVideoAds({});
    // Each pass fails the load in flight and brackets the retry: 0.1 s before the delay is up
    // there is no new load, 0.1 s after it there is exactly one. For 2 s that is 114 frames, then
    // 12 more.
    for (const float delay : {2.f, 4.f, 8.f}) {
        SCOPED_TRACE(delay);
        const std::size_t before = ads.loads().size();
        ads.FailLoad();
        _rt->StepFrames(1);  // the failure reaches the adapter
        Seconds(delay - 0.1f);
        EXPECT_EQ(ads.loads().size(), before);
        Seconds(0.2f);
        EXPECT_EQ(ads.loads().size(), before + 1);
    }
    // The first load and three retries make four loads, and this fails the last of them.
    ads.FailLoad();
    _rt->StepFrames(1);
    EXPECT_EQ(Adapter()->TimeLoadRewardedFailed(), 4);
    // Longer than the longest retry delay, 64 s, so a retry that was still scheduled would show
    // up.
    Seconds(70.f);
    EXPECT_EQ(ads.loads().size(), 4u);
    EXPECT_EQ(ads.pendingLoads(), 0u);

    // The next request starts again, and a success puts the count back to 0.
    EXPECT_FALSE(facade.ShowRewardVideoAds({}));
    // The used-up retries do not block a new request: it starts the fifth load at once.
    EXPECT_EQ(ads.loads().size(), 5u);
    ads.CompleteLoad();
    _rt->StepFrames(1);
    EXPECT_EQ(Adapter()->TimeLoadRewardedFailed(), 0);
}

TEST_F(AdNetworkAdapterTest, RetryDelaysDoubleUpToAMinute) {
    // The delay is 2 to the power of the failure count, held at 64 s from the sixth on: 9 failures
    // give 64, not 512.
    const std::pair<int, float> cases[] = {{1, 2.f}, {2, 4.f}, {3, 8.f}, {6, 64.f}, {9, 64.f}};
    for (const auto& [failures, seconds] : cases) EXPECT_FLOAT_EQ(AdNetworkAdapter::RetryDelay(failures), seconds);
}

TEST_F(AdNetworkAdapterTest, ClosingAVideoReportsTrueAndLoadsTheNextTwoSecondsLater) {
    AdsvertMachine& facade = StartFacade();
    facade.ShowRewardVideoAds({});
    ads.CompleteLoad();
    _rt->StepFrames(1);
    std::vector<bool> results;
    ASSERT_TRUE(facade.ShowRewardVideoAds([&](bool v) { results.push_back(v); }));
    ads.Close();
    _rt->StepFrames(1);
    EXPECT_EQ(results, std::vector<bool>{true});
    // Counted after the result has arrived, so the only load that can follow is the one due 2 s
    // after closing.
    const std::size_t loads = ads.loads().size();
    Seconds(1.9f);
    EXPECT_EQ(ads.loads().size(), loads);
    Seconds(0.2f);
    EXPECT_EQ(ads.loads().size(), loads + 1);
}

TEST_F(AdNetworkAdapterTest, AVideoThatCannotOpenReportsFalse) {
    AdsvertMachine& facade = StartFacade();
    facade.ShowRewardVideoAds({});
    ads.CompleteLoad();
    _rt->StepFrames(1);
    std::vector<bool> results;
    // The request itself still returns true, since a video was ready; the failure to open is heard
    // only through the callback.
    ASSERT_TRUE(facade.ShowRewardVideoAds([&](bool v) { results.push_back(v); }));
    ads.FailToOpen();
    _rt->StepFrames(1);
    EXPECT_EQ(results, std::vector<bool>{false});
}

// The service answers on its own thread; the game must hear it on the main thread, a frame later.
TEST_F(AdNetworkAdapterTest, AnswersFromTheServicesWorkerThreadReachTheGameOnTheMainThread) {
    AdsvertMachine& facade = StartFacade();
    const std::thread::id mainThread = std::this_thread::get_id();
    facade.ShowRewardVideoAds({});
    ads.CompleteLoad(/*onWorker=*/true);
    EXPECT_NE(ads.lastAnswerThread(), mainThread);
    EXPECT_FALSE(facade.IsRewardVideoAvaiable());
    _rt->StepFrames(1);
    ASSERT_TRUE(facade.IsRewardVideoAvaiable());

    // Keeps the thread each call came on, so one check covers both the number of calls and the
    // thread.
    std::vector<std::thread::id> heardOn;
    ASSERT_TRUE(facade.ShowRewardVideoAds([&](bool) { heardOn.push_back(std::this_thread::get_id()); }));
    ads.Close(/*onWorker=*/true);
    EXPECT_NE(ads.lastAnswerThread(), mainThread);
    // The worker has answered, but the callback must wait for the main thread's next frame.
    EXPECT_TRUE(heardOn.empty());
    _rt->StepFrames(1);
    EXPECT_EQ(heardOn, std::vector<std::thread::id>{mainThread});
}

TEST_F(AdNetworkAdapterTest, AnAnswerThatComesAfterTheAdapterIsGoneTouchesNothing) {
    AdsvertMachine& facade = StartFacade();
    facade.ShowRewardVideoAds({});
    engine::Destroy(Adapter());
    // Lets the destruction take effect before the service answers the load that is still pending.
    _rt->StepFrames(1);
    ads.CompleteLoad(true);
    // Gives an answer handed over from the worker time to run; it must find no adapter to act on.
    _rt->StepFrames(2);
    EXPECT_FALSE(facade.IsRewardVideoAvaiable());
}

}  // namespace
