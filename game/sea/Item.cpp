/*
 * Carries an item from its first start step to its removal. Start picks its look; after that it
 * leaves either by being taken, through GetInto or GetImmediately, which set IsGet, or by
 * finishing a rise, which leaves IsGet alone. Each of these ways ends in RemoveNow. The movements
 * are tweens that are started once and then run by themselves, so there is no per-frame update
 * here.
 */
#include "game/sea/Item.h"

#include "engine/core/Instantiate.h"
#include "engine/core/Random.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/scene/Resources.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/TweenPosition.h"
#include "game/stage/IStageFacade.h"

namespace game {

namespace {

constexpr std::string_view kTimerSprite = "Prefaps/TimerSprite";
constexpr float kTopRise = 20.f;
constexpr float kTopWithDurationRise = 22.f;

// Answers false when there is no current world or no stage facade in it, so an item outside a
// running stage keeps its normal look.
bool InTimeAttack() {
    engine::World* world = engine::World::CurrentOrNull();
    const IStageFacade* facade = world ? world->FindObjectOfType<IStageFacade>() : nullptr;
    return facade && facade->CurrentGameMode() == GameMode::TimeAttack;
}

}  // namespace

// ---- start ----

void Item::Start() {
    // IsGet starts false with the item and is not reset here: an item touched in the physics step
    // before its first start step has already been taken, and must not be taken a second time.
    _renderer = GetComponent<engine::SpriteRenderer>();
    if (_itemType == ItemType::StarFish && InTimeAttack()) WearTimerSprite();
}

void Item::WearTimerSprite() {
    // In time attack a starfish is a time bonus, and looks like one.
    if (engine::SpriteRenderer* own = _renderer.get()) own->SetEnabled(false);
    const engine::GameObject* templ = engine::Resources::Load<engine::GameObject>(kTimerSprite);
    if (!templ) return;
    engine::GameObject* timer = engine::Instantiate(*templ, &transform());
    if (!timer) return;
    // The timer sprite is a child of the item, so a zero local position centres it there and it
    // follows each drift and shrink of the item.
    timer->transform().SetLocalPosition(glm::vec3(0.f));
    timer->transform().SetLocalScale(glm::vec3(TimerSpriteScale));
    timer->SetActive(true);
}

// ---- queries ----

bool Item::IsVisible() const { return _renderer.IsAlive() && _renderer->isVisible(); }

// ---- being taken ----

engine::GameObject* Item::SpawnCopy(const engine::GameObject& templ, engine::Transform* parent,
                                    glm::vec3 worldPosition) {
    engine::GameObject* copy = engine::Instantiate(templ, parent);
    if (!copy) return nullptr;
    // Switched on explicitly because a template may itself be switched off, as ItemTrigger does
    // with its explosion.
    copy->SetActive(true);
    // Set in world space after parenting, so the parent's own offset does not shift the copy.
    copy->transform().SetPosition(worldPosition);
    return copy;
}

void Item::GetInto(glm::vec3 position) {
    // Set before the tweens start, because the item still exists while it shrinks and must already
    // count as taken.
    IsGet = true;
    float swallow = SwallowSeconds;
    if (_itemType == ItemType::StunItem && _stunImg.IsAlive()) {
        ShowStunImg(position);
        swallow = StunSwallowSeconds;
    }
    // Both tweens start at 0, but the removal is timed by SwallowSeconds and not by `swallow`. A
    // stun bubble is therefore removed at 0.12 s, after 24 percent of its 0.5 s shrink, while
    // other items have just reached zero scale.
    engine::Transform& t = transform();
    engine::tween::Sequence()
        .Insert(0.f, engine::tween::Scale(t, glm::vec3(0.f), swallow))
        .Insert(0.f, engine::tween::Move(t, position, swallow))
        .InsertCallback(SwallowSeconds, [this] { RemoveNow(); })
        .SetTarget(&t);
}

void Item::ShowStunImg(glm::vec3 position) {
    // Dereferenced without a check below: the caller must have made sure that _stunImg is alive,
    // as GetInto does.
    const engine::GameObject* templ = _stunImg.get();
    engine::GameObject* img = SpawnCopy(*templ, transform().parent(), position);
    if (!img) return;
    engine::Transform& t = img->transform();
    // The burst lives in the item's parent, so it outlives the item it came from.
    engine::tween::Sequence()
        .Insert(0.f, engine::tween::LocalMoveY(t, t.localPosition().y + StunImgRise, StunImgSeconds))
        .Insert(0.f, engine::tween::Scale(t, StunImgScale, StunImgSeconds))
        .InsertCallback(StunImgSeconds, [img] { engine::World::Current().Destroy(img); })
        .SetTarget(&t);
}

void Item::GetImmediately() {
    IsGet = true;
    RemoveNow();
}

// With no current world this does nothing, so a tween callback that runs then has no effect.
void Item::RemoveNow() {
    if (engine::World* world = engine::World::CurrentOrNull()) world->Destroy(&gameObject());
}

// ---- drifting ----

void Item::RiseThenRemove(float distance, float seconds) {
    // The goal is fixed from the local y at the moment of the call: from y = -5 a distance of 20
    // ends at 15, whatever the parent does meanwhile.
    engine::Transform& t = transform();
    engine::tween::LocalMoveY(t, t.localPosition().y + distance, seconds).OnComplete([this] { RemoveNow(); });
}

void Item::MoveToTopThenRemove() {
    // The whole-number draw leaves out its upper bound, so the rise takes 10, 11 or 12 seconds, an
    // average of 2 down to about 1.7 units per second.
    RiseThenRemove(kTopRise, static_cast<float>(engine::Random::Range(10, 13)));
}

void Item::MoveToTopWithDuration(float min, float max) {
    RiseThenRemove(kTopWithDurationRise, engine::Random::Range(min, max));
}

void Item::MoveToTopWithDuration(float min, float max, float distance) {
    RiseThenRemove(distance, engine::Random::Range(min, max));
}

void Item::MoveToTopWithDurationNDistance(float min, float max, float disMin, float disMax) {
    // Drawn into a local first, so the distance always uses the earlier random draw. C++ does not
    // fix the order in which two draws inside one argument list would run.
    const float distance = engine::Random::Range(disMin, disMax);
    RiseThenRemove(distance, engine::Random::Range(min, max));
}

void Item::MoveToBottomWithDuration(float min, float max, float distance) {
    engine::Transform& t = transform();
    // The bob is built from the position at landing, read inside the callback. Starting at y = 4
    // with a distance of 6, the item lands at -2 and then swings between -2 and -1.25.
    engine::tween::LocalMoveY(t, t.localPosition().y - distance, engine::Random::Range(min, max))
        .SetEase(engine::tween::Ease::Linear)
        .OnComplete([this] {
            // Down on the sea floor it bobs for as long as it lives, on game time like everything else
            // in the sea.
            engine::TweenPosition* bob = engine::TweenPosition::Begin(
                gameObject(), BobSeconds, transform().localPosition() + glm::vec3(0.f, BobHeight, 0.f));
            bob->style = engine::UITweenStyle::PingPong;
            bob->ignoreTimeScale = false;
        });
}

// ---- registration ----

void Item::Reflect(engine::TypeInfo<Item>& t) {
    t.Field("_itemType", &Item::_itemType)
        .Property("TypeOfItem", &Item::TypeOfItem, &Item::SetTypeOfItem)
        .Field("IsGet", &Item::IsGet)
        .Field("_particleStun", &Item::_particleStun)
        .Field("_stunImg", &Item::_stunImg)
        .Field("_effectExplosion", &Item::_effectExplosion)
        .Field("IsBlackPearl", &Item::IsBlackPearl)
        .Field("_renderer", &Item::_renderer)
        .Optional("_particleStun")
        .Optional("_stunImg")
        .Optional("_effectExplosion")
        .Optional("_renderer");

    // The casts choose between the two MoveToTopWithDuration overloads, whose address would
    // otherwise be ambiguous. Both are registered under one name and differ in their number of
    // parameters.
    t.Method("IsVisible", &Item::IsVisible)
        .Method("GetInto", &Item::GetInto)
        .Method("GetImmediately", &Item::GetImmediately)
        .Method("GetParticleStun", &Item::GetParticleStun)
        .Method("GetExplosionEffect", &Item::GetExplosionEffect)
        .Method("MoveToTopThenRemove", &Item::MoveToTopThenRemove)
        .Method("MoveToTopWithDuration", static_cast<void (Item::*)(float, float)>(&Item::MoveToTopWithDuration))
        .Method("MoveToTopWithDuration",
                static_cast<void (Item::*)(float, float, float)>(&Item::MoveToTopWithDuration))
        .Method("MoveToTopWithDurationNDistance", &Item::MoveToTopWithDurationNDistance)
        .Method("MoveToBottomWithDuration", &Item::MoveToBottomWithDuration);
}

FINBITE_REGISTER_COMPONENT(Item)

}  // namespace game
