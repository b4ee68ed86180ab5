#pragma once
// CameraFollowPlayer: sits on the stage's orthographic camera. The player fish may roam a dead-zone box
// of 4 x 2 world units freely; only when it leaves the box does the box move, and never so far that the
// view would show anything beyond the stage manager's play-area limits. Every frame the camera eases a
// tenth of the way toward the box (at 60 frames per second; the same curve at any frame rate) and drags
// a background layer along at 15 % of its horizontal motion for parallax.
//
// The player is the stage manager's; a camera whose scene loads before the stage content's picks the
// player up on the first frame that has one.

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Reflection.h"
#include "engine/core/Transform.h"

namespace engine {
class Camera;
}

namespace game {

class CameraFollowPlayer : public engine::Behaviour {
public:
    static void Reflect(engine::TypeInfo<CameraFollowPlayer>& t);

    static constexpr glm::vec2 FrameView{4.f, 2.f};
    // Share of the remaining gap the camera closes per frame at the reference frame rate.
    static constexpr float Smoothing = 0.1f;
    static constexpr float ReferenceFrameRate = 60.f;
    static constexpr float ParallaxFactor = 0.15f;
    static constexpr int TargetFrameRate = 60;

    // The dead-zone centre, the player-to-camera offset and the visible size, as the last frame left them.
    glm::vec3 FramePosition() const { return _framePosition; }
    glm::vec3 OffsetPosition() const { return _offsetPositon; }
    glm::vec2 CameraSize() const { return _cameraSize; }
    bool HasPlayer() const { return _player.IsAlive(); }

private:
    engine::Ref<engine::Transform> _player;
    glm::vec2 _frameView{FrameView};
    glm::vec3 _framePosition{0.f};
    glm::vec3 _offsetPositon{0.f};
    glm::vec2 _cameraSize{0.f};
    engine::Ref<engine::Transform> _parrallaxBg;

protected:
    void Awake() override;
    // After the player has moved this frame.
    void LateUpdate() override;

private:
    // Takes the stage manager's player (else the one scene data names) and the offsets from where both
    // stand now; false without a player.
    bool FindPlayer();
    // The camera on this object, else the main one.
    const engine::Camera* ViewCamera() const;
    void UpdateCameraSize();
    void MoveFrame(glm::vec3 player, glm::vec2 horizontal, glm::vec2 vertical);
};

}  // namespace game
