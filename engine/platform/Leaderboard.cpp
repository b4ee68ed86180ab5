/*
 * Routes score reports and review requests to whichever implementation is current, or to a
 * headless one when none is set. The public methods record a trace entry first and then call the
 * protected virtuals, so an implementation supplies behaviour without having to trace. ReportScore
 * alone decides what counts as a new best, through Best and Store.
 */
#include "engine/platform/Leaderboard.h"

#include <map>
#include <utility>

#include <nlohmann/json.hpp>

#include "engine/core/Trace.h"
#include "engine/platform/SafeText.h"

namespace engine {

namespace {

class MemoryLeaderboard final : public Leaderboard {
public:
    std::optional<std::int64_t> Best(std::string_view board, int entry) const override {
        // The key pairs board and entry, so the same entry number on two boards holds two separate
        // bests.
        const auto it = _best.find({std::string(board), entry});
        if (it == _best.end()) return std::nullopt;
        return it->second;
    }

protected:
    void Store(std::string_view board, int entry, std::int64_t score) override {
        _best[{std::string(board), entry}] = score;
    }
    void Present(std::string_view) override {}

private:
    std::map<std::pair<std::string, int>, std::int64_t> _best;
};

class NoReview final : public InAppReview {
protected:
    void Request(RequestCallback onDone) override {
        // Answers before returning, with an error and no ReviewInfo, which keeps the rule that one
        // of the two is set.
        if (onDone) onDone(std::nullopt, "no review service in this build");
    }
    void Launch(const ReviewInfo&, std::function<void()> onDone) override {
        if (onDone) onDone();
    }
};

Leaderboard& HeadlessBoard() {
    static MemoryLeaderboard* board = new MemoryLeaderboard;  // never destroyed
    return *board;
}

InAppReview& HeadlessReview() {
    static NoReview* review = new NoReview;  // never destroyed
    return *review;
}

}  // namespace

Leaderboard::~Leaderboard() {
    Leaderboard* self = this;
    // Clears the pointer only if it still names this object; if another implementation has been
    // installed since, the exchange fails and that one stays current.
    s_current.compare_exchange_strong(self, nullptr);
}

Leaderboard& Leaderboard::Current() {
    Leaderboard* current = s_current.load();
    return current ? *current : HeadlessBoard();
}

void Leaderboard::SetCurrent(Leaderboard* leaderboard) {
    s_current.store(leaderboard);
}

bool Leaderboard::ReportScore(std::string_view board, int entry, std::int64_t score) {
    const std::string name = ValidUtf8(board);
    // Recorded ahead of the checks, so refused and losing scores appear in the trace too.
    Trace::Record(kTraceChannel, {{"board", name}, {"entry", entry}, {"score", score}});
    if (score < 0) return false;
    const std::optional<std::int64_t> best = Best(name, entry);
    // A tie is not a new best: with 500 stored, 500 returns false and 501 is stored. An entry
    // without a best accepts any score from 0 up.
    if (best && *best >= score) return false;
    Store(name, entry, score);
    return true;
}

void Leaderboard::Show(std::string_view board) {
    const std::string name = ValidUtf8(board);
    Trace::Record(kTraceChannel, {{"show", name}});
    Present(name);
}

InAppReview::~InAppReview() {
    InAppReview* self = this;
    s_current.compare_exchange_strong(self, nullptr);
}

InAppReview& InAppReview::Current() {
    InAppReview* current = s_current.load();
    return current ? *current : HeadlessReview();
}

void InAppReview::SetCurrent(InAppReview* review) {
    s_current.store(review);
}

void InAppReview::RequestReviewFlow(RequestCallback onDone) {
    Trace::Record(kTraceChannel, {{"request", true}});
    Request(std::move(onDone));
}

void InAppReview::LaunchReviewFlow(const ReviewInfo& info, std::function<void()> onDone) {
    Trace::Record(kTraceChannel, {{"launch", ValidUtf8(info.token)}});
    Launch(info, std::move(onDone));
}

}  // namespace engine
