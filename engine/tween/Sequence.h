#pragma once
// SequenceTween: a timeline of tweens and callbacks, played as one tween.
//
// Building: Append puts a tween at the current end, Join at the start time of the tween or callback
// added last, Insert at a given time; intervals lengthen the timeline at either end. A tween's own
// delay, ease and loops still apply inside; it must be configured before it is added, must not have
// started, and belongs to the sequence from then on. A sequence can be built until it starts (its own
// delay may still be running); a refused addition changes nothing and says why in the log.
//
// Playing: within each pass the tweens are shown in start-time order (the order they were added for
// equal times), so a tween that follows another on the same value starts from where the first ended,
// even when one frame jumps over both. A callback fires once each time the playhead reaches its time,
// in time order, however far one frame goes; before it fires, the tweens before it are shown as at its
// time. A Restart loop replays every pass from the start (callbacks at time 0 included); a Yoyo loop
// plays every other pass backwards, and a callback right at the turning point fires once per turn.
// A sequence plays linearly unless given an ease (SetEase warps its whole timeline; an overshooting
// ease then crosses some callbacks more than once).
//
// A tween inside a sequence whose target dies stops being shown; the rest of the sequence goes on.

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

#include "engine/tween/TweenBase.h"

namespace engine::tween {

class SequenceTween final : public TweenBase {
public:
    SequenceTween();
    ~SequenceTween() override;

    // Each returns false (and logs a warning) when the addition is refused.
    bool Append(const std::shared_ptr<TweenBase>& tween);
    bool Join(const std::shared_ptr<TweenBase>& tween);
    bool Insert(float atTime, const std::shared_ptr<TweenBase>& tween);
    bool AppendInterval(float seconds);
    bool PrependInterval(float seconds);
    bool AppendCallback(std::function<void()> callback);
    bool InsertCallback(float atTime, std::function<void()> callback);

    std::size_t ItemCount() const { return _items.size(); }

private:
    struct Item {
        double start = 0.0;
        double length = 0.0;               // the tween's whole timeline, frozen when it was added
        std::shared_ptr<TweenBase> tween;  // either a tween...
        std::function<void()> callback;    // ... or a callback
    };

    bool CanBuild(const char* what) const;
    bool Adopt(double at, const std::shared_ptr<TweenBase>& tween, const char* what);
    void Extend(double end);

    void OnFirstStart() override;
    void RenderSegment(std::int64_t leg, double from, double to, bool forward, bool fresh) override;
    void RenderSilently(bool atEnd) override;
    bool RendersEveryLeg() const override { return true; }
    void OnLegRestart(bool forward) override;
    void OnKilled() override;

    double ContentTime(std::int64_t leg, double legTime, bool forward) const;
    void RenderContent(double from, double to, bool forward, bool fresh);
    void ShowChild(const Item& item, double time, bool forward);

    std::vector<Item> _items;
    std::vector<std::size_t> _order;  // _items by start time, ties in the order they were added
    double _length = 0.0;
    double _lastStart = 0.0;
};

}  // namespace engine::tween
