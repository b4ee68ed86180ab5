#pragma once
// TweenBase: the timeline shared by every tween, value tweens and sequences alike.
//
// A tween's timeline is its delay, then its loops one after the other ("legs", each Duration() long).
// With LoopType::Restart every leg plays from the start; with Yoyo the odd legs play backwards, so two
// loops go there and back. The delay is waited once, before the first leg.
//
// Who drives it: a TweenManager owns every top-level tween and advances it by its kind of time (scaled
// or unscaled). A tween added to a sequence belongs to that sequence from then on; the sequence moves
// its playhead (forwards, or backwards in a Yoyo loop), and the handle's controls on it are ignored.
//
// Callbacks: OnStart once, when the delay is over and the start values have been read; OnUpdate after
// every step that moved the tween; OnComplete when the end is reached going forwards (a tween inside a
// looping sequence completes again on every pass); OnKill once, whenever the tween is killed, also
// after a normal completion and when its target dies (so it must not touch the target).
//
// Targets: a tween may name the object it animates. Once that object is destroyed (or being destroyed)
// the tween is killed before it would next touch it, without completing and without calling its setter.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/Object.h"
#include "engine/tween/Ease.h"

namespace engine::tween {

enum class LoopType { Restart, Yoyo };

std::string_view LoopTypeName(LoopType type);
std::optional<LoopType> LoopTypeFromName(std::string_view name);  // ignores letter case

class TweenManager;
class SequenceTween;

class TweenBase {
public:
    virtual ~TweenBase();
    TweenBase(const TweenBase&) = delete;
    TweenBase& operator=(const TweenBase&) = delete;

    // --- Settings. Timing settings (loops, delay) only take effect before the tween starts, and not at
    // all once it is inside a sequence (the sequence has laid out its time by then).
    void SetEase(Ease ease) { _ease = ease; }
    // `count` legs; -1 (or any negative) loops forever, 0 counts as 1. Inside a sequence a tween that
    // loops forever plays once, since a sequence needs a finite length.
    void SetLoops(int count, LoopType type = LoopType::Restart);
    void SetDelay(float seconds);
    // Unscaled tweens advance by unscaled time: they keep running while the time scale is 0.
    void SetUpdate(bool unscaled) { _unscaled = unscaled; }
    // Stores the object's life record; null clears the target.
    void SetTarget(const Object* target);
    void SetId(std::string id) { _id = std::move(id); }
    // With auto-kill (the default) a top-level tween is killed as soon as it completes; without it, it
    // stays complete at its end until it is restarted or killed.
    void SetAutoKill(bool autoKill) { _autoKill = autoKill; }

    void OnStart(std::function<void()> fn) { _onStart = std::move(fn); }
    void OnUpdate(std::function<void()> fn) { _onUpdate = std::move(fn); }
    void OnComplete(std::function<void()> fn) { _onComplete = std::move(fn); }
    void OnKill(std::function<void()> fn) { _onKill = std::move(fn); }

    // --- Control of a top-level tween (ignored for a tween inside a sequence). Safe from any callback,
    // including the tween's own: a jump asked for during the tween's own step happens right after it.
    void Pause() {
        if (!_nested) _playing = false;
    }
    void Play() {
        if (!_nested) _playing = true;
    }
    // Kills now. With `complete` it first jumps to its end (firing what lies on the way, then
    // OnComplete). A tween that loops forever completes at the end of its next forward leg.
    void Kill(bool complete = false);
    // Jumps to the end and fires OnComplete; then auto-kill applies.
    void Complete();
    // Back to the very start (the delay included), playing; the start values read before are kept.
    void Restart();

    // --- State.
    bool IsActive() const { return !_killed; }
    // Active, not paused and not yet complete (for a tween inside a sequence: whether the top-level
    // sequence is).
    bool IsPlaying() const;
    bool IsComplete() const { return _completed; }
    bool IsNested() const { return _nested; }
    bool HasStarted() const { return _started; }
    // Seconds played after the delay: across all loops, or within the current one.
    float Elapsed(bool includeLoops = true) const;
    // One leg, or all of them (infinity for a tween that loops forever); the delay is not included.
    float Duration(bool includeLoops = true) const;
    float Delay() const { return _delay; }
    int Loops() const { return _loops; }
    LoopType GetLoopType() const { return _loopType; }
    Ease GetEase() const { return _ease; }
    bool IsUnscaled() const { return _unscaled; }
    bool IsAutoKill() const { return _autoKill; }
    const std::string& Id() const { return _id; }
    bool HasTarget() const { return _life != nullptr; }
    bool IsTarget(const Object* target) const { return target && _life && _life == target->LifeRecord(); }

protected:
    TweenBase(float duration, Ease ease);

    // Reads the start values (the delay is over). May kill the tween.
    virtual void OnFirstStart() {}
    // Shows the tween as it moves within one leg from leg time `from` to `to` (seconds from the start
    // of the leg, before any Yoyo mirroring). `forward` is the playhead's direction; `fresh` says the
    // segment begins a new visit of the timeline at `from` (so things exactly at `from` are due too).
    virtual void RenderSegment(std::int64_t leg, double from, double to, bool forward, bool fresh) = 0;
    // Shows the current position without firing anything, after a silent jump to the start or end.
    virtual void RenderSilently(bool atEnd) = 0;
    // True if each leg crossed in one step must be rendered (sequences, for their callbacks); a value
    // tween only needs to show where it ends up.
    virtual bool RendersEveryLeg() const { return false; }
    // A Restart loop begins a leg again: forward from its start, or (played backwards) from its end.
    virtual void OnLegRestart(bool /*forward*/) {}
    virtual void OnKilled() {}

    // Progress in [0, 1] through the leg's content at leg time `legTime`, Yoyo mirroring applied; a
    // zero-length leg is at its end when reached going forwards.
    float LegFraction(std::int64_t leg, double legTime, bool forward) const;
    bool IsMirrored(std::int64_t leg) const { return _loopType == LoopType::Yoyo && (leg & 1) != 0; }
    std::int64_t CurrentLeg() const { return _leg; }
    double CurrentLegTime() const { return _legTime; }
    bool TargetAlive() const { return !_life || engine::IsAlive(_life); }
    bool IsKilled() const { return _killed; }
    // Kills without completing (the target died, or the owner says so).
    void KillNow();
    // Sequences grow while they are being built.
    void SetLegDuration(float seconds) { _duration = seconds; }

    // Fires a callback slot such that the callback may replace or clear its own slot safely.
    static void Fire(std::function<void()>& slot);

private:
    friend class TweenManager;
    friend class SequenceTween;

    struct Spot {
        std::int64_t leg;
        double legTime;
    };

    // The loop count the timeline really uses: zero-length legs cannot loop forever.
    std::int64_t EffectiveLoops() const;
    double FullLength() const;  // delay + all legs; infinity when looping forever
    Spot Locate(double position, bool forward) const;

    // Moves the playhead to `position` on the full timeline (delay included), firing and rendering
    // everything on the way. A negative position means "before the start" (a sequence rewinding past it).
    void Goto(double position);
    void GoForward(double target);
    void GoBackward(double target);
    // Silent jumps (a sequence looping, or a restart): values set, nothing fired.
    void Rewind();
    void FastForward();

    // Entry point of the manager: one step of a top-level tween.
    void Advance(float delta);
    void Settle();  // jumps asked for during a step, then auto-kill
    void DoComplete();

    // What every step reads comes first, so that a step touches as few cache lines as it can.
    // Settings.
    float _duration;
    float _delay = 0.f;
    int _loops = 1;
    LoopType _loopType = LoopType::Restart;
    Ease _ease;
    bool _unscaled = false;
    bool _autoKill = true;

    // State.
    bool _started = false;
    bool _completed = false;
    bool _killed = false;
    bool _playing = true;
    bool _reversed = false;       // the last move went backwards (or was a rewind)
    bool _freshForward = true;    // the point under the playhead is still due when moving forwards
    bool _freshBackward = false;  // ... when moving backwards
    bool _inStep = false;
    bool _completeRequested = false;
    bool _killRequested = false;
    bool _restartRequested = false;

    // Ownership: a manager owns a top-level tween; a sequence owns the tweens added to it.
    bool _managed = false;
    bool _nested = false;
    SequenceTween* _parent = nullptr;  // cleared by the sequence when it goes

    // Playhead.
    double _position = 0.0;  // on the full timeline, delay included
    std::int64_t _leg = 0;
    double _legTime = 0.0;

    std::shared_ptr<detail::Life> _life;
    std::function<void()> _onUpdate;
    // Rarely read.
    std::function<void()> _onStart, _onComplete, _onKill;
    std::string _id;
};

}  // namespace engine::tween
