// Conversions between the interface and the worlds around it: the interface objects' world space
// (through the root's transform) and the game world seen by the main camera.

#include <string>
#include <vector>

#include "UIFixture.h"
#include "engine/render/Camera.h"

using namespace engine;
using namespace uitest;

namespace {

void ExpectNear(glm::vec3 got, glm::vec3 want, float eps = 1e-3f) {
    EXPECT_NEAR(got.x, want.x, eps);
    EXPECT_NEAR(got.y, want.y, eps);
    EXPECT_NEAR(got.z, want.z, eps);
}

class UICameraTest : public UITest {
protected:
    // The game's camera: 10 world units high, looking at (10, -4) from z = -10.
    Camera* MainCamera() {
        GameObject* g = GameObject::Create("Main Camera");
        g->tag = "MainCamera";
        g->transform().SetPosition({10.f, -4.f, -10.f});
        auto* c = g->AddComponent<Camera>();
        c->orthographicSize = 5.f;
        return c;
    }
};

// The interface is 750 units high on every screen, the camera 10 world units: 75 interface units per
// world unit around the camera's centre, whatever the aspect; only the width of both follows the screen.
TEST_F(UICameraTest, GameWorldPointsThroughTheMainCamera) {
    Camera* main = MainCamera();
    ASSERT_EQ(Camera::main(), main);
    struct ScreenCase {
        int w, h;
    };
    for (const ScreenCase s : {ScreenCase{1334, 750}, ScreenCase{1000, 1000}, ScreenCase{750, 1334}}) {
        SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h));
        ASSERT_TRUE(Screen::SetResolution(s.w, s.h));
        const float w = static_cast<float>(s.w), h = static_cast<float>(s.h);
        const float halfWorld = 5.f * w / h;  // half the camera's view width
        const float halfUI = 375.f * w / h;   // half the interface's width

        // Screen z is the distance in front of the camera.
        ExpectNear(camera->ScreenToWorld({w / 2.f, h / 2.f, 10.f}), {10.f, -4.f, 0.f});
        ExpectNear(camera->ScreenToWorld({w, h, 10.f}), {10.f + halfWorld, 1.f, 0.f});
        ExpectNear(camera->ScreenToWorld({0.f, 0.f, 3.f}), {10.f - halfWorld, -9.f, -7.f});

        // Onto the interface's plane: the camera's centre is the interface's origin, its corner the
        // interface's corner.
        ExpectNear(camera->WorldToUI({10.f, -4.f, 0.f}), {0.f, 0.f, 0.f});
        ExpectNear(camera->WorldToUI({12.f, -3.f, 7.f}), {150.f, 75.f, 0.f});
        ExpectNear(camera->WorldToUI({10.f - halfWorld, 1.f, 0.f}), {-halfUI, 375.f, 0.f});

        // Screen -> game world -> interface -> screen comes back to the same pixel.
        for (const glm::vec2 p : {glm::vec2{0.f, 0.f}, glm::vec2{w, h}, glm::vec2{w * 0.3f, h * 0.8f}}) {
            const glm::vec3 back = camera->UIToScreen(camera->WorldToUI(camera->ScreenToWorld({p, 10.f})));
            EXPECT_NEAR(back.x, p.x, 1e-2f);
            EXPECT_NEAR(back.y, p.y, 1e-2f);
        }
    }
}

// Interface units are the root's local space: UIToWorld goes through the root's transform, and the game
// world conversions do not (a moved root still puts the camera's centre at interface origin).
TEST_F(UICameraTest, InterfaceUnitsFollowTheRootsTransform) {
    MainCamera();
    ExpectNear(camera->UIToWorld({20.f, -10.f, 5.f}), {20.f, -10.f, 5.f});  // the root at the origin
    rootObject->transform().SetPosition({100.f, 50.f, 0.f});
    rootObject->transform().SetLocalScale({0.5f, 0.5f, 0.5f});
    ExpectNear(camera->UIToWorld({20.f, -10.f, 4.f}), {110.f, 45.f, 2.f});
    ExpectNear(camera->InterfaceWorldToUI({110.f, 45.f, 2.f}), {20.f, -10.f, 4.f});
    for (const glm::vec3 ui : {glm::vec3{0.f}, glm::vec3{-667.f, 375.f, 0.f}, glm::vec3{3.5f, -200.f, 1.f}})
        ExpectNear(camera->InterfaceWorldToUI(camera->UIToWorld(ui)), ui);
    ExpectNear(camera->WorldToUI({12.f, -3.f, 0.f}), {150.f, 75.f, 0.f});
}

TEST_F(UICameraTest, WithoutAMainCameraGamePointsPassThroughUnchanged) {
    ASSERT_EQ(Camera::main(), nullptr);
    ExpectNear(camera->ScreenToWorld({3.f, 4.f, 5.f}), {3.f, 4.f, 5.f});
    ExpectNear(camera->WorldToUI({3.f, 4.f, 5.f}), {3.f, 4.f, 5.f});
}

}  // namespace
