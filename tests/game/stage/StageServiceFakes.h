#pragma once
// Recording stand-ins for the app-wide services a stage reaches through its seams: the ads and analytics
// facade (events as "name/parameter=value") and the scene transition (each fade asked for). A test
// program registers them once with FINBITE_REGISTER_COMPONENT.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Reflection.h"
#include "game/stage/IStageFacade.h"
#include "game/stage/IStageTransition.h"

namespace finbite_test {

class FakeFacade : public engine::Behaviour, public game::IStageFacade {
public:
    static void Reflect(engine::TypeInfo<FakeFacade>&) {}
    game::GameMode mode = game::GameMode::Normal;
    std::vector<std::string> events;
    void LogEvent(std::string_view e, std::string_view p, int i) override {
        events.push_back(std::string(e) + "/" + std::string(p) + "=" + std::to_string(i));
    }
    game::GameMode CurrentGameMode() const override { return mode; }
};

class FakeTransition : public engine::Behaviour, public game::IStageTransition {
public:
    static void Reflect(engine::TypeInfo<FakeTransition>&) {}
    std::vector<std::pair<std::string, float>> fades;
    void TransitionFade(std::string_view sceneName, float duration) override {
        fades.emplace_back(std::string(sceneName), duration);
    }
};

}  // namespace finbite_test
