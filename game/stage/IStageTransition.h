#pragma once
// IStageTransition: the scene change behind a black fade, as the stage's buttons and the menus ask for
// it. SceneTransition (game/stage) implements it; callers look it up on each use (or ask
// Singleton<SceneTransition>::Instance(), which creates it on first use).
//
// A fade darkens the screen, loads the scene in place of every loaded scene while the screen stays
// black, and lightens the new scene into view. Taps on the interface stop while it darkens. When the
// scene cannot be loaded (not built yet, or its file is damaged) the old scenes stay as they were: the
// screen lightens back, taps work again, a debug line names the scene, and `onFailed` (when given) is
// called on the main thread with the reason, so the caller can make its screen usable again. It is
// skipped when `caller` has been destroyed meanwhile; a successful load never calls it.

#include <functional>
#include <string>
#include <string_view>

namespace engine {
class Object;
}

namespace game {

class IStageTransition {
public:
    using FailedCallback = std::function<void(const std::string& reason)>;

    virtual ~IStageTransition() = default;

    // `duration` is the fade's time parameter in seconds (callers pass 0.1 to 0.25). A new call during a
    // running fade starts again with the new scene, and the earlier call's failure callback is dropped.
    virtual void TransitionFade(std::string_view sceneName, float duration) = 0;
    virtual void TransitionFade(std::string_view sceneName, float duration, const engine::Object* caller,
                                FailedCallback onFailed) = 0;
};

}  // namespace game
