/*
 * Gives physics tests a live world to step and a readable record of what the triggers did. Tests
 * build objects, colliders and probes through the helpers, advance with Frame(), then inspect
 * colliders, the log or the errors. Probes made by the fixture append to one shared log, so its
 * order is the order in which callbacks arrived across objects.
 */
#pragma once
// A world with a physics world hooked into its fixed step, and a behaviour that logs the trigger
// callbacks it receives ("fish enter Rock"), with hooks to act inside them.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/core/Debug.h"
#include "engine/core/World.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/PhysicsWorld2D.h"

namespace physicstest {

class TriggerProbe : public engine::Behaviour {
public:
    using Hook = std::function<void(TriggerProbe&, engine::Collider2D&)>;
    std::string id;
    std::vector<std::string>* log = nullptr;
    Hook onEnter, onStay, onExit;

    void OnTriggerEnter2D(engine::Collider2D& other) override { Note("enter", other, onEnter); }
    void OnTriggerStay2D(engine::Collider2D& other) override { Note("stay", other, onStay); }
    void OnTriggerExit2D(engine::Collider2D& other) override { Note("exit", other, onExit); }

private:
    // The entry is written before the hook runs, so the name is read while the other object is
    // still intact and callbacks set off by the hook are logged after it.
    void Note(const char* what, engine::Collider2D& other, const Hook& hook) {
        if (log) log->push_back(id + " " + what + " " + other.gameObject().name);
        if (hook) hook(*this, other);
    }
};

class PhysicsFixture : public ::testing::Test {
protected:
    PhysicsFixture() {
        engine::Debug::SetEcho(false);
        // Discards lines left by earlier tests, so Errors() reports only this one's.
        engine::Debug::TakeLines();
        world.AddHook(engine::FramePhase::FixedStep, [this] { physics.Step(); });
    }

    engine::GameObject& Object(std::string name, glm::vec2 position, engine::Transform* parent = nullptr) {
        engine::GameObject* g = engine::GameObject::Create(std::move(name), parent);
        g->transform().SetPosition({position.x, position.y, 0.f});
        return *g;
    }
    template <class C>
    C& Add(engine::GameObject& g) {
        return *g.AddComponent<C>();
    }
    TriggerProbe& Probe(engine::GameObject& g, std::string id) {
        // Filled in before it is attached, so no callback can find it without an id or log.
        auto p = std::make_unique<TriggerProbe>();
        p->id = std::move(id);
        p->log = &log;
        return *static_cast<TriggerProbe*>(g.AddComponent(std::move(p)));
    }
    // One frame of exactly one fixed step.
    void Frame() { world.Step(0.02f); }
    // Empties the log, so a second call returns only what came since the first.
    std::vector<std::string> TakeLog() { return std::exchange(log, {}); }
    // Drains lines of the other levels too; they are lost to later callers.
    static std::vector<std::string> Errors() {
        std::vector<std::string> out;
        for (auto& l : engine::Debug::TakeLines())
            if (l.level == engine::Debug::Level::Error) out.push_back(l.text);
        return out;
    }

    std::vector<std::string> log;  // outlives the world, whose teardown may still log
    engine::World world;
    engine::PhysicsWorld2D physics;
};

}  // namespace physicstest
