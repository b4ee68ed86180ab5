#pragma once
// A runtime with an interface root and camera, scripted touches, and a behaviour that records the
// notifications it receives.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInput.h"
#include "engine/render/Screen.h"
#include "engine/runtime/Runtime.h"
#include "engine/ui/Localization.h"
#include "engine/ui/UICamera.h"
#include "engine/ui/UIEventHandler.h"
#include "engine/ui/UIPanel.h"
#include "engine/ui/UIRoot.h"
#include "engine/ui/UIWidget.h"

namespace uitest {

// Writes every notification as a short line ("press", "release", "click", "dragstart", "drag 3,0",
// "dragend").
class Recorder : public engine::Behaviour, public engine::UIEventHandler {
public:
    std::vector<std::string> log;
    engine::UIClickNotification setOnDragStart = engine::UIClickNotification::BasedOnDelta;
    bool overrideClick = false;

    void OnPress(bool pressed) override { log.push_back(pressed ? "press" : "release"); }
    void OnClick() override { log.push_back("click"); }
    void OnDragStart() override {
        log.push_back("dragstart");
        if (overrideClick) engine::UICamera::currentTouch().clickNotification = setOnDragStart;
    }
    void OnDrag(glm::vec2 d) override {
        log.push_back("drag " + std::to_string(static_cast<int>(d.x)) + "," +
                      std::to_string(static_cast<int>(d.y)));
    }
    void OnDragEnd() override { log.push_back("dragend"); }
    void OnScroll(float d) override { log.push_back("scroll " + std::to_string(static_cast<int>(d))); }
};

class UITest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Debug::SetEcho(false);
        engine::Debug::TakeLines();
        engine::Screen::Reset();  // 1334 x 750: one interface unit per pixel, origin at (667, 375)
        engine::Input::Reset();
        engine::Localization::Reset();
        rootObject = engine::GameObject::Create("UI");
        root = rootObject->AddComponent<engine::UIRoot>();
        camera =
            engine::GameObject::Create("Camera", &rootObject->transform())->AddComponent<engine::UICamera>();
    }
    void TearDown() override {
        input.ReleaseAll();
        engine::Input::Reset();
        engine::Screen::Reset();
        engine::Localization::Reset();
    }

    // An object under `parent` (the root by default) at local (x, y).
    engine::GameObject* Node(const std::string& name, engine::GameObject* parent = nullptr, float x = 0.f,
                             float y = 0.f) {
        engine::GameObject* g =
            engine::GameObject::Create(name, &(parent ? parent : rootObject)->transform());
        g->transform().SetLocalPosition({x, y, 0.f});
        return g;
    }
    // A touchable widget of the given size and depth.
    template <class W = engine::UIWidget>
    W* Widget(const std::string& name, engine::GameObject* parent, float x, float y, float w, float h,
              int depth = 0) {
        W* widget = Node(name, parent, x, y)->template AddComponent<W>();
        widget->SetDimensions(w, h);
        widget->depth = depth;
        widget->raycastTarget = true;
        return widget;
    }
    engine::UIPanel* Panel(const std::string& name, int depth, engine::GameObject* parent = nullptr) {
        auto* p = Node(name, parent)->AddComponent<engine::UIPanel>();
        p->depth = depth;
        return p;
    }

    // Interface units to screen pixels, with the default screen.
    static glm::vec2 Px(float x, float y) { return {x + 667.f, y + 375.f}; }

    void Frames(int n = 1) { rt.StepFrames(n); }
    void Tap(glm::vec2 p) {
        input.PointerDown(p.x, p.y);
        Frames();
        input.PointerUp(p.x, p.y);
        Frames();
    }

    engine::Runtime rt;
    engine::ScriptedInput input;
    engine::GameObject* rootObject = nullptr;
    engine::UIRoot* root = nullptr;
    engine::UICamera* camera = nullptr;
};

}  // namespace uitest
