#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Debug.h"
#include "engine/core/World.h"
#include "Probe.h"

using namespace engine;
using enginetest::AddProbe;
using enginetest::Log;
using enginetest::Probe;
using ::testing::ElementsAre;

namespace {

constexpr float kFrame = 1.f / 60.f;

// Something several unrelated component types can be, found through a cross-cast.
class Edible {
public:
    virtual ~Edible() = default;
    virtual std::string Name() const = 0;
};
class Prey : public Behaviour, public Edible {
public:
    std::string id;
    std::string Name() const override { return id; }
};
class Plankton final : public Component, public Edible {
public:
    std::string Name() const override { return "plankton"; }
};

template <class T>
std::vector<std::string> Ids(const std::vector<T*>& found) {
    std::vector<std::string> ids;
    for (const T* p : found) ids.push_back(p->id);
    return ids;
}

class FindByTypeTest : public ::testing::Test {
protected:
    void SetUp() override { Debug::SetEcho(false); }
    Log log;  // before the world, which logs to it as it goes
    World world;
};

TEST_F(FindByTypeTest, FoundInHierarchyOrderWhateverTheOrderTheyWereMadeIn) {
    // Made in the order c, a, b; the hierarchy reads a (root), b (root), c (under b).
    GameObject* b = GameObject::Create("B");
    GameObject* c = GameObject::Create("C", &b->transform());
    AddProbe(*c, "c", log);
    GameObject* a = GameObject::Create("A");
    AddProbe(*a, "a", log);
    AddProbe(*b, "b", log);
    a->transform().SetAsFirstSibling();
    EXPECT_THAT(Ids(world.FindObjectsOfType<Probe>()), ElementsAre("a", "b", "c"));
    EXPECT_EQ(world.FindObjectOfType<Probe>()->id, "a");

    // Moving an object moves where it is found: a under c, then a new root put first.
    a->transform().SetParent(&c->transform());
    EXPECT_THAT(Ids(world.FindObjectsOfType<Probe>()), ElementsAre("b", "c", "a"));
    GameObject* d = GameObject::Create("D");
    AddProbe(*d, "d", log);
    d->transform().SetAsFirstSibling();
    EXPECT_THAT(Ids(world.FindObjectsOfType<Probe>()), ElementsAre("d", "b", "c", "a"));
    EXPECT_EQ(world.FindObjectOfType<Probe>()->id, "d");

    // Kept objects come after every scene's; a later scene's after an earlier one's.
    world.DontDestroyOnLoad(*d);
    Scene& second = world.CreateScene("Second");
    GameObject* e = GameObject::CreateIn(second, "E");
    AddProbe(*e, "e", log);
    EXPECT_THAT(Ids(world.FindObjectsOfType<Probe>()), ElementsAre("b", "c", "a", "e", "d"));
}

TEST_F(FindByTypeTest, ABaseOrInterfaceFindsEveryTypeThatIsOneInComponentOrder) {
    GameObject* g = GameObject::Create("G");
    g->AddComponent<Plankton>();
    g->AddComponent<Prey>()->id = "p1";
    AddProbe(*g, "probe", log);
    g->AddComponent<Prey>()->id = "p2";
    GameObject* h = GameObject::Create("H");
    h->AddComponent<Prey>()->id = "p3";

    std::vector<std::string> names;
    for (const Edible* e : world.FindObjectsOfType<Edible>()) names.push_back(e->Name());
    EXPECT_THAT(names, ElementsAre("plankton", "p1", "p2", "p3"));
    EXPECT_EQ(world.FindObjectsOfType<Behaviour>().size(), 4u);  // three Prey and the Probe
    EXPECT_EQ(world.FindObjectOfType<Edible>()->Name(), "plankton");
    EXPECT_EQ(world.FindObjectsOfType<Transform>().size(), 2u);
}

TEST_F(FindByTypeTest, WhatIsGoneInactiveOrATemplateIsNotFound) {
    GameObject* a = GameObject::Create("A");
    Prey* first = a->AddComponent<Prey>();
    first->id = "first";
    a->AddComponent<Prey>()->id = "second";
    // A template held as a resource lives in the world but is never found.
    GameObject* shelf = GameObject::Create("Template", &world.assetHolder().transform());
    shelf->AddComponent<Prey>()->id = "template";
    GameObject* off = GameObject::Create("Off");
    off->AddComponent<Prey>()->id = "off";
    off->SetActive(false);

    EXPECT_THAT(Ids(world.FindObjectsOfType<Prey>()), ElementsAre("first", "second"));
    EXPECT_THAT(Ids(world.FindObjectsOfType<Prey>(true)), ElementsAre("first", "second", "off"));

    Destroy(first);  // marked now, freed at the frame's end
    EXPECT_THAT(Ids(world.FindObjectsOfType<Prey>()), ElementsAre("second"));
    world.Step(kFrame);
    world.DestroyImmediate(off);
    EXPECT_THAT(Ids(world.FindObjectsOfType<Prey>(true)), ElementsAre("second"));
    // Many made and let go: the index closes its holes and still answers in order.
    std::vector<GameObject*> crowd;
    for (int i = 0; i < 100; ++i) {
        crowd.push_back(GameObject::Create("Crowd"));
        crowd.back()->AddComponent<Prey>()->id = std::to_string(i);
    }
    for (int i = 0; i < 100; ++i)
        if (i != 42 && i != 97) world.DestroyImmediate(crowd[static_cast<std::size_t>(i)]);
    EXPECT_THAT(Ids(world.FindObjectsOfType<Prey>()), ElementsAre("second", "42", "97"));
}

TEST_F(FindByTypeTest, GetComponentSeesComponentsAddedAndLooksPastOnesBeingDestroyed) {
    GameObject* g = GameObject::Create("G");
    EXPECT_EQ(g->GetComponent<Prey>(), nullptr);
    Prey* first = g->AddComponent<Prey>();
    EXPECT_EQ(g->GetComponent<Prey>(), first);  // not the remembered "none"
    Prey* second = g->AddComponent<Prey>();
    EXPECT_EQ(g->GetComponent<Prey>(), first);
    EXPECT_EQ(g->GetComponent<Edible>(), static_cast<Edible*>(first));  // a cross-cast keeps its own pointer
    Destroy(first);
    EXPECT_EQ(g->GetComponent<Prey>(), second);
    EXPECT_EQ(g->GetComponent<Edible>(), static_cast<Edible*>(second));
    world.Step(kFrame);
    EXPECT_EQ(g->GetComponent<Prey>(), second);
    world.DestroyImmediate(second);
    EXPECT_EQ(g->GetComponent<Prey>(), nullptr);
    EXPECT_EQ(g->GetComponent<Edible>(), nullptr);
}

}  // namespace
