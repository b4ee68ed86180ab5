#pragma once
// SchoolFish: a school of fish swimming after a lead fish. The school spawner builds it on a fresh
// object named "SchoolFish" with the fish as its children; the lead fish wanders like any fish, the
// others follow it, each closing up on its own place beside the lead at its own pace and turning
// whenever the lead has turned. Every few seconds another fish takes the lead.
//
// The school counts its living fish. When the last one dies the school object goes, and if the player
// (or a mine or an oyster) took that last fish, the stage pays the school bonus. A lead fish that dies
// hands the lead to a survivor, and the followers take up the new lead's course.
//
// Entry i of `_listDistanceAndFactor` serves whichever fish is at index i of `ListFish` at the time;
// entries are never removed, so a school that lost fish keeps the places of its first members.
// Main thread only.

#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Reflection.h"

namespace game {

class Fish;

class SchoolFish : public engine::Behaviour {
public:
    static void Reflect(engine::TypeInfo<SchoolFish>& t);

    // Each follower closes this share (drawn per fish, at setup) of the way to its place every frame.
    static constexpr float MinFollowFactor = 0.01f;
    static constexpr float MaxFollowFactor = 0.05f;

    // ---- fields, in declaration order ----
    int TotalFish = 0;
    std::vector<engine::Ref<Fish>> ListFish;

private:
    std::vector<glm::vec3> _listDistanceAndFactor;
    engine::Ref<Fish> _targetFish;
    float _countTime = 0.f;

public:
    // ---- operations ----
    // The school is filled: the first fish leads, every fish takes its place and the lead's course.
    void SetupSchoolFish();
    // A fish of the school died; subscribed to every member's FishDead.
    void Dead(Fish* fish, bool byPlayer);

    // ---- inspection ----
    Fish* TargetFish() const;
    const std::vector<glm::vec3>& ListDistanceAndFactor() const { return _listDistanceAndFactor; }
    float CountTime() const { return _countTime; }

protected:
    void Start() override;
    void Update() override;

private:
    void FollowTheLead(const Fish& lead);
    void ChangeLead();
};

}  // namespace game
