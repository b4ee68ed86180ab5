#pragma once
// TweenHandle: what callers keep of a tween. It does not own the tween (its manager or sequence does):
// once the tween is killed and dropped, every call on the handle does nothing and IsActive() is false.
//
// The setters return the handle so they chain:
//   tween::To(get, set, 1.f, 0.5f).SetEase(Ease::OutBack).SetDelay(0.2f).OnComplete([] { ... });
// Handles are cheap to copy; all copies name the same tween.

#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "engine/tween/TweenBase.h"

namespace engine::tween {

// The operations every handle has; Self is the handle type the setters give back.
template <class Self>
class BasicTweenHandle {
public:
    Self SetEase(Ease ease) const {
        return With([&](TweenBase& t) { t.SetEase(ease); });
    }
    // count -1 loops forever; with Yoyo each leg counts, so 2 loops go there and back.
    Self SetLoops(int count, LoopType type = LoopType::Restart) const {
        return With([&](TweenBase& t) { t.SetLoops(count, type); });
    }
    Self SetDelay(float seconds) const {
        return With([&](TweenBase& t) { t.SetDelay(seconds); });
    }
    // true: advance by unscaled time, so the tween runs while the game is paused (time scale 0).
    Self SetUpdate(bool unscaled) const {
        return With([&](TweenBase& t) { t.SetUpdate(unscaled); });
    }
    Self SetTarget(const Object* target) const {
        return With([&](TweenBase& t) { t.SetTarget(target); });
    }
    Self SetId(std::string id) const {
        return With([&](TweenBase& t) { t.SetId(std::move(id)); });
    }
    Self SetAutoKill(bool autoKill) const {
        return With([&](TweenBase& t) { t.SetAutoKill(autoKill); });
    }
    Self OnStart(std::function<void()> fn) const {
        return With([&](TweenBase& t) { t.OnStart(std::move(fn)); });
    }
    Self OnUpdate(std::function<void()> fn) const {
        return With([&](TweenBase& t) { t.OnUpdate(std::move(fn)); });
    }
    Self OnComplete(std::function<void()> fn) const {
        return With([&](TweenBase& t) { t.OnComplete(std::move(fn)); });
    }
    Self OnKill(std::function<void()> fn) const {
        return With([&](TweenBase& t) { t.OnKill(std::move(fn)); });
    }

    Self Pause() const {
        return With([](TweenBase& t) { t.Pause(); });
    }
    Self Play() const {
        return With([](TweenBase& t) { t.Play(); });
    }
    // complete = true: jump to the end value and fire OnComplete first.
    void Kill(bool complete = false) const {
        With([&](TweenBase& t) { t.Kill(complete); });
    }
    void Complete() const {
        With([](TweenBase& t) { t.Complete(); });
    }
    void Restart() const {
        With([](TweenBase& t) { t.Restart(); });
    }

    bool IsActive() const {
        return Query(false, [](const TweenBase& t) { return t.IsActive(); });
    }
    bool IsPlaying() const {
        return Query(false, [](const TweenBase& t) { return t.IsPlaying(); });
    }
    bool IsComplete() const {
        return Query(false, [](const TweenBase& t) { return t.IsComplete(); });
    }
    float Elapsed(bool includeLoops = true) const {
        return Query(0.f, [&](const TweenBase& t) { return t.Elapsed(includeLoops); });
    }
    float Duration(bool includeLoops = true) const {
        return Query(0.f, [&](const TweenBase& t) { return t.Duration(includeLoops); });
    }

    // The tween itself while it exists (for the engine's own code; game code keeps to the handle).
    std::shared_ptr<TweenBase> Get() const { return _tween.lock(); }

protected:
    BasicTweenHandle() = default;
    explicit BasicTweenHandle(std::weak_ptr<TweenBase> tween) : _tween(std::move(tween)) {}

    std::weak_ptr<TweenBase> _tween;

private:
    template <class Fn>
    Self With(Fn&& fn) const {
        if (auto t = _tween.lock()) fn(*t);
        return static_cast<const Self&>(*this);
    }
    template <class R, class Fn>
    R Query(R otherwise, Fn&& fn) const {
        if (auto t = _tween.lock()) return fn(*t);
        return otherwise;
    }
};

class TweenHandle : public BasicTweenHandle<TweenHandle> {
public:
    TweenHandle() = default;
    explicit TweenHandle(std::weak_ptr<TweenBase> tween) : BasicTweenHandle(std::move(tween)) {}
};

}  // namespace engine::tween
