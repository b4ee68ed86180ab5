// Every game test starts in a fresh app. The game keeps some state for the whole life of the app (the
// static events of CommonDefine and of the stage facade, the singleton services and their shutdown flag,
// the time scale, the back key's once-per-frame guard, input and focus). Fixtures tidy up after
// themselves, but a fixture's members (its Runtime among them) die after its TearDown, and a kept
// service dying then marks the app as shutting down for whoever runs next. So the reset happens here, as
// each test begins, before its fixture is made, whatever ran before it in the same process.

#include <gtest/gtest.h>

#include "engine/input/Input.h"
#include "engine/render/Screen.h"
#include "engine/time/Time.h"
#include "engine/ui/UINavigation.h"
#include "game/stage/IStageFacade.h"
#include "game/stage/SingletonRegistry.h"
#include "game/state/CommonDefine.h"
#include "game/ui/menus/BackButtonHandle.h"

namespace {

class FreshAppEachTest : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override {
        engine::Time::Reset();
        engine::Input::Reset();
        engine::Screen::Reset();
        engine::UINavigation::Reset();
        game::SingletonRegistry::ResetAll();
        game::CommonDefine::ResetEvents();
        game::IStageFacade::ResetEvents();
        game::BackButtonHandle::ResetPress();
    }
};

// Appended before main runs: the listener list outlives the flags' parsing, and gtest owns it from here.
[[maybe_unused]] const bool kInstalled = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshAppEachTest);
    return true;
}();

}  // namespace
