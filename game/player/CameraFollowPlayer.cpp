#include "game/player/CameraFollowPlayer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/time/Application.h"
#include "engine/time/Time.h"
#include "game/stage/GameManager.h"
#include "game/stage/IStagePlayer.h"

namespace game {

void CameraFollowPlayer::Awake() {
    _frameView = FrameView;
    FindPlayer();
    UpdateCameraSize();
    engine::Application::SetTargetFrameRate(TargetFrameRate);
}

bool CameraFollowPlayer::FindPlayer() {
    const GameManager* manager = SceneSingleton<GameManager>::Instance();
    const IStagePlayer* player = manager ? manager->Player() : nullptr;
    engine::Transform* body = player ? player->PlayerTransform() : nullptr;
    // A stage without the manager's player may still name the fish in scene data.
    if (!body) body = _player.IsAlive() ? _player.get() : nullptr;
    if (!body) return false;
    _player = body;
    _framePosition = body->position();
    _offsetPositon = body->position() - transform().position();
    return true;
}

const engine::Camera* CameraFollowPlayer::ViewCamera() const {
    if (const auto* own = GetComponent<engine::Camera>()) return own;
    return engine::Camera::main();
}

void CameraFollowPlayer::UpdateCameraSize() {
    if (const engine::Camera* camera = ViewCamera()) {
        const float height = 2.f * camera->orthographicSize;
        _cameraSize = {camera->aspect() * height, height};
    }
}

void CameraFollowPlayer::LateUpdate() {
    if (!_player.IsAlive() && !FindPlayer()) return;
    const GameManager* manager = SceneSingleton<GameManager>::Instance();
    if (!manager) return;

    // Taken afresh each frame: a window that is resized changes the aspect, and with it the visible width.
    UpdateCameraSize();
    MoveFrame(_player->position(), manager->LimitHorizontal, manager->LimitVertical);

    // Eased per frame: 1 - 0.9^(frames elapsed) closes the same share of the gap at any frame rate, and
    // exactly a tenth at 60 frames per second. Real time, so a pause does not freeze a camera in mid-glide.
    const float frames = engine::Time::unscaledDeltaTime() * ReferenceFrameRate;
    const float share = 1.f - std::pow(1.f - Smoothing, frames);
    const glm::vec3 camera = transform().position();
    const glm::vec3 moved = camera + ((_framePosition - _offsetPositon) - camera) * share;
    transform().SetPosition(moved);

    if (_parrallaxBg.IsAlive()) {
        glm::vec3 bg = _parrallaxBg->position();
        bg.x += ParallaxFactor * (moved.x - camera.x);
        _parrallaxBg->SetPosition(bg);
    }
}

void CameraFollowPlayer::MoveFrame(glm::vec3 p, glm::vec2 horizontal, glm::vec2 vertical) {
    glm::vec3& f = _framePosition;
    const glm::vec3& o = _offsetPositon;
    const glm::vec2& w = _frameView;
    const glm::vec2& c = _cameraSize;
    // Each edge is checked against the box as the previous line left it.
    if (p.y > f.y + w.y / 2.f) f.y = std::min(p.y - w.y / 2.f, o.y + vertical.y - c.y / 2.f);
    if (p.y < f.y - w.y / 2.f) f.y = std::max(p.y + w.y / 2.f, o.y + vertical.x + c.y / 2.f);
    if (p.x < f.x - w.x / 2.f) f.x = std::max(p.x + w.x / 2.f, o.x + horizontal.x + c.x / 2.f);
    if (p.x > f.x + w.x / 2.f) f.x = std::min(p.x - w.x / 2.f, o.x + horizontal.y - c.x / 2.f);
}

void CameraFollowPlayer::Reflect(engine::TypeInfo<CameraFollowPlayer>& t) {
    t.Field("_player", &CameraFollowPlayer::_player)
        .Field("_frameView", &CameraFollowPlayer::_frameView)
        .Field("_framePosition", &CameraFollowPlayer::_framePosition)
        .Field("_offsetPositon", &CameraFollowPlayer::_offsetPositon)
        .Field("_cameraSize", &CameraFollowPlayer::_cameraSize)
        .Field("_parrallaxBg", &CameraFollowPlayer::_parrallaxBg)
        .Optional("_player")
        .Optional("_parrallaxBg");
}

FINBITE_REGISTER_COMPONENT(CameraFollowPlayer)

}  // namespace game
