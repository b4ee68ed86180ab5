#pragma once
// Shared pieces of the tween tests: a target object, a fixture with its own manager, and a log.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Debug.h"
#include "engine/core/Object.h"
#include "engine/tween/Tweens.h"

namespace tweentest {

// A stand-in for a scene object. Destroy() marks its life record the way the world's Destroy does, so
// tweens see it as being destroyed while its memory is still there.
class FakeTarget : public engine::Object {
public:
    void Destroy() { LifeRecord()->destroying = true; }
};

class TweenFixture : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Debug::SetEcho(false);
        engine::Debug::SetLogFile("");
        engine::Debug::TakeLines();
    }
    void TearDown() override { engine::Debug::SetEcho(true); }

    // `n` frames of `dt` seconds, scaled and unscaled alike.
    void Step(float dt, int n = 1) {
        for (int i = 0; i < n; ++i) manager.Update(dt, dt);
    }
    // A float tween on `v`, linear so that values at times are easy to state.
    engine::tween::TweenHandle Linear(float& v, float end, float duration) {
        return manager.To([&v] { return v; }, [&v](float x) { v = x; }, end, duration)
            .SetEase(engine::tween::Ease::Linear);
    }
    bool LogHas(const std::string& part) {
        for (const auto& line : engine::Debug::TakeLines())
            if (line.text.find(part) != std::string::npos) return true;
        return false;
    }

    engine::tween::TweenManager manager;
    std::vector<std::string> log;
};

}  // namespace tweentest
