#pragma once
// FishOnHub: one fish-kind slot of the HUD's growth bar. It holds an icon for every stage (the icon of
// stage n at index n - 1) and keeps only the current stage's, so the bar shows the fish this stage is
// eaten with; the stage-clear tally copies the kept icon (MainFish). On the stages with four kinds of
// fish the slot may move aside to make room for the fourth.
//
// FindFishs() and SetTargetPos() are editing aids: they fill the icon list from the children and take
// the current position as the four-kinds position.

#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Reflection.h"

namespace game {

class FishOnHub : public engine::Behaviour {
public:
    static void Reflect(engine::TypeInfo<FishOnHub>& t);

    // ---- fields, in declaration order ----
private:
    std::vector<engine::Ref<engine::GameObject>> _listFishs;
    engine::Ref<engine::GameObject> _mainFish;

public:
    bool ShouldSetPosition = false;

private:
    glm::vec3 _desiredPositon{0.f};

public:
    // The icon kept for the current stage, or null when the list has none for it.
    engine::GameObject* MainFish() const { return _mainFish.get(); }
    void SetMainFish(engine::GameObject* icon) { _mainFish = icon; }

    void FindFishs();
    void SetTargetPos();

protected:
    void Start() override;
};

}  // namespace game
