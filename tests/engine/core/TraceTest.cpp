/*
 * Exercises a store of JSON records kept in separate named channels. The store is reached through
 * static calls, so its contents would carry over from one test to the next; the fixture empties it
 * on both sides of a test. Records go in through Record, Peek reads a channel in place, Take reads
 * and empties it, and Dropped counts what the capacity has pushed out.
 */
#include "engine/core/Trace.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

using engine::Trace;
using nlohmann::json;

namespace {

class TraceTest : public ::testing::Test {
protected:
    void SetUp() override { Trace::Clear(); }
    void TearDown() override { Trace::Clear(); }
};

TEST_F(TraceTest, TakeReturnsOldestFirstAndEmptiesOnlyThatChannel) {
    Trace::Record(Trace::kSounds, {{"name", "SE_Eat"}});
    Trace::Record(Trace::kUrls, {{"url", "https://example.com"}});
    Trace::Record(Trace::kSounds, {{"name", "SE_Dead"}});

    const std::vector<json> peeked = Trace::Peek(Trace::kSounds);
    ASSERT_EQ(peeked.size(), 2u);
    EXPECT_EQ(Trace::Peek(Trace::kSounds), peeked) << "peek leaves the records in place";

    const std::vector<json> sounds = Trace::Take(Trace::kSounds);
    // Stops the test here if the count is off, because the indexing below would read past the end.
    ASSERT_EQ(sounds.size(), 2u);
    EXPECT_EQ(sounds[0]["name"], "SE_Eat");
    EXPECT_EQ(sounds[1]["name"], "SE_Dead");
    EXPECT_TRUE(Trace::Take(Trace::kSounds).empty());
    ASSERT_EQ(Trace::Peek(Trace::kUrls).size(), 1u);
    EXPECT_EQ(Trace::Peek(Trace::kUrls)[0]["url"], "https://example.com");
}

TEST_F(TraceTest, UnknownChannelReadsEmpty) {
    EXPECT_TRUE(Trace::Peek("never-written").empty());
    EXPECT_TRUE(Trace::Take("never-written").empty());
    EXPECT_EQ(Trace::Dropped("never-written"), 0u);
}

TEST_F(TraceTest, ClearEmptiesEveryChannel) {
    Trace::Record(Trace::kEvents, {{"event", "start"}});
    Trace::Record(Trace::kScenes, {{"scene", "Title"}});
    Trace::Clear();
    EXPECT_TRUE(Trace::Peek(Trace::kEvents).empty());
    EXPECT_TRUE(Trace::Peek(Trace::kScenes).empty());
}

TEST_F(TraceTest, EachChannelKeepsOnlyTheMostRecentRecords) {
    const std::size_t extra = 7;
    // With i running to kCapacity + 6, the values 0 to 6 are pushed out, so the front must hold 7.
    for (std::size_t i = 0; i < Trace::kCapacity + extra; ++i) Trace::Record(Trace::kEvents, {{"i", i}});
    Trace::Record(Trace::kMessages, {{"title", "t"}, {"text", "x"}});

    const std::vector<json> kept = Trace::Peek(Trace::kEvents);
    ASSERT_EQ(kept.size(), Trace::kCapacity);
    EXPECT_EQ(kept.front()["i"], extra) << "the oldest records are the ones that go";
    EXPECT_EQ(kept.back()["i"], Trace::kCapacity + extra - 1);
    EXPECT_EQ(Trace::Dropped(Trace::kEvents), extra);
    EXPECT_EQ(Trace::Peek(Trace::kMessages).size(), 1u) << "the bound is per channel";

    // Taking a channel also sets its dropped count back to zero.
    Trace::Take(Trace::kEvents);
    EXPECT_EQ(Trace::Dropped(Trace::kEvents), 0u);
}

TEST_F(TraceTest, RecordsFromManyThreadsAreAllKeptInEachThreadsOrder) {
    constexpr int kThreads = 4;
    constexpr int kEach = 500;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < kEach; ++i) Trace::Record(Trace::kVibrations, {{"thread", t}, {"i", i}});
        });
    // The threads must finish before the read, or Take could run while records are still being
    // added.
    for (auto& th : threads) th.join();

    const std::vector<json> all = Trace::Take(Trace::kVibrations);
    // Needs a capacity of at least 4 * 500 = 2000; with less, the oldest records would be dropped.
    ASSERT_EQ(all.size(), static_cast<std::size_t>(kThreads * kEach));
    // The index expected next from each thread. Threads may interleave freely, but each one's own
    // records must come out as 0, 1, 2 and so on.
    std::vector<int> next(kThreads, 0);
    for (const json& r : all) {
        const int t = r["thread"].get<int>();
        EXPECT_EQ(r["i"].get<int>(), next[t]++);
    }
}

}  // namespace
