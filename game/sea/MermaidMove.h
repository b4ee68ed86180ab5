#pragma once
// MermaidMove: the mermaid who crosses a cleared stage. The player keeps her switched off until the
// clear switches her on; she then swims at a fixed velocity until she passes her end point, dropping a
// pearl every so often (the first one after (end x - start x) / pearls seconds), and 1.5 s after she
// arrives the stage manager shows the clear layout. Each pearl starts where her pearl template rides
// along with her and falls away in a curve, fading in and growing as it goes.

#include <glm/vec3.hpp>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Reflection.h"
#include "engine/routine/Routine.h"

namespace game {

class MermaidMove : public engine::Behaviour {
public:
    static void Reflect(engine::TypeInfo<MermaidMove>& t);

    static constexpr float ClearLayoutDelay = 1.5f;
    // A dropped pearl moves by this over PearlFallSeconds, and fades in and grows to PearlScale.
    static constexpr glm::vec3 PearlFall{3.f, -10.f, 0.f};
    static constexpr float PearlFallSeconds = 2.f;
    static constexpr float PearlScale = 2.f;
    static constexpr float PearlFadeSeconds = 0.35f;

    // A set-up aid: her end point becomes where she is now.
    void SetToPosition();

    int TotalPearl() const { return _totalPearl; }
    bool IsSwimming() const { return _shouldUpdate; }

    // ---- fields, in declaration order ----
private:
    glm::vec3 _toPosition{0.f};
    glm::vec3 _moveSpeed{0.f};
    int _totalPearl = 10;
    float _durationSpawnPearl = 1.f;
    float _countTime = 0.f;
    bool _shouldUpdate = false;
    engine::Ref<engine::GameObject> _pearlPrefaps;

protected:
    void Start() override;
    void Update() override;

private:
    bool HasArrived() const;
    void DropPearl();
    engine::Routine ShowClearLayoutLater();
};

}  // namespace game
