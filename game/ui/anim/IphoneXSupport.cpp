/*
 * Corrects one object's position or scale once, in Start, when the screen is much longer or
 * squarer than the reference shape. Start reads both device scales, picks at most one correction
 * from _supportType and applies it by reading a transform or anchor value and writing it back. The
 * scale corrections multiply the current value, so running one twice compounds it.
 */
#include "game/ui/anim/IphoneXSupport.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/UIAnchor.h"
#include "game/state/CommonDefine.h"

namespace game {

void IphoneXSupport::Start() {
    const float landscape = CommonDefine::GetLandscapeDeviceScale();
    const float device = CommonDefine::GetDeviceScale();
    // Both limits are strict, so a landscape scale from 0.95 to 1.1 inclusive changes nothing.
    if (landscape > LongScreenScale) {
        switch (_supportType) {
            case SupportType::RaiseUpPositionY:
                SetWorldY(_factorForIPhoneX * (transform().position().y * device));
                break;
            case SupportType::RaiseDownForTopAnchor:
                // The offset is replaced, not added to: a device scale of 1.5 gives 1.5 x -58 =
                // -87. An object without a UIAnchor stays where it is.
                if (auto* anchor = GetComponent<engine::UIAnchor>()) anchor->pixelOffset.y = device * TopAnchorDrop;
                break;
            case SupportType::SetScaleYBigger:
                SetScaleYBigger();
                break;
            case SupportType::SetScaleBigger:
                SetScaleBigger();
                break;
            case SupportType::ScaleDowniPad:
                break;
        }
    }
    // Here the factor is a local y, not a multiplier: with a landscape scale of 0.75 and a factor
    // of 20, a scale of 1 becomes 0.75 and local y becomes 20, whatever it was.
    if (landscape < SquareScreenScale && _supportType == SupportType::ScaleDowniPad) {
        transform().SetLocalScale(transform().localScale() * landscape);
        SetLocalY(_factorForIPhoneX);
    }
}

// Does not test the screen's shape itself; Start does that before calling it.
void IphoneXSupport::SetScaleYBigger() {
    SetLocalScaleY(transform().localScale().y * CommonDefine::GetLandscapeDeviceScale());
}

void IphoneXSupport::SetScaleBigger() {
    transform().SetLocalScale(transform().localScale() * CommonDefine::GetLandscapeDeviceScale());
}

void IphoneXSupport::SetWorldY(float y) {
    glm::vec3 p = transform().position();
    p.y = y;
    transform().SetPosition(p);
}

void IphoneXSupport::SetLocalY(float y) {
    glm::vec3 p = transform().localPosition();
    p.y = y;
    transform().SetLocalPosition(p);
}

void IphoneXSupport::SetLocalScaleY(float y) {
    glm::vec3 s = transform().localScale();
    s.y = y;
    transform().SetLocalScale(s);
}

void IphoneXSupport::Reflect(engine::TypeInfo<IphoneXSupport>& t) {
    using T = IphoneXSupport;
    engine::RegisterEnum<SupportType>("SupportType", {{"RaiseUpPositionY", SupportType::RaiseUpPositionY},
                                                      {"RaiseDownForTopAnchor", SupportType::RaiseDownForTopAnchor},
                                                      {"SetScaleYBigger", SupportType::SetScaleYBigger},
                                                      {"SetScaleBigger", SupportType::SetScaleBigger},
                                                      {"ScaleDowniPad", SupportType::ScaleDowniPad}});
    t.Field("_supportType", &T::_supportType)
        .Field("_factorForIPhoneX", &T::_factorForIPhoneX)
        .Method("SetScaleYBigger", &T::SetScaleYBigger)
        .Method("SetScaleBigger", &T::SetScaleBigger);
}

FINBITE_REGISTER_COMPONENT(IphoneXSupport)

}  // namespace game
