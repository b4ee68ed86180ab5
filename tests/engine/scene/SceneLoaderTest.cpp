#include <gmock/gmock.h>

#include "SceneFixture.h"
#include "engine/core/Instantiate.h"
#include "engine/scene/SceneManager.h"
#include "engine/time/Time.h"

using namespace engine;
using namespace scenetest;
using ::testing::HasSubstr;

namespace {

const char* kFishPrefab = R"({
  "name": "Fish", "tag": "Fish",
  "components": [ { "type": "Holder", "count": 1, "label": "fish", "peer": "Body:Holder" } ],
  "children": [
    { "name": "Body", "transform": { "position": [0.5, 0] },
      "components": [ { "type": "Holder", "count": 2, "target": "..", "peer": "..:Holder" },
                      { "type": "Holder", "count": 3 } ] }
  ]
})";

const char* kStage = R"({
  "objects": [
    { "name": "Stage",
      "children": [
        { "name": "Limits", "children": [ { "name": "Left", "transform": { "position": [-9, 0] } } ] },
        { "prefab": "Prefaps/Fish", "name": "Fish_1", "transform": { "position": [3, -1] },
          "overrides": { "Holder": { "speed": 2.5, "size": "Big" },
                         "Body:Holder#1": { "count": 30, "target": "/Stage/Limits/Left" } } },
        { "prefab": "Prefaps/Fish", "name": "Fish_2", "active": false }
      ],
      "components": [
        { "type": "Holder", "label": "manager", "offset": [1, 2, 3], "tint": "#FF000080",
          "target": "Limits/Left", "peer": "Fish_1:Holder", "templ": { "prefab": "Prefaps/Fish" },
          "waves": [ { "count": 4, "every": 0.5, "spawnAt": "Limits/Left" }, { "count": 1 } ] }
      ] }
  ]
})";

TEST_F(SceneTest, BuildsPrefabInstancesWithOverridesAndResolvesReferences) {
    assets.Prefab("Prefaps/Fish", kFishPrefab);
    assets.Scene("Stage", kStage);
    rt.scenes.SetBuildList({"Stage"});
    ASSERT_TRUE(rt.scenes.TryLoadNow("Stage", LoadSceneMode::Single).ok()) << Debug::TakeLines().back().text;

    GameObject* stage = GameObject::Find("Stage");
    ASSERT_NE(stage, nullptr);
    auto* manager = stage->GetComponent<Holder>();
    EXPECT_EQ(manager->label, "manager");
    EXPECT_EQ(manager->offset, glm::vec3(1, 2, 3));
    EXPECT_NEAR(manager->tint.a, 128.f / 255.f, 1e-3f);
    EXPECT_EQ(manager->target.get(), GameObject::Find("Stage/Limits/Left"));
    ASSERT_EQ(manager->waves.size(), 2u);
    EXPECT_EQ(manager->waves[0].spawnAt.get(), GameObject::Find("Stage/Limits/Left"));
    EXPECT_FLOAT_EQ(manager->waves[1].every, 1.f);

    GameObject* fish = GameObject::Find("Stage/Fish_1");
    ASSERT_NE(fish, nullptr);
    EXPECT_EQ(fish->tag, "Fish");
    EXPECT_EQ(fish->transform().localPosition(), glm::vec3(3, -1, 0));
    auto* root = fish->GetComponent<Holder>();
    EXPECT_EQ(manager->peer.get(), root);
    EXPECT_FLOAT_EQ(root->speed, 2.5f);
    EXPECT_EQ(root->size, Size::Big);
    EXPECT_EQ(root->label, "fish");  // untouched prefab values stay
    auto body = fish->transform().Find("Body")->gameObject().GetComponents<Holder>();
    ASSERT_EQ(body.size(), 2u);
    // References inside the prefab resolve inside each instance.
    EXPECT_EQ(root->peer.get(), body[0]);
    EXPECT_EQ(body[0]->target.get(), fish);
    EXPECT_EQ(body[1]->count, 30);
    EXPECT_EQ(body[1]->target.get(), GameObject::Find("Stage/Limits/Left"));
    EXPECT_TRUE(root->sawPeerInAwake);

    // The inactive instance is built but asleep; the template is not in the scene at all.
    Holder* asleep = FindObjectsOfType<Holder>(true).back();
    EXPECT_EQ(asleep->gameObject().parentObject()->name, "Fish_2");
    EXPECT_EQ(asleep->awakeCount, 0);
    ASSERT_TRUE(manager->templ);
    EXPECT_FALSE(manager->templ->activeInHierarchy());
    EXPECT_EQ(FindObjectsOfType<Holder>(true).size(), 7u);

    // A template copies into a live object whose prefab-internal references point into the copy.
    GameObject* copy = Instantiate(*manager->templ);
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->activeInHierarchy());
    auto* copyRoot = copy->GetComponent<Holder>();
    EXPECT_EQ(copyRoot->peer->gameObject().parentObject(), copy);
    EXPECT_EQ(copyRoot->awakeCount, 1);
}

const char* kLayers = R"({ "layers": { "Body": 1, "Mouth": 3 }, "ignore": [["Mouth", "Mouth"]] })";

// Layers by name (from the game's layer table) or by number, on plain nodes, inside prefabs and on
// prefab instances.
TEST_F(SceneTest, LayersByNameOrNumber) {
    assets.Write("Resources/Physics/Layers.json", kLayers);
    assets.Prefab("Prefaps/Eater", R"({ "name": "Eater", "layer": "Body",
      "children": [ { "name": "Mouth", "layer": "Mouth" } ] })");
    assets.Scene("Sea", R"({ "objects": [
      { "name": "Rock" },
      { "name": "Buoy", "layer": 6 },
      { "prefab": "Prefaps/Eater", "name": "Plain" },
      { "prefab": "Prefaps/Eater", "name": "Renamed", "layer": "Mouth" }
    ] })");
    rt.scenes.SetBuildList({"Sea"});
    ASSERT_TRUE(rt.scenes.TryLoadNow("Sea", LoadSceneMode::Single).ok()) << Debug::TakeLines().back().text;
    EXPECT_EQ(GameObject::Find("Rock")->layer, 0);
    EXPECT_EQ(GameObject::Find("Buoy")->layer, 6);
    EXPECT_EQ(GameObject::Find("Plain")->layer, 1);
    EXPECT_EQ(GameObject::Find("Plain/Mouth")->layer, 3);
    EXPECT_EQ(GameObject::Find("Renamed")->layer, 3);
    EXPECT_EQ(GameObject::Find("Renamed/Mouth")->layer, 3);
}

struct BadLoad {
    const char* name;
    const char* scene;
    const char* expected;  // part of the one error line
};

void PrintTo(const BadLoad& b, std::ostream* os) { *os << b.name; }

class SceneLoadErrors : public SceneTest, public ::testing::WithParamInterface<BadLoad> {};

TEST_P(SceneLoadErrors, FailWithOneClearErrorAndLeaveNothingBehind) {
    assets.Prefab("Prefaps/Fish", kFishPrefab);
    assets.Prefab("Prefaps/Loop", R"({ "name": "A", "children": [ { "prefab": "Prefaps/Loop2" } ] })");
    assets.Prefab("Prefaps/Loop2", R"({ "name": "B", "children": [ { "prefab": "Prefaps/Loop" } ] })");
    assets.Write("Resources/Physics/Layers.json", kLayers);
    assets.Scene("Good", R"({ "objects": [ { "name": "Keep", "components": [ { "type": "Holder" } ] } ] })");
    assets.Scene("Bad", GetParam().scene);
    rt.scenes.SetBuildList({"Good", "Bad", "Missing"});
    ASSERT_TRUE(rt.scenes.TryLoadNow("Good", LoadSceneMode::Single).ok());
    Debug::TakeLines();

    auto single = rt.scenes.TryLoadNow(GetParam().name == std::string("MissingFile") ? "Missing" : "Bad",
                                       LoadSceneMode::Single);
    ASSERT_FALSE(single.ok());
    EXPECT_THAT(single.message(), HasSubstr(GetParam().expected));
    // The game goes on with what it had: the old scene, and nothing of the failed one.
    ASSERT_EQ(rt.world.scenes().size(), 1u);
    EXPECT_EQ(rt.world.activeScene()->name, "Good");
    EXPECT_EQ(FindObjectsOfType<Holder>(true).size(), 1u);
    EXPECT_NE(GameObject::Find("Keep"), nullptr);
    rt.StepFrames(2);  // nothing half-built wakes later either
    EXPECT_EQ(FindObjectsOfType<Holder>(true).size(), 1u);
}

const BadLoad kBadLoads[] = {
    {"UnknownComponent", R"({ "objects": [ { "name": "X", "components": [ { "type": "Nope" } ] } ] })",
     "Bad.json: /objects/0/components/0/type: "},
    {"UnknownField", R"({ "objects": [ { "name": "X", "components": [ { "type": "Holder", "speeed": 1 } ] } ] })",
     "/objects/0/components/0/speeed"},
    {"WrongValueType", R"({ "objects": [ { "name": "X", "components": [ { "type": "Holder", "count": "many" } ] } ] })",
     "/objects/0/components/0/count"},
    {"NestedValueError",
     R"({ "objects": [ { "name": "X", "components": [ { "type": "Holder", "waves": [ {}, { "every": "often" } ] } ] } ] })",
     "/objects/0/components/0/waves[1].every"},
    {"BadEnumName", R"({ "objects": [ { "name": "X", "components": [ { "type": "Holder", "size": "Huge" } ] } ] })",
     "size"},
    {"DanglingReference",
     R"({ "objects": [ { "name": "X", "components": [ { "type": "Holder", "target": "../Nowhere" } ] } ] })",
     "no object at \"../Nowhere\""},
    {"ReferenceToMissingComponent",
     R"({ "objects": [ { "name": "X", "components": [ { "type": "Holder", "peer": ".:Transform" } ] } ] })",
     "peer"},
    {"MissingPrefab", R"({ "objects": [ { "name": "R", "children": [ { "prefab": "Prefaps/Ghost" } ] } ] })",
     "no prefab \"Prefaps/Ghost\""},
    {"PrefabCycle", R"({ "objects": [ { "prefab": "Prefaps/Loop" } ] })", "a cycle of prefab instances"},
    {"PrefabPathEscapes", R"({ "objects": [ { "prefab": "../../etc/passwd" } ] })", "must be relative"},
    {"OverrideOfMissingObject",
     R"({ "objects": [ { "prefab": "Prefaps/Fish", "overrides": { "Tail:Holder": { "count": 1 } } } ] })",
     "/objects/0/overrides/Tail:Holder"},
    {"UnknownNodeKey", R"({ "objects": [ { "name": "X", "colour": "red" } ] })", "/objects/0/colour"},
    {"UnknownLayerName", R"({ "objects": [ { "name": "R", "children": [ { "name": "X", "layer": "Mouht" } ] } ] })",
     "Bad.json: /objects/0/children/0/layer: unknown layer 'Mouht' (named: Default, Body, Mouth)"},
    {"UnknownLayerOnInstance", R"({ "objects": [ { "prefab": "Prefaps/Fish", "layer": "Fins" } ] })",
     "Bad.json: /objects/0/layer: unknown layer 'Fins'"},
    {"LayerOfWrongType", R"({ "objects": [ { "name": "X", "layer": true } ] })",
     "/objects/0/layer: expected a layer number or name"},
    {"NotJson", R"({ "objects": [ )", "not valid JSON"},
    {"MissingFile", "", "Scenes/Missing.json is not in the assets"},
    {"LaterRootFails",
     R"({ "objects": [ { "name": "Ok", "components": [ { "type": "Holder" } ] },
                       { "name": "Broken", "components": [ { "type": "Holder", "count": true } ] } ] })",
     "/objects/1/components/0/count"},
};

INSTANTIATE_TEST_SUITE_P(Table, SceneLoadErrors, ::testing::ValuesIn(kBadLoads),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(SceneTest, SingleLoadReplacesScenesButKeepsKeptObjectsAdditiveAddsOne) {
    assets.Scene("A", R"({ "objects": [ { "name": "InA", "components": [ { "type": "Holder" } ] } ] })");
    assets.Scene("B", R"({ "objects": [ { "name": "InB", "components": [ { "type": "Holder" } ] } ] })");
    rt.scenes.SetBuildList({"A", "B"});
    ASSERT_TRUE(rt.scenes.LoadNow("A", LoadSceneMode::Single));
    GameObject* keeper = GameObject::Create("Keeper");
    rt.world.DontDestroyOnLoad(*keeper);
    ASSERT_TRUE(rt.scenes.LoadNow("B", LoadSceneMode::Additive));
    EXPECT_EQ(SceneManager::sceneCount(), 2);
    EXPECT_EQ(SceneManager::GetActiveScene()->name, "A");
    EXPECT_NE(GameObject::Find("InA"), nullptr);
    EXPECT_NE(GameObject::Find("InB"), nullptr);

    ASSERT_TRUE(rt.scenes.LoadNow("B", LoadSceneMode::Single));
    EXPECT_EQ(SceneManager::sceneCount(), 1);
    EXPECT_EQ(SceneManager::GetActiveScene()->name, "B");
    EXPECT_EQ(SceneManager::GetActiveScene()->buildIndex, 1);
    EXPECT_EQ(GameObject::Find("InA"), nullptr);
    EXPECT_NE(GameObject::Find("Keeper"), nullptr);
}

class AsyncWatcher : public Behaviour {};

TEST_F(SceneTest, AsyncLoadCompletesAtAFrameBoundaryAndAWaitingRoutineResumesAfter) {
    assets.Scene("A", R"({ "objects": [ { "name": "InA" } ] })");
    assets.Scene("B", R"({ "objects": [ { "name": "InB" } ] })");
    rt.scenes.SetBuildList({"A", "B"});
    ASSERT_TRUE(rt.scenes.LoadNow("A", LoadSceneMode::Single));
    GameObject* holder = GameObject::Create("Watcher");
    rt.world.DontDestroyOnLoad(*holder);
    auto* w = holder->AddComponent<AsyncWatcher>();
    rt.StepFrames(1);

    auto op = SceneManager::LoadSceneAsync("B");
    std::int64_t resumedAt = -1;
    w->StartCoroutine([](std::shared_ptr<AsyncOperation> o, std::int64_t& at) -> Routine {
        co_await WaitUntil([o] { return o->isDone(); });
        at = Time::frameCount();
    }(op, resumedAt));
    EXPECT_FALSE(op->isDone());
    EXPECT_NE(GameObject::Find("InA"), nullptr);
    const std::int64_t asked = Time::frameCount();
    rt.StepFrames(1);
    EXPECT_TRUE(op->isDone());
    EXPECT_FALSE(op->failed());
    EXPECT_EQ(GameObject::Find("InA"), nullptr);
    EXPECT_NE(GameObject::Find("InB"), nullptr);
    EXPECT_EQ(resumedAt, -1);
    rt.StepFrames(1);
    EXPECT_EQ(resumedAt, asked + 2);
}

TEST_F(SceneTest, UnknownSceneNameLogsAndChangesNothing) {
    assets.Scene("A", R"({ "objects": [ { "name": "InA" } ] })");
    rt.scenes.SetBuildList({"A"});
    ASSERT_TRUE(rt.scenes.LoadNow("A", LoadSceneMode::Single));
    Debug::TakeLines();
    EXPECT_FALSE(SceneManager::LoadScene("Nowhere"));
    auto op = SceneManager::LoadSceneAsync("Nowhere");
    EXPECT_TRUE(op->isDone());
    EXPECT_TRUE(op->failed());
    auto lines = Debug::TakeLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_THAT(lines[0].text, HasSubstr("not in the build list"));
    rt.StepFrames(2);
    EXPECT_NE(GameObject::Find("InA"), nullptr);
}

TEST_F(SceneTest, ALoadAskedForInsideAFrameHappensAtItsSceneLoadPoint) {
    assets.Scene("A", R"({ "objects": [ { "name": "InA" } ] })");
    assets.Scene("B", R"({ "objects": [ { "name": "InB" } ] })");
    rt.scenes.SetBuildList({"A", "B"});
    ASSERT_TRUE(rt.scenes.LoadNow("A", LoadSceneMode::Single));
    GameObject* holder = GameObject::Create("Asker");
    rt.world.DontDestroyOnLoad(*holder);
    bool sawOldSceneAfterAsking = false;
    class Asker : public Behaviour {
    public:
        bool* saw = nullptr;
        bool asked = false;
        void Update() override {
            if (asked) return;
            asked = true;
            SceneManager::LoadScene("B");
            *saw = GameObject::Find("InA") != nullptr;
        }
    };
    holder->AddComponent<Asker>()->saw = &sawOldSceneAfterAsking;
    rt.StepFrames(1);
    EXPECT_TRUE(sawOldSceneAfterAsking);
    EXPECT_NE(GameObject::Find("InB"), nullptr);
    EXPECT_EQ(GameObject::Find("InA"), nullptr);
}

TEST_F(SceneTest, ResourcesRefusePathsThatLeaveTheAssets) {
    assets.Write("Resources/data.txt", "hello");
    EXPECT_EQ(Resources::LoadText("data").value_or(""), "hello");
    EXPECT_EQ(Resources::Load<std::string>("data").value_or(""), "hello");
    EXPECT_EQ(Resources::Load<GameObject>("Prefaps/None"), nullptr);
    for (const char* bad : {"../secret", "/etc/passwd", "a/../../b", "C:/x", "a\\b", ""})
        EXPECT_FALSE(Resources::IsSafeRelative(bad)) << bad;
    EXPECT_FALSE(Resources::LoadText("../data").has_value());
    EXPECT_EQ(Resources::LoadPrefab("Prefaps/None"), nullptr);
}

}  // namespace

namespace {

TEST_F(SceneTest, ComponentChecksAndOptionalReferences) {
    assets.Scene("Poly", R"({ "objects": [ { "name": "Rock", "components": [
        { "type": "PolygonCollider2D", "points": [[0,0],[1,0],[1,1],[0.8,0.2],[0,1]] } ] } ] })");
    assets.Scene("Opt", R"({ "objects": [ { "name": "X", "components": [
        { "type": "OptionalHolder", "target": "../Nowhere", "required": "." } ] } ] })");
    rt.scenes.SetBuildList({"Poly", "Opt"});
    auto poly = rt.scenes.TryLoadNow("Poly", LoadSceneMode::Single);
    ASSERT_FALSE(poly.ok());
    EXPECT_THAT(poly.message(), HasSubstr("Poly.json: /objects/0/components/0: the polygon is not convex"));
    EXPECT_EQ(FindObjectsOfType<Holder>(true).size(), 0u);

    ASSERT_TRUE(rt.scenes.TryLoadNow("Opt", LoadSceneMode::Single).ok());
    auto* h = FindObjectOfType<OptionalHolder>();
    ASSERT_NE(h, nullptr);
    EXPECT_FALSE(h->target);
    EXPECT_EQ(h->required.get(), &h->gameObject());
}

}  // namespace
