#pragma once
// AnimatorController: an animation data file, loaded — the layers of states an Animator plays.
// The file format is described at the top of AnimationClip.h and in docs/animation-format.md.
//
// Load takes a resource path ("Animations/Fish/Small_1" is Resources/Animations/Fish/Small_1.json),
// loads every frame's sprite once (through Sprite::Load, so frames are resource paths too), and keeps
// the controller for the session, shared by every Animator that names it. Thread-safe.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Result.h"
#include "engine/render/AnimationClip.h"

namespace engine {

class AnimatorController {
public:
    struct Layer {
        std::string name;
        std::vector<AnimationClip> states;
        std::size_t defaultState = 0;
    };
    struct StateId {
        std::size_t layer = 0;
        std::size_t state = 0;
    };

    // The controller of a data file; null, with one error line, when it is missing or malformed.
    // Failures are not remembered, so a fixed file loads on the next try.
    static std::shared_ptr<const AnimatorController> Load(std::string_view path);
    // Builds a controller from parsed data; frame paths are taken relative to `folder` (a resource
    // path, "" for the top of Resources).
    static Result<std::shared_ptr<const AnimatorController>> FromJson(const nlohmann::json& data,
                                                                      std::string_view folder);
    static void ClearCache();

    const std::vector<Layer>& layers() const { return _layers; }
    std::optional<StateId> Find(std::string_view state) const;
    const AnimationClip& state(StateId id) const { return _layers[id.layer].states[id.state]; }

private:
    std::vector<Layer> _layers;
};

}  // namespace engine
