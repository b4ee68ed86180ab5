#pragma once
// Tweener<T>: a value tween driven by a getter and a setter, for float, glm::vec2, glm::vec3 and
// glm::vec4 (colours).
//
// The start value is read from the getter when the tween starts, that is when its delay is over, so a
// tween created now picks up whatever the value is by then (FromTo gives the start instead). Restart
// loops begin again from that same start value. The end value is hit exactly at the end.

#include <functional>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/tween/TweenBase.h"

namespace engine::tween {

template <class T>
class Tweener final : public TweenBase {
public:
    using Getter = std::function<T()>;
    using Setter = std::function<void(T)>;

    // To: from the getter's value at the start to `end`. An empty getter starts from T{}.
    Tweener(Getter get, Setter set, T end, float duration);
    // FromTo: from `from` to `to`; no getter involved.
    Tweener(Setter set, T from, T to, float duration);

    T StartValue() const { return _start; }
    T EndValue() const { return _end; }

private:
    void OnFirstStart() override;
    void RenderSegment(std::int64_t leg, double from, double to, bool forward, bool fresh) override;
    void RenderSilently(bool atEnd) override;
    void Apply(float progress);

    Getter _get;
    Setter _set;
    T _start{};
    T _end{};
};

extern template class Tweener<float>;
extern template class Tweener<glm::vec2>;
extern template class Tweener<glm::vec3>;
extern template class Tweener<glm::vec4>;

}  // namespace engine::tween
