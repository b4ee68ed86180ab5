#pragma once
// ConsentPanel: the small panel that asks, once, whether the game may keep a record of how it is played
// (the local analytics files). It lives in the global interface object and is what the stored consent
// service shows; its two buttons give the answer. Main thread.
//
// The panel may come up over a stage (a first start straight into a stage): the stage then waits, its
// clock held still, until the player has answered, and the back key goes to the panel first even when a
// panel of the stage (the tutorial) opened after it.

#include <functional>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Reflection.h"
#include "engine/platform/Consent.h"

namespace game {

class ConsentPanel : public engine::Behaviour, public engine::ConsentPrompt {
public:
    static void Reflect(engine::TypeInfo<ConsentPanel>& t);

    engine::Ref<engine::GameObject> _panel;

    bool Ask(std::function<void(bool allowed)> answer) override;
    // Bound to the buttons.
    void AllowTouched();
    void DeclineTouched();
    // The back key: backing out of the question is saying no.
    void BackPressed();

    bool IsAsking() const { return static_cast<bool>(_answer); }

protected:
    void Awake() override;
    void LateUpdate() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void Answer(bool allowed);
    // Holds the game's pause while the question is up over a stage, and lets it go otherwise.
    void HoldStage(bool hold);
    bool IsOverAStage() const;

    std::function<void(bool)> _answer;
    bool _holdsPause = false;
};

}  // namespace game
