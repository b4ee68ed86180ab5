#pragma once
// ConsentPanel: the small panel that asks, once, whether the game may keep a record of how it is played
// (the local analytics files). It lives in the global interface object and is what the stored consent
// service shows; its two buttons give the answer. Main thread.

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
    // The back key: the question needs an answer, so the panel keeps the key from what lies under it.
    void BackPressed();

    bool IsAsking() const { return static_cast<bool>(_answer); }

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void Answer(bool allowed);

    std::function<void(bool)> _answer;
};

}  // namespace game
