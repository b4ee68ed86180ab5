// PlayerController, eating and growth: what each meal is worth, growing Small -> Normal -> Big, the badge
// of what the fish may now eat, the frenzy level with its fanfares, and the inhale ability.

#include "game/player/PlayerController.h"

#include <cstdio>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Animator.h"
#include "engine/time/Time.h"
#include "engine/tween/Tweens.h"
#include "game/player/PlayerControllerParts.h"
#include "game/player/PlayerInhaleController.h"
#include "game/player/UIJoyStick.h"
#include "game/stage/IStageHud.h"
#include "game/state/AudiosName.h"
#include "game/state/CustomVibration.h"

namespace game {

using namespace playerparts;

namespace {

constexpr float kGrowSeconds = 0.2f;
constexpr float kBadgeSeconds = 3.f;
// A full charge lasts 1.3 seconds and a half charge 0.65, so the bar drains at the same speed from
// any level.
constexpr float kInhaleSecondsPerBar = 1.3f;

}  // namespace

// Later stages pay less for the same meal. The bounds are inclusive: stage 8 still pays in full,
// stage 9 pays 0.9, and from stage 37 on it stays at 0.6.
float PlayerController::GetFactorExperienceByStage() const {
    const int s = _currentStage;
    if (s <= 8) return 1.f;
    if (s <= 16) return 0.9f;
    if (s <= 20) return 0.85f;
    if (s <= 30) return 0.75f;
    if (s <= 36) return 0.7f;
    return 0.6f;
}

// A fish of the player's own size pays in full, any other size half. On stage 10 a Normal player
// gets 0.9 * 2 = 1.8 for a Normal fish and 0.9 * 1 / 2 = 0.45 for a Small one.
float PlayerController::GetExperienceByFish(FishSize fish) const {
    float base = 0.f;
    switch (fish) {
        case FishSize::Small: base = 1.f; break;
        case FishSize::Normal: base = 2.f; break;
        case FishSize::Big: base = 2.2f; break;
        case FishSize::Monster: base = 8.f; break;
    }
    const float d = fish == _playerSize ? 1.f : 2.f;
    return GetFactorExperienceByStage() * base / d;
}

// The part common to all meals. The bite animation is left out during an inhale so it does not
// replace the suck animation. Below the top level a meal raises the frenzy by one and refills its
// timer; at the top level it does neither.
void PlayerController::Eat() {
    if (!InhaleActive()) PlayAnimation("Eat_%02d");
    if (_currentFrenzyTextLevel < Max_Frenzy_Text) {
        _timeCount = TimeUpdateText;
        ++_currentFrenzyTextLevel;
        UpdateFrenzyText(true);
    }
}

// Listeners hear of the meal before the experience is added, since adding it may grow the fish or
// clear the stage.
void PlayerController::EataFish(FishSize fish) {
    Eat();
    EatFish.Raise(fish);
    AddExperience(GetExperienceByFish(fish));
}

// Same meal as EataFish, but the experience is returned and not added. The caller has to pass it
// to AddExperience later, or it is lost.
float PlayerController::EataFishPendingExperience(FishSize fish) {
    Eat();
    EatFish.Raise(fish);
    return GetExperienceByFish(fish);
}

// Pearls ignore the player's size: a black one on stage 20 gives 9 * 0.85 = 7.65.
void PlayerController::EatPearl(bool isBlackPearl) {
    Eat();
    EataPearl.Raise();
    AddExperience((isBlackPearl ? 9.f : 5.f) * GetFactorExperienceByStage());
}

void PlayerController::EatStarFish() {
    Eat();
    EataStarFish.Raise();
}

void PlayerController::EatTimeItem() {
    Eat();
    EataTimeItem.Raise();
}

// A tail bite feeds the frenzy but gives no experience and raises no meal event.
void PlayerController::EatTail() {
    CustomVibration::Do(EVibrationType::VibrateLight_Pop, false);
    PlaySound(AudiosName::SE_EAT_SMALL);
    if (GameManager* gm = Stage()) gm->AddText("TAIL BITE!", engine::Color{0.f, 1.f, 0.f, 1.f}, 0.9f);
    Eat();
}

// Growth takes at most one step per call, because _nextSize must match as well as the threshold. A
// jump from 20 to 80 makes the fish Normal, and the next call makes it Big. After Big, _nextSize
// is Monster, which neither branch accepts.
void PlayerController::AddExperience(float value) {
    _currentExperience += value;
    GameManager* gm = Stage();
    if (gm) gm->UpdateGrownProcess(_currentExperience / _maximumExperience);

    if (_shouldGrowUp) {
        if (_currentExperience >= BigThreshold && _nextSize == FishSize::Big) {
            GrowTo(FishSize::Big, _bigSize);
            _nextSize = FishSize::Monster;
        } else if (_currentExperience >= NormalThreshold && _nextSize == FishSize::Normal) {
            GrowTo(FishSize::Normal, _normalSize);
            _nextSize = FishSize::Big;
        }
    }
    // Holds for each later call too while the experience stays at or above the maximum.
    if (_currentExperience >= _maximumExperience)
        if (GameManager* stage = Stage()) stage->GameClear();
}

void PlayerController::GrowTo(FishSize size, float factor) {
    // Set before UpLevel, because the badge picks its picture by _playerSize.
    _playerSize = size;
    // The target scale takes the present facing, or the tween would shrink a right-facing fish
    // through zero and mirror it: from -1 it now goes to -2.75, not to 2.75.
    _startupScale.x = WithSign(_startupScale.x, transform().localScale().x > 0.f ? 1.f : -1.f);
    UpLevel(size);
    engine::tween::Scale(transform(), _startupScale * factor, kGrowSeconds).OnComplete([this] {
        // The grown fish faces the way it is steered (the way it swims, poisoned or not): right only
        // when the steering's x, times the speed factor, is above 0, so left when it is held straight up
        // or down or not steered at all. The steering is the joystick's, or the swipe's in swipe mode (a
        // fish swiped rightward must not swim on backwards). The reference heading follows the new
        // facing, so the next steering the other way turns it.
        const float x = GetMoveInput().x * _factorSpeed;
        glm::vec3 s = transform().localScale();
        s.x = WithSign(s.x, x > 0.f ? -1.f : 1.f);
        transform().SetLocalScale(s);
        _lastJoystickX = -s.x;
        MeasureSizeAndStayInside();
    });
}

// Announces a size without setting it: neither _playerSize nor the scale changes here.
void PlayerController::UpLevel(FishSize nextSize) {
    Uplevel.Raise(nextSize);
    StartYummyRoutine();
    PlaySound(AudiosName::SE_UPLEVEL);
    CustomVibration::Do(EVibrationType::VibrateSuperLight_Peek, false);
}

// The old routine must be stopped first, or its end would hide the badge before the new three
// seconds are over.
void PlayerController::StartYummyRoutine() {
    if (_showYummy.IsRunning()) StopCoroutine(_showYummy);
    _showYummy = StartCoroutine(ShowYummySprite());
}

engine::Routine PlayerController::ShowYummySprite() {
    engine::GameObject* badge = YummySprite.get();
    if (!badge) co_return;
    badge->SetActive(true);
    const auto index = static_cast<std::size_t>(_playerSize);
    // Leaves at most one picture on; an index beyond the list turns them all off.
    for (std::size_t i = 0; i < ListYummyFishs.size(); ++i)
        if (engine::GameObject* child = ListYummyFishs[i].get()) child->SetActive(i == index);
    co_await engine::WaitForSeconds(kBadgeSeconds);
    // Fetched again because the badge may have been destroyed during the wait.
    if (engine::GameObject* b = YummySprite.get()) b->SetActive(false);
}

// Takes one level off for each 0.65 seconds without a refill, so level 6 needs about 3.9 seconds
// to reach 0. The timer is reset, not topped up, so a single long frame costs no more than one
// level.
void PlayerController::FrenzyDecay() {
    _timeCount -= engine::Time::deltaTime();
    if (_timeCount > 0.f) return;
    _timeCount = TimeUpdateText;
    if (_currentFrenzyTextLevel >= 0) {
        --_currentFrenzyTextLevel;
        UpdateFrenzyText(false);
    }
}

// Sends the HUD its tier and level: 0 to 5 is tier 0, 6 to 11 tier 1 and 12 tier 2. The fanfares
// sound only on the way up. The one at 6 is armed again by the first fanfare at 11 or by falling
// to 0; the one at 11 only by falling to 0. So 6, 5, 6 sounds once.
void PlayerController::UpdateFrenzyText(bool isUpScore) {
    const int level = _currentFrenzyTextLevel;
    if (GameManager* gm = Stage()) gm->UpdateFrenzyText(level / 6, level);
    if (level == 6) {
        if (_canBonusChompstorm && isUpScore) {
            _canBonusChompstorm = false;
            PlaySound(AudiosName::SE_MADNESSEATING);
            CustomVibration::Do(EVibrationType::VibrateLight_Pop, false);
        }
    } else if (level == 11 && isUpScore) {
        if (_canBonusDoubleFrenzy) {
            _canBonusChompstorm = true;
            _canBonusDoubleFrenzy = false;
            PlaySound(AudiosName::SE_MADNESSDOUBLE);
            CustomVibration::Do(EVibrationType::VibrateLight_Pop, false);
        }
    } else if (level == 0) {
        _canBonusChompstorm = true;
        _canBonusDoubleFrenzy = true;
    }
}

void PlayerController::ChargeAbility() {
    // Charging stops during an inhale, when the tween is draining the same counter.
    if (CountAbilityTime >= AbilityTime || InhaleActive()) return;
    CountAbilityTime += engine::Time::deltaTime();
    if (GameManager* gm = Stage()) gm->UpdateAbilityProcess(CountAbilityTime / AbilityTime);
}

// More than a query: the last two refusals put a message on the screen, so it should be asked once
// per attempt. Player index 1 is refused at any charge; the others need half a bar, 2.5 of 5
// seconds.
bool PlayerController::CanSuck() {
    if (_isDead || InhaleActive()) return false;
    if (_playerIndex == 1) {
        if (GameManager* gm = Stage()) gm->AddText("Can't use Ability", engine::Color{1.f, 0.f, 0.f, 1.f}, 0.75f);
        return false;
    }
    if (CountAbilityTime / AbilityTime < 0.5f) {
        if (GameManager* gm = Stage())
            gm->AddText("Not enough power", engine::Color{1.f, 0.92156863f, 0.015686275f, 1.f}, 0.75f);
        return false;
    }
    return true;
}

void PlayerController::CheckUseAbility() {
    if (CanSuck()) StartCoroutine(ActiveInhale());
}

engine::Routine PlayerController::ActiveInhale() {
    PlaySound(AudiosName::SE_SUCKSOUND);
    PlayAnimation("Suck_%02d");
    // Switching the zone on is what makes InhaleActive true, which pauses the charging and the
    // bite animation.
    if (PlayerInhaleController* zone = PlayerInHale.get()) zone->gameObject().SetActive(true);
    // Bound to the fish's transform, not to this component: a death mid-inhale spends the rest of the
    // charge (the death kills only the component's own tweens), and the tween still dies with the fish.
    engine::tween::To([this] { return CountAbilityTime; }, [this](float v) { CountAbilityTime = v; }, 0.f,
                      (CountAbilityTime / AbilityTime) * kInhaleSecondsPerBar)
        .SetEase(engine::tween::Ease::Linear)
        .SetTarget(&transform());
    // The tween lowers the counter and this loop only watches it, passing the value to the HUD
    // each frame until it reaches 0.
    while (CountAbilityTime > 0.f) {
        if (GameManager* gm = Stage())
            if (IStageHud* hud = gm->UIManager()) hud->UpdateAbilityProcess(CountAbilityTime / AbilityTime);
        co_await engine::NextFrame();
    }
    if (PlayerInhaleController* zone = PlayerInHale.get()) zone->gameObject().SetActive(false);
    if (engine::Animator* animator = _animator.get()) {
        char suck[32];
        std::snprintf(suck, sizeof suck, "Suck_%02d", _playerIndex);
        // Returns to swimming only from the suck animation, so another one that began meanwhile is
        // not cut off.
        if (animator->GetCurrentStateName(0) == suck) PlayAnimation("Move_%02d");
    }
}


}  // namespace game
