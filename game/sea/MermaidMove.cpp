/*
 * Moves the mermaid across the stage, times her pearls and ends the stage. Start sets the first
 * countdown, and Update then moves her, tests for arrival and counts down to the next pearl, in
 * that order. _shouldUpdate gates all of it: once she arrives it goes false, and only the delayed
 * clear layout is left to run.
 */
#include "game/sea/MermaidMove.h"

#include "engine/core/Instantiate.h"
#include "engine/core/Transform.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/time/Time.h"
#include "engine/tween/Tweens.h"
#include "game/stage/GameManager.h"

namespace game {

void MermaidMove::SetToPosition() { _toPosition = transform().position(); }

void MermaidMove::Start() {
    // With a start x of -10, an end x of 10 and 10 pearls, the first pearl falls after 20 / 10 = 2
    // seconds; later ones follow at _durationSpawnPearl.
    _shouldUpdate = true;
    // With no pearls to drop there is nothing to time.
    _countTime = _totalPearl > 0 ? (_toPosition.x - transform().position().x) / static_cast<float>(_totalPearl) : 0.f;
}

// Only x counts, and the sign of the speed picks the side to test. She is not snapped to the end
// point, so she may stop up to one frame's step past it.
bool MermaidMove::HasArrived() const {
    const float x = transform().position().x;
    return _moveSpeed.x < 0.f ? x <= _toPosition.x : x >= _toPosition.x;
}

void MermaidMove::Update() {
    if (!_shouldUpdate) return;
    const float dt = engine::Time::deltaTime();
    transform().SetPosition(transform().position() + _moveSpeed * dt);

    if (HasArrived()) {
        // Cleared before the coroutine starts, so later frames return early and the layout is
        // asked for once.
        _shouldUpdate = false;
        StartCoroutine(ShowClearLayoutLater());
    }
    // Counted in the frame of arrival too, so a pearl due then still drops.
    _countTime -= dt;
    if (_countTime <= 0.f) {
        // Restarted in full, not added to the remainder, so a long frame drops one pearl at most.
        _countTime = _durationSpawnPearl;
        DropPearl();
    }
}

engine::Routine MermaidMove::ShowClearLayoutLater() {
    co_await engine::WaitForSeconds(ClearLayoutDelay);
    if (GameManager* gm = SceneSingleton<GameManager>::Instance()) gm->ShowGameClearLayout();
}

void MermaidMove::DropPearl() {
    // Counted down before the test: 1 becomes 0 and still drops a pearl, and the next call reaches
    // -1 and returns. A missing template uses up a pearl too.
    --_totalPearl;
    if (_totalPearl < 0) return;
    const engine::GameObject* templ = _pearlPrefaps.get();
    if (!templ) return;
    // Parented beside her, not under her, so the falling pearl does not travel along.
    engine::GameObject* pearl = engine::Instantiate(*templ, transform().parent());
    if (!pearl) return;
    pearl->SetActive(true);
    engine::Transform& t = pearl->transform();
    t.SetPosition(templ->transform().position());

    // InQuad starts slowly: after 1 of the 2 seconds the pearl has covered a quarter of its way,
    // (0.75, -2.5).
    engine::tween::Move(t, t.position() + PearlFall, PearlFallSeconds).SetEase(engine::tween::Ease::InQuad);
    engine::tween::Scale(t, PearlScale, PearlFadeSeconds);
    if (engine::SpriteRenderer* sprite = pearl->GetComponent<engine::SpriteRenderer>()) {
        // The tween holds a checked reference, because the pearl's renderer may be gone before the
        // fade ends.
        const engine::Ref<engine::SpriteRenderer> fade = sprite;
        engine::tween::To([fade] { return fade.IsAlive() ? fade->color.a : 1.f; },
                          [fade](float a) {
                              if (fade.IsAlive()) fade->color.a = a;
                          },
                          1.f, PearlFadeSeconds)
            .SetTarget(&t);
    }
}

void MermaidMove::Reflect(engine::TypeInfo<MermaidMove>& t) {
    using M = MermaidMove;
    t.Field("_toPosition", &M::_toPosition)
        .Field("_moveSpeed", &M::_moveSpeed)
        .Field("_totalPearl", &M::_totalPearl)
        .Field("_durationSpawnPearl", &M::_durationSpawnPearl)
        .Field("_countTime", &M::_countTime)
        .Field("_shouldUpdate", &M::_shouldUpdate)
        .Field("_pearlPrefaps", &M::_pearlPrefaps)
        .Optional("_pearlPrefaps")
        .Method("SetToPosition", &M::SetToPosition);
}

FINBITE_REGISTER_COMPONENT(MermaidMove)

}  // namespace game
