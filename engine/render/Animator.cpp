/*
 * Steps an object's animation through the states of a shared, read-only controller and puts the
 * resulting frame on its sprite renderer. EnsureController fetches the controller when it is first
 * needed and rebuilds _layers, which holds a state index and elapsed seconds for each controller
 * layer. Update advances those times, follows state exits and then calls ApplySprite; Play writes
 * one layer's entry directly and shows it at once. _layers must match the controller's layers
 * index by index, so the two are replaced together.
 */
#include "engine/render/Animator.h"

#include <cmath>

#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/render/AnimatorController.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/time/Time.h"

namespace engine {

void Animator::Reflect(TypeInfo<Animator>& t) {
    t.Field("controllerPath", &Animator::controllerPath)
        .Field("speed", &Animator::speed)
        .Method("Play", [](Animator& a, std::string state) { a.Play(state); })
        .Method("Play", [](Animator& a, std::string state, int layer) { a.Play(state, layer); })
        .Method("Play",
                [](Animator& a, std::string state, int layer, float time) { a.Play(state, layer, time); })
        .Method("GetCurrentStateName", &Animator::GetCurrentStateName)
        .Method("GetCurrentNormalizedTime", &Animator::GetCurrentNormalizedTime)
        .Method("IsInState", [](const Animator& a, std::string state) { return a.IsInState(state); })
        .Method("HasState", [](const Animator& a, std::string state) { return a.HasState(state); })
        .Method("Rebind", &Animator::Rebind);
}
FINBITE_REGISTER_COMPONENT(Animator)

bool Animator::EnsureController() {
    // _loadTried is needed beside the path: _loadedPath starts out empty, so an empty
    // controllerPath would otherwise look already handled.
    if (_loadTried && _loadedPath == controllerPath) return _controller != nullptr;
    // A path that fails is tried once, not every frame: its error line is enough.
    _loadTried = true;
    _loadedPath = controllerPath;
    _controller = controllerPath.empty() ? nullptr : AnimatorController::Load(controllerPath);
    // State indices from the previous controller mean nothing in the new one. After a failed load
    // this leaves no layers.
    ResetToDefaults();
    return _controller != nullptr;
}

void Animator::ResetToDefaults() {
    _layers.clear();
    if (!_controller) return;
    for (const auto& layer : _controller->layers()) _layers.push_back({layer.defaultState, 0.0});
}

void Animator::Play(const std::string& state, int layer, float normalizedTime) {
    if (!EnsureController()) {
        Debug::LogWarning("Animator on '" + (IsAttached() ? gameObject().path() : std::string()) +
                          "': no animation data; cannot play '" + state + "'");
        return;
    }
    const auto id = _controller->Find(state);
    if (!id) {
        Debug::LogWarning("Animator on '" + gameObject().path() + "': no state '" + state + "' in " +
                          _loadedPath);
        return;
    }
    if (layer != -1 && (layer < 0 || static_cast<std::size_t>(layer) != id->layer)) {
        Debug::LogWarning("Animator on '" + gameObject().path() + "': state '" + state +
                          "' is not in layer " + std::to_string(layer));
        return;
    }
    const double nt = std::isfinite(normalizedTime) ? normalizedTime : 0.0;
    const AnimationClip& clip = _controller->state(*id);
    // The fraction becomes seconds: 0.5 of three frames at 20 fps (0.15 s long) starts at 0.075 s.
    // An empty clip has length 0, so it starts at 0.
    _layers[id->layer] = {id->state, nt * clip.length()};
    // OnEnable reads this flag and then skips its reset, which would otherwise undo the state
    // chosen here.
    if (!isActiveAndEnabled()) _playedWhileDisabled = true;
    ApplySprite();
}

std::string Animator::GetCurrentStateName(int layer) const {
    if (!_controller || layer < 0 || static_cast<std::size_t>(layer) >= _layers.size()) return {};
    const auto l = static_cast<std::size_t>(layer);
    return _controller->state({l, _layers[l].state}).name();
}

float Animator::GetCurrentNormalizedTime(int layer) const {
    if (!_controller || layer < 0 || static_cast<std::size_t>(layer) >= _layers.size()) return 0.f;
    const auto l = static_cast<std::size_t>(layer);
    const AnimationClip& clip = _controller->state({l, _layers[l].state});
    const double length = clip.length();
    if (length <= 0.0) return clip.loop() ? 0.f : 1.f;
    // Not wrapped: a looping clip 0.25 s long that has run for 0.625 s gives 2.5, two full rounds
    // and a half.
    return static_cast<float>(_layers[l].time / length);
}

bool Animator::IsInState(std::string_view state) const {
    if (!_controller) return false;
    for (std::size_t l = 0; l < _layers.size(); ++l)
        if (_controller->state({l, _layers[l].state}).name() == state) return true;
    return false;
}

bool Animator::HasState(std::string_view state) const {
    // Asked before the first Update (another behaviour's Awake), the controller may not be loaded yet.
    const bool current = _loadTried && _loadedPath == controllerPath;
    if (current) return _controller && _controller->Find(state).has_value();
    // The controller is only consulted, not stored, so the question leaves the layers as they are.
    // Load caches a success, so the later real load is a lookup.
    const auto c = controllerPath.empty() ? nullptr : AnimatorController::Load(controllerPath);
    return c && c->Find(state).has_value();
}

void Animator::Rebind() {
    _loadTried = false;  // a path that failed before is tried again
    EnsureController();
    ResetToDefaults();
    ApplySprite();
}

std::shared_ptr<const Sprite> Animator::currentSprite() const {
    if (!_controller) return nullptr;
    // Walks from the highest layer down; the test-then-decrement form keeps the unsigned index
    // from wrapping below 0. A layer with frames wins even if its frame's sprite failed to load:
    // the result is then null, not a lower layer's sprite.
    for (std::size_t l = _layers.size(); l-- > 0;) {
        const AnimationClip& clip = _controller->state({l, _layers[l].state});
        if (!clip.frames().empty()) return clip.frames()[clip.FrameAt(_layers[l].time)].sprite;
    }
    return nullptr;
}

void Animator::Awake() {
    EnsureController();
}

void Animator::OnEnable() {
    const bool keep = _playedWhileDisabled;
    _playedWhileDisabled = false;
    // EnsureController resets the layers itself when it loads, so a Play made while disabled
    // survives only if controllerPath has not changed since.
    if (EnsureController() && !keep) ResetToDefaults();
    ApplySprite();
}

void Animator::OnDisable() {
    _playedWhileDisabled = false;
}

void Animator::Update() {
    if (!EnsureController()) return;
    Advance(static_cast<double>(Time::deltaTime()) * speed);
    ApplySprite();
}

void Animator::Advance(double dt) {
    if (dt == 0.0 || !std::isfinite(dt)) return;
    const auto& layers = _controller->layers();
    for (std::size_t l = 0; l < _layers.size(); ++l) {
        LayerState& ls = _layers[l];
        const auto& states = layers[l].states;
        ls.time += dt;
        // Each pass may end one non-looping state; a chain of empty states cannot spin for ever.
        for (std::size_t guard = 0; guard <= states.size(); ++guard) {
            const AnimationClip& clip = states[ls.state];
            if (clip.loop()) break;
            if (ls.time < 0.0) {
                ls.time = 0.0;  // played backwards to its start: it stays there
                break;
            }
            // A holding state's time keeps growing past its length, which is why its normalized
            // time can read above 1.
            if (clip.exit() == AnimationClip::Exit::Hold || !clip.EndedAt(ls.time)) break;
            // Time past the end moves into the next state, so a long frame does not slow the
            // animation: 0.16 s into a 0.15 s clip starts the next one at 0.01 s.
            const double over = ls.time - clip.length();
            ls.state = clip.nextState();
            ls.time = over > 0.0 ? over : 0.0;
            // The last pass allowed drops the leftover time. With 3 states there are 4 passes, so
            // a cycle of very short or empty states ends here and starts afresh on the next
            // Update.
            if (guard == states.size()) ls.time = 0.0;
        }
    }
}

void Animator::ApplySprite() {
    if (!_controller || !IsAttached()) return;
    bool any = false;
    for (std::size_t l = 0; l < _layers.size() && !any; ++l)
        any = !_controller->state({l, _layers[l].state}).frames().empty();
    // With no frames on any layer the renderer keeps whatever sprite it has, instead of being set
    // to null.
    if (!any) return;
    if (!_renderer) _renderer = GetComponent<SpriteRenderer>();
    SpriteRenderer* r = _renderer.get();
    if (!r) return;
    std::shared_ptr<const Sprite> s = currentSprite();
    if (r->sprite != s) r->sprite = std::move(s);
}

}  // namespace engine
