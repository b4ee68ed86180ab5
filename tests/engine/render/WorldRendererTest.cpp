/*
 * Checks the draw list built from a world: where the quads land in screen pixels, which renderers
 * are left out, in what order things draw, and when a build happens. A test sets up cameras and
 * sprites, calls Build, and reads the commands back from the renderer's list, so no graphics
 * device is involved. Within a build the cameras draw in order of depth, sprites and particle
 * emitters share one sorting order, and then come the added layers and the overlays of behaviours.
 * Screen, Time, the sprite cache and the renderer known as current are static state that the tests
 * have to put back.
 */
#include "engine/render/WorldRenderer.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/ParticleEmitter.h"
#include "engine/render/Screen.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/runtime/Runtime.h"
#include "engine/time/Time.h"
#include "tests/engine/render/SpriteFiles.h"
#include "tests/engine/store/TempFolder.h"

using namespace engine;
using namespace finbite_test;

namespace {

// In pixels here, so a corner may be off by a thousandth of a pixel.
constexpr float kEps = 1e-3f;

// 800 x 600 screen, a camera at the origin seeing 6 units high: 100 pixels a unit, the world's origin
// at the screen's centre (400, 300).
class WorldRendererTest : public ::testing::Test {
protected:
    // The resolution comes first because the expected numbers depend on it: 600 pixels over 6
    // units is 100 a unit, and 800 pixels make the view 8 units wide.
    void SetUp() override {
        Debug::SetEcho(false);
        Debug::TakeLines();
        Time::Reset();
        Screen::SetResolution(800, 600);
        camera = NewCamera("Main Camera", {0.f, 0.f, -10.f}, 3.f);
    }
    void TearDown() override {
        Screen::Reset();
        Time::Reset();
        Sprite::ClearCache();
        Debug::SetEcho(true);
    }

    // The size is half the height of the view, so 3 shows 6 units from bottom to top.
    static Camera* NewCamera(const std::string& name, glm::vec3 position, float size) {
        GameObject* g = GameObject::Create(name);
        g->transform().SetPosition(position);
        auto* c = g->AddComponent<Camera>();
        c->orthographicSize = size;
        return c;
    }
    // A 2 x 1 unit sprite (200 x 100 pixels at 100 per unit).
    static std::shared_ptr<const Sprite> Wide(glm::vec2 pivot = {0.5f, 0.5f}) {
        return std::make_shared<const Sprite>("Wide", "", 200, 100, std::nullopt, pivot);
    }
    // The object stays at its parent's origin, or the world's, and tests that need another place
    // move it afterwards.
    static SpriteRenderer* NewSprite(const std::string& name, std::shared_ptr<const Sprite> sprite,
                                     Transform* parent = nullptr) {
        GameObject* g = GameObject::Create(name, parent);
        auto* r = g->AddComponent<SpriteRenderer>();
        r->sprite = std::move(sprite);
        return r;
    }
    // The pointers lead into the renderer's own list, so they must be fetched again after another
    // Build. The commands keep their draw order.
    std::vector<const DrawCommand*> Meshes() const {
        std::vector<const DrawCommand*> out;
        for (const DrawCommand& c : renderer.list().commands)
            if (c.kind == DrawCommand::Kind::Mesh) out.push_back(&c);
        return out;
    }

    // Must stay declared before the renderer, which is constructed from it. Members are destroyed
    // in reverse order, so the renderer goes first.
    World world;
    WorldRenderer renderer{world};
    Camera* camera = nullptr;
};

// A scene to set up and the quad it should give. The function hands its sprite back through the
// pointer reference, because the test still has to colour it and compare it.
struct QuadCase {
    const char* name;
    std::function<void(Camera&, SpriteRenderer*&)> setUp;  // makes the sprite (and moves the camera)
    glm::vec2 corners[4];                                   // bottom-left, bottom-right, top-right, top-left
    glm::vec2 uvBottomLeft;
};

// Screen y grows upwards, so a bottom corner has the smaller y. Vertices follow the sprite's own
// corners, from bottom-left round to top-left, wherever the transform puts them on screen.
TEST_F(WorldRendererTest, SpriteQuadsInScreenPixelsForEachTransform) {
    const QuadCase cases[] = {
        {"centred pivot at the origin",
         [](Camera&, SpriteRenderer*& r) { r = NewSprite("S", Wide()); },
         {{300, 250}, {500, 250}, {500, 350}, {300, 350}},
         {0, 0}},
        {"bottom-left pivot, moved",
         [](Camera&, SpriteRenderer*& r) {
             r = NewSprite("S", Wide({0.f, 0.f}));
             // The pivot lands at (400 + 100, 300 + 100) = (500, 400), and that is also the
             // bottom-left corner.
             r->transform().SetPosition({1.f, 1.f, 0.f});
         },
         {{500, 400}, {700, 400}, {700, 500}, {500, 500}},
         {0, 0}},
        {"turned a quarter",
         [](Camera&, SpriteRenderer*& r) {
             r = NewSprite("S", Wide());
             // The bottom-left corner (-1, -0.5) turns to (0.5, -1), which is (450, 200) on
             // screen.
             r->transform().SetLocalEulerZ(90.f);
         },
         {{450, 200}, {450, 400}, {350, 400}, {350, 200}},
         {0, 0}},
        {"flipX mirrors about a left-edge pivot",
         [](Camera&, SpriteRenderer*& r) {
             r = NewSprite("S", Wide({0.f, 0.5f}));
             // With the pivot on the left edge the mirrored sprite extends from x = -2 to 0, that
             // is from 200 to 400 pixels. The first vertex is still the lower left one, and the
             // mirroring shows in the texture coordinates, which start at u = 1.
             r->flipX = true;
         },
         {{200, 250}, {400, 250}, {400, 350}, {200, 350}},
         {1, 0}},
        {"flipY mirrors about a bottom pivot",
         [](Camera&, SpriteRenderer*& r) {
             r = NewSprite("S", Wide({0.5f, 0.f}));
             // The same in the other direction: the quad now hangs below its pivot, from 200 to
             // 300, and v starts at 1.
             r->flipY = true;
         },
         {{300, 200}, {500, 200}, {500, 300}, {300, 300}},
         {0, 1}},
        {"parent scaled (2, -1) and moved",
         [](Camera&, SpriteRenderer*& r) {
             GameObject* parent = GameObject::Create("Parent");
             parent->transform().SetPosition({1.f, 0.f, 0.f});
             // A negative scale, unlike a flip, moves the vertices and leaves the texture
             // coordinates alone, so the first vertex ends up at the top, at y = 350. In x the
             // centre is 1 + 2 * 0.5 = 2 units, or 600 pixels, with 200 pixels to either side.
             parent->transform().SetLocalScale({2.f, -1.f, 1.f});
             r = NewSprite("S", Wide(), &parent->transform());
             r->transform().SetLocalPosition({0.5f, 0.f, 0.f});
         },
         {{400, 350}, {800, 350}, {800, 250}, {400, 250}},
         {0, 0}},
        {"camera moved and zoomed in",
         [](Camera& c, SpriteRenderer*& r) {
             // The world's origin moves to (400 - 2 * 200, 300 - 1 * 200) = (0, 100), so part of
             // the quad lies left of the screen and keeps its negative coordinates.
             c.transform().SetPosition({2.f, 1.f, -10.f});
             c.orthographicSize = 1.5f;  // 200 pixels a unit
             r = NewSprite("S", Wide());
         },
         {{-200, 0}, {200, 0}, {200, 200}, {-200, 200}},
         {0, 0}},
        {"camera turned a quarter",
         [](Camera& c, SpriteRenderer*& r) {
             c.transform().SetLocalEulerZ(90.f);
             r = NewSprite("S", Wide());
             r->transform().SetPosition({1.f, 0.f, 0.f});
         },
         // The view turns with the camera, so the world turns the other way on screen: world x runs
         // down the screen and world y to the right.
         {{350, 300}, {350, 100}, {450, 100}, {450, 300}},
         {0, 0}},
    };
    for (const QuadCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Clearing the world removes the camera as well, so a new one is made and the fixture's
        // pointer is replaced before it is used again.
        world.Clear();
        camera = NewCamera("Main Camera", {0.f, 0.f, -10.f}, 3.f);
        SpriteRenderer* r = nullptr;
        c.setUp(*camera, r);
        // An uneven colour with partial alpha shows that the four vertices get it unchanged,
        // without mixed-up channels.
        r->color = {0.25f, 0.5f, 0.75f, 0.5f};
        renderer.Build();
        const auto meshes = Meshes();
        ASSERT_EQ(meshes.size(), 1u);
        const DrawMesh& m = meshes[0]->mesh;
        EXPECT_EQ(m.sprite, r->sprite);
        ASSERT_EQ(m.vertices.size(), 4u);
        for (int i = 0; i < 4; ++i) {
            EXPECT_NEAR(m.vertices[i].position.x, c.corners[i].x, kEps) << "corner " << i;
            EXPECT_NEAR(m.vertices[i].position.y, c.corners[i].y, kEps) << "corner " << i;
            EXPECT_EQ(m.vertices[i].color, r->color);
        }
        EXPECT_EQ(m.vertices[0].uv, c.uvBottomLeft);
        // Holds for plain and flipped sprites alike: a first corner of (1, 0) needs (0, 1)
        // opposite.
        EXPECT_EQ(m.vertices[2].uv, glm::vec2(1.f) - c.uvBottomLeft) << "the opposite corner";
    }
}

// The names in the table are in creation order, which decides only where both layer and order are
// equal, as for A and C.
TEST_F(WorldRendererTest, DrawOrderIsSortingLayerThenOrderThenCreation) {
    // Listed from back to front. A layer name missing from this list, such as the one F uses,
    // sorts as Default.
    renderer.SetSortingLayers({"Background", "Default", "Front"});
    struct Spec {
        const char* name;
        const char* layer;
        int order;
    };
    const Spec specs[] = {{"A", "Default", 5},    {"B", "Default", -1},     {"C", "Default", 5},
                          {"D", "Front", -100},   {"E", "Background", 100}, {"F", "Nowhere", 0},
                          {"G", "Default", 5}};
    std::vector<SpriteRenderer*> made;
    for (const Spec& s : specs) {
        SpriteRenderer* r = NewSprite(s.name, Wide());  // a sprite instance each, to tell them apart
        r->sortingLayerName = s.layer;
        r->sortingOrder = s.order;
        made.push_back(r);
    }
    // Raising a sorting order later moves it, whatever the creation order.
    made[6]->sortingOrder = 4;
    renderer.Build();
    // The second build is there for the warning count below, and it must also replace the first
    // list, or the names would appear twice.
    renderer.Build();

    std::string order;
    // Commands carry no object name, so each one is matched to its renderer through the sprite
    // pointer, which is why the sprites must not be shared.
    for (const DrawCommand* c : Meshes())
        for (const SpriteRenderer* r : made)
            if (c->mesh.sprite == r->sprite) order += r->gameObject().name;
    // E (Background); then Default: B (-1), F (unknown layer, 0), G (4), A and C (5, creation order);
    // then D (Front).
    EXPECT_EQ(order, "EBFGACD");
    int warnings = 0;
    for (const auto& l : Debug::TakeLines())
        if (l.text.find("'Nowhere'") != std::string::npos) ++warnings;
    EXPECT_EQ(warnings, 1) << "an unknown sorting layer warns once, not every frame";
}

// Two of the nine sprites should remain. The others are left out for their state, their missing
// sprite, their place outside the view or their lack of area.
TEST_F(WorldRendererTest, LeavesOutWhatTheCameraDoesNotDraw) {
    const auto visible = NewSprite("Visible", Wide());
    NewSprite("Disabled", Wide())->SetEnabled(false);
    NewSprite("Inactive", Wide())->gameObject().SetActive(false);
    NewSprite("No sprite", nullptr);
    // The view ends at x = 4, and the sprite's left edge is at 5.2 - 1 = 4.2.
    NewSprite("Far right", Wide())->transform().SetPosition({5.2f, 0.f, 0.f});  // 4 units wide view half
    // Only 0.2 in front of the camera at z = -10, so the near plane cuts it off. The next one is
    // 1000.5 away and lies past the far plane.
    NewSprite("Behind the near plane", Wide())->transform().SetPosition({0.f, 0.f, -9.8f});
    NewSprite("Beyond the far plane", Wide())->transform().SetPosition({0.f, 0.f, 990.5f});
    NewSprite("Zero scale", Wide())->transform().SetLocalScale({0.f, 0.f, 1.f});
    // Only its corner pokes into the screen: still drawn.
    NewSprite("Corner", Wide())->transform().SetPosition({4.9f, 3.4f, 0.f});
    renderer.Build();

    const auto meshes = Meshes();
    ASSERT_EQ(meshes.size(), 2u);
    EXPECT_EQ(meshes[0]->mesh.sprite, visible->sprite);
    // The right edge at 4.9 + 1 = 5.9 units is 400 + 590 = 990 pixels, well past the 800 pixel
    // screen, so quads are not clipped to it.
    EXPECT_NEAR(meshes[1]->mesh.vertices[2].position.x, 990.f, kEps) << "the corner sprite";
    EXPECT_EQ(renderer.spriteQuads(), 2u);
}

// The second camera is created later but has the lower depth, so sorting by creation would give
// the wrong clear colour and the wrong order.
TEST_F(WorldRendererTest, ClearColourComesFromTheFirstCameraByDepthAndEachCameraDraws) {
    camera->backgroundColor = {1.f, 0.f, 0.f, 1.f};
    camera->depth = 1.f;
    Camera* under = NewCamera("Under", {1.f, 0.f, -10.f}, 3.f);
    under->backgroundColor = {0.f, 0.f, 1.f, 1.f};
    under->depth = -1.f;
    NewSprite("S", Wide());
    renderer.Build();

    EXPECT_EQ(renderer.list().clearColor, under->backgroundColor);
    const auto meshes = Meshes();
    ASSERT_EQ(meshes.size(), 2u);
    // This camera stands at x = 1, so the sprite's left edge at -1 is 2 units left of the centre:
    // 400 - 200 = 200. The other camera sees the same edge at 300.
    EXPECT_NEAR(meshes[0]->mesh.vertices[0].position.x, 200.f, kEps) << "the lower camera draws first";
    EXPECT_NEAR(meshes[1]->mesh.vertices[0].position.x, 300.f, kEps);

    // With no camera left the list must be emptied and its colour reset, not carried over from the
    // previous build.
    world.Clear();
    renderer.Build();
    EXPECT_EQ(renderer.list().clearColor, Color::Black()) << "no camera";
    EXPECT_TRUE(renderer.list().commands.empty());
}

// Writes its label into the list under construction, then runs an optional action, which lets a
// test change the scene in the middle of the overlay pass.
class Overlay final : public Behaviour {
public:
    std::string label;
    std::function<void()> also;
    void OnOverlayGUI() override {
        // An overlay is not handed a list, so it reaches it through the current renderer. This
        // works only during a build and only if a test has made its renderer current.
        RenderList* list = WorldRenderer::Current() ? WorldRenderer::Current()->CurrentList() : nullptr;
        ASSERT_NE(list, nullptr);
        DrawText t;
        t.text = label;
        list->Text(t);
        if (also) also();
    }
};

// Flattens a list to one string per command, so that the whole order can be compared at once.
std::vector<std::string> Texts(const RenderList& list) {
    std::vector<std::string> out;
    for (const DrawCommand& c : list.commands)
        out.push_back(c.kind == DrawCommand::Kind::Text ? c.text.text : std::string("mesh"));
    return out;
}

TEST_F(WorldRendererTest, LayersThenOverlaysAfterTheWorld) {
    // Needed before Build, as the overlays find their list through the current renderer.
    WorldRenderer::SetCurrent(&renderer);
    NewSprite("S", Wide());
    const auto addText = [](const char* text) {
        return [text](RenderList& l) {
            DrawText t;
            t.text = text;
            l.Text(t);
        };
    };
    int second = 0;
    renderer.AddLayer(addText("layer 1"));
    // The variable is captured by reference because AddLayer returns the number only after the
    // function has been created. It has its value by the time Build runs the layer.
    second = renderer.AddLayer([&, addText](RenderList& l) {
        addText("layer 2")(l);
        renderer.RemoveLayer(second);  // removing itself mid-build is safe and takes effect after
    });
    // A is created before B, and the overlays run in that order, which the disabling step further
    // down relies on.
    auto* a = GameObject::Create("A")->AddComponent<Overlay>();
    a->label = "overlay A";
    auto* b = GameObject::Create("B")->AddComponent<Overlay>();
    b->label = "overlay B";
    auto* off = GameObject::Create("Off")->AddComponent<Overlay>();
    off->label = "disabled";
    off->SetEnabled(false);
    // A disables B before B's turn: B is not called.
    world.Step(1.f / 60);  // overlays are for started behaviours
    EXPECT_EQ(renderer.CurrentList(), nullptr) << "only while the list is built";

    renderer.Build();
    EXPECT_EQ(Texts(renderer.list()), (std::vector<std::string>{"mesh", "layer 1", "layer 2", "overlay A", "overlay B"}));
    // The first layer pass already removed layer 2, and now A switches B off during the overlay
    // pass. The second build must show both changes.
    a->also = [b] { b->SetEnabled(false); };
    renderer.Build();
    EXPECT_EQ(Texts(renderer.list()), (std::vector<std::string>{"mesh", "layer 1", "overlay A"}));
    // The renderer is a fixture member and dies with this test, so the static pointer must not go
    // on referring to it.
    WorldRenderer::SetCurrent(nullptr);
}

TEST_F(WorldRendererTest, ParticlesAreQuadsAtTheirEmittersPlaceInTheOrder) {
    TempFolder folder;
    WriteFile(folder / "dot.png", MakePng(50, 50));  // half a unit square
    SpriteRenderer* front = NewSprite("Front", Wide());
    front->sortingOrder = 2;
    GameObject* g = GameObject::Create("Bubbles");
    // Inactive while the fields are filled in, so that the emitter does not start with its
    // defaults. It is switched on below once everything is set.
    g->SetActive(false);
    g->transform().SetPosition({1.f, 1.f, 0.f});
    g->transform().SetLocalScale({2.f, 2.f, 1.f});
    auto* e = g->AddComponent<ParticleEmitter>();
    e->spritePath = (folder / "dot.png").string();
    e->burstCount = 2;
    // No speed keeps both particles at the emitter's centre, which makes their corners
    // predictable.
    e->speed = {0.f, 0.f};
    e->lifetime = {10.f, 10.f};
    e->startSize = e->endSize = 2.f;
    e->startRotation = {90.f, 90.f};
    e->startColor = e->endColor = {1.f, 1.f, 1.f, 0.5f};
    // With local simulation the emitter's scale also enlarges the particles, and the expected 200
    // pixels depend on that.
    e->simulateInWorldSpace = false;
    e->sortingOrder = 1;
    g->SetActive(true);
    // Built right after activation without a step in between, so the burst must already have
    // produced its particles.
    renderer.Build();

    const auto meshes = Meshes();
    // Two particles and the one sprite. The particles come first although their emitter was
    // created after the sprite, because its sorting order is lower.
    ASSERT_EQ(meshes.size(), 3u);
    EXPECT_EQ(renderer.particleQuads(), 2u);
    EXPECT_EQ(meshes[2]->mesh.sprite, front->sprite) << "order 2 draws over the emitter's order 1";
    // Local space: 0.5 units x size 2 x emitter scale 2 = 2 units = 200 pixels, centred on the emitter
    // at (500, 400); turned a quarter, so the bottom-left corner lands bottom-right.
    const DrawMesh& p = meshes[0]->mesh;
    // The bottom-left corner (-1, -1) turns to (1, -1), and 100 pixels a unit from (500, 400)
    // gives (600, 300). The opposite corner lands at (400, 500).
    EXPECT_NEAR(p.vertices[0].position.x, 600.f, kEps);
    EXPECT_NEAR(p.vertices[0].position.y, 300.f, kEps);
    EXPECT_NEAR(p.vertices[2].position.x, 400.f, kEps);
    EXPECT_NEAR(p.vertices[2].position.y, 500.f, kEps);
    EXPECT_EQ(p.vertices[0].color.a, 0.5f);
}

TEST_F(WorldRendererTest, RuntimeBuildsAtTheRenderPointOnlyWhenAsked) {
    Runtime runtime;
    ASSERT_EQ(WorldRenderer::Current(), &runtime.renderer);
    Screen::SetResolution(800, 600);
    NewCamera("Main Camera", {0.f, 0.f, -10.f}, 3.f);
    NewSprite("Stays", Wide());
    runtime.StepFrames(1);
    // A value of -1 means that nothing has been built yet, even though a frame has run.
    EXPECT_EQ(runtime.renderer.builtFrame(), -1) << "headless frames build nothing by default";

    // A behaviour that destroys an object in Update: gone from that very frame's picture.
    struct Destroyer final : Behaviour {
        GameObject* target = nullptr;
        void Update() override {
            if (target) engine::Destroy(target);
            // Cleared after the request so that later frames do not use a pointer to a destroyed
            // object.
            target = nullptr;
        }
    };
    SpriteRenderer* doomed = NewSprite("Doomed", Wide());
    auto* d = GameObject::Create("D")->AddComponent<Destroyer>();
    d->target = &doomed->gameObject();
    // Switched on only now, so the frame before it shows the default and the next one shows the
    // build.
    runtime.renderer.SetBuildEveryFrame(true);
    runtime.StepFrames(1);
    EXPECT_EQ(runtime.renderer.builtFrame(), Time::frameCount());
    // Only "Stays" is drawn. A count of 2 would mean that the list was built before the destroyed
    // object had left the picture.
    EXPECT_EQ(runtime.renderer.spriteQuads(), 1u);
}

}  // namespace
