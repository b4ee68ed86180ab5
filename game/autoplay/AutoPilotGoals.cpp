// The autopilot's view of the stage's goal: what the HUD's counters count, the starfish and pearls in
// play, and the oysters whose pearls it dives for.
#include <algorithm>
#include <array>
#include <cmath>

#include <glm/geometric.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/time/Time.h"
#include "game/autoplay/AutoPilot.h"
#include "game/goals/Counter.h"
#include "game/goals/CounterAttackMode.h"
#include "game/sea/Item.h"
#include "game/sea/PearlController.h"

namespace game {

namespace {

glm::vec2 Xy(glm::vec3 v) { return {v.x, v.y}; }

// A starfish or pearl of the goal is worth this many small meals.
constexpr float kGoalPickup = 7.f;
// In time attack, below this many seconds a starfish (five more) is worth a long way.
constexpr float kLowClock = 25.f;
// Seconds before an oyster snaps shut from which its mouth counts as a bite.
constexpr float kSnapWarning = 0.45f;
// How high above a shut oyster the bot waits for it to open.
constexpr float kHover = 1.4f;

Counter::BonusStageType TypeOf(const CounterAttackMode& c) { return c.bonusStageType(); }

}  // namespace

float AutoPilot::FishWeight(FishSize fish, FishSize player) const {
    if (_goal.anyFishCounts) return 1.f;
    static constexpr std::array<float, 4> base{1.f, 2.f, 2.2f, 8.f};
    const int i = std::clamp(static_cast<int>(fish), 0, 3);
    // On a goal of starfish or pearls a fish is only a meal on the way.
    const float scale = _goal.starfishWeight >= kGoalPickup || _goal.pearlWeight >= kGoalPickup ? 0.5f : 1.f;
    return scale * base[static_cast<std::size_t>(i)] / (fish == player ? 1.f : 2.f);
}

void AutoPilot::ObserveGoals() {
    _goal = Goal{};
    using Type = Counter::BonusStageType;
    const auto byType = [this](Type type) {
        if (type == Type::EatFish) _goal.anyFishCounts = true;
        if (type == Type::EataStarFish) _goal.starfishWeight = kGoalPickup;
        if (type == Type::EatPearl) _goal.pearlWeight = kGoalPickup;
    };
    if (const Counter* counter = _world.FindObjectOfType<Counter>()) byType(counter->bonusStageType());
    if (const CounterAttackMode* clock = _world.FindObjectOfType<CounterAttackMode>()) {
        if (TypeOf(*clock) == Type::AttackModeStage)
            _goal.starfishWeight = clock->startTimer() < kLowClock ? 2.f * kGoalPickup : 1.f;
        else
            byType(TypeOf(*clock));
    }

    const double now = engine::Time::time();
    const std::uint64_t frame = static_cast<std::uint64_t>(engine::Time::frameCount());
    const float dt = std::max(engine::Time::deltaTime(), 1e-5f);

    // Oysters: when each opened, to know how soon it may snap. It stays open at least half its shortest
    // shut time (a setting of the oyster, read as the driver reads it).
    static const engine::ClassInfo* oysterInfo = [] {
        auto info = engine::TypeRegistry::Find("PearlController");
        return info ? *info : nullptr;
    }();
    for (PearlController* o : _world.FindObjectsOfType<PearlController>()) {
        const bool known = _oysters.contains(o);
        Oyster& w = _oysters[o];
        if (!known && oysterInfo)
            if (auto least = oysterInfo->GetMember(*o, "_timeToOpenMin"); least && least->is_number())
                w.leastOpen = 0.5f * least->get<float>();
        w.position = Xy(o->transform().position());
        if (auto* c = o->gameObject().GetComponent<engine::CircleCollider2D>()) {
            const glm::vec3 s = o->transform().lossyScale();
            w.biteRadius = c->radius * std::max(std::abs(s.x), std::abs(s.y));
            w.position += c->offset * glm::vec2(s.x, s.y);
        }
        const bool open = o->IsOpen();
        const bool biting = o->IsBiting();
        if (w.frame != 0 && open && !w.open) w.openSince = now;
        if ((w.frame == 0 && !open) || (w.biting && !biting)) w.shutSince = now;
        // First seen open: since when is unknown, so it may snap at any moment.
        if (w.frame == 0 && open) w.openSince = now - w.leastOpen;
        w.open = open;
        w.biting = biting;
        w.frame = frame;
    }
    std::erase_if(_oysters, [frame](const auto& kv) { return kv.second.frame != frame; });

    // Starfish and pearls that count.
    std::map<const Item*, Track> tracks;
    _pickups.clear();
    for (Item* item : _world.FindObjectsOfType<Item>()) {
        if (item->IsGet || !item->gameObject().activeInHierarchy()) continue;
        const ItemType type = item->TypeOfItem();
        const float goalWeight = type == ItemType::StarFish ? _goal.starfishWeight
                                 : type == ItemType::Pearl  ? _goal.pearlWeight
                                                            : 0.f;
        const float weight = std::max(goalWeight, PrizeWeight(*item));
        if (weight <= 0.f) continue;
        Pickup k;
        k.item = item;
        k.position = Xy(item->transform().position());
        k.weight = weight;
        if (auto it = _pickupTracks.find(item); it != _pickupTracks.end() && it->second.frame + 1 == frame) {
            const glm::vec2 observed = (k.position - it->second.position) / dt;
            if (glm::length(observed) < 20.f) k.velocity = glm::mix(it->second.velocity, observed, 0.3f);
        }
        tracks[item] = {k.position, k.velocity, frame};
        // A pearl in an oyster goes when the shell shuts.
        for (const auto& [oyster, w] : _oysters) {
            if (oyster->CurrentItem() != &item->gameObject()) continue;
            k.takeableFor = w.open ? std::max(0.f, w.leastOpen - static_cast<float>(now - w.openSince)) : 0.f;
        }
        _pickups.push_back(k);
    }
    _pickupTracks = std::move(tracks);
}

std::optional<glm::vec2> AutoPilot::GoalWaitPoint() const {
    if (_goal.pearlWeight < kGoalPickup) return std::nullopt;
    const Oyster* next = nullptr;
    for (const auto& [oyster, w] : _oysters)
        if (!w.open && (!next || w.shutSince < next->shutSince)) next = &w;
    if (!next) return std::nullopt;
    return next->position + glm::vec2(0.f, kHover);
}

void AutoPilot::AddOysterDangers(std::vector<Danger>& dangers, float bodyRadius) const {
    const double now = engine::Time::time();
    for (const auto& [oyster, w] : _oysters) {
        bool snapping = w.biting;
        if (w.open) {
            snapping = snapping || w.leastOpen - static_cast<float>(now - w.openSince) < kSnapWarning;
        }
        if (snapping)
            dangers.push_back({w.position, glm::vec2(0.f), w.biteRadius + bodyRadius + 0.25f, 0.5f, w.biting,
                               FishSize::Monster, 0.25f});
    }
}

}  // namespace game
