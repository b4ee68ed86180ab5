/*
 * Keeps a group of fish swimming behind one lead and hands the lead on. SetupSchoolFish needs
 * ListFish filled first; it makes the first fish the lead and stores each living member's offset
 * and follow factor. Update then pulls the followers towards their places and changes the lead on
 * a timer, while Dead takes out members and replaces a lead that died. TotalFish, not the list's
 * length, decides when the school is finished.
 */
#include "game/sea/SchoolFish.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/time/Time.h"
#include "game/sea/Fish.h"
#include "game/stage/GameManager.h"

namespace game {

namespace {

// The upper bound is left out, so the result is a valid index, provided `count` is above zero; the
// callers check for an empty list first.
int RandomIndex(std::size_t count) { return engine::Random::Range(0, static_cast<int>(count)); }

}  // namespace

Fish* SchoolFish::TargetFish() const { return _targetFish.IsAlive() ? _targetFish.get() : nullptr; }

// ---- setup ----

void SchoolFish::Start() { TotalFish = static_cast<int>(ListFish.size()); }

void SchoolFish::SetupSchoolFish() {
    // Counted here as well as at the start: a member eaten in the first physics step after the school
    // was built (before the school's own start) must cost the school one fish, not all of them.
    TotalFish = static_cast<int>(ListFish.size());
    if (ListFish.empty() || !ListFish.front().IsAlive()) return;
    Fish& lead = *ListFish.front();
    lead.ShouldFollow = false;
    // The lead is set up before the loop below, which copies its direction to the members.
    lead.SetupForFish();
    _targetFish = &lead;

    const glm::vec3 leadPosition = lead.transform().position();
    // The lead is in this loop as well and gets an entry with zero offset; FollowTheLead skips it
    // when moving fish.
    for (const engine::Ref<Fish>& member : ListFish) {
        if (!member.IsAlive()) continue;
        const glm::vec3 p = member->transform().position();
        // The offset is lead minus member: a lead at x = 10 and a fish at x = 7 store 3, so the
        // fish's place is always the lead's x minus 3.
        _listDistanceAndFactor.emplace_back(leadPosition.x - p.x, leadPosition.y - p.y,
                                            engine::Random::Range(MinFollowFactor, MaxFollowFactor));
        member->SetDirectionMoveImmediately(lead.DirectionMove());
    }
    // Whole seconds from 5 to 8, as the upper bound is left out.
    _countTime = static_cast<float>(engine::Random::Range(5, 9));
}

// ---- every frame ----

void SchoolFish::FollowTheLead(const Fish& lead) {
    const glm::vec3 leadPosition = lead.transform().position();
    const glm::vec2 leadCourse = lead.DirectionMove();
    // Stops at the shorter of the two lists, so a school without stored offsets does not move its
    // fish here.
    for (std::size_t i = 0; i < ListFish.size() && i < _listDistanceAndFactor.size(); ++i) {
        Fish* fish = ListFish[i].get();
        if (!fish || fish == &lead) continue;
        const glm::vec3 entry = _listDistanceAndFactor[i];
        engine::Transform& t = fish->transform();
        const glm::vec3 p = t.position();
        // The share of the remaining gap closed in each frame. With an offset of 3, a lead now at
        // x = 12 and a fish at 7, the place is 9 and k = 0.5 moves the fish to 8. Clamping to 1
        // prevents overshooting.
        const float k = std::clamp(entry.z, 0.f, 1.f);
        t.SetPosition({p.x + (leadPosition.x - entry.x - p.x) * k, p.y + (leadPosition.y - entry.y - p.y) * k, p.z});
        // A negative product means the two face opposite ways in x, so a follower turns only then
        // and keeps its own course otherwise.
        if (fish->DirectionMove().x * leadCourse.x < 0.f) fish->SetDirectionMove(leadCourse);
    }
}

void SchoolFish::ChangeLead() {
    // The draw covers the whole list, so the present lead can be chosen again. A dead reference
    // gives null, and Update then skips the following until a living lead is chosen.
    Fish* lead = ListFish[static_cast<std::size_t>(RandomIndex(ListFish.size()))].get();
    _targetFish = lead;
    for (const engine::Ref<Fish>& member : ListFish)
        if (member.IsAlive()) member->ShouldFollow = member.get() != lead;
}

void SchoolFish::Update() {
    // Runs before the timer, so a new lead chosen below is first followed in the next frame.
    if (const Fish* lead = TargetFish()) FollowTheLead(*lead);

    _countTime -= engine::Time::deltaTime();
    if (_countTime <= 0.f) {
        // 5 to 11 whole seconds until the next change.
        _countTime = static_cast<float>(engine::Random::Range(5, 12));
        // An empty school has nobody to lead.
        if (!ListFish.empty()) ChangeLead();
    }
}

// ---- a member dies ----

void SchoolFish::Dead(Fish* fish, bool byPlayer) {
    TotalFish -= 1;
    if (TotalFish <= 0) {
        if (engine::World* world = engine::World::CurrentOrNull()) world->Destroy(&gameObject());
        // Only the last death counts: the bonus is given when the player took that fish, whoever
        // took the others.
        if (byPlayer)
            if (GameManager* stage = SceneSingleton<GameManager>::Instance()) stage->AddSchoolBonus();
        return;
    }

    std::erase_if(ListFish, [fish](const engine::Ref<Fish>& member) { return member.get() == fish; });
    // The death of a follower leaves the lead as it is, so nothing more has to change.
    if (fish != _targetFish.get()) return;
    if (ListFish.empty()) {
        _targetFish = nullptr;
        return;
    }

    Fish* lead = ListFish[static_cast<std::size_t>(RandomIndex(ListFish.size()))].get();
    _targetFish = lead;
    if (!lead) return;
    // Cleared before the loop, so the new lead is not treated as one of its own followers there.
    lead->ShouldFollow = false;
    for (const engine::Ref<Fish>& member : ListFish)
        if (member.IsAlive() && member->ShouldFollow) member->SetDirectionMoveImmediately(lead->DirectionMove());
}

// ---- registration ----

void SchoolFish::Reflect(engine::TypeInfo<SchoolFish>& t) {
    using S = SchoolFish;
    t.Field("TotalFish", &S::TotalFish)
        .Field("ListFish", &S::ListFish)
        .Field("_listDistanceAndFactor", &S::_listDistanceAndFactor)
        .Field("_targetFish", &S::_targetFish)
        .Field("_countTime", &S::_countTime)
        .Optional("_targetFish")
        .Method("SetupSchoolFish", &S::SetupSchoolFish)
        .Method("Dead", &S::Dead);
}

FINBITE_REGISTER_COMPONENT(SchoolFish)

}  // namespace game
