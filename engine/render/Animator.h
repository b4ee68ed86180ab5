#pragma once
// Animator: plays the states of an animation data file (AnimatorController) on its object and shows
// the current frame on the object's SpriteRenderer, if it has one.
//
// Each Update advances every layer by Time::deltaTime() * speed — scaled time, so the game's pause
// freezes animations. A looping state wraps; a non-looping one holds its last frame until its end,
// then goes to its next (or default) state, carrying the time left over. Enabling the animator starts
// every layer in its default state, unless Play was called while it was disabled (a behaviour's Awake
// choosing the first state). Changing controllerPath takes effect at the next Update or Play.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Reflection.h"

namespace engine {

class AnimatorController;
class Sprite;
class SpriteRenderer;

class Animator : public Behaviour {
public:
    static void Reflect(TypeInfo<Animator>& t);

    std::string
        controllerPath;  // a resource path ("Animations/Fish/Small_1"), through AnimatorController::Load
    float speed = 1.f;

    // Starts `state` from `normalizedTime` (0 = its start, 1 = its end), even if it is the current
    // state. layer -1 means the layer that has the state; naming another layer, or an unknown state,
    // logs one warning and changes nothing.
    void Play(const std::string& state, int layer = -1, float normalizedTime = 0.f);
    // The current state's name, or "" without a controller or for a layer that does not exist.
    std::string GetCurrentStateName(int layer = 0) const;
    // Time in the current state over its length: the integer part counts a loop's rounds; a finished
    // non-looping state that holds its last frame reads 1 and above.
    float GetCurrentNormalizedTime(int layer = 0) const;
    // Whether some layer's current state is `state`.
    bool IsInState(std::string_view state) const;
    bool HasState(std::string_view state) const;
    // Loads controllerPath again (retrying one that failed) and starts every layer over in its default
    // state.
    void Rebind();

    std::size_t layerCount() const { return _layers.size(); }
    const std::shared_ptr<const AnimatorController>& controller() const { return _controller; }
    // The sprite the animator shows now (null when no layer's state has frames).
    std::shared_ptr<const Sprite> currentSprite() const;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    struct LayerState {
        std::size_t state = 0;
        double time = 0.0;  // seconds into the state
    };

    // Loads controllerPath when it differs from what is loaded; false when there is no controller.
    bool EnsureController();
    void ResetToDefaults();
    void Advance(double dt);
    void ApplySprite();

    std::shared_ptr<const AnimatorController> _controller;
    std::string _loadedPath;
    bool _loadTried = false;
    std::vector<LayerState> _layers;
    bool _playedWhileDisabled = false;
    Ref<SpriteRenderer> _renderer;
};

}  // namespace engine
