#pragma once
// CrossPromotionButton: one entry of the promotion carousel. A tap opens the store page of the package
// `_linkStoreAndroid` on the store page address `_storePage` (a setting; only https addresses are
// opened, and the package id goes into the address percent-encoded, so an entry can only ever name a
// page on that store). The carousel's entries point to this game's own pages.

#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Reflection.h"

namespace game {

class CrossPromotionButton : public engine::Behaviour {
public:
    static void Reflect(engine::TypeInfo<CrossPromotionButton>& t);

    static constexpr std::string_view DefaultStorePage = "https://play.google.com/store/apps/details";

    // ---- fields, in declaration order ----
    // The package id on the other mobile store (no step reads it).
    std::string _linkStoreIOS;
    std::string _linkStoreAndroid;
    // A sprite name shown on the entry instead of its scene sprite; empty keeps the scene's.
    std::string ImgAndroid;
    std::string _storePage{DefaultStorePage};

    void OnClick();

    // The address a tap opens, or empty when the entry's settings name none that may be opened.
    std::string StoreAddress() const;

protected:
    void Start() override;
};

}  // namespace game
