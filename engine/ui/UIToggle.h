#pragma once
// UIToggle: an on/off switch, or one option of a radio group. Its object needs a widget with
// raycastTarget for touches to reach it.
//
// A click flips `value`; in a group (group != 0) a click only turns it on (unless optionCanBeNone), and
// turning one on turns every other toggle of the same group off (active or not). The checkmark widget's
// alpha is 1 while on and 0 while off. Each change runs the onChange bindings (EventDelegate, checked when
// the toggle wakes), then the C++ `changed` event; during both UIToggle::current() is the toggle.
//
// `value` in scene data is the starting state and changes nothing else; from code, Set(value) (or
// SetValue) notifies, unless told not to.

#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/ui/EventDelegate.h"
#include "engine/ui/UIEventHandler.h"

namespace engine {

template <class T>
class TypeInfo;
class UIWidget;

class UIToggle : public Behaviour, public UIEventHandler {
public:
    static void Reflect(TypeInfo<UIToggle>& t);

    int group = 0;
    bool optionCanBeNone = false;
    Ref<UIWidget> checkmark;
    std::vector<EventDelegate> onChange;

    Event<bool> changed;

    static UIToggle* current();

    bool value() const { return _value; }
    void SetValue(bool v) { Set(v, true); }
    // Changes the state; with notify, runs the bindings and the event when it actually changes.
    void Set(bool value, bool notify = true);

    void Awake() override;
    void OnEnable() override;
    void OnClick() override;

private:
    void ShowCheckmark() const;

    bool _value = false;
};

}  // namespace engine
