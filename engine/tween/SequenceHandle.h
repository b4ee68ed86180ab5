#pragma once
// SequenceHandle: a TweenHandle that also builds its sequence.
//   tween::Sequence().Append(a).Join(b).AppendInterval(0.2f).AppendCallback(fn).SetLoops(-1, LoopType::Yoyo);
// An addition the sequence refuses (it has started, the tween is running or already in a sequence...)
// changes nothing and logs a warning; see SequenceTween.

#include <functional>
#include <memory>

#include "engine/tween/Sequence.h"
#include "engine/tween/TweenHandle.h"

namespace engine::tween {

class SequenceHandle : public BasicTweenHandle<SequenceHandle> {
public:
    SequenceHandle() = default;
    explicit SequenceHandle(const std::shared_ptr<SequenceTween>& sequence)
        : BasicTweenHandle(std::weak_ptr<TweenBase>(sequence)) {}

    // At the current end of the sequence.
    SequenceHandle Append(const TweenHandle& tween) const;
    // At the start time of the tween or callback added last.
    SequenceHandle Join(const TweenHandle& tween) const;
    SequenceHandle Insert(float atTime, const TweenHandle& tween) const;
    SequenceHandle AppendInterval(float seconds) const;
    // Delays everything already in the sequence by `seconds`.
    SequenceHandle PrependInterval(float seconds) const;
    SequenceHandle AppendCallback(std::function<void()> callback) const;
    SequenceHandle InsertCallback(float atTime, std::function<void()> callback) const;

    // So that a sequence can be appended to another one.
    operator TweenHandle() const { return TweenHandle(_tween); }  // NOLINT: implicit on purpose

private:
    std::shared_ptr<SequenceTween> Lock() const;
};

}  // namespace engine::tween
