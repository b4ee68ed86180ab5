#pragma once
// Leaderboard: the platform's best-score boards and its screen for them. A board is named ("Normal",
// "TimeAttack"); each keeps one best score per entry (a stage). ReportScore keeps a score only when it
// beats the entry's best.
//
// Every report is recorded in the "leaderboard" trace as {"board", "entry", "score"}, every request to
// show as {"show": board}. Current() is never null: the headless default keeps the bests in memory and
// shows nothing. The desktop installs the game's local board screen. An implementation destroyed while
// current hands back to the headless one. Main thread only.

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

class Leaderboard {
public:
    static constexpr std::string_view kTraceChannel = "leaderboard";

    Leaderboard() = default;
    virtual ~Leaderboard();
    Leaderboard(const Leaderboard&) = delete;
    Leaderboard& operator=(const Leaderboard&) = delete;

    static Leaderboard& Current();
    // Null puts the headless default back.
    static void SetCurrent(Leaderboard* leaderboard);

    // True when the score is the entry's new best. Scores below 0 are refused.
    bool ReportScore(std::string_view board, int entry, std::int64_t score);
    void Show(std::string_view board);

    virtual std::optional<std::int64_t> Best(std::string_view board, int entry) const = 0;

protected:
    virtual void Store(std::string_view board, int entry, std::int64_t score) = 0;
    virtual void Present(std::string_view board) = 0;

private:
    static inline std::atomic<Leaderboard*> s_current = nullptr;
};

// The platform's in-app review: a request for a review flow, then the flow itself. Every request and
// launch is recorded in the "review" trace. The headless default has no review service: every request
// fails, so the caller opens the store page instead.
struct ReviewInfo {
    std::string token;
};

class InAppReview {
public:
    static constexpr std::string_view kTraceChannel = "review";
    // Exactly one of the two is set.
    using RequestCallback = std::function<void(std::optional<ReviewInfo>, std::optional<std::string> error)>;

    InAppReview() = default;
    virtual ~InAppReview();
    InAppReview(const InAppReview&) = delete;
    InAppReview& operator=(const InAppReview&) = delete;

    static InAppReview& Current();
    static void SetCurrent(InAppReview* review);

    void RequestReviewFlow(RequestCallback onDone);
    // `onDone` once the flow is over, whatever the player did.
    void LaunchReviewFlow(const ReviewInfo& info, std::function<void()> onDone);

protected:
    virtual void Request(RequestCallback onDone) = 0;
    virtual void Launch(const ReviewInfo& info, std::function<void()> onDone) = 0;

private:
    static inline std::atomic<InAppReview*> s_current = nullptr;
};

}  // namespace engine
