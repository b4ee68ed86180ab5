#pragma once
// Item: everything on a stage the player can touch that is not a fish. Its ItemType says what it is:
// starfish and pearls are collected, stun, speed-up, fury and shield bubbles are power-ups, jellyfish
// sting and mines (Boom) explode. What a touch of the player's mouth does with each type is the eat
// trigger's (PlayerEatControl); an item only knows how to be taken, how to drift and whether it is seen.
//
// An item is taken at most once (IsGet). Most items drift up or down until they leave the stage: the
// movements below tween the item's local y and remove it at the top; a sinking starfish stays and bobs
// on scaled game time, so the pause holds it. In time-attack mode a starfish is a time bonus and wears
// the timer sprite instead of its own. Main thread only.

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Reflection.h"
#include "engine/render/SpriteRenderer.h"
#include "game/stage/StageEnums.h"

#include <glm/vec3.hpp>

namespace game {

class Item : public engine::Behaviour {
public:
    using ItemType = game::ItemType;
    static void Reflect(engine::TypeInfo<Item>& t);

    // How long a taken item takes to shrink into the mouth, and how soon it is removed.
    static constexpr float SwallowSeconds = 0.12f;
    // A stun bubble shrinks at this slower rate while its burst shows (it is still removed after 0.12 s).
    static constexpr float StunSwallowSeconds = 0.5f;
    // The burst where a stun bubble was taken: it rises this far and grows to this scale over its life.
    static constexpr float StunImgRise = 1.f;
    static constexpr float StunImgScale = 2.5f;
    static constexpr float StunImgSeconds = 0.5f;
    // A sunken starfish bobs this far up and back, each way over this many seconds.
    static constexpr float BobHeight = 0.75f;
    static constexpr float BobSeconds = 2.5f;
    static constexpr float TimerSpriteScale = 0.6f;

    // ---- fields, in declaration order ----
private:
    ItemType _itemType = ItemType::None;

public:
    // Turns true exactly once, when the item is taken; a taken item never reacts again.
    bool IsGet = false;

private:
    engine::Ref<engine::GameObject> _particleStun;
    engine::Ref<engine::GameObject> _stunImg;
    engine::Ref<engine::GameObject> _effectExplosion;

public:
    bool IsBlackPearl = false;

private:
    engine::Ref<engine::SpriteRenderer> _renderer;

public:
    // ---- properties ----
    ItemType TypeOfItem() const { return _itemType; }
    void SetTypeOfItem(ItemType type) { _itemType = type; }
    engine::GameObject* GetParticleStun() const { return _particleStun.get(); }
    engine::GameObject* GetExplosionEffect() const { return _effectExplosion.get(); }
    engine::GameObject* GetStunImg() const { return _stunImg.get(); }
    void SetParticleStun(engine::GameObject* templ) { _particleStun = templ; }
    void SetStunImg(engine::GameObject* templ) { _stunImg = templ; }
    void SetExplosionEffect(engine::GameObject* templ) { _effectExplosion = templ; }

    // ---- operations ----
    // True when the item has a sprite renderer that a camera sees.
    bool IsVisible() const;
    // Taken: shrinks into `position` and is removed 0.12 s later. Its own drift goes on meanwhile.
    void GetInto(glm::vec3 position);
    // Taken and removed at once.
    void GetImmediately();

    // Drifts, each a tween of the local y that ends in the item's removal, except the last.
    void MoveToTopThenRemove();
    void MoveToTopWithDuration(float min, float max);
    void MoveToTopWithDuration(float min, float max, float distance);
    void MoveToTopWithDurationNDistance(float min, float max, float disMin, float disMax);
    // Sinks by `distance` over random(min, max) seconds and then bobs for as long as it lives.
    void MoveToBottomWithDuration(float min, float max, float distance);

    // A copy of `templ` switched on, under `parent`, at a world position (explosions, bursts).
    static engine::GameObject* SpawnCopy(const engine::GameObject& templ, engine::Transform* parent,
                                         glm::vec3 worldPosition);

protected:
    void Start() override;

private:
    void RiseThenRemove(float distance, float seconds);
    void ShowStunImg(glm::vec3 position);
    void WearTimerSprite();
    void RemoveNow();
};

}  // namespace game
