/*
 * Passes each chained building call on to the sequence behind a weak handle. Lock holds the
 * sequence alive for the length of one call; if it is gone, the call logs a warning and does
 * nothing. Each method returns a copy of the handle in either case and drops the sequence's bool
 * result, so a chain carries on after a refused addition.
 */
#include "engine/tween/SequenceHandle.h"

#include "engine/core/Debug.h"

namespace engine::tween {

std::shared_ptr<SequenceTween> SequenceHandle::Lock() const {
    // Only ever made from a SequenceTween (see the constructor), so the cast is safe.
    auto t = _tween.lock();
    if (!t) Debug::LogWarning("Sequence: building a sequence that no longer exists");
    // Casting an empty pointer gives an empty pointer, which is what the callers test for.
    return std::static_pointer_cast<SequenceTween>(t);
}

SequenceHandle SequenceHandle::Append(const TweenHandle& tween) const {
    if (auto s = Lock()) s->Append(tween.Get());
    return *this;
}

SequenceHandle SequenceHandle::Join(const TweenHandle& tween) const {
    if (auto s = Lock()) s->Join(tween.Get());
    return *this;
}

SequenceHandle SequenceHandle::Insert(float atTime, const TweenHandle& tween) const {
    if (auto s = Lock()) s->Insert(atTime, tween.Get());
    return *this;
}

SequenceHandle SequenceHandle::AppendInterval(float seconds) const {
    if (auto s = Lock()) s->AppendInterval(seconds);
    return *this;
}

SequenceHandle SequenceHandle::PrependInterval(float seconds) const {
    if (auto s = Lock()) s->PrependInterval(seconds);
    return *this;
}

SequenceHandle SequenceHandle::AppendCallback(std::function<void()> callback) const {
    if (auto s = Lock()) s->AppendCallback(std::move(callback));
    return *this;
}

SequenceHandle SequenceHandle::InsertCallback(float atTime, std::function<void()> callback) const {
    if (auto s = Lock()) s->InsertCallback(atTime, std::move(callback));
    return *this;
}

}  // namespace engine::tween
