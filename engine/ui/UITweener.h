#pragma once
// UITweener: the base of the interface's tweens (TweenAlpha, TweenPosition, TweenScale), which animate one
// value of their object from `from` to `to`. By default they run on real time, so they play while the game
// is paused; with `ignoreTimeScale` false they run on scaled game time instead (a tween that moves
// something living in the game world, which the pause must hold still).
//
// Timing: after `delay` seconds, `duration` seconds to go from one end to the other, shaped by `ease`
// (tween::Ease, Linear by default). Styles: Once stops at the end (and the component disables itself);
// Loop starts over; PingPong goes back and forth. Play runs while the component is enabled, so a tween
// enabled in scene data plays when the scene starts; PlayForward / PlayReverse (re)start it from where it
// is towards `to` / `from` (again after its delay), ResetToBeginning puts it back at the start of its
// direction. A duration of 0 or less jumps to the end at its next step; through Begin the end value shows
// at once and the tween finishes at its next step, so SetOnFinished on what Begin returns still runs.
//
// When a Once tween reaches its end it runs, in order: the one-shot callback set with SetOnFinished (then
// cleared), the onFinished bindings (EventDelegate), then the C++ `finished` event; during them
// UITweener::current() is the tween. The other styles never finish.

#include <functional>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Event.h"
#include "engine/tween/Ease.h"
#include "engine/ui/EventDelegate.h"

namespace engine {

template <class T>
class TypeInfo;

enum class UITweenStyle { Once, Loop, PingPong };

class UITweener : public Behaviour {
public:
    static void Reflect(TypeInfo<UITweener>& t);

    float duration = 1.f;
    float delay = 0.f;
    UITweenStyle style = UITweenStyle::Once;
    tween::Ease ease = tween::Ease::Linear;
    // true: real time (unscaled); false: scaled game time, so a time scale of 0 holds the tween.
    bool ignoreTimeScale = true;
    std::vector<EventDelegate> onFinished;

    Event<> finished;

    static UITweener* current();

    // Progress from `from` (0) to `to` (1), before easing.
    float tweenFactor() const { return _factor; }
    bool isForward() const { return _forward; }
    // Whether it will move: enabled, on an active object, and not at the end of a Once run.
    bool isPlaying() const;

    void PlayForward() { Play(true); }
    void PlayReverse() { Play(false); }
    void Play(bool forward);
    void ResetToBeginning();
    // Shows the value at progress `factor` (0..1, eased), without moving the tween's own progress.
    void Sample(float factor);
    // A callback for the next end only (replaces any set before).
    void SetOnFinished(std::function<void()> fn) { _onFinishedOnce = std::move(fn); }

    void Awake() override;
    void Update() override;

protected:
    // Applies the value at eased progress t (0 is `from`, 1 is `to`; Back and Elastic eases overshoot).
    virtual void OnSample(float t) = 0;
    // Begin's common part: from `duration`, play forward from the start at once.
    void Restart(float newDuration);

private:
    void Finish();

    float _factor = 0.f;
    bool _forward = true;
    float _delayLeft = 0.f;
    bool _started = false;  // Play or Begin set it up (else the first Update starts from the beginning)
    std::function<void()> _onFinishedOnce;
};

}  // namespace engine
