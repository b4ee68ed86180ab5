#include "engine/tween/Tween.h"

namespace engine::tween {

template <class T>
Tweener<T>::Tweener(Getter get, Setter set, T end, float duration)
    : TweenBase(duration, kDefaultEase), _get(std::move(get)), _set(std::move(set)), _end(end) {}

template <class T>
Tweener<T>::Tweener(Setter set, T from, T to, float duration)
    : TweenBase(duration, kDefaultEase), _set(std::move(set)), _start(from), _end(to) {}

template <class T>
void Tweener<T>::OnFirstStart() {
    if (_get) _start = _get();
}

template <class T>
void Tweener<T>::RenderSegment(std::int64_t leg, double /*from*/, double to, bool forward, bool /*fresh*/) {
    // Only where the step ends matters to a value.
    Apply(LegFraction(leg, to, forward));
}

template <class T>
void Tweener<T>::RenderSilently(bool atEnd) {
    Apply(LegFraction(CurrentLeg(), CurrentLegTime(), atEnd));
}

template <class T>
void Tweener<T>::Apply(float progress) {
    if (!TargetAlive()) {  // a callback on the way may have destroyed it
        KillNow();
        return;
    }
    if (!_set) return;
    const float e = Evaluate(GetEase(), progress);
    // Weighted this way both ends are exact: e == 1 gives _end, e == 0 gives _start.
    _set(_start * (1.f - e) + _end * e);
}

template class Tweener<float>;
template class Tweener<glm::vec2>;
template class Tweener<glm::vec3>;
template class Tweener<glm::vec4>;

}  // namespace engine::tween
