#include "game/ui/menus/UIGlobalManager.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "game/ui/menus/UIShopManager.h"

namespace game {

void UIGlobalManager::Start() {
    // The whole holder: its root object, should the component sit below it.
    engine::GameObject* top = &gameObject();
    while (top->parentObject()) top = top->parentObject();
    top->world().DontDestroyOnLoad(*top);
}

void UIGlobalManager::Reflect(engine::TypeInfo<UIGlobalManager>& t) {
    ReflectSceneSingleton(t);
    t.Field("ShopManager", &UIGlobalManager::ShopManager).Optional("ShopManager");
}

FINBITE_REGISTER_COMPONENT(UIGlobalManager)

}  // namespace game
