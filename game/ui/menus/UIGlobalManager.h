#pragma once
// UIGlobalManager: the holder of the interface every scene shares (the shop). The ads facade creates it
// from the resource "UIGlobal" at start; it keeps itself across scene loads from its start step on, and
// every scene reaches it as SceneSingleton<UIGlobalManager>::Instance().

#include "engine/core/Reflection.h"
#include "engine/core/Ref.h"
#include "game/stage/SceneSingleton.h"

namespace game {

class UIShopManager;

class UIGlobalManager : public SceneSingleton<UIGlobalManager> {
public:
    static void Reflect(engine::TypeInfo<UIGlobalManager>& t);

    // ---- fields, in declaration order ----
    engine::Ref<UIShopManager> ShopManager;

protected:
    void Start() override;
};

}  // namespace game
