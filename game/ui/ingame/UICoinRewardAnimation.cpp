/*
 * Turns a coin grant into a burst of sprites and pays the saved total as they land. GetCoins
 * settles a show still running, switches the object on and starts Play, which fills a Show, waits
 * for the end of the frame and calls Launch; each sprite's tween then ends in Land. The Show is
 * shared by the routine, the tween callbacks and Settle. Its settled flag decides who writes the
 * final total: the last landing or Settle, whichever comes first.
 */
#include "game/ui/ingame/UICoinRewardAnimation.h"

#include <algorithm>

#include <glm/geometric.hpp>

#include "engine/core/Instantiate.h"
#include "engine/core/World.h"
#include "engine/core/Random.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/UIRoot.h"
#include "game/stage/Singleton.h"
#include "game/state/AudiosName.h"
#include "game/state/CommonDefine.h"
#include "game/state/CustomVibration.h"
#include "game/state/SoundManager.h"

namespace game {

using engine::Random;

namespace {

// Stays silent when there is no SoundManager instance, so the show does not depend on sound.
void PlaySound(std::string_view name) {
    if (SoundManager* sound = Singleton<SoundManager>::Instance()) sound->PlaySound(name);
}

// One coin's way out of the burst: each axis 0.5 to 1.4, either sign, normalised.
glm::vec3 BurstDirection() {
    const auto axis = [] {
        const float length = static_cast<float>(Random::Range(5, 15)) / 10.f;
        // Draws of 51 and up give a positive axis, 50 and below a negative one.
        return Random::Range(0, 100) > 50 ? length : -length;
    };
    const float x = axis();
    const float y = axis();
    const glm::vec3 v{x, y, 0.f};
    const float length = glm::length(v);
    // With x = 0.5 and y = -1.2 the length is 1.3 and the result about (0.38, -0.92). Both axes
    // are at least 0.5 long, so the zero branch only guards the division should the ranges change.
    return length < 0.00001f ? glm::vec3(0.f) : v / length;
}

}  // namespace

// The spawn point and the close flag are stored in the fields, so they also hold for later calls
// of the shorter overload until something sets them again.
void UICoinRewardAnimation::GetCoins(int coinGet, engine::Transform* spawnPos, Callback CallBackDone,
                                     bool shouldClose) {
    ShouldClose = shouldClose;
    _SpawnPos = spawnPos;
    GetCoins(coinGet, std::move(CallBackDone));
}

void UICoinRewardAnimation::GetCoins(int coinGet, Callback CallBackDone) {
    // A show still under way is settled first, so its coins are never lost to the new one.
    Settle();
    gameObject().SetActive(true);
    StartCoroutine(Play(coinGet, std::move(CallBackDone)));
}

// Works out the totals first, then runs the show on real time: launch, pickup sound, explosion
// sound 0.3 s later, and the close and callback 1.2 s after that.
engine::Routine UICoinRewardAnimation::Play(int coinGet, Callback done) {
    auto show = std::make_shared<Show>();
    // Read after GetCoins has settled the earlier show, so that show's coins are part of the base.
    // With 100 saved and a grant of 50, finalTotal is 150.
    show->finalTotal = CommonDefine::Coin() + coinGet;
    // The division rounds down: 50 coins give 6 sprites, and 1000 would give 125 but are capped at
    // 60.
    show->count = std::min(coinGet / CoinFactor, MaxCoins);
    _show = show;

    co_await engine::EndOfFrame();
    Launch(show);

    PlaySound(AudiosName::SFX_A5_COIN_PICKUP);
    co_await engine::WaitForSecondsRealtime(PickupSoundDelay);
    PlaySound(AudiosName::SFX_B1_COIN_EXPLOSION);
    co_await engine::WaitForSecondsRealtime(CloseDelay);
    // This comes 1.5 s after launch, while the longest sprite trip is 0.3 + 0.3 + 0.7 = 1.3 s.
    // Sprites that have not landed by then are settled by OnDisable.
    if (ShouldClose) gameObject().SetActive(false);
    if (done) done();
}

// Creates the sprites and gives each its own tween. A coin that cannot be instantiated is skipped
// but still counts in show->count, so the total is then written by Settle rather than by a
// landing.
void UICoinRewardAnimation::Launch(const std::shared_ptr<Show>& show) {
    if (!_CoinPrefab.IsAlive()) return;
    const engine::UIRoot* root = engine::UIRoot::Find(transform());
    const float halfScreen = (root ? root->height() : engine::UIRoot::kDefaultHeight) * 0.5f;
    const glm::vec3 spawn = _SpawnPos.IsAlive() ? _SpawnPos->position() : transform().position();

    for (int i = 0; i < show->count; ++i) {
        const glm::vec3 direction = BurstDirection();
        // The distance is 0.12 to 0.225 half screen heights: for a root height of 1000 that is 60
        // to 112.5 units.
        const float distance = Random::Range(0.8f * SpringRadius, 1.5f * SpringRadius) * halfScreen;
        engine::GameObject* coin = engine::Instantiate(*_CoinPrefab, spawn, 0.f, &transform());
        if (!coin) continue;
        coin->SetActive(true);
        show->coins.emplace_back(coin);

        // Where the counter is when the coin sets off for it.
        const glm::vec3 target = _DesiredPos.IsAlive() ? _DesiredPos->position() : spawn;
        const float flight = static_cast<float>(Random::Range(2, 8)) / 10.f;
        engine::Transform& t = coin->transform();
        // Spread, hold, then fly to the counter. The callback holds the Show by shared_ptr, so the
        // Show lives as long as a landing may need it, and the transform is the tween's target so
        // that Kill can find the tween by it.
        engine::tween::Sequence()
            .Append(engine::tween::Move(t, spawn + direction * distance, SpringSeconds)
                        .SetEase(engine::tween::Ease::OutSine))
            .AppendInterval(HoldSeconds)
            .Append(engine::tween::Move(t, target, flight).SetEase(engine::tween::Ease::OutSine))
            .AppendCallback([show, coin] { Land(show, *coin); })
            .SetUpdate(true)
            .SetTarget(&t);
    }
}

void UICoinRewardAnimation::Land(const std::shared_ptr<Show>& show, engine::GameObject& coin) {
    // Once the show is settled the final total is already written, and adding CoinFactor again
    // would overpay.
    if (show->settled) return;
    CustomVibration::Do(EVibrationType::VibrateSuperLight_Peek);
    CommonDefine::SetCoin(CommonDefine::Coin() + CoinFactor);
    // For 100 saved and 50 granted, the six landings count up to 148, and the last one then sets
    // 150.
    if (++show->finished == show->count) {
        CommonDefine::SetCoin(show->finalTotal);
        show->settled = true;
    }
    // The tween goes before the object it moves, the same order as in Settle.
    engine::tween::Kill(&coin.transform());
    engine::Destroy(&coin);
}

int UICoinRewardAnimation::FlyingCoins() const {
    if (!_show || _show->settled) return 0;
    // Landed sprites stay in the list as dead references, so they are subtracted: 6 launched and 2
    // landed leave 4.
    return static_cast<int>(_show->coins.size()) - _show->finished;
}

void UICoinRewardAnimation::Settle() {
    // Taking the show out of the field first makes a second call find nothing, as when OnDestroy
    // follows OnDisable.
    std::shared_ptr<Show> show = std::move(_show);
    _show.reset();
    if (!show || show->settled) return;
    // Set before the sprites are removed, so that Land ignores any landing from here on.
    show->settled = true;
    for (auto& coin : show->coins) {
        if (!coin.IsAlive()) continue;
        engine::tween::Kill(&coin->transform());
        engine::Destroy(coin.get());
    }
    // A grant too small for one sprite credits nothing, as when it is watched to the end.
    if (show->count > 0) CommonDefine::SetCoin(show->finalTotal);
}

void UICoinRewardAnimation::OnDisable() { Settle(); }

void UICoinRewardAnimation::OnDestroy() { Settle(); }

void UICoinRewardAnimation::Reflect(engine::TypeInfo<UICoinRewardAnimation>& t) {
    using T = UICoinRewardAnimation;
    // The reflected GetCoins overloads take no callback and pass nullptr, which Play checks before
    // calling.
    t.Field("_CoinPrefab", &T::_CoinPrefab)
        .Field("_SpawnPos", &T::_SpawnPos)
        .Field("_DesiredPos", &T::_DesiredPos)
        .Field("ShouldClose", &T::ShouldClose)
        .Property("FlyingCoins", &T::FlyingCoins)
        .Method("GetCoins", [](T& a, int coinGet) { a.GetCoins(coinGet, nullptr); })
        .Method("GetCoins", [](T& a, int coinGet, engine::Transform* spawnPos, bool shouldClose) {
            a.GetCoins(coinGet, spawnPos, nullptr, shouldClose);
        })
        .Optional("_SpawnPos")
        .Optional("_DesiredPos");
}

FINBITE_REGISTER_COMPONENT(UICoinRewardAnimation)

}  // namespace game
