#pragma once
// PearlController: an oyster on the sea floor. It stays shut for random(min, max) seconds, opens (0.15 s),
// sometimes shows a pearl while it is open — white, or black 14 times in 100 — for half as long, then
// snaps shut for 0.3 s with its bite on: whatever is in its mouth then dies, the player included (a
// monster is only startled), and a pearl nobody took is gone. Once the stage is over it bites nothing.

#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Reflection.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/render/Animator.h"
#include "engine/routine/Routine.h"

namespace game {

class PearlController : public engine::Behaviour {
public:
    static void Reflect(engine::TypeInfo<PearlController>& t);

    static constexpr float OpeningSeconds = 0.15f;
    static constexpr float BiteSeconds = 0.3f;
    static constexpr float BiteDeathSeconds = 0.12f;
    // An opening draws 0..99: a pearl shows when the chance is at least the draw, and it is black when a
    // second draw is above this.
    static constexpr int BlackPearlAbove = 85;

    // ---- fields, in declaration order ----
private:
    // Pearl templates: the first is the white pearl, the last the black one.
    std::vector<engine::Ref<engine::GameObject>> _listPrefaps;
    float _timeToOpenMin = 3.f;
    float _timeToOpenMax = 6.f;
    engine::Ref<engine::Animator> _animator;
    bool _shoulOpen = true;
    engine::Ref<engine::CircleCollider2D> _circleCollider;
    engine::Ref<engine::GameObject> _currentItem;
    float _percentHavePearl = 50.f;

public:
    bool IsOpen() const { return !_shoulOpen; }
    bool IsBiting() const { return _circleCollider.IsAlive() && _circleCollider->enabled(); }
    engine::GameObject* CurrentItem() const { return _currentItem.get(); }
    // The pearl templates: the white pearl first, the black one last.
    const std::vector<engine::Ref<engine::GameObject>>& ListPrefaps() const { return _listPrefaps; }

protected:
    void Start() override;
    void OnTriggerEnter2D(engine::Collider2D& other) override;

private:
    engine::Routine OysterRoutine(float firstWait);
    void Open();
    void ShowPearl();
    void Bite(engine::Collider2D& other);
    void PlayState(const char* state);
};

}  // namespace game
