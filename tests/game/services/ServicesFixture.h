#pragma once
// A fresh app for the services' tests: a runtime, a saved store and an assets folder of their own, the
// recording platform services current, and every app-wide accessor and event put back as a fresh app
// has them. `StartFacade` creates the facade as the app does before its first scene and runs frames
// until its start-up chain has gone as far as the recording services let it.

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Debug.h"
#include "engine/core/MainThreadDispatcher.h"
#include "engine/core/Trace.h"
#include "engine/platform/RecordingAdService.h"
#include "engine/platform/RecordingServices.h"
#include "engine/scene/Resources.h"
#include "engine/store/Prefs.h"
#include "engine/runtime/Runtime.h"
#include "engine/time/Time.h"
#include "engine/ui/Localization.h"
#include "game/services/AdNetworkAdapter.h"
#include "game/services/AdsvertMachine.h"
#include "game/stage/SingletonRegistry.h"
#include "game/state/CommonDefine.h"
#include "tests/engine/store/TempFolder.h"

namespace finbite_test {

class ServicesFixture : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Debug::SetEcho(false);
        game::SingletonRegistry::ResetAll();
        game::IStageFacade::ResetEvents();
        game::CommonDefine::ResetEvents();
        engine::MainThreadDispatcher::Clear();
        engine::Time::Reset();
        ASSERT_TRUE(engine::Prefs::Open(_store.Path() / "prefs.db"));
        engine::Resources::SetRoots({_assets.Path()});
        _assets.Write("Resources/Settings/Services.json",
                      R"({"adsAppId": "app-7", "rewardedUnitId": "unit-rewarded-7",
                          "attributionAppToken": "token-7", "attributionEnvironment": "sandbox"})");
        _assets.Write("Resources/UIGlobal.json", R"({"name": "UIGlobal", "children": [{"name": "Shop"}]})");
        engine::Localization::Reset();
        _rt = std::make_unique<engine::Runtime>();
        engine::Trace::Clear();
        engine::Debug::TakeLines();
    }
    void TearDown() override {
        _rt.reset();
        engine::MainThreadDispatcher::Clear();
        game::SingletonRegistry::ResetAll();
        game::IStageFacade::ResetEvents();
        game::CommonDefine::ResetEvents();
        engine::Resources::SetRoots({});
        engine::Localization::Reset();
        engine::Prefs::Close();
        engine::Time::Reset();
    }

    game::AdsvertMachine& StartFacade(int frames = 3) {
        game::AdsvertMachine* facade = game::AdsvertMachine::CreateSelf();
        EXPECT_NE(facade, nullptr);
        _rt->StepFrames(frames);
        return *facade;
    }
    static game::AdsvertMachine& Facade() { return *game::AdsvertMachine::Instance(); }
    static game::AdNetworkAdapter* Adapter() { return Facade().Adapter(); }

    // Names of the events that reached the analytics service, as "name" or "name/param=value".
    std::vector<std::string> Written() const {
        std::vector<std::string> out;
        for (const auto& w : analytics.written())
            out.push_back(w.parameter.empty() ? w.name : w.name + "/" + w.parameter + "=" + std::to_string(w.value));
        return out;
    }
    static bool Logged(const std::string& text) {
        for (const auto& line : engine::Debug::TakeLines())
            if (line.text.find(text) != std::string::npos) return true;
        return false;
    }

    TempFolder _store;
    TempFolder _assets;
    engine::RecordingAdService ads;
    engine::RecordingAnalytics analytics;
    engine::RecordingRemoteConfig config;
    engine::RecordingConsent consent;
    std::unique_ptr<engine::Runtime> _rt;
};

}  // namespace finbite_test
