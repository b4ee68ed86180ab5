/*
 * Runs one showing of the game-over panel from the enabling of its object. Awake sets the count
 * and stores the button positions and letters that each later showing relies on, so it has to come
 * first. Show then takes one off the count, starts the title coroutine and sets up the buttons
 * behind it; the coroutine swaps the title for the panel content at its end. Services are looked
 * up in the running world at each use, and a missing one skips its step.
 */
#include "game/ui/ingame/GameOverUi.h"

#include <algorithm>
#include <string>

#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/tween/Tweens.h"
#include "game/goals/Counter.h"
#include "game/goals/CounterAttackMode.h"
#include "game/stage/IStageFacade.h"
#include "game/stage/Singleton.h"
#include "game/state/AudiosName.h"
#include "game/state/CommonDefine.h"
#include "game/state/SoundManager.h"

namespace game {

namespace {

// Null without a world as well as without such an object, so callers test the result.
template <class T>
T* FindInWorld() {
    engine::World* world = engine::World::CurrentOrNull();
    return world ? world->FindObjectOfType<T>() : nullptr;
}

void SetObjectActive(const engine::Ref<engine::GameObject>& object, bool value) {
    if (object.IsAlive()) object->SetActive(value);
}

}  // namespace

void GameOverUi::Awake() {
    // Once per loading of the interface scene: the count covers every showing until the scene is left.
    _currentTimeGameOver = CommonDefine::Max_Time_Continue;
    if (_buttonGameOver.IsAlive()) _gameOverHome = _buttonGameOver->transform().localPosition();
    if (_btnRetry.IsAlive()) _retryHome = _btnRetry->transform().localPosition();
    if (_parrentListEffect.IsAlive()) _letters.Collect(*_parrentListEffect);
}

void GameOverUi::OnEnable() { Show(); }

// Expects the count already lowered by Show: with a maximum of 1, the first showing tests 0 and
// passes, the second tests -1 and is refused. In time attack a missing clock does not refuse.
bool GameOverUi::ContinueAllowed() const {
    if (_currentTimeGameOver < 0) return false;
    if (Counter::IsBonusStage(CommonDefine::GetCurrentStage())) return false;
    const IStageFacade* facade = FindInWorld<IStageFacade>();
    if (facade && facade->CurrentGameMode() == GameMode::TimeAttack)
        if (const CounterAttackMode* clock = FindInWorld<CounterAttackMode>(); clock && clock->GetRemainSecond() <= 0.f)
            return false;
    return true;
}

void GameOverUi::Show() {
    --_currentTimeGameOver;
    StartCoroutine(ShowEffect());

    const int stage = CommonDefine::GetCurrentStage();
    _shouldHideBtnContinue = !ContinueAllowed();
    if (!_shouldHideBtnContinue) {
        SetObjectActive(_btnRetry, false);
        // The delay runs from the start of the showing, so the title animation uses up part of it:
        // over two seconds before the panel content appears.
        engine::tween::Sequence()
            .AppendInterval(RetryDelay)
            .AppendCallback([this] { SetObjectActive(_btnRetry, true); })
            .SetTarget(this);
    } else {
        SetObjectActive(_buttonContinue, false);
        LogEvent("Continue", "Show_Level", stage);
        if (_buttonGameOver.IsAlive()) _buttonGameOver->transform().SetLocalPosition(_gameOverHome + glm::vec3(ButtonShift, 0.f, 0.f));
        if (_btnRetry.IsAlive()) _btnRetry->transform().SetLocalPosition(_retryHome - glm::vec3(ButtonShift, 0.f, 0.f));
    }

    if (LblTimeContinue.IsAlive()) {
        // Adds back the one taken at the top, so the offer on screen still counts: 0 shows as 1,
        // -1 as 0, and the clamp keeps -2 at 0.
        LblTimeContinue->SetKeyFormat(ContinueKey, std::max(0, _currentTimeGameOver + 1));
        LblTimeContinue->gameObject().SetActive(!Counter::IsBonusStage(stage));
    }
}

engine::Routine GameOverUi::ShowEffect() {
    SetObjectActive(_gameOverUI, false);
    SetObjectActive(_parrentListEffect, true);
    _letters.PlayWave();

    // One step per letter plus a second; with no letters collected the wait is still one second.
    co_await engine::WaitForSeconds(TitleLetters::Step * static_cast<float>(_letters.count()) + 1.f);
    // Spawned while the letters still show, which are hidden only after the pause below.
    for (const engine::Ref<engine::GameObject>& particle : {_particlePeal, _particleBubble})
        if (particle.IsAlive()) _letters.SpawnAtLetters(*particle);

    co_await engine::WaitForSeconds(BurstPause);
    if (engine::World::CurrentOrNull())
        if (SoundManager* sound = Singleton<SoundManager>::Instance()) sound->PlaySound(AudiosName::SE_JUMPTOWATER);
    _letters.SetVisible(false);

    co_await engine::WaitForSeconds(ContentPause);
    // Ready for the next showing.
    _letters.SetVisible(true);
    SetObjectActive(_parrentListEffect, false);
    SetObjectActive(_gameOverUI, true);
}

void GameOverUi::LogEvent(std::string_view eValue, std::string_view pValue, int iValue) const {
    if (IStageFacade* facade = FindInWorld<IStageFacade>()) facade->LogEvent(eValue, pValue, iValue);
}

void GameOverUi::Reflect(engine::TypeInfo<GameOverUi>& t) {
    using G = GameOverUi;
    // The two particles are optional, matching the check in ShowEffect that passes over an absent
    // one.
    t.Field("_buttonGameOver", &G::_buttonGameOver)
        .Field("_buttonContinue", &G::_buttonContinue)
        .Field("_btnRetry", &G::_btnRetry)
        .Field("LblTimeContinue", &G::LblTimeContinue)
        .Field("_gameOverUI", &G::_gameOverUI)
        .Field("_parrentListEffect", &G::_parrentListEffect)
        .Field("_particlePeal", &G::_particlePeal)
        .Field("_particleBubble", &G::_particleBubble)
        .Field("_currentTimeGameOver", &G::_currentTimeGameOver)
        .Field("_shouldHideBtnContinue", &G::_shouldHideBtnContinue)
        .Optional("_particlePeal")
        .Optional("_particleBubble");
    t.Method("ContinueAllowed", &G::ContinueAllowed);
}

FINBITE_REGISTER_COMPONENT(GameOverUi)

}  // namespace game
