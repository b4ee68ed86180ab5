/*
 * Moves a playhead along a timeline made of a delay and repeated legs, and turns each move into
 * render calls and callbacks. Advance calls Goto, which picks a direction; GoForward or GoBackward
 * finds the leg with Locate, renders through the virtual hooks, stores the new position and fires
 * callbacks. Rewind and FastForward jump without callbacks. Complete, Restart and a completing
 * Kill leave request flags that Settle carries out once no step is running. User code may kill the
 * tween in the middle of a step, hence the checks of _killed after hooks and callbacks.
 */
#include "engine/tween/TweenBase.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/tween/Sequence.h"

namespace engine::tween {

namespace {

// Folds ASCII letters only, so the result doesn't depend on the locale.
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i])) return false;
    return true;
}

// Negative, NaN and infinite times become 0, which keeps the timeline arithmetic finite; only a
// negative loop count can make it endless.
float SanitizeSeconds(float s) {
    return (s > 0.f && std::isfinite(s)) ? s : 0.f;
}

}  // namespace

std::string_view LoopTypeName(LoopType type) {
    return type == LoopType::Yoyo ? "Yoyo" : "Restart";
}

// "yoyo" and "YOYO" both match; an unknown or empty name gives nullopt, leaving the default to the
// caller.
std::optional<LoopType> LoopTypeFromName(std::string_view name) {
    if (EqualsIgnoringCase(name, "Restart")) return LoopType::Restart;
    if (EqualsIgnoringCase(name, "Yoyo")) return LoopType::Yoyo;
    return std::nullopt;
}

TweenBase::TweenBase(float duration, Ease ease) : _duration(SanitizeSeconds(duration)), _ease(ease) {}

TweenBase::~TweenBase() = default;

void TweenBase::SetLoops(int count, LoopType type) {
    if (_started || _nested) return;
    // Stores -1 for any negative count, and at least one leg otherwise: -5 becomes -1, 0 becomes
    // 1.
    _loops = count < 0 ? -1 : std::max(count, 1);
    _loopType = type;
}

void TweenBase::SetDelay(float seconds) {
    if (_started || _nested) return;
    _delay = SanitizeSeconds(seconds);
}

void TweenBase::SetTarget(const Object* target) {
    _life = target ? target->LifeRecord() : nullptr;
}

// A plain kill acts at once, even inside a callback; a completing one must wait for the running
// step, because it moves the playhead again.
void TweenBase::Kill(bool complete) {
    if (_nested || _killed) return;
    if (!complete) {
        KillNow();
        return;
    }
    _completeRequested = true;
    _killRequested = true;
    if (!_inStep) Settle();
}

void TweenBase::Complete() {
    if (_nested || _killed) return;
    _completeRequested = true;
    if (!_inStep) Settle();
}

void TweenBase::Restart() {
    if (_nested || _killed) return;
    _restartRequested = true;
    if (!_inStep) Settle();
}

// Walks up to the outermost sequence, since a nested tween's own _playing flag has no say.
bool TweenBase::IsPlaying() const {
    if (_killed) return false;
    const TweenBase* root = this;
    while (root->_nested) {
        if (!root->_parent) return false;  // its sequence is gone
        root = root->_parent;
    }
    return !root->_killed && root->_playing && !root->_completed;
}

float TweenBase::Elapsed(bool includeLoops) const {
    if (!_started) return 0.f;
    if (!includeLoops) return static_cast<float>(_legTime);
    // The position counts the delay and may lie inside it after a restart, so the difference is
    // held at 0.
    return static_cast<float>(std::max(0.0, _position - _delay));
}

float TweenBase::Duration(bool includeLoops) const {
    if (!includeLoops) return _duration;
    const std::int64_t loops = EffectiveLoops();
    if (loops < 0) return std::numeric_limits<float>::infinity();
    return static_cast<float>(static_cast<double>(_duration) * static_cast<double>(loops));
}

// With a 2 second leg, leg time 0.5 gives 0.25, or 0.75 on a mirrored leg. A zero-length leg
// avoids the division and takes its end from the direction.
float TweenBase::LegFraction(std::int64_t leg, double legTime, bool forward) const {
    float u;
    if (_duration > 0.f)
        u = static_cast<float>(std::clamp(legTime / _duration, 0.0, 1.0));
    else
        u = forward ? 1.f : 0.f;
    return IsMirrored(leg) ? 1.f - u : u;
}

void TweenBase::Fire(std::function<void()>& slot) {
    if (!slot) return;
    // Moved out for the call so that the callback may set or clear its own slot without destroying the
    // function that is running; put back unless it did.
    std::function<void()> fn = std::move(slot);
    slot = nullptr;
    fn();
    if (!slot) slot = std::move(fn);
}

void TweenBase::KillNow() {
    if (_killed) return;
    // Set before the hooks run, so a kill from inside them returns at once and OnKill fires a
    // single time.
    _killed = true;
    _completeRequested = _killRequested = _restartRequested = false;
    OnKilled();
    if (_onKill) {
        std::function<void()> fn = std::move(_onKill);
        _onKill = nullptr;
        fn();
    }
}

std::int64_t TweenBase::EffectiveLoops() const {
    if (_loops < 0 && _duration <= 0.f) return 1;
    return _loops;
}

double TweenBase::FullLength() const {
    const std::int64_t loops = EffectiveLoops();
    if (loops < 0) return std::numeric_limits<double>::infinity();
    return static_cast<double>(_delay) + static_cast<double>(_duration) * static_cast<double>(loops);
}

// Maps a timeline position to a leg and a time within it. With delay 0.5, duration 2 and 3 loops,
// position 4.5 gives t = 4: forwards that is leg 1 at 2.0, backwards leg 2 at 0.
TweenBase::Spot TweenBase::Locate(double position, bool forward) const {
    const double t = position - _delay;
    const std::int64_t loops = EffectiveLoops();
    // Zero-length legs are all passed at once: reached going forwards, the last one is done.
    if (_duration <= 0.f) return (forward && t >= 0.0) ? Spot{loops - 1, 0.0} : Spot{0, 0.0};
    if (t <= 0.0) return {0, 0.0};
    const double d = _duration;
    double whole = std::floor(t / d);
    double rem = t - whole * d;
    if (rem < 0.0) rem = 0.0;
    if (rem >= d) {  // rounding at a leg boundary
        whole += 1.0;
        rem = 0.0;
    }
    auto leg = static_cast<std::int64_t>(whole);
    // Exactly on a boundary: arriving forwards it is the end of the leg just played, arriving backwards
    // the start of the later one, so the next leg only begins once the playhead moves into it.
    if (forward && rem == 0.0 && leg > 0) {
        --leg;
        rem = d;
    }
    // The very end belongs to the last leg: position 6.5 in that example, reached backwards,
    // computes leg 3 and becomes leg 2 at 2.0.
    if (loops >= 0 && leg >= loops) {
        leg = loops - 1;
        rem = d;
    }
    return {leg, rem};
}

void TweenBase::Goto(double position) {
    if (_killed) return;
    if (!TargetAlive()) {
        KillNow();
        return;
    }
    // Only the target is clamped; the raw position is still compared below, so a negative one can
    // tell "before the start" from "at the start".
    const double target = std::clamp(position, 0.0, FullLength());
    if (!_started) {
        if (position < static_cast<double>(_delay)) {
            _position = target;  // still waiting
            return;
        }
        GoForward(target);
    } else if (target > _position) {
        GoForward(target);
    } else if (target < _position) {
        GoBackward(target);
    } else if (position >= _position && (_reversed || _freshForward)) {
        GoForward(target);  // turning round on the spot, or re-entering after a rewind
    } else if (position < _position && !_reversed) {
        GoBackward(target);  // rewound to before the start (matters for zero-length tweens)
    }
}

void TweenBase::GoForward(double target) {
    if (!_started) {
        _started = true;
        _leg = 0;
        _legTime = 0.0;
        // Start values are read before OnStart fires, so changes that callback makes to the
        // animated value don't alter the start.
        OnFirstStart();
        if (_killed) return;
        Fire(_onStart);
        if (_killed) return;
    }
    if (target < static_cast<double>(_delay)) {  // moving within the delay after a rewind: nothing to show
        _position = target;
        return;
    }
    // Most steps stay inside the leg they are in; only a step that may leave it needs the full lookup.
    const double within = _legTime + (target - _position);
    const Spot spot = (_position >= static_cast<double>(_delay) && within < static_cast<double>(_duration))
                          ? Spot{_leg, within}
                          : Locate(target, true);
    bool fresh = _freshForward;
    if (_leg < spot.leg) {
        // Going from leg 0 into leg 2 renders the rest of leg 0 and all of leg 1 here; the part of
        // leg 2 follows after the loop.
        if (RendersEveryLeg()) {
            while (_leg < spot.leg) {
                RenderSegment(_leg, _legTime, _duration, true, fresh);
                fresh = false;
                if (_killed) return;
                ++_leg;
                _legTime = 0.0;
                if (_loopType == LoopType::Restart) {
                    OnLegRestart(true);
                    if (_killed) return;
                    // A Restart leg jumps back to its beginning, so things exactly there are due
                    // again. A Yoyo leg turns at a point already shown and stays not fresh.
                    fresh = true;
                }
            }
        } else {
            _leg = spot.leg;
            _legTime = 0.0;
        }
    }
    RenderSegment(_leg, _legTime, spot.legTime, true, fresh);
    if (_killed) return;
    // Stored before OnUpdate fires, so the callback sees the new position.
    _legTime = spot.legTime;
    _position = target;
    _reversed = false;
    _freshForward = _freshBackward = false;
    Fire(_onUpdate);
    if (_killed) return;
    if (target >= FullLength() && !_completed) {
        _completed = true;
        Fire(_onComplete);
    }
}

void TweenBase::GoBackward(double target) {
    // Moving back reopens the tween, so a later forward pass can fire OnComplete again.
    _completed = false;
    const auto delay = static_cast<double>(_delay);
    if (_position < delay && target < delay) {  // already showing the start
        _position = target;
        _reversed = true;
        return;
    }
    const Spot spot = Locate(target, false);
    bool fresh = _freshBackward;
    if (_leg > spot.leg) {
        if (RendersEveryLeg()) {
            while (_leg > spot.leg) {
                RenderSegment(_leg, _legTime, 0.0, false, fresh);
                fresh = false;
                if (_killed) return;
                --_leg;
                // Entered backwards, the earlier leg begins at its end and is played down to 0.
                _legTime = _duration;
                if (_loopType == LoopType::Restart) {
                    OnLegRestart(false);
                    if (_killed) return;
                    fresh = true;
                }
            }
        } else {
            _leg = spot.leg;
            _legTime = _duration;
        }
    }
    RenderSegment(_leg, _legTime, spot.legTime, false, fresh);
    if (_killed) return;
    _legTime = spot.legTime;
    _position = target;
    _reversed = true;
    _freshForward = _freshBackward = false;
    Fire(_onUpdate);
}

// _started stays set, so the next pass neither reads the start values again nor repeats OnStart.
void TweenBase::Rewind() {
    if (_killed) return;
    if (_started) {
        if (!TargetAlive()) {
            KillNow();
            return;
        }
        _leg = 0;
        _legTime = 0.0;
        RenderSilently(false);
        if (_killed) return;
    }
    _position = 0.0;
    _completed = false;
    _reversed = true;
    _freshForward = true;
    _freshBackward = false;
}

void TweenBase::FastForward() {
    if (_killed || !_started) return;  // never shown: there is nothing to bring forward
    if (!TargetAlive()) {
        KillNow();
        return;
    }
    const double full = FullLength();
    const Spot spot = Locate(full, true);
    _leg = spot.leg;
    _legTime = spot.legTime;
    RenderSilently(true);
    if (_killed) return;
    _position = full;
    // Marked complete without firing OnComplete, as this jump is silent.
    _completed = true;
    _reversed = false;
    _freshForward = false;
    _freshBackward = true;
}

void TweenBase::Advance(float delta) {
    if (_killed || _completed || !_playing) return;
    // An unusable delta becomes a zero step, which can still start a tween that has no delay.
    const double step = (delta > 0.f && std::isfinite(delta)) ? delta : 0.0;
    _inStep = true;
    Goto(_position + step);
    _inStep = false;
    Settle();
}

void TweenBase::Settle() {
    // Loops because callbacks run here may ask for further jumps. Completion goes before a restart
    // when both are pending.
    while (!_killed && (_completeRequested || _restartRequested)) {
        _inStep = true;
        if (_completeRequested) {
            _completeRequested = false;
            DoComplete();
            if (_killRequested && !_killed) KillNow();
        } else {
            _restartRequested = false;
            Rewind();
            _playing = true;
        }
        _inStep = false;
    }
    // Checked after the requests: a Restart asked for in OnComplete has cleared _completed by now,
    // so the tween survives auto-kill.
    if (!_killed && _completed && _autoKill) KillNow();
}

void TweenBase::DoComplete() {
    double end = FullLength();
    if (!std::isfinite(end)) {
        // Looping forever: the end of the next forward leg.
        std::int64_t leg = _started ? _leg : 0;
        // A mirrored leg would end on the start value, so the following leg is used. With delay
        // 0.5 and duration 2, a Yoyo tween in leg 1 goes to the end of leg 2, at 6.5.
        if (IsMirrored(leg)) ++leg;
        end = static_cast<double>(_delay) + static_cast<double>(_duration) * static_cast<double>(leg + 1);
    }
    Goto(end);
    if (_killed) return;
    // An endless tween can't reach its full length in GoForward, so its completion is recorded and
    // fired here; a finite one has already done so.
    if (!_completed) {
        _completed = true;
        Fire(_onComplete);
    }
}

}  // namespace engine::tween
