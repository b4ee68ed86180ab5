/*
 * Checks how a UI object is corrected for the shape of the screen. Correct builds a fresh scene
 * for one screen, type and factor, runs one frame and returns the resulting numbers, which the
 * table test compares with its expected row. A second test keeps one object alive over many frames
 * to show that the correction does not pile up. The resolution has to be set before the frame that
 * makes the correction.
 */
#include "game/ui/anim/IphoneXSupport.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Screen.h"
#include "engine/runtime/Runtime.h"
#include "engine/ui/UIAnchor.h"
#include "engine/ui/UIRoot.h"

using engine::GameObject;
using game::IphoneXSupport;
using game::SupportType;

namespace {

struct ScreenShape {
    const char* name;
    int width, height;
};
constexpr ScreenShape kReference{"1334x750", 1334, 750};
constexpr ScreenShape kWide{"1920x1080", 1920, 1080};
constexpr ScreenShape kLong{"2436x1125", 2436, 1125};
constexpr ScreenShape kTablet{"2048x1536", 2048, 1536};

// What one object looks like after its correction.
struct Placed {
    float worldY;
    float localY;
    glm::vec3 scale;
    float anchorOffsetY;
};

class IphoneXSupportTest : public ::testing::Test {
protected:
    void SetUp() override { engine::Debug::SetEcho(false); }
    // The resolution is set through static calls, so it is reset here rather than left for the
    // next test.
    void TearDown() override { engine::Screen::Reset(); }

    // An object at (0, 10) with scale (2, 2, 1), a top anchor without offset, corrected on `shape`.
    Placed Correct(const ScreenShape& shape, SupportType type, float factor) {
        // Local to the call, so no row sees objects of another; the result therefore holds plain
        // values, not pointers into the scene.
        engine::Runtime rt;
        engine::Screen::SetResolution(shape.width, shape.height);
        GameObject* root = GameObject::Create("UI");
        root->AddComponent<engine::UIRoot>();
        GameObject* go = GameObject::Create("Piece", &root->transform());
        go->transform().SetLocalPosition({0.f, 10.f, 0.f});
        go->transform().SetLocalScale({2.f, 2.f, 1.f});
        auto* anchor = go->AddComponent<engine::UIAnchor>();
        anchor->SetEnabled(false);  // it would move the object; only its offset is looked at
        auto* support = go->AddComponent<IphoneXSupport>();
        // Type and factor are set after the component is added but before the frame, which is when
        // the correction reads them.
        support->_supportType = type;
        support->_factorForIPhoneX = factor;
        rt.StepFrames(1);
        return {go->transform().position().y, go->transform().localPosition().y, go->transform().localScale(),
                anchor->pixelOffset.y};
    }
};

// Repeats the starting values used in Correct; change both together.
constexpr Placed kUnchanged{10.f, 10.f, {2.f, 2.f, 1.f}, 0.f};

TEST_F(IphoneXSupportTest, EachCorrectionOnTheFourReferenceScreens) {
    struct Case {
        ScreenShape screen;
        SupportType type;
        float factor;
        Placed expected;
    };
    // On kLong, RaiseUpPositionY expects y times D times the factor: 10 * 0.2596 * 3 = 7.788, a
    // new y and not an added offset. The scale types expect 2 * 1.217 = 2.434, and SetScaleBigger
    // also takes z from 1 to 1.217. On kTablet, ScaleDowniPad expects the factor itself as y, 40,
    // and a scale of 2 * 0.75 = 1.5.
    const Case cases[] = {
        // The reference shape and 16:9: nothing changes, whatever the type.
        {kReference, SupportType::RaiseUpPositionY, 1.f, kUnchanged},
        {kReference, SupportType::RaiseDownForTopAnchor, 1.f, kUnchanged},
        {kReference, SupportType::SetScaleBigger, 1.f, kUnchanged},
        {kReference, SupportType::ScaleDowniPad, 40.f, kUnchanged},
        {kWide, SupportType::RaiseUpPositionY, 1.f, kUnchanged},
        {kWide, SupportType::RaiseDownForTopAnchor, 1.f, kUnchanged},
        {kWide, SupportType::SetScaleYBigger, 1.f, kUnchanged},
        {kWide, SupportType::SetScaleBigger, 1.f, kUnchanged},
        {kWide, SupportType::ScaleDowniPad, 40.f, kUnchanged},
        // A long phone: L about 1.217, D about 0.2596.
        {kLong, SupportType::RaiseUpPositionY, 1.f, {2.596f, 2.596f, {2.f, 2.f, 1.f}, 0.f}},
        {kLong, SupportType::RaiseUpPositionY, 3.f, {7.788f, 7.788f, {2.f, 2.f, 1.f}, 0.f}},
        {kLong, SupportType::RaiseDownForTopAnchor, 1.f, {10.f, 10.f, {2.f, 2.f, 1.f}, -15.06f}},
        {kLong, SupportType::SetScaleYBigger, 1.f, {10.f, 10.f, {2.f, 2.434f, 1.f}, 0.f}},
        {kLong, SupportType::SetScaleBigger, 1.f, {10.f, 10.f, {2.434f, 2.434f, 1.217f}, 0.f}},
        {kLong, SupportType::ScaleDowniPad, 40.f, kUnchanged},
        // A tablet: L = 0.75; only ScaleDowniPad acts.
        {kTablet, SupportType::RaiseUpPositionY, 1.f, kUnchanged},
        {kTablet, SupportType::RaiseDownForTopAnchor, 1.f, kUnchanged},
        {kTablet, SupportType::SetScaleYBigger, 1.f, kUnchanged},
        {kTablet, SupportType::SetScaleBigger, 1.f, kUnchanged},
        {kTablet, SupportType::ScaleDowniPad, 40.f, {40.f, 40.f, {1.5f, 1.5f, 0.75f}, 0.f}},
    };
    for (const Case& c : cases) {
        // The label leaves out the factor, so the two RaiseUpPositionY rows on kLong share it and
        // differ only in their expected y.
        SCOPED_TRACE(std::string(c.screen.name) + " type " + std::to_string(static_cast<int>(c.type)));
        const Placed p = Correct(c.screen, c.type, c.factor);
        EXPECT_NEAR(p.worldY, c.expected.worldY, 0.005f);
        EXPECT_NEAR(p.localY, c.expected.localY, 0.005f);
        // The table holds rounded numbers, hence the tolerance: the tablet's exact L is about
        // 0.7496, giving 1.4993 against the 1.5 written there.
        EXPECT_NEAR(p.scale.x, c.expected.scale.x, 0.002f);
        EXPECT_NEAR(p.scale.y, c.expected.scale.y, 0.002f);
        EXPECT_NEAR(p.scale.z, c.expected.scale.z, 0.002f);
        EXPECT_NEAR(p.anchorOffsetY, c.expected.anchorOffsetY, 0.01f);
    }
}

TEST_F(IphoneXSupportTest, TheCorrectionIsMadeOnceAndNotRepeatedLater) {
    engine::Runtime rt;
    engine::Screen::SetResolution(kLong.width, kLong.height);
    GameObject* go = GameObject::Create("Piece");
    auto* support = go->AddComponent<IphoneXSupport>();
    support->_supportType = SupportType::SetScaleBigger;
    rt.StepFrames(10);
    // Switching the object off and on would expose a correction tied to enabling; the frames
    // around it would expose one made per frame.
    go->SetActive(false);
    go->SetActive(true);
    rt.StepFrames(10);
    // Starting from scale 1, a second correction would give about 1.217 * 1.217 = 1.48, far
    // outside the tolerance.
    EXPECT_NEAR(go->transform().localScale().x, 1.217f, 0.002f);
}

}  // namespace
