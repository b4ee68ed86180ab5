/*
 * Loads small JSON scenes and prefabs from a temporary assets folder and checks the live objects
 * that come out. The tests share one pattern: write the files, set the build list, load by scene
 * name, then look objects up by path. TryLoadNow hands a failure back to the caller, LoadNow logs
 * it, and the SceneManager calls only ask for a load that a later point in the frame carries out,
 * so those tests must step frames before they look. The log and the trace are emptied before the
 * part under test, because both keep what earlier steps left.
 */
#include <gmock/gmock.h>

#include "SceneFixture.h"
#include "engine/core/Instantiate.h"
#include "engine/core/Trace.h"
#include "engine/scene/SceneManager.h"
#include "engine/time/Time.h"

using namespace engine;
using namespace scenetest;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

// Reference paths start at the object that holds the component: ".." is the parent, and ":Holder"
// picks a component there instead of the object itself. The root and Body point at each other, so
// neither reference can be resolved until both objects exist. Body carries two Holders, so that an
// override has a second one to address.
const char* kFishPrefab = R"({
  "name": "Fish", "tag": "Fish",
  "components": [ { "type": "Holder", "count": 1, "label": "fish", "peer": "Body:Holder" } ],
  "children": [
    { "name": "Body", "transform": { "position": [0.5, 0] },
      "components": [ { "type": "Holder", "count": 2, "target": "..", "peer": "..:Holder" },
                      { "type": "Holder", "count": 3 } ] }
  ]
})";

// "Body:Holder#1" counts from zero and so means the second Holder on Body, the one with count 3 in
// the prefab. A path that starts with "/" is looked up from the scene's roots, which lets an
// override inside the fish point at an object outside it. The second wave leaves out "every" to
// show that the default stays.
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
    // The last two digits of "#FF000080" are the alpha: hex 80 is 128, so 128 / 255, about 0.502.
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
    // The last Holder found sits on the Body of the second fish, so its parent object is the
    // instance root.
    EXPECT_EQ(asleep->gameObject().parentObject()->name, "Fish_2");
    EXPECT_EQ(asleep->awakeCount, 0);
    ASSERT_TRUE(manager->templ);
    EXPECT_FALSE(manager->templ->activeInHierarchy());
    // One Holder on Stage and three in each of the two fish make 7. The inactive fish counts
    // because of the true argument; the template's three do not, since it is in no scene.
    EXPECT_EQ(FindObjectsOfType<Holder>(true).size(), 7u);

    // A template copies into a live object whose prefab-internal references point into the copy.
    GameObject* copy = Instantiate(*manager->templ);
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->activeInHierarchy());
    auto* copyRoot = copy->GetComponent<Holder>();
    // The root's peer is the Holder on Body, so its parent must be the copy. Were the reference
    // carried over unchanged, it would lead to the template instead.
    EXPECT_EQ(copyRoot->peer->gameObject().parentObject(), copy);
    EXPECT_EQ(copyRoot->awakeCount, 1);
}

// A fin prefab instanced twice inside a shark prefab, each level overriding the one below.
const char* kFinPrefab = R"({
  "name": "Fin",
  "components": [ { "type": "Holder", "count": 5, "label": "fin", "peer": "Tip:Holder", "target": "Tip" } ],
  "children": [ { "name": "Tip", "components": [ { "type": "Holder", "count": 6, "label": "tip", "target": "..",
                                                   "peer": "..:Holder" } ] } ]
})";

// The override's target is resolved from the object it is set on: from LeftFin/Tip, the first ".."
// is LeftFin, the second is the shark, and RightFin/Tip goes down the other side. Its path
// therefore crosses from one fin instance into another. RightFin also gets a child of its own, to
// be added to those the fin prefab brings.
const char* kSharkPrefab = R"({
  "name": "Shark", "tag": "Fish",
  "components": [ { "type": "Holder", "count": 1, "label": "shark", "peer": "LeftFin/Tip:Holder", "target": "RightFin" } ],
  "children": [
    { "prefab": "Prefaps/Fin", "name": "LeftFin", "transform": { "position": [-1, 0] },
      "overrides": { "Holder": { "count": 50 },
                     "Tip:Holder": { "label": "left tip", "target": "../../RightFin/Tip" } } },
    { "prefab": "Prefaps/Fin", "name": "RightFin", "transform": { "position": [1, 0] },
      "children": [ { "name": "Scar" } ] }
  ]
})";

// Shark_1 is overridden at three depths: its own Holder, a fin one prefab down and the tips inside
// the fins. Shark_2 has no overrides, so any value that leaks from the first instance into the
// shared prefab would show up there.
const char* kReef = R"({
  "objects": [
    { "name": "Reef" },
    { "prefab": "Prefaps/Shark", "name": "Shark_1", "transform": { "position": [5, 0] },
      "overrides": { "Holder": { "speed": 9 },
                     "LeftFin:Holder": { "speed": 7 },
                     "LeftFin/Tip:Holder": { "count": 60 },
                     "RightFin/Tip:Holder": { "target": "/Reef" } } },
    { "prefab": "Prefaps/Shark", "name": "Shark_2" },
    { "name": "Keeper", "components": [ { "type": "Holder", "templ": { "prefab": "Prefaps/Shark" } } ] }
  ]
})";

// Lists direct children only, in sibling order, so comparing the result with a list catches a
// missing child, an extra one and a wrong order.
std::vector<std::string> ChildNames(const Transform& t) {
    std::vector<std::string> names;
    for (std::size_t i = 0; i < t.childCount(); ++i) names.push_back(t.GetChild(i)->gameObject().name);
    return names;
}

TEST_F(SceneTest, NestedPrefabsTakeOverridesFromEveryLevelAndResolveInsideEachCopy) {
    assets.Prefab("Prefaps/Fin", kFinPrefab);
    assets.Prefab("Prefaps/Shark", kSharkPrefab);
    assets.Scene("Reef", kReef);
    rt.scenes.SetBuildList({"Reef"});
    ASSERT_TRUE(rt.scenes.TryLoadNow("Reef", LoadSceneMode::Single).ok()) << Debug::TakeLines().back().text;

    // An empty path stands for the root itself. A null root or a path that finds nothing gives
    // null, so the tests can assert on the result instead of crashing here.
    auto holder = [](const GameObject* root, const char* path) -> Holder* {
        Transform* t = root ? root->transform().Find(path) : nullptr;
        return t ? t->gameObject().GetComponent<Holder>() : nullptr;
    };
    GameObject* reef = GameObject::Find("Reef");
    GameObject* one = GameObject::Find("Shark_1");
    GameObject* two = GameObject::Find("Shark_2");
    ASSERT_NE(one, nullptr);
    ASSERT_NE(two, nullptr);
    EXPECT_EQ(one->tag, "Fish");
    EXPECT_EQ(one->transform().localPosition(), glm::vec3(5, 0, 0));
    EXPECT_EQ(ChildNames(one->transform()), (std::vector<std::string>{"LeftFin", "RightFin"}));
    EXPECT_EQ(ChildNames(*one->transform().Find("LeftFin")), (std::vector<std::string>{"Tip"}));
    // The prefab's own child comes first and the one written on the instance is added after it.
    EXPECT_EQ(ChildNames(*one->transform().Find("RightFin")), (std::vector<std::string>{"Tip", "Scar"}));
    EXPECT_EQ(one->transform().Find("LeftFin")->localPosition(), glm::vec3(-1, 0, 0));

    for (GameObject* shark : {one, two}) {
        SCOPED_TRACE(shark->name);
        Holder* root = holder(shark, "");
        Holder* left = holder(shark, "LeftFin");
        Holder* leftTip = holder(shark, "LeftFin/Tip");
        Holder* right = holder(shark, "RightFin");
        Holder* rightTip = holder(shark, "RightFin/Tip");
        ASSERT_TRUE(root && left && leftTip && right && rightTip);
        // The shark's own values, and the shark prefab's overrides of its fins.
        EXPECT_EQ(root->count, 1);
        EXPECT_EQ(left->count, 50);
        EXPECT_EQ(left->label, "fin");
        EXPECT_EQ(leftTip->label, "left tip");
        EXPECT_EQ(right->count, 5);
        EXPECT_EQ(rightTip->label, "tip");
        // References of the shark, of each fin and of the override reaching across fins stay in this shark.
        EXPECT_EQ(root->peer.get(), leftTip);
        EXPECT_EQ(root->target.get(), &right->gameObject());
        EXPECT_EQ(left->peer.get(), leftTip);
        EXPECT_EQ(left->target.get(), &leftTip->gameObject());
        EXPECT_EQ(right->peer.get(), rightTip);
        EXPECT_EQ(leftTip->peer.get(), left);
        // This target was written in the shark prefab, one level above the fin that holds the
        // component. It has replaced the fin's own "..", which would have given LeftFin.
        EXPECT_EQ(leftTip->target.get(), &rightTip->gameObject());
        EXPECT_EQ(rightTip->peer.get(), right);
        for (Holder* h : {root, left, leftTip, right, rightTip}) {
            EXPECT_EQ(h->awakeCount, 1);
            EXPECT_TRUE(h->sawPeerInAwake);
        }
    }

    // The scene's overrides reach into the fins and sit on top of the shark prefab's.
    EXPECT_FLOAT_EQ(holder(one, "")->speed, 9.f);
    EXPECT_FLOAT_EQ(holder(one, "LeftFin")->speed, 7.f);
    // Overrides merge field by field, not component by component: the scene sets only speed on
    // this Holder, so count stays at the 50 from the shark prefab, which itself replaced the fin's
    // 5. The tip below works the same way, with count from the scene and label from the shark.
    EXPECT_EQ(holder(one, "LeftFin")->count, 50);
    EXPECT_EQ(holder(one, "LeftFin/Tip")->count, 60);
    EXPECT_EQ(holder(one, "LeftFin/Tip")->label, "left tip");
    EXPECT_EQ(holder(one, "RightFin/Tip")->target.get(), reef);
    // ... and only into the instance they are written on.
    EXPECT_FLOAT_EQ(holder(two, "")->speed, 0.f);
    EXPECT_FLOAT_EQ(holder(two, "LeftFin")->speed, 0.f);
    EXPECT_EQ(holder(two, "LeftFin/Tip")->count, 6);
    EXPECT_EQ(holder(two, "RightFin/Tip")->target.get(), &two->transform().Find("RightFin")->gameObject());
    // Each shark has five Holders: its own, two fins and two tips. Two sharks make 10 and Keeper's
    // own makes 11; the template it refers to adds none.
    EXPECT_EQ(FindObjectsOfType<Holder>(true).size(), 11u);

    // A copy of the template gets its own nested references.
    Holder* keeper = holder(GameObject::Find("Keeper"), "");
    ASSERT_TRUE(keeper && keeper->templ);
    GameObject* copy = Instantiate(*keeper->templ);
    ASSERT_NE(copy, nullptr);
    Holder* copyLeftTip = holder(copy, "LeftFin/Tip");
    ASSERT_NE(copyLeftTip, nullptr);
    // The tip keeps the fin's 6, not 60: the 60 was written on Shark_1 in the scene and is no part
    // of the prefab that the template was built from.
    EXPECT_EQ(copyLeftTip->count, 6);
    EXPECT_EQ(holder(copy, "")->peer.get(), copyLeftTip);
    EXPECT_EQ(copyLeftTip->peer.get(), holder(copy, "LeftFin"));
    EXPECT_EQ(copyLeftTip->target.get(), &copy->transform().Find("RightFin/Tip")->gameObject());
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
    // Rock names no layer and gets 0. Buoy shows that a number needs no name in the table. Plain
    // takes Body, 1, from the prefab root, while Renamed replaces that root's layer with Mouth, 3.
    EXPECT_EQ(GameObject::Find("Rock")->layer, 0);
    EXPECT_EQ(GameObject::Find("Buoy")->layer, 6);
    EXPECT_EQ(GameObject::Find("Plain")->layer, 1);
    EXPECT_EQ(GameObject::Find("Plain/Mouth")->layer, 3);
    EXPECT_EQ(GameObject::Find("Renamed")->layer, 3);
    EXPECT_EQ(GameObject::Find("Renamed/Mouth")->layer, 3);
}

// An object with `levels` of children inside each other (83 KB at 5000 levels).
std::string DeepNode(int levels) {
    // Each level opens an object and a list, so it adds two levels of JSON nesting, and the leaf
    // object adds one more. The closing text is gathered separately and put after the leaf,
    // because the brackets have to close in reverse order.
    std::string open, close;
    for (int i = 0; i < levels; ++i) {
        open += R"({"name":"L","children":[)";
        close += "]}";
    }
    return open + R"({"name":"Leaf"})" + close;
}
std::string DeepChildren(int levels) { return R"({ "objects": [ )" + DeepNode(levels) + " ] }"; }
// A broken layer table names no layer: a good file naming one fails with the table's own fault, and
// objects given layers by number still load.
TEST_F(SceneTest, ABrokenLayerTableIsTheErrorAFileNamingALayerGets) {
    // Mouth is out of range, yet the prefab asks for Body, whose own entry is fine. One bad entry
    // makes the whole table unusable for names.
    assets.Write("Resources/Physics/Layers.json", R"({ "layers": { "Body": 1, "Mouth": 40 } })");
    assets.Prefab("Prefaps/Eater", R"({ "name": "Eater", "layer": "Body" })");
    assets.Scene("ByName", R"({ "objects": [ { "prefab": "Prefaps/Eater" } ] })");
    assets.Scene("ByNumber", R"({ "objects": [ { "name": "Rock", "layer": 3 } ] })");
    rt.scenes.SetBuildList({"ByName", "ByNumber"});
    Debug::TakeLines();

    auto byName = rt.scenes.TryLoadNow("ByName", LoadSceneMode::Single);
    ASSERT_FALSE(byName.ok());
    // The error names two files: first the prefab that asked for a layer, then the table where the
    // fault is.
    EXPECT_THAT(byName.message(), HasSubstr("Eater.json: /layer: cannot name layer 'Body': the layer table is broken: "));
    EXPECT_THAT(byName.message(), HasSubstr("Layers.json: /layers/Mouth: expected a layer number 0..31, got 40"));
    EXPECT_THAT(byName.message(), Not(HasSubstr("unknown layer")));

    ASSERT_TRUE(rt.scenes.TryLoadNow("ByNumber", LoadSceneMode::Single).ok());
    EXPECT_EQ(GameObject::Find("Rock")->layer, 3);
}

// Deep trees within the bound load whole.
TEST_F(SceneTest, NestingWithinTheBoundLoads) {
    // 120 levels of children stay just inside the limit of 256: 2 for the outer object and its
    // list, 240 for the children and 1 for the leaf make 243.
    assets.Scene("Deep", DeepChildren(120));
    rt.scenes.SetBuildList({"Deep"});
    ASSERT_TRUE(rt.scenes.TryLoadNow("Deep", LoadSceneMode::Single).ok());
    // The path starts with the first L and the loop adds the other 119, so it leads through all
    // 120 levels before the leaf.
    std::string path = "L";
    for (int i = 1; i < 120; ++i) path += "/L";
    EXPECT_NE(GameObject::Find(path + "/Leaf"), nullptr);
}

// One row of the error table: the scene text is saved as the scene "Bad", and loading it must fail
// with an error that contains both expected and file. The file differs from the default when the
// fault lies in a prefab the scene uses, because the error names the file to mend, not the one
// that was asked for.
struct BadLoad {
    const char* name;
    const char* scene;
    const char* expected;          // part of the one error line
    const char* file = "Bad.json";  // the file the error names
};

void PrintTo(const BadLoad& b, std::ostream* os) { *os << b.name; }

class SceneLoadErrors : public SceneTest, public ::testing::WithParamInterface<BadLoad> {
protected:
    // The world after loading "Good": one scene with one awake Holder.
    void ExpectOnlyGood(GameObject* keep, std::size_t objects) {
        // A failed ASSERT leaves only this helper; the test that called it goes on with its next
        // statement. It stands here because the lines below use the active scene and holders[0],
        // which need the counts to be right.
        ASSERT_EQ(rt.world.scenes().size(), 1u);
        EXPECT_EQ(rt.world.activeScene()->name, "Good");
        EXPECT_EQ(rt.world.activeScene()->rootCount(), 1u);
        EXPECT_EQ(GameObject::Find("Keep"), keep);
        // Objects are counted by their transforms, inactive ones included, so a half-built object
        // left behind by a failed load would raise the number even if it never woke.
        EXPECT_EQ(FindObjectsOfType<Transform>(true).size(), objects);
        const auto holders = FindObjectsOfType<Holder>(true);
        ASSERT_EQ(holders.size(), 1u);
        EXPECT_EQ(holders[0]->awakeCount, 1);
    }
    // The one error line a logged failure leaves.
    void ExpectOneErrorLine(const std::string& how) {
        const auto lines = Debug::TakeLines();
        ASSERT_EQ(lines.size(), 1u) << how;
        EXPECT_EQ(lines[0].level, Debug::Level::Error) << how;
        EXPECT_THAT(lines[0].text, HasSubstr(GetParam().expected)) << how;
        EXPECT_THAT(lines[0].text, HasSubstr(GetParam().file)) << how;
        EXPECT_EQ(lines[0].text.find('\n'), std::string::npos) << how << ": " << lines[0].text;
    }
};

TEST_P(SceneLoadErrors, FailWithOneClearErrorAndLeaveNothingBehind) {
    assets.Prefab("Prefaps/Fish", kFishPrefab);
    // Loop and Loop2 contain each other. Starting from Loop, the cycle closes at the child inside
    // Loop2, and that is why the expected error names Loop2.json.
    assets.Prefab("Prefaps/Loop", R"({ "name": "A", "children": [ { "prefab": "Prefaps/Loop2" } ] })");
    assets.Prefab("Prefaps/Loop2", R"({ "name": "B", "children": [ { "prefab": "Prefaps/Loop" } ] })");
    assets.Write("Resources/Physics/Layers.json", kLayers);
    assets.Scene("Good", R"({ "objects": [ { "name": "Keep", "components": [ { "type": "Holder" } ] } ] })");
    assets.Prefab("Prefaps/Deep", DeepNode(300));
    assets.Scene("Bad", GetParam().scene);
    // "Missing" is in the build list but has no file. The name is therefore accepted, and the load
    // fails at reading the file rather than as an unknown scene.
    rt.scenes.SetBuildList({"Good", "Bad", "Missing"});
    ASSERT_TRUE(rt.scenes.TryLoadNow("Good", LoadSceneMode::Single).ok());
    GameObject* keep = GameObject::Find("Keep");
    const std::size_t objects = FindObjectsOfType<Transform>(true).size();
    Debug::TakeLines();
    // The load of "Good" left a trace record; taking it now means that the check at the end sees
    // only what the failed loads add.
    Trace::Take(Trace::kScenes);
    const std::string bad = GetParam().name == std::string("MissingFile") ? "Missing" : "Bad";

    auto single = rt.scenes.TryLoadNow(bad, LoadSceneMode::Single);
    // Everything below relies on the load having failed, so the test stops here if it succeeded:
    // message() would have no error to give.
    ASSERT_FALSE(single.ok());
    EXPECT_THAT(single.message(), HasSubstr(GetParam().expected));
    // However big the bad input, the line stays readable.
    EXPECT_LT(single.message().size(), 1000u) << single.message().substr(0, 2000);
    EXPECT_TRUE(Debug::TakeLines().empty()) << "the failure is returned, not logged";
    // The game goes on with what it had: the old scene, and nothing of the failed one.
    ExpectOnlyGood(keep, objects);

    // Loads that log their failure: exactly one error line each, and the same world afterwards.
    EXPECT_FALSE(rt.scenes.LoadNow(bad, LoadSceneMode::Additive));
    ExpectOneErrorLine("additive");
    ExpectOnlyGood(keep, objects);
    for (LoadSceneMode mode : {LoadSceneMode::Single, LoadSceneMode::Additive}) {
        const std::string how = mode == LoadSceneMode::Single ? "async single" : "async additive";
        auto op = SceneManager::LoadSceneAsync(bad, mode);
        // The load is tried at a frame boundary, so the first step makes it fail. The second gives
        // any object left over from it a full frame in which to wake, which ExpectOnlyGood would
        // then notice.
        rt.StepFrames(2);  // nothing half-built wakes later either
        EXPECT_TRUE(op->isDone()) << how;
        EXPECT_TRUE(op->failed()) << how;
        ExpectOneErrorLine(how);
        ExpectOnlyGood(keep, objects);
    }
    EXPECT_TRUE(Trace::Take(Trace::kScenes).empty()) << "a failed load is not traced as a load";
}

// These texts are built at run time, and the table below keeps only their c_str() pointers. They
// must therefore be named objects that live as long as the program, and must be defined above the
// table, since objects in one source file are initialised from top to bottom.
const std::string kDeepChildren = DeepChildren(5000);
// A member value of 5000 lists inside each other.
const std::string kDeepValue = R"({ "objects": [ { "name": "X", "components": [ { "type": "Holder", "waves": )" +
                               std::string(5000, '[') + std::string(5000, ']') + " } ] } ] }";
// A name of a megabyte, as a key the loader does not know.
const std::string kHugeKey = R"({ "objects": [ { "name": "X", ")" + std::string(1 << 18, 'k') + R"(": 1 } ] })";
// 1 << 18 is 262144, the length the expected message quotes after cutting the name short. Changing
// the shift means changing those messages too.
const std::string kHugeType =
    R"({ "objects": [ { "name": "X", "components": [ { "type": ")" + std::string(1 << 18, 'T') + R"(" } ] } ] })";
// Unlike the other two long names, this one is a value the field accepts as text; it fails only
// when the path is looked up.
const std::string kHugeReference = R"({ "objects": [ { "name": "X", "components": [ { "type": "Holder", "target": ")" +
                                   std::string(1 << 18, 'r') + R"(" } ] } ] })";

// Similar rows fail at different stages. 1e400 does not fit a double, so the JSON parser itself
// refuses it, while 1e39 parses but is above the largest float, about 3.4e38, and gets an error
// with its path. Layer 4294967297 is 2^32 + 1 and would become a valid 1 if it were cut to 32 bits
// before the range check. The last row has a good first root, so an object is already described
// correctly when the second one fails, and it too must not remain in the world.
const BadLoad kBadLoads[] = {
    {"RotationBeyondADouble", R"({ "objects": [ { "name": "X", "transform": { "rotation": 1e400 } } ] })",
     "not valid JSON"},
    {"PositionBeyondAFloat", R"({ "objects": [ { "name": "X", "transform": { "position": [0, 1e39] } } ] })",
     "Bad.json: /objects/0/transform/position/1: 1e+39 is beyond the range of a float"},
    {"ScaleBeyondAFloat", R"({ "objects": [ { "name": "X", "transform": { "scale": [-4e38, 1, 1] } } ] })",
     "/objects/0/transform/scale/0: -4e+38 is beyond the range of a float"},
    {"RotationBeyondAFloat", R"({ "objects": [ { "name": "X", "transform": { "rotation": 1e300 } } ] })",
     "/objects/0/transform/rotation: 1e+300 is beyond the range of a float"},
    {"LayerAboveThirtyOne", R"({ "objects": [ { "name": "X", "layer": 32 } ] })",
     "/objects/0/layer: expected a layer number 0..31, got 32"},
    {"NegativeLayer", R"({ "objects": [ { "name": "X", "layer": -1 } ] })",
     "/objects/0/layer: expected a layer number 0..31, got -1"},
    {"LayerThatWouldWrap", R"({ "objects": [ { "prefab": "Prefaps/Fish", "layer": 4294967297 } ] })",
     "/objects/0/layer: expected a layer number 0..31, got 4294967297"},
    {"ComponentIndexBeyondAnInteger",
     R"({ "objects": [ { "prefab": "Prefaps/Fish", "overrides": { "Holder#99999999999999999999": { "count": 1 } } } ] })",
     "bad component index in \"Holder#99999999999999999999\""},
    {"ComponentIndexWithSign",
     R"({ "objects": [ { "prefab": "Prefaps/Fish", "overrides": { "Holder#+1": { "count": 1 } } } ] })",
     "bad component index"},
    {"ChildrenNestedTooDeep", kDeepChildren.c_str(), "Bad.json: nested deeper than 256 levels at line 1, column"},
    {"PrefabNestedTooDeep", R"({ "objects": [ { "prefab": "Prefaps/Deep" } ] })",
     "nested deeper than 256 levels", "Deep.json"},
    {"MemberValueNestedTooDeep", kDeepValue.c_str(), "nested deeper than 256 levels"},
    {"HugeUnknownKey", kHugeKey.c_str(), "kkkkkkkk... (262144 bytes in all)\""},
    {"HugeComponentType", kHugeType.c_str(), "TTTTTTTT... (262144 bytes in all)'"},
    {"HugeReference", kHugeReference.c_str(), "rrrrrrrr... (262144 bytes in all)"},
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
    {"PrefabCycle", R"({ "objects": [ { "prefab": "Prefaps/Loop" } ] })",
     "/children/0/prefab: a cycle of prefab instances: Prefaps/Loop -> Prefaps/Loop2 -> Prefaps/Loop", "Loop2.json"},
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
    {"MissingFile", "", "Scenes/Missing.json is not in the assets", "Missing.json"},
    {"LaterRootFails",
     R"({ "objects": [ { "name": "Ok", "components": [ { "type": "Holder" } ] },
                       { "name": "Broken", "components": [ { "type": "Holder", "count": true } ] } ] })",
     "/objects/1/components/0/count"},
};

// ValuesIn copies the rows, but the copies still point at the same texts, so the strings above
// must not change after this.
INSTANTIATE_TEST_SUITE_P(Table, SceneLoadErrors, ::testing::ValuesIn(kBadLoads),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(SceneTest, SingleLoadReplacesScenesButKeepsKeptObjectsAdditiveAddsOne) {
    assets.Scene("A", R"({ "objects": [ { "name": "InA", "components": [ { "type": "Holder" } ] } ] })");
    assets.Scene("B", R"({ "objects": [ { "name": "InB", "components": [ { "type": "Holder" } ] } ] })");
    rt.scenes.SetBuildList({"A", "B"});
    Trace::Take(Trace::kScenes);
    ASSERT_TRUE(rt.scenes.LoadNow("A", LoadSceneMode::Single));
    GameObject* keeper = GameObject::Create("Keeper");
    rt.world.DontDestroyOnLoad(*keeper);
    // An additive load leaves the active scene alone, so A stays active with B beside it. The kept
    // object adds no scene to the count, which is 2 here.
    ASSERT_TRUE(rt.scenes.LoadNow("B", LoadSceneMode::Additive));
    EXPECT_EQ(SceneManager::sceneCount(), 2);
    EXPECT_EQ(SceneManager::GetActiveScene()->name, "A");
    EXPECT_NE(GameObject::Find("InA"), nullptr);
    EXPECT_NE(GameObject::Find("InB"), nullptr);

    // Loading B again as a single scene replaces both A and the B that was added before, leaving
    // one fresh B.
    ASSERT_TRUE(rt.scenes.LoadNow("B", LoadSceneMode::Single));
    EXPECT_EQ(SceneManager::sceneCount(), 1);
    EXPECT_EQ(SceneManager::GetActiveScene()->name, "B");
    // The index is the zero-based place in the build list, so B in {"A", "B"} has 1.
    EXPECT_EQ(SceneManager::GetActiveScene()->buildIndex, 1);
    EXPECT_EQ(GameObject::Find("InA"), nullptr);
    EXPECT_NE(GameObject::Find("Keeper"), nullptr);

    // Each completed load leaves one trace record, with its scene and mode.
    using nlohmann::json;
    EXPECT_EQ(Trace::Take(Trace::kScenes), (std::vector<json>{{{"scene", "A"}, {"mode", "single"}},
                                                              {{"scene", "B"}, {"mode", "additive"}},
                                                              {{"scene", "B"}, {"mode", "single"}}}));
}

// Adds nothing to Behaviour; the test only needs a component that can own a routine.
class AsyncWatcher : public Behaviour {};

TEST_F(SceneTest, AsyncLoadCompletesAtAFrameBoundaryAndAWaitingRoutineResumesAfter) {
    assets.Scene("A", R"({ "objects": [ { "name": "InA" } ] })");
    assets.Scene("B", R"({ "objects": [ { "name": "InB" } ] })");
    rt.scenes.SetBuildList({"A", "B"});
    ASSERT_TRUE(rt.scenes.LoadNow("A", LoadSceneMode::Single));
    GameObject* holder = GameObject::Create("Watcher");
    // The load of B removes the objects of the old scene, and a routine ends with its object.
    // Without this the watcher would be gone before it could resume.
    rt.world.DontDestroyOnLoad(*holder);
    auto* w = holder->AddComponent<AsyncWatcher>();
    rt.StepFrames(1);

    auto op = SceneManager::LoadSceneAsync("B");
    std::int64_t resumedAt = -1;
    // The operation and the result come in as parameters, not captures. A coroutine copies its
    // parameters into its own frame, whereas captures live in the lambda object, which is gone at
    // the end of this statement while the routine is still waiting. The reference is fine because
    // resumedAt outlives the frames stepped below.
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
    // Within a frame, waiting routines are checked before the load happens. In frame asked + 1 the
    // condition is still false when tested, and the load completes after that; the routine sees it
    // done in frame asked + 2.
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
    // No frame has been stepped: an unknown name is refused when it is asked for, so the operation
    // comes back already finished and failed.
    EXPECT_TRUE(op->isDone());
    EXPECT_TRUE(op->failed());
    auto lines = Debug::TakeLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_THAT(lines[0].text, HasSubstr("not in the build list"));
    // Two frames give a load that had been queued in spite of the error the chance to run, before
    // checking that the old scene is still there.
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
            // The object is kept across loads, so its Update would run again in the new scene and
            // ask for another load each frame without this flag.
            if (asked) return;
            asked = true;
            // This only records the request. The old scene must stay whole until the frame's
            // updates are over, since other objects may still be using it, and the lookup right
            // after the call checks that it does.
            SceneManager::LoadScene("B");
            *saw = GameObject::Find("InA") != nullptr;
        }
    };
    holder->AddComponent<Asker>()->saw = &sawOldSceneAfterAsking;
    // One step is enough: the update asks for the scene and the same frame reaches its load point
    // before the step returns.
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
    // The paths leave the folder in different ways: by going up at once, by being absolute, by
    // naming a drive and by a backslash, a separator on Windows. "a/../../b" goes down one folder
    // and up two, so a check of the first part alone would miss it.
    for (const char* bad : {"../secret", "/etc/passwd", "a/../../b", "C:/x", "a\\b", ""})
        EXPECT_FALSE(Resources::IsSafeRelative(bad)) << bad;
    // Resources/data.txt exists and loads as "data" above, so the name is good and it is the
    // leading ".." that gets this one refused.
    EXPECT_FALSE(Resources::LoadText("../data").has_value());
    EXPECT_EQ(Resources::LoadPrefab("Prefaps/None"), nullptr);
}

}  // namespace

namespace {

TEST_F(SceneTest, ComponentChecksAndOptionalReferences) {
    // The corner at (0.8, 0.2) is pushed into the square. Going round the points, the turn at (1,
    // 1) is to the left, but the one at (0.8, 0.2) is to the right, and a convex outline turns the
    // same way at every corner. The JSON is well formed, so this tests a check on the component's
    // values and not on its syntax.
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
    // "../Nowhere" finds no object, and since target is marked optional the reference is left
    // empty. The same path in an ordinary field, as in the DanglingReference row, fails the load.
    EXPECT_FALSE(h->target);
    // "." is the object that holds the component.
    EXPECT_EQ(h->required.get(), &h->gameObject());
}

}  // namespace
