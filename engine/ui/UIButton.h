#pragma once
// UIButton: a tappable control. Its object needs a widget with raycastTarget for touches to reach it.
//
// Pressing it blends the target widget (tweenTarget's widget, by default its own object's) to pressedColor
// and its scale to pressedScale times the resting scale; letting go blends back; a disabled button
// (isEnabled false) shows disabledColor, ignores presses and never clicks. Blends take `duration` seconds
// of real time. Colours blend in red, green and blue only: the alpha stays the widget's, so fades and
// the game's own alpha changes are not undone by a tap. The resting colour and scale are read when the
// button wakes (SetDefaultColor changes the colour later).
//
// A click runs the onClick bindings (EventDelegate, in order), then the C++ `clicked` event; during both,
// UIButton::current() is the button. The bindings are checked when the button wakes: a binding to a
// method that does not exist logs one error there.

#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/Behaviour.h"
#include "engine/core/Color.h"
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/ui/EventDelegate.h"
#include "engine/ui/UIEventHandler.h"

namespace engine {

template <class T>
class TypeInfo;

class UIButton : public Behaviour, public UIEventHandler {
public:
    static void Reflect(TypeInfo<UIButton>& t);

    Ref<GameObject> tweenTarget;  // null: the button's own object
    Color pressedColor{0.72f, 0.72f, 0.72f, 1.f};
    Color disabledColor{0.5f, 0.5f, 0.5f, 1.f};
    glm::vec3 pressedScale{1.f};  // times the resting scale while held
    float duration = 0.2f;
    std::vector<EventDelegate> onClick;

    Event<> clicked;

    // The button whose click is being handled, or null.
    static UIButton* current();

    bool isEnabled() const { return _isEnabled; }
    void SetIsEnabled(bool value);
    bool isPressed() const { return _pressed; }
    Color defaultColor() const { return _defaultColor; }
    void SetDefaultColor(Color c);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    void OnPress(bool pressed) override;
    void OnClick() override;

private:
    enum class State { Normal, Pressed, Disabled };
    GameObject* Target() const;
    void SetState(State state, bool instant);

    bool _isEnabled = true;
    bool _pressed = false;
    bool _captured = false;
    Color _defaultColor = Color::White();
    glm::vec3 _defaultScale{1.f};
    // The blend running now.
    Color _fromColor, _toColor;
    glm::vec3 _fromScale{1.f}, _toScale{1.f};
    float _elapsed = 0.f;
    bool _blending = false;
};

}  // namespace engine
