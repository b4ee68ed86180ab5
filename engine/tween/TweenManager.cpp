#include "engine/tween/TweenManager.h"

#include "engine/tween/Sequence.h"
#include "engine/tween/Tween.h"

namespace engine::tween {

namespace {

TweenManager& BuiltIn() {
    static TweenManager manager;
    return manager;
}

bool Live(const TweenBase& t) {
    return t.IsActive() && !t.IsNested();
}

}  // namespace

TweenManager::TweenManager() {
    _active.reserve(256);
    _pending.reserve(64);
}

TweenManager::~TweenManager() {
    if (s_current == this) s_current = nullptr;
}

TweenManager& TweenManager::Current() {
    return s_current ? *s_current : BuiltIn();
}

void TweenManager::SetCurrent(TweenManager* manager) {
    s_current = manager;
}

void TweenManager::Update(float scaledDelta, float unscaledDelta) {
    if (_busy > 0) return;
    ++_busy;
    // Tweens created since the last Update join now; any created from here on wait for the next one.
    for (auto& t : _pending) _active.push_back(std::move(t));
    _pending.clear();

    // _active neither grows nor shrinks until Compact, whatever the callbacks do.
    const std::size_t n = _active.size();
    bool anyGone = false;
    for (std::size_t i = 0; i < n; ++i) {
        TweenBase& t = *_active[i];
        if (!Live(t)) {
            anyGone = true;
            continue;
        }
        if (!t.TargetAlive()) {  // also when paused, so a dead target's tween does not linger
            t.KillNow();
            anyGone = true;
            continue;
        }
        if (!t._playing) continue;
        t.Advance(t._unscaled ? unscaledDelta : scaledDelta);
        anyGone = anyGone || !Live(t);
    }
    // Only when something went: a tween killed behind the pass is found (and dropped) by the next one.
    if (anyGone) Compact();
    --_busy;
}

void TweenManager::Compact() {
    std::size_t w = 0;
    for (std::size_t r = 0; r < _active.size(); ++r) {
        if (Live(*_active[r])) {
            if (w != r) _active[w] = std::move(_active[r]);
            ++w;
        } else {
            _graveyard.push_back(std::move(_active[r]));
        }
    }
    _active.resize(w);
    // Freed only now that the list is whole again: a callback's captures may do anything when they go.
    _graveyard.clear();
}

TweenHandle TweenManager::Add(const std::shared_ptr<TweenBase>& tween) {
    if (!tween) return {};
    if (!tween->_managed && !tween->_nested) {
        tween->_managed = true;
        _pending.push_back(tween);
    }
    return TweenHandle(tween);
}

TweenHandle TweenManager::To(std::function<float()> get, std::function<void(float)> set, float end,
                             float duration) {
    return Add(std::make_shared<Tweener<float>>(std::move(get), std::move(set), end, duration));
}

TweenHandle TweenManager::To(std::function<glm::vec2()> get, std::function<void(glm::vec2)> set,
                             glm::vec2 end, float duration) {
    return Add(std::make_shared<Tweener<glm::vec2>>(std::move(get), std::move(set), end, duration));
}

TweenHandle TweenManager::To(std::function<glm::vec3()> get, std::function<void(glm::vec3)> set,
                             glm::vec3 end, float duration) {
    return Add(std::make_shared<Tweener<glm::vec3>>(std::move(get), std::move(set), end, duration));
}

TweenHandle TweenManager::To(std::function<glm::vec4()> get, std::function<void(glm::vec4)> set,
                             glm::vec4 end, float duration) {
    return Add(std::make_shared<Tweener<glm::vec4>>(std::move(get), std::move(set), end, duration));
}

TweenHandle TweenManager::FromTo(std::function<void(float)> set, float from, float to, float duration) {
    return Add(std::make_shared<Tweener<float>>(std::move(set), from, to, duration));
}

TweenHandle TweenManager::FromTo(std::function<void(glm::vec2)> set, glm::vec2 from, glm::vec2 to,
                                 float duration) {
    return Add(std::make_shared<Tweener<glm::vec2>>(std::move(set), from, to, duration));
}

TweenHandle TweenManager::FromTo(std::function<void(glm::vec3)> set, glm::vec3 from, glm::vec3 to,
                                 float duration) {
    return Add(std::make_shared<Tweener<glm::vec3>>(std::move(set), from, to, duration));
}

TweenHandle TweenManager::FromTo(std::function<void(glm::vec4)> set, glm::vec4 from, glm::vec4 to,
                                 float duration) {
    return Add(std::make_shared<Tweener<glm::vec4>>(std::move(set), from, to, duration));
}

TweenHandle TweenManager::ShakePosition(std::function<glm::vec3()> get, std::function<void(glm::vec3)> set,
                                        float duration, glm::vec3 strength, int vibrato, float randomness,
                                        bool fadeOut, RangeFunction random) {
    ShakeSettings settings{strength, vibrato, randomness, fadeOut};
    return Add(std::make_shared<ShakeTweener>(std::move(get), std::move(set), duration, settings,
                                              std::move(random)));
}

SequenceHandle TweenManager::Sequence() {
    auto s = std::make_shared<SequenceTween>();
    Add(s);
    return SequenceHandle(s);
}

template <class Fn>
int TweenManager::ForEachRoot(Fn&& fn) {
    ++_busy;
    int count = 0;
    // Only the tweens there when the call began: those its callbacks create are left alone. By index
    // and by a copy of the pointer, since those callbacks may add to _pending.
    const std::size_t sizes[] = {_active.size(), _pending.size()};
    std::vector<std::shared_ptr<TweenBase>>* lists[] = {&_active, &_pending};
    for (int l = 0; l < 2; ++l) {
        for (std::size_t i = 0; i < sizes[l]; ++i) {
            std::shared_ptr<TweenBase> t = (*lists[l])[i];
            if (t && Live(*t) && fn(*t)) ++count;
        }
    }
    --_busy;
    return count;
}

int TweenManager::Kill(const Object* target, bool complete) {
    if (!target) return 0;
    return ForEachRoot([&](TweenBase& t) {
        if (!t.IsTarget(target)) return false;
        t.Kill(complete);
        return true;
    });
}

int TweenManager::Pause(const Object* target) {
    if (!target) return 0;
    return ForEachRoot([&](TweenBase& t) {
        if (!t.IsTarget(target)) return false;
        t.Pause();
        return true;
    });
}

int TweenManager::Play(const Object* target) {
    if (!target) return 0;
    return ForEachRoot([&](TweenBase& t) {
        if (!t.IsTarget(target)) return false;
        t.Play();
        return true;
    });
}

int TweenManager::KillById(std::string_view id, bool complete) {
    return ForEachRoot([&](TweenBase& t) {
        if (t.Id() != id) return false;
        t.Kill(complete);
        return true;
    });
}

void TweenManager::KillAll(bool complete) {
    ForEachRoot([&](TweenBase& t) {
        t.Kill(complete);
        return true;
    });
}

int TweenManager::Count() const {
    int n = 0;
    for (const auto* list : {&_active, &_pending})
        for (const auto& t : *list)
            if (Live(*t)) ++n;
    return n;
}

void TweenManager::DropOrphans() {
    if (_busy > 0) return;
    ++_busy;
    bool any = false;
    for (auto* list : {&_active, &_pending})
        for (std::size_t i = 0, n = list->size(); i < n; ++i) {
            TweenBase& t = *(*list)[i];  // by index: a kill callback may add tweens to _pending
            if (Live(t) && !t.TargetAlive()) {
                t.KillNow();
                any = true;
            }
        }
    // Killed ones still waiting for their first Update are dropped by that Update, as any killed tween.
    if (any) Compact();
    --_busy;
}

int TweenManager::OrphanCount() const {
    int n = 0;
    for (const auto* list : {&_active, &_pending})
        for (const auto& t : *list)
            if (Live(*t) && !t->TargetAlive()) ++n;
    return n;
}

}  // namespace engine::tween
