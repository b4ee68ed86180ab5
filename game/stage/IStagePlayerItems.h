#pragma once
// IStagePlayerItems: the power-ups the HUD's item buttons give the player fish at a tap: stun every fish
// of the stage, the fury bubble, the shield. The player's controller implements it beside IStagePlayer;
// the buttons reach it through the stage manager's player (GameManager::PlayerItems()), so a stage
// without a player (or one whose controller has no items) simply gives nothing.

namespace engine {
class GameObject;
}

namespace game {

class IStagePlayerItems {
public:
    virtual ~IStagePlayerItems() = default;

    // Stuns every fish on the stage (each wears a copy of `particleStun`; without it no fish is stunned)
    // and blows up every mine (a copy of `explosionEffect` where each was). The templates are
    // "Prefaps/ParticleStun" and "Prefaps/Explosion"; either may be null. `shouldCreateStunImg` bursts the
    // stun image where the player is.
    virtual void GetItemStunAll(engine::GameObject* particleStun, engine::GameObject* explosionEffect,
                                bool shouldCreateStunImg) = 0;
    virtual void GetShield() = 0;
    virtual void GetFurryBubble() = 0;
};

}  // namespace game
