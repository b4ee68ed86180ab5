/*
 * Converts points between screen, viewport and world space for an orthographic camera that may be
 * turned about z, and tells which boxes it can see. The conversions and view() start from FrameOf,
 * which gathers position, rotation and half sizes, so they agree with each other. OnEnable and
 * OnDisable maintain a shared list of enabled cameras; main, allCameras and InViewOfAny search it
 * and skip cameras outside the current world.
 */
#include "engine/render/Camera.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/core/World.h"
#include "engine/render/Screen.h"

namespace engine {

namespace {

constexpr float kDegToRad = 3.14159265358979323846f / 180.f;
// A view of zero size would make every inverse conversion divide by zero.
constexpr float kMinHalfSize = 1e-6f;

// Enabled cameras, in the order they were enabled. Never destroyed: cameras may go during static
// destruction.
std::vector<Camera*>& Enabled() {
    static auto* list = new std::vector<Camera*>;
    return *list;
}

// The list spans worlds, so a camera must also belong to the current one. Without a current world
// the comparison with null fails and no camera qualifies.
bool Eligible(const Camera& c) {
    return c.isActiveAndEnabled() && &c.gameObject().world() == World::CurrentOrNull();
}

// Keeps the sign, so a flipped view stays flipped: -1e-9 becomes -1e-6. Zero, infinity and NaN
// become +1e-6.
float AwayFromZero(float v) {
    if (!std::isfinite(v)) return kMinHalfSize;
    if (std::fabs(v) >= kMinHalfSize) return v;
    return v < 0.f ? -kMinHalfSize : kMinHalfSize;
}

// The camera's placement and half view size, signed (a negative size turns the picture over).
struct Frame {
    glm::vec3 position;
    float cos, sin;
    float halfWidth, halfHeight;
};

Frame FrameOf(const Camera& c) {
    Frame f;
    const Transform& t = c.transform();
    f.position = t.position();
    const float angle = t.eulerZ();
    // An unturned camera gets exactly 1 and 0; View::Overlaps compares the sine with 0 to finish
    // early.
    if (angle == 0.f) {
        f.cos = 1.f;
        f.sin = 0.f;
    } else {
        f.cos = std::cos(angle * kDegToRad);
        f.sin = std::sin(angle * kDegToRad);
    }
    f.halfHeight = AwayFromZero(c.orthographicSize);
    // orthographicSize is half the view's height: size 5 at aspect 2 gives half sizes of 10 by 5,
    // a view of 20 by 10 units.
    f.halfWidth = AwayFromZero(c.orthographicSize * c.aspect());
    return f;
}

}  // namespace

void Camera::Reflect(TypeInfo<Camera>& t) {
    t.Field("orthographicSize", &Camera::orthographicSize)
        .Field("depth", &Camera::depth)
        .Field("backgroundColor", &Camera::backgroundColor)
        .Field("nearClipPlane", &Camera::nearClipPlane)
        .Field("farClipPlane", &Camera::farClipPlane)
        .Field("_fixedAspect", &Camera::_fixedAspect)
        .Property("aspect", &Camera::aspect, &Camera::SetAspect)
        .Method("ResetAspect", &Camera::ResetAspect)
        .Method("ScreenToWorldPoint", &Camera::ScreenToWorldPoint)
        .Method("WorldToScreenPoint", &Camera::WorldToScreenPoint)
        .Method("WorldToViewportPoint", &Camera::WorldToViewportPoint)
        .Method("ViewportToWorldPoint", &Camera::ViewportToWorldPoint)
        .Method("ScreenToViewportPoint", &Camera::ScreenToViewportPoint)
        .Method("ViewportToScreenPoint", &Camera::ViewportToScreenPoint);
}
FINBITE_REGISTER_COMPONENT(Camera)

Camera::~Camera() { std::erase(Enabled(), this); }

void Camera::OnEnable() {
    auto& list = Enabled();
    if (std::find(list.begin(), list.end(), this) == list.end()) list.push_back(this);
}

void Camera::OnDisable() { std::erase(Enabled(), this); }

float Camera::aspect() const {
    // 0 means no fixed aspect: the screen's current shape is used, so a resize takes effect at
    // once.
    if (_fixedAspect > 0.f) return _fixedAspect;
    return static_cast<float>(Screen::width()) / static_cast<float>(Screen::height());
}

// Zero, negative, infinite and NaN values turn the fixed aspect off instead of being stored.
void Camera::SetAspect(float value) { _fixedAspect = std::isfinite(value) && value > 0.f ? value : 0.f; }

glm::vec3 Camera::ScreenToViewportPoint(glm::vec3 screen) const {
    return {screen.x / static_cast<float>(Screen::width()), screen.y / static_cast<float>(Screen::height()), screen.z};
}

glm::vec3 Camera::ViewportToScreenPoint(glm::vec3 viewport) const {
    return {viewport.x * static_cast<float>(Screen::width()), viewport.y * static_cast<float>(Screen::height()),
            viewport.z};
}

// Maps 0..1 to -1..1, scales by the half sizes, then turns and moves the result. With half sizes
// 10 by 5 at the origin, viewport (1, 0.5) gives (10, 0), or about (0, 10) when turned by 90
// degrees. z is a distance from the camera, not a world position.
glm::vec3 Camera::ViewportToWorldPoint(glm::vec3 viewport) const {
    const Frame f = FrameOf(*this);
    const float lx = (viewport.x * 2.f - 1.f) * f.halfWidth;
    const float ly = (viewport.y * 2.f - 1.f) * f.halfHeight;
    return {f.position.x + f.cos * lx - f.sin * ly, f.position.y + f.sin * lx + f.cos * ly, f.position.z + viewport.z};
}

// Undoes ViewportToWorldPoint in reverse order; swapping the signs of the sine terms turns the
// other way. The divisions rely on FrameOf never giving a half size of 0.
glm::vec3 Camera::WorldToViewportPoint(glm::vec3 world) const {
    const Frame f = FrameOf(*this);
    const float dx = world.x - f.position.x;
    const float dy = world.y - f.position.y;
    const float lx = f.cos * dx + f.sin * dy;
    const float ly = -f.sin * dx + f.cos * dy;
    return {lx / (2.f * f.halfWidth) + 0.5f, ly / (2.f * f.halfHeight) + 0.5f, world.z - f.position.z};
}

glm::vec3 Camera::ScreenToWorldPoint(glm::vec3 screen) const {
    return ViewportToWorldPoint(ScreenToViewportPoint(screen));
}

glm::vec3 Camera::WorldToScreenPoint(glm::vec3 world) const {
    return ViewportToScreenPoint(WorldToViewportPoint(world));
}

Camera::View Camera::view() const {
    const Frame f = FrameOf(*this);
    View v;
    v.center = {f.position.x, f.position.y};
    // The sign only flips the picture. Overlaps and viewBounds use these as reaches, which must
    // not be negative.
    v.halfSize = {std::fabs(f.halfWidth), std::fabs(f.halfHeight)};
    v.cos = f.cos;
    v.sin = f.sin;
    v.nearZ = f.position.z + nearClipPlane;
    v.farZ = f.position.z + farClipPlane;
    return v;
}

bool Camera::View::Overlaps(const Bounds& box) const {
    const glm::vec3 e = box.extents();
    if (box.center.z + e.z < nearZ || box.center.z - e.z > farZ) return false;
    const float dx = box.center.x - center.x;
    const float dy = box.center.y - center.y;
    const float ac = std::fabs(cos), as = std::fabs(sin);
    // Separating axes: the world axes (the box's) and the camera's own two axes.
    if (std::fabs(dx) > e.x + ac * halfSize.x + as * halfSize.y) return false;
    if (std::fabs(dy) > e.y + as * halfSize.x + ac * halfSize.y) return false;
    if (as == 0.f) return true;  // not turned: the two tests above are exact
    // Needed for boxes near the corners of a turned view. At 45 degrees with half sizes 4 by 4, a
    // box of half size 1 at (5, 5) passes the world axes (5 against about 6.66), but along the
    // camera's axis it lies 7.07 away against a reach of 5.41.
    if (std::fabs(cos * dx + sin * dy) > halfSize.x + ac * e.x + as * e.y) return false;
    if (std::fabs(-sin * dx + cos * dy) > halfSize.y + as * e.x + ac * e.y) return false;
    return true;
}

// The upright box around the view, so for a turned camera it also covers corners the camera does
// not see. Half sizes 10 by 5 turned by 90 degrees become 5 by 10.
Bounds Camera::viewBounds() const {
    const View v = view();
    const float ac = std::fabs(v.cos), as = std::fabs(v.sin);
    const glm::vec2 half{ac * v.halfSize.x + as * v.halfSize.y, as * v.halfSize.x + ac * v.halfSize.y};
    // Ordering the planes keeps the depth from going negative when farClipPlane is below
    // nearClipPlane.
    return Bounds::FromMinMax({v.center - half, std::min(v.nearZ, v.farZ)}, {v.center + half, std::max(v.nearZ, v.farZ)});
}

// Among several tagged cameras the lowest instance ID wins, so the order of enabling does not
// matter. Null if there is none.
Camera* Camera::main() {
    Camera* best = nullptr;
    for (Camera* c : Enabled())
        if (Eligible(*c) && c->CompareTag("MainCamera") && (!best || c->GetInstanceID() < best->GetInstanceID()))
            best = c;
    return best;
}

std::vector<Camera*> Camera::allCameras() {
    std::vector<Camera*> out;
    for (Camera* c : Enabled())
        if (Eligible(*c)) out.push_back(c);
    // A depth that is not a number sorts as 0, so the order stays well defined.
    const auto key = [](const Camera* c) { return std::isnan(c->depth) ? 0.f : c->depth; };
    // Lowest depth first. std::sort does not keep the order of equals, so the instance ID settles
    // ties the same way each time.
    std::sort(out.begin(), out.end(), [&key](const Camera* a, const Camera* b) {
        if (key(a) != key(b)) return key(a) < key(b);
        return a->GetInstanceID() < b->GetInstanceID();
    });
    return out;
}

bool Camera::InViewOfAny(const Bounds& box) {
    for (Camera* c : Enabled())
        if (Eligible(*c) && c->view().Overlaps(box)) return true;
    return false;
}

}  // namespace engine
