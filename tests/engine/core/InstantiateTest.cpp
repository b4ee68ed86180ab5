/*
 * Checks Instantiate, which copies an object with its children, components and registered fields.
 * The components in copytest describe their fields through Reflect and write their wake-up calls
 * to one shared event list, which shows when a copy comes alive and what it could see by then.
 * Each test starts from the small tree that the fixture builds, changes it, copies it and compares
 * the two trees. Covered are references inside and outside the tree, the order of waking,
 * placement, copying by component, and refusals reported through the Debug trace.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Debug.h"
#include "engine/core/Instantiate.h"
#include "engine/core/Reflection.h"
#include "engine/core/World.h"

using namespace engine;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace copytest {

// Global because copies are created inside Instantiate, where a test has no chance to hand them a
// list. It must be cleared before the step whose events are to be compared.
std::vector<std::string> g_events;

// The smallest copyable component: one registered value, and an OnEnable that logs the object's
// name, such as "Arm:Part.OnEnable".
class Part : public Behaviour {
public:
    static void Reflect(TypeInfo<Part>& t) { t.Field("value", &Part::value); }
    void OnEnable() override { g_events.push_back(gameObject().name + ":Part.OnEnable"); }
    int value = 0;
};

// A plain struct, not a component, with references held directly and in a list. Copying has to
// look inside such records to re-point what they hold.
struct Link {
    std::string label;
    Ref<GameObject> object;
    Ref<Transform> place;
    std::vector<Ref<Part>> parts;
};

// Carries the different shapes a copied field can take: plain values, lists, references to objects
// and components, a record, a list of records, and a reference to itself. Two counters stay
// unregistered to show that only registered fields are copied.
class Body : public Behaviour {
public:
    static void Reflect(TypeInfo<Body>& t) {
        // Describes Link before the fields "link" and "links" that use it are listed below.
        RegisterRecord<Link>("CopyLink", [](RecordInfo<Link>& r) {
            r.Field("label", &Link::label)
                .Field("object", &Link::object)
                .Field("place", &Link::place)
                .Field("parts", &Link::parts);
        });
        // "speed" and "Speed" reach the same member, the first directly and the second through
        // SetSpeed. Copying by way of the property would show up in speedSets.
        t.Field("hp", &Body::hp)
            .Field("speed", &Body::speed)
            .Field("label", &Body::label)
            .Field("scores", &Body::scores)
            .Field("toChild", &Body::toChild)
            .Field("toPart", &Body::toPart)
            .Field("toTransform", &Body::toTransform)
            .Field("outside", &Body::outside)
            .Field("parts", &Body::parts)
            .Field("link", &Body::link)
            .Field("links", &Body::links)
            .Field("self", &Body::self)
            .Property("Speed", &Body::Speed, &Body::SetSpeed);
    }
    float Speed() const { return speed; }
    void SetSpeed(float s) {
        speed = s;
        ++speedSets;
    }

    int hp = 5;
    float speed = 1.f;
    std::string label;
    std::vector<int> scores;
    Ref<GameObject> toChild;
    Ref<Part> toPart;
    Ref<Transform> toTransform;
    Ref<GameObject> outside;
    std::vector<Ref<Part>> parts;
    Link link;
    std::vector<Link> links;
    Ref<Body> self;
    int speedSets = 0;  // not registered: a copy starts from the default
    int notCopied = 0;  // not registered
};

// Writes down what it can see when it wakes.
class Watcher : public Behaviour {
public:
    static void Reflect(TypeInfo<Watcher>& t) { t.Field("id", &Watcher::id).Field("peer", &Watcher::peer); }
    // Builds one line from what is reachable at this moment. Parts are counted with inactive ones
    // included, and a reference is "own" when its target lies under this object's root. A copy
    // whose reference still led to the original tree would say "other"; a null reference leaves
    // its piece out.
    void Awake() override {
        std::string s = id + ":Awake";
        if (GetComponent<Body>()) s += " body";
        s += " parts=" + std::to_string(GetComponentsInChildren<Part>(true).size());
        if (Body* b = GetComponent<Body>(); b && b->toPart)
            s += b->toPart->transform().IsChildOf(transform().root()) ? " toPart=own" : " toPart=other";
        if (peer) s += peer->transform().IsChildOf(transform().root()) ? " peer=own" : " peer=other";
        g_events.push_back(s);
    }
    void OnEnable() override { g_events.push_back(id + ":OnEnable"); }
    std::string id;
    Ref<Part> peer;
};

// Has no registration line below, so Instantiate can't copy it; the refusal test relies on that.
class Unlisted : public Behaviour {};

}  // namespace copytest

FINBITE_REGISTER_COMPONENT(copytest::Part)
FINBITE_REGISTER_COMPONENT(copytest::Body)
FINBITE_REGISTER_COMPONENT(copytest::Watcher)

namespace {

using copytest::Body;
using copytest::g_events;
using copytest::Link;
using copytest::Part;
using copytest::Watcher;

// Original tree:   Root (Body, Watcher "root")
//                    Arm (Part 1)
//                    Leg (Part 2, Watcher "leg")
//                      Toe (Part 3)
// Outside it:      Rock (Part 9)
class InstantiateTest : public ::testing::Test {
protected:
    void SetUp() override {
        Debug::SetEcho(false);
        // Keeps the expected error lines out of the log file; TearDown switches back to the
        // default one.
        Debug::SetLogFile({});
        Debug::TakeLines();
        g_events.clear();
        root = GameObject::Create("Root");
        body = root->AddComponent<Body>();
        rootWatcher = root->AddComponent<Watcher>();
        rootWatcher->id = "root";
        arm = GameObject::Create("Arm", &root->transform());
        armPart = AddPart(*arm, 1);
        leg = GameObject::Create("Leg", &root->transform());
        legPart = AddPart(*leg, 2);
        legWatcher = leg->AddComponent<Watcher>();
        legWatcher->id = "leg";
        toe = GameObject::Create("Toe", &leg->transform());
        toePart = AddPart(*toe, 3);
        rock = GameObject::Create("Rock");
        rockPart = AddPart(*rock, 9);
        // Building the tree can log wake-ups too. They are dropped so that tests see only the
        // events of their own steps.
        g_events.clear();
    }
    void TearDown() override {
        Debug::UseDefaultLogFile();
        Debug::SetEcho(true);
    }
    static Part* AddPart(GameObject& g, int value) {
        Part* p = g.AddComponent<Part>();
        p->value = value;
        return p;
    }
    // Indexes follow the order of creation, so under Root 0 is Arm and 1 is Leg. at() throws if a
    // copy lacks the child, instead of reading past the end.
    static GameObject& Child(GameObject& g, std::size_t i) { return *g.children().at(i); }

    // Constructed before SetUp runs, so the objects made there have a world to live in. The
    // pointers below only observe objects that the world keeps.
    World world;
    GameObject *root = nullptr, *arm = nullptr, *leg = nullptr, *toe = nullptr, *rock = nullptr;
    Body* body = nullptr;
    Watcher *rootWatcher = nullptr, *legWatcher = nullptr;
    Part *armPart = nullptr, *legPart = nullptr, *toePart = nullptr, *rockPart = nullptr;
};

// A reference to something inside the copied tree must lead to its counterpart in the copy; one
// that leads outside, such as to Rock, stays as it is. The same has to hold in single fields,
// lists, records and lists of records.
TEST_F(InstantiateTest, PointsReferencesIntoTheTreeAtTheCopyAndKeepsOthers) {
    body->toChild = arm;
    body->toPart = legPart;
    body->toTransform = &toe->transform();
    body->outside = rock;
    // Mixes inside, outside and null entries. The copy must keep length and positions: Arm's copy,
    // Rock's own part, null, Toe's copy.
    body->parts = {armPart, rockPart, nullptr, toePart};
    body->link = {"l", toe, &arm->transform(), {toePart, rockPart}};
    // The second entry refers to the root itself, so in the copy it must name the new root.
    body->links = {Link{"out", rock, {}, {}}, Link{"in", root, &leg->transform(), {legPart}}};
    body->self = body;
    // Toe comes after Leg in the tree, so its copy may not exist yet when Leg's fields are
    // handled.
    legWatcher->peer = toePart;

    GameObject* copy = Instantiate(*root);
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy, root);
    GameObject& cArm = Child(*copy, 0);
    GameObject& cLeg = Child(*copy, 1);
    GameObject& cToe = Child(cLeg, 0);
    Body* c = copy->GetComponent<Body>();
    ASSERT_NE(c, nullptr);
    Part* cArmPart = cArm.GetComponent<Part>();
    Part* cLegPart = cLeg.GetComponent<Part>();
    Part* cToePart = cToe.GetComponent<Part>();

    EXPECT_EQ(c->toChild.get(), &cArm);
    EXPECT_EQ(c->toPart.get(), cLegPart);
    EXPECT_EQ(c->toTransform.get(), &cToe.transform());
    EXPECT_EQ(c->outside.get(), rock);
    EXPECT_THAT(c->parts,
                ElementsAre(Ref<Part>(cArmPart), Ref<Part>(rockPart), Ref<Part>(), Ref<Part>(cToePart)));
    EXPECT_EQ(c->link.label, "l");
    EXPECT_EQ(c->link.object.get(), &cToe);
    EXPECT_EQ(c->link.place.get(), &cArm.transform());
    EXPECT_THAT(c->link.parts, ElementsAre(Ref<Part>(cToePart), Ref<Part>(rockPart)));
    ASSERT_EQ(c->links.size(), 2u);
    EXPECT_EQ(c->links[0].object.get(), rock);
    EXPECT_EQ(c->links[1].object.get(), copy);
    EXPECT_EQ(c->links[1].place.get(), &cLeg.transform());
    EXPECT_THAT(c->links[1].parts, ElementsAre(Ref<Part>(cLegPart)));
    EXPECT_EQ(c->self.get(), c);
    EXPECT_EQ(cLeg.GetComponent<Watcher>()->peer.get(), cToePart);

    // The original still points at itself.
    EXPECT_EQ(body->toPart.get(), legPart);
    EXPECT_EQ(body->link.object.get(), toe);
    EXPECT_EQ(body->self.get(), body);
    EXPECT_EQ(legWatcher->peer.get(), toePart);
}

TEST_F(InstantiateTest, CopiesObjectsComponentsAndFieldsIntoAnIndependentTree) {
    body->hp = 42;
    body->speed = 2.5f;
    body->label = "big";
    body->scores = {1, 2, 3};
    body->notCopied = 7;
    // Raises speedSets to 1 on the original. The copy ends up with speed 3 but a count of 0, which
    // shows that its setter was not called.
    body->SetSpeed(3.f);  // through the property: the copy takes the field, not the setter
    arm->tag = "Limb";
    arm->layer = 4;
    toe->SetActive(false);
    legPart->SetEnabled(false);
    // The two switches above may have logged events; only those of the copy matter below.
    g_events.clear();

    GameObject* copy = Instantiate(*root);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->name, "Root");
    ASSERT_EQ(copy->children().size(), 2u);
    GameObject& cArm = Child(*copy, 0);
    GameObject& cLeg = Child(*copy, 1);
    EXPECT_EQ(cArm.name, "Arm");
    EXPECT_EQ(cArm.tag, "Limb");
    EXPECT_EQ(cArm.layer, 4);
    EXPECT_EQ(cLeg.name, "Leg");
    ASSERT_EQ(cLeg.children().size(), 1u);
    GameObject& cToe = Child(cLeg, 0);
    EXPECT_FALSE(cToe.activeSelf());
    EXPECT_TRUE(cLeg.activeSelf());

    // Components in the original's order, each with its registered fields.
    ASSERT_EQ(copy->components().size(), 3u);
    // The transform is an object's first component, which is why Root has three with Body and
    // Watcher.
    EXPECT_NE(dynamic_cast<Transform*>(copy->components()[0].get()), nullptr);
    EXPECT_NE(dynamic_cast<Body*>(copy->components()[1].get()), nullptr);
    EXPECT_NE(dynamic_cast<Watcher*>(copy->components()[2].get()), nullptr);
    Body* c = copy->GetComponent<Body>();
    EXPECT_EQ(c->hp, 42);
    EXPECT_EQ(c->speed, 3.f);
    EXPECT_EQ(c->label, "big");
    EXPECT_EQ(c->scores, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(c->notCopied, 0);
    EXPECT_EQ(c->speedSets, 0);
    EXPECT_EQ(copy->GetComponent<Watcher>()->id, "root");
    EXPECT_EQ(cToe.GetComponent<Part>()->value, 3);

    // The enabled flag goes with the copy: the disabled part never gets OnEnable.
    Part* cLegPart = cLeg.GetComponent<Part>();
    EXPECT_FALSE(cLegPart->enabled());
    // Being disabled holds back OnEnable but not Awake, which depends on the object being active.
    EXPECT_TRUE(cLegPart->HasAwoken());
    EXPECT_THAT(g_events, ::testing::Not(::testing::Contains("Leg:Part.OnEnable")));
    EXPECT_THAT(g_events, ::testing::Contains("Arm:Part.OnEnable"));

    // Afterwards the two trees are independent.
    c->scores.push_back(4);
    c->label = "copy";
    cArm.name = "CopyArm";
    body->hp = 1;
    EXPECT_EQ(body->scores, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(body->label, "big");
    EXPECT_EQ(arm->name, "Arm");
    EXPECT_EQ(c->hp, 42);
}

// Waking goes from parent to child, and within an object from component to component, with each
// Awake followed at once by its OnEnable. Root counts three parts (Arm, Leg, Toe) and Leg two (its
// own and Toe's), which is possible only if the whole tree stood before the first Awake.
TEST_F(InstantiateTest, WakesTheCopyOnlyOnceItIsWhole) {
    body->toPart = toePart;
    legWatcher->peer = toePart;
    GameObject* copy = Instantiate(*root);
    ASSERT_NE(copy, nullptr);
    // Each Awake already sees its sibling components, the parts below it and re-pointed references.
    EXPECT_THAT(g_events, ElementsAre("root:Awake body parts=3 toPart=own", "root:OnEnable",
                                      "Arm:Part.OnEnable", "Leg:Part.OnEnable", "leg:Awake parts=2 peer=own",
                                      "leg:OnEnable", "Toe:Part.OnEnable"));

    // Inside a load the copy waits for the load's end.
    g_events.clear();
    world.BeginLoad();
    GameObject* second = Instantiate(*root);
    EXPECT_THAT(g_events, ::testing::IsEmpty());
    EXPECT_FALSE(second->GetComponent<Watcher>()->HasAwoken());
    world.EndLoad();
    EXPECT_TRUE(second->GetComponent<Watcher>()->HasAwoken());
    // The same seven events as for the first copy, held back until EndLoad.
    EXPECT_EQ(g_events.size(), 7u);
}

TEST_F(InstantiateTest, AnInactiveCopyWakesWhenActivated) {
    root->SetActive(false);
    g_events.clear();
    GameObject* copy = Instantiate(*root);
    ASSERT_NE(copy, nullptr);
    EXPECT_FALSE(copy->activeSelf());
    EXPECT_THAT(g_events, ::testing::IsEmpty());
    EXPECT_FALSE(copy->GetComponent<Watcher>()->HasAwoken());

    copy->SetActive(true);
    // No "toPart" piece here, since this test leaves that reference null. Parts are still counted
    // as 3.
    EXPECT_THAT(g_events, ::testing::Contains("root:Awake body parts=3"));
    EXPECT_TRUE(copy->GetComponent<Watcher>()->HasAwoken());
    EXPECT_FALSE(root->activeSelf());  // activating the copy leaves the original alone

    // A template kept under an inactive holder is itself active: its copy wakes at once.
    GameObject* holder = GameObject::Create("Holder");
    holder->SetActive(false);
    GameObject* templ = Instantiate(*rock, &holder->transform());
    ASSERT_NE(templ, nullptr);
    // The copy's own active flag is on; only the inactive holder above it keeps it asleep. A copy
    // made without a parent becomes a scene root, so nothing holds that one back.
    EXPECT_FALSE(templ->activeInHierarchy());
    g_events.clear();
    GameObject* live = Instantiate(*templ);
    ASSERT_NE(live, nullptr);
    EXPECT_TRUE(live->activeInHierarchy());
    EXPECT_THAT(g_events, ElementsAre("Rock:Part.OnEnable"));
}

// Poses go through rotations and scales in floating point, so they are compared within a small
// tolerance and not for equality.
void ExpectNear(glm::vec3 a, glm::vec3 b) {
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
}

TEST_F(InstantiateTest, PlacesTheCopyAtTheOriginalsWorldPoseOrUnderAParent) {
    // Root's local (1, 0, 0) is doubled to (2, 0, 0), turned by 90 degrees to (0, 2, 0) and
    // shifted to (10, 2, 0) in the world; its rotation becomes 90 + 10 = 100. A copy without a
    // parent must take over these world values.
    GameObject* holder = GameObject::Create("Holder");
    holder->transform().SetLocalPosition({10.f, 0.f, 0.f});
    holder->transform().SetLocalEulerZ(90.f);
    holder->transform().SetLocalScale({2.f, 2.f, 1.f});
    root->transform().SetParent(&holder->transform(), false);
    root->transform().SetLocalPosition({1.f, 0.f, 0.f});
    root->transform().SetLocalEulerZ(10.f);
    root->transform().SetLocalScale({1.5f, 1.f, 1.f});
    arm->transform().SetLocalPosition({0.f, 3.f, 0.f});

    // Without a parent: a root of the active scene at the original's world pose.
    GameObject* free = Instantiate(*root);
    ASSERT_NE(free, nullptr);
    EXPECT_EQ(free->parentObject(), nullptr);
    EXPECT_EQ(free->scene(), world.activeScene());
    ExpectNear(free->transform().position(), root->transform().position());
    EXPECT_NEAR(free->transform().eulerZ(), 100.f, 1e-4f);
    ExpectNear(free->transform().lossyScale(), root->transform().lossyScale());
    // Only the top of the copy gets a new pose; children keep their local values.
    ExpectNear(Child(*free, 0).transform().localPosition(), {0.f, 3.f, 0.f});

    // With a parent: the original's local values under it.
    GameObject* other = GameObject::Create("Other");
    other->transform().SetLocalPosition({-5.f, -5.f, 0.f});
    GameObject* under = Instantiate(*root, &other->transform());
    ASSERT_NE(under, nullptr);
    EXPECT_EQ(under->parentObject(), other);
    ExpectNear(under->transform().localPosition(), {1.f, 0.f, 0.f});
    EXPECT_NEAR(under->transform().localEulerZ(), 10.f, 1e-4f);
    ExpectNear(under->transform().localScale(), {1.5f, 1.f, 1.f});
    // The parent is neither turned nor scaled, so the local (1, 0, 0) simply adds to (-5, -5, 0).
    ExpectNear(under->transform().position(), {-4.f, -5.f, 0.f});

    // At a given world position and rotation, with or without a parent.
    GameObject* placed = Instantiate(*root, glm::vec3(3.f, 4.f, 0.f), 45.f);
    ASSERT_NE(placed, nullptr);
    ExpectNear(placed->transform().position(), {3.f, 4.f, 0.f});
    EXPECT_NEAR(placed->transform().eulerZ(), 45.f, 1e-4f);
    // The pose is meant in world space even with a parent, so the local one has to be derived.
    // Under the holder, world (3, 4, 0) becomes local (2, 3.5, 0), and 45 degrees becomes -45.
    GameObject* placedUnder = Instantiate(*root, glm::vec3(3.f, 4.f, 0.f), 45.f, &holder->transform());
    ASSERT_NE(placedUnder, nullptr);
    EXPECT_EQ(placedUnder->parentObject(), holder);
    ExpectNear(placedUnder->transform().position(), {3.f, 4.f, 0.f});
    EXPECT_NEAR(placedUnder->transform().eulerZ(), 45.f, 1e-4f);
}

// Given a component, Instantiate copies its whole object and returns the component's counterpart
// in the copy, so the caller needn't search for it.
TEST_F(InstantiateTest, ComponentVariantReturnsTheCopysMatchingComponent) {
    Body* c = Instantiate(*body);
    ASSERT_NE(c, nullptr);
    EXPECT_NE(c, body);
    EXPECT_EQ(c->gameObject().name, "Root");
    EXPECT_NE(&c->gameObject(), root);

    // A component of a child copies that child's tree.
    Part* p = Instantiate(*legPart, glm::vec3(1.f, 1.f, 0.f), 0.f);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->gameObject().name, "Leg");
    EXPECT_EQ(p->value, 2);
    EXPECT_EQ(p->gameObject().children().size(), 1u);
    ExpectNear(p->transform().position(), {1.f, 1.f, 0.f});

    Transform* t = Instantiate(toe->transform());
    ASSERT_NE(t, nullptr);
    EXPECT_NE(t, &toe->transform());
    EXPECT_EQ(t->gameObject().name, "Toe");
}

// Root's child list gains the copy itself. Walking that list after attaching the copy could go on
// copying the copy, so what belongs to the original must be settled before the copy counts as a
// child.
TEST_F(InstantiateTest, ACopyPlacedInsideItsOriginalIsNotCopiedIntoItself) {
    GameObject* copy = Instantiate(*root, &root->transform());
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(root->children().size(), 3u);
    EXPECT_EQ(root->children()[2].get(), copy);
    EXPECT_EQ(copy->children().size(), 2u);  // Arm and Leg, not itself
}

TEST_F(InstantiateTest, RefusesWhatItCannotCopy) {
    // An unregistered component: the copy goes without it, and the line names the type.
    arm->AddComponent<copytest::Unlisted>();
    // Empties the trace so that the count below covers only this copy.
    Debug::TakeLines();
    GameObject* copy = Instantiate(*root);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(Child(*copy, 0).GetComponent<copytest::Unlisted>(), nullptr);
    EXPECT_NE(Child(*copy, 0).GetComponent<Part>(), nullptr);
    auto lines = Debug::TakeLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].level, Debug::Level::Error);
    EXPECT_THAT(lines[0].text,
                HasSubstr("copytest::Unlisted on 'Root/Arm' is not a registered component type"));

    // Asking for the copy of such a component makes no copy at all.
    const std::size_t roots = world.activeScene()->rootCount();
    EXPECT_EQ(Instantiate(*arm->GetComponent<copytest::Unlisted>()), nullptr);
    EXPECT_EQ(world.activeScene()->rootCount(), roots);
    EXPECT_EQ(Debug::TakeLines().size(), 1u);

    // Objects being destroyed: nothing for the original, and a dying child is left out.
    Destroy(toe);
    GameObject* withoutToe = Instantiate(*root);
    ASSERT_NE(withoutToe, nullptr);
    EXPECT_TRUE(Child(*withoutToe, 1).children().empty());
    Destroy(root);
    // Arm still carries the unregistered component, so the copy just made logged its error again.
    // That line is dropped, to leave only the refusal.
    Debug::TakeLines();
    // Dereferencing root is still valid, since it is marked but not yet freed.
    EXPECT_EQ(Instantiate(*root), nullptr);
    lines = Debug::TakeLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_THAT(lines[0].text, HasSubstr("'Root' is destroyed or being destroyed"));
}

}  // namespace
