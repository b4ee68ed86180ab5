/*
 * Runs an oyster's endless cycle of opening and snapping shut. Start launches OysterRoutine, which
 * waits, acts on _shoulOpen and then flips it, so the flag names the next action, not the present
 * state. The bite collider links the routine to physics: the routine enables it only for the snap,
 * and OnTriggerEnter2D passes contacts to Bite only while it is enabled.
 */
#include "game/sea/PearlController.h"

#include "engine/core/Instantiate.h"
#include "engine/core/Random.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "game/player/PlayerController.h"
#include "game/sea/Fish.h"
#include "game/sea/Item.h"
#include "game/sea/SpawnerStage.h"
#include "game/stage/Singleton.h"
#include "game/state/AudiosName.h"
#include "game/state/SoundManager.h"

namespace game {

namespace {

void PlayBiteSound() {
    if (SoundManager* s = Singleton<SoundManager>::Instance()) s->PlaySound(AudiosName::SE_OYSTERBITE, false);
}

}  // namespace

void PearlController::Start() {
    // A collider or animator set in the scene data is kept; the children are searched only when
    // none is set.
    if (!_circleCollider.IsAlive()) _circleCollider = GetComponentInChildren<engine::CircleCollider2D>(true);
    if (engine::CircleCollider2D* bite = _circleCollider.get()) bite->SetEnabled(false);
    _shoulOpen = true;
    if (!_animator.IsAlive()) _animator = GetComponentInChildren<engine::Animator>(true);
    StartCoroutine(OysterRoutine(engine::Random::Range(_timeToOpenMin, _timeToOpenMax)));
}

engine::Routine PearlController::OysterRoutine(float firstWait) {
    float wait = firstWait;
    for (;;) {
        co_await engine::WaitForSeconds(wait);
        if (_shoulOpen) {
            PlayState("Open");
            co_await engine::WaitForSeconds(OpeningSeconds);
            ShowPearl();
            // An open shell waits half as long as a shut one: with the default 3 to 6 seconds it
            // stays open for 1.5 to 3.
            wait = engine::Random::Range(0.5f * _timeToOpenMin, 0.5f * _timeToOpenMax);
        } else {
            // A pearl nobody took goes with the closing shell.
            if (engine::GameObject* pearl = _currentItem.get()) engine::World::Current().Destroy(pearl);
            _currentItem = nullptr;
            PlayState("Close");
            if (engine::CircleCollider2D* bite = _circleCollider.get()) bite->SetEnabled(true);
            co_await engine::WaitForSeconds(BiteSeconds);
            // Fetched again after the wait, since the collider may have gone during those 0.3
            // seconds.
            if (engine::CircleCollider2D* bite = _circleCollider.get()) bite->SetEnabled(false);
            wait = engine::Random::Range(_timeToOpenMin, _timeToOpenMax);
        }
        // Flipped only after the whole step, so IsOpen still reads false during the opening and
        // true during the snap.
        _shoulOpen = !_shoulOpen;
    }
}

void PearlController::ShowPearl() {
    // With the default 50, draws 0..50 show a pearl, 51 in 100. The cast lets a fractional chance
    // be compared exactly.
    if (static_cast<float>(engine::Random::Range(0, 100)) > _percentHavePearl) return;
    // Draws 86..99 give black, 14 in 100 of the pearls shown.
    const bool black = engine::Random::Range(0, 100) > BlackPearlAbove;
    if (_listPrefaps.empty()) return;
    // With a single template both ends of the list are the same object, and only the IsBlackPearl
    // flag tells the kinds apart.
    const engine::GameObject* templ = (black ? _listPrefaps.back() : _listPrefaps.front()).get();
    if (!templ) return;
    engine::GameObject* pearl = engine::Instantiate(*templ, &transform());
    if (!pearl) return;
    // Marked before the pearl is switched on, so it is never active with the wrong colour flag.
    if (Item* item = pearl->GetComponent<Item>()) item->IsBlackPearl = black;
    pearl->SetActive(true);
    pearl->transform().SetPosition(templ->transform().position());
    pearl->transform().SetLocalScale(templ->transform().localScale());
    _currentItem = pearl;
}

void PearlController::OnTriggerEnter2D(engine::Collider2D& other) {
    if (IsBiting()) Bite(other);
}

void PearlController::Bite(engine::Collider2D& other) {
    if (spawner_stage::IsGameEnd()) return;
    const glm::vec3 mouth = transform().position();
    // The player is known by a name containing "Player", not by tag, and the return below keeps
    // such an object out of the fish test even when it has no controller.
    if (other.gameObject().name.find("Player") != std::string::npos) {
        if (PlayerController* player = other.GetComponent<PlayerController>()) {
            PlayBiteSound();
            player->DeadInto(mouth, BiteDeathSeconds);
        }
        return;
    }
    if (!other.CompareTag("Fish")) return;
    Fish* fish = other.GetComponent<Fish>();
    if (!fish) return;
    PlayBiteSound();
    // A monster is too big to swallow: the snap only startles it.
    if (fish->SizeOfFish() <= FishSize::Big) fish->DeadInto(mouth, BiteDeathSeconds);
}

void PearlController::PlayState(const char* state) {
    // Without an animator or the named state only the picture is skipped; the routine keeps its
    // timing from the constants.
    engine::Animator* animator = _animator.get();
    if (animator && animator->HasState(state)) animator->Play(state, -1, 0.f);
}

void PearlController::Reflect(engine::TypeInfo<PearlController>& t) {
    using P = PearlController;
    // IsOpen and IsBiting are registered with a getter alone, since both are derived from other
    // fields.
    t.Field("_listPrefaps", &P::_listPrefaps)
        .Field("_timeToOpenMin", &P::_timeToOpenMin)
        .Field("_timeToOpenMax", &P::_timeToOpenMax)
        .Field("_animator", &P::_animator)
        .Field("_shoulOpen", &P::_shoulOpen)
        .Field("_circleCollider", &P::_circleCollider)
        .Field("_currentItem", &P::_currentItem)
        .Field("_percentHavePearl", &P::_percentHavePearl)
        .Property("IsOpen", &P::IsOpen)
        .Property("IsBiting", &P::IsBiting)
        .Optional("_animator")
        .Optional("_circleCollider")
        .Optional("_currentItem");
}

FINBITE_REGISTER_COMPONENT(PearlController)

}  // namespace game
