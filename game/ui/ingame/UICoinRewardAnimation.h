#pragma once
// UICoinRewardAnimation: coins granted with a show. A burst of coin sprites springs out around the spawn
// point, holds, and flies to the coin counter; each sprite that lands adds CoinFactor to the saved total
// with a light tick of vibration, and the last one sets the exact final total (the remainder, and all
// above MaxCoins sprites, arrives with it). Everything runs on real time, so it plays while the game is
// paused.
//
// A grant below CoinFactor flies no sprite and credits nothing: callers grant at least CoinFactor coins.
//
// The reward never depends on the show being watched to its end: when this object is switched off or
// destroyed before every sprite has landed, the sprites still in the air are taken away and the final
// total is written at once.
//
// The spring radius is measured in half screen heights (the interface root's height / 2), so the burst
// has the same size on every screen.

#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"

namespace game {

class UICoinRewardAnimation : public engine::Behaviour {
public:
    static void Reflect(engine::TypeInfo<UICoinRewardAnimation>& t);

    using Callback = std::function<void()>;

    // Coins each flying sprite carries.
    static constexpr int CoinFactor = 8;
    static constexpr int MaxCoins = 60;
    // Half screen heights.
    static constexpr float SpringRadius = 0.15f;
    static constexpr float SpringSeconds = 0.3f;
    static constexpr float HoldSeconds = 0.3f;
    static constexpr float PickupSoundDelay = 0.3f;
    static constexpr float CloseDelay = 1.2f;

    // ---- fields, in declaration order ----
    engine::Ref<engine::GameObject> _CoinPrefab;
    engine::Ref<engine::Transform> _SpawnPos;
    engine::Ref<engine::Transform> _DesiredPos;
    bool ShouldClose = true;

    void GetCoins(int coinGet, engine::Transform* spawnPos, Callback CallBackDone, bool shouldClose);
    void GetCoins(int coinGet, Callback CallBackDone);

    // Sprites started by the show under way that have not landed yet.
    int FlyingCoins() const;

protected:
    void OnDisable() override;
    void OnDestroy() override;

private:
    // What one show shares with the sprites it launches (their landings outlive the routine's frame).
    struct Show {
        int finalTotal = 0;
        int count = 0;
        int finished = 0;
        bool settled = false;
        std::vector<engine::Ref<engine::GameObject>> coins;
    };

    engine::Routine Play(int coinGet, Callback done);
    void Launch(const std::shared_ptr<Show>& show);
    static void Land(const std::shared_ptr<Show>& show, engine::GameObject& coin);
    // Writes the final total of a show cut short and removes its sprites.
    void Settle();

    std::shared_ptr<Show> _show;
};

}  // namespace game
