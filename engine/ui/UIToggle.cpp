/*
 * Holds one on/off state and keeps the checkmark's alpha, the rest of its group and its listeners
 * in step with it. Clicks are filtered first and then go through Set, where the change happens. A
 * file-wide pointer names the toggle whose listeners are running.
 */
#include "engine/ui/UIToggle.h"

#include "engine/core/Reflection.h"
#include "engine/core/World.h"
#include "engine/ui/UIWidget.h"

namespace engine {

namespace {
UIToggle* g_current = nullptr;
}  // namespace

void UIToggle::Reflect(TypeInfo<UIToggle>& t) {
    t.Field("value", &UIToggle::_value)
        .Field("group", &UIToggle::group)
        .Field("optionCanBeNone", &UIToggle::optionCanBeNone)
        .Field("checkmark", &UIToggle::checkmark)
        .Field("onChange", &UIToggle::onChange)
        .Method("Set", [](UIToggle& self, bool v) { self.Set(v); })
        .Method("Set", [](UIToggle& self, bool v, bool notify) { self.Set(v, notify); })
        .Method("Click", [](UIToggle& self) { self.OnClick(); });
}
FINBITE_REGISTER_COMPONENT(UIToggle)

UIToggle* UIToggle::current() {
    return g_current;
}

void UIToggle::Awake() {
    EventDelegate::Validate(onChange, "UIToggle '" + gameObject().path() + "'");
}

void UIToggle::OnEnable() {
    ShowCheckmark();
}

void UIToggle::ShowCheckmark() const {
    if (UIWidget* mark = checkmark.get()) mark->SetAlpha(_value ? 1.f : 0.f);
}

void UIToggle::Set(bool v, bool notify) {
    if (_value == v) return;
    _value = v;
    // The others are set to false, so their own Set calls skip this block. With notify, their
    // listeners run before this toggle's.
    if (v && group != 0 && IsAttached()) {
        for (UIToggle* other : gameObject().world().FindObjectsOfType<UIToggle>(true))
            if (other != this && other->group == group && other->_value) other->Set(false, notify);
    }
    ShowCheckmark();
    if (!notify) return;
    // Saved and restored so that a callback which sets another toggle finds this one current again
    // afterwards.
    UIToggle* before = g_current;
    g_current = this;
    EventDelegate::Execute(onChange, IsAttached() ? "UIToggle '" + gameObject().path() + "'" : "UIToggle");
    changed.Raise(v);
    g_current = before;
}

void UIToggle::OnClick() {
    if (!isActiveAndEnabled()) return;
    if (group != 0 && _value && !optionCanBeNone) return;
    Set(!_value);
}

}  // namespace engine
