#pragma once
// IphoneXSupport: one layout correction for an interface object on a screen whose shape is far from the
// 1334 x 750 the interface is laid out for. It applies once, when it starts, and never again.
//
// On long screens (landscape device scale L above 1.1):
//   RaiseUpPositionY       world y = factor x (world y x D), D the device scale
//   RaiseDownForTopAnchor  the object's anchor is pushed down by D x 58 screen pixels
//   SetScaleYBigger        local scale y x L
//   SetScaleBigger         local scale x L on every axis
// On squarish screens (L below 0.95), ScaleDowniPad shrinks the object to L of its scale and puts it at
// local y = factor. On the reference shape (and on 16:9, where L is about 1) nothing changes.

#include "engine/core/Behaviour.h"
#include "engine/core/Reflection.h"

namespace game {

enum class SupportType {
    RaiseUpPositionY = 0,
    RaiseDownForTopAnchor = 1,
    SetScaleYBigger = 2,
    SetScaleBigger = 3,
    ScaleDowniPad = 4,
};

class IphoneXSupport : public engine::Behaviour {
public:
    static void Reflect(engine::TypeInfo<IphoneXSupport>& t);

    static constexpr float LongScreenScale = 1.1f;
    static constexpr float SquareScreenScale = 0.95f;
    // How far a top-anchored object goes down on a long screen, in pixels of the reference layout.
    static constexpr float TopAnchorDrop = -58.f;

    // ---- fields, in declaration order ----
    SupportType _supportType = SupportType::RaiseUpPositionY;
    float _factorForIPhoneX = 1.f;

    void SetScaleYBigger();
    void SetScaleBigger();

protected:
    void Start() override;

private:
    void SetWorldY(float y);
    void SetLocalY(float y);
    void SetLocalScaleY(float y);
};

}  // namespace game
