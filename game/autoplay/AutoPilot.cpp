#include "game/autoplay/AutoPilot.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <string_view>
#include <vector>

#include <glm/geometric.hpp>
#include <glm/vec3.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/input/ScriptedInput.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/time/Time.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UICamera.h"
#include "engine/ui/UIWidget.h"
#include "game/player/PlayerController.h"
#include "game/sea/Fish.h"
#include "game/sea/FishEatArea.h"
#include "game/sea/FishSafeArea.h"
#include "game/stage/GameManager.h"

namespace game {

namespace {

constexpr float kTiny = 1e-5f;

glm::vec2 Xy(glm::vec3 v) { return {v.x, v.y}; }

glm::vec2 Unit(glm::vec2 v) {
    const float l = glm::length(v);
    return l > kTiny ? v / l : glm::vec2(0.f);
}

int SizeIndex(FishSize s) { return static_cast<int>(s); }

// How far the dash carries the fish at each size.
float DashReach(FishSize s) {
    if (s == FishSize::Normal) return 5.5f;
    if (s == FishSize::Big) return 6.f;
    return 4.5f;
}

float MaxScale(const engine::Transform& t) {
    const glm::vec3 s = t.lossyScale();
    return std::max(std::abs(s.x), std::abs(s.y));
}

// How near an equal or bigger player may come to a puffer before it puffs up (the detection circle of
// its safe area), or 0 for a fish that does not puff.
float PufferReach(const Fish& fish) {
    for (FishSafeArea* area : fish.gameObject().GetComponentsInChildren<FishSafeArea>(true)) {
        if (area->fishReact != FishSafeArea::Reaction::Defense) continue;
        if (auto* c = area->gameObject().GetComponent<engine::CircleCollider2D>())
            return c->radius * MaxScale(area->transform());
        return 1.5f;
    }
    return 0.f;
}

float Cross(glm::vec2 a, glm::vec2 b) { return a.x * b.y - a.y * b.x; }

}  // namespace

AutoPilot::AutoPilot(engine::World& world, engine::ScriptedInput& input) : AutoPilot(world, input, Handicap{}) {}

AutoPilot::AutoPilot(engine::World& world, engine::ScriptedInput& input, Handicap handicap)
    : _world(world), _input(input), _handicap(handicap), _handicapRandom(handicap.seed) {
    _hook = _world.AddHook(engine::FramePhase::Late, [this] { Tick(); });
}

AutoPilot::~AutoPilot() {
    _world.RemoveHook(_hook);
    _input.ReleaseAll();
}

// ---- the frame ------------------------------------------------------------------------------------

void AutoPilot::Tick() {
    if (engine::Time::timeScale() <= 0.f) {
        HandleFrozenGame();
        return;
    }
    _frozenFrames = 0;
    GameManager* gm = GameManager::Instance();
    PlayerController* player = _world.FindObjectOfType<PlayerController>();
    engine::Camera* camera = engine::Camera::main();
    if (!gm || !player || !camera || gm->IsGameEnd || player->IsDead() || !player->ShouldUpdate()) {
        // A press made now would not start a swipe; the next one, once the fish obeys, will.
        Lift();
        _tap = TapStep::None;
        _havePlayerPos = false;
        return;
    }
    Observe(*player);
    ObserveGoals();
    ObserveSea();
    if (_handicap.any()) Perceive(*camera);
    Plan plan = Decide(*player, *gm);
    _prey = plan.prey;
    _pickup = plan.pickup;
    if (glm::length(plan.heading) > 0.5f) _lastHeading = plan.heading;
    // The heading meant is remembered; the one swum is off it.
    if (_handicap.aimErrorDegrees > 0.f) plan.heading = Misaim(plan.heading);

    if (DriveItemButton(plan.use)) return;
    if (DriveDoubleTap(*player, plan)) return;
    if (player->ControlType == ControlType::JoySticks)
        DriveJoystick(*player, *camera, plan);
    else
        DriveSwipe(*player, *camera, plan);

    // The dash goes where the swim target is: not while a new press puts the target back on the fish
    // (it would go the way the fish faces).
    const bool steady = _down && _lastPressTime < engine::Time::time();
    if (plan.dash && !player->IsDashing && steady) {
        _input.KeyPress(engine::Key::Space);
        ++_stats.dashes;
    }
}

void AutoPilot::Observe(const PlayerController& player) {
    const std::uint64_t frame = static_cast<std::uint64_t>(engine::Time::frameCount());
    const float dt = std::max(engine::Time::deltaTime(), kTiny);
    std::map<const Fish*, Track> tracks;
    _seen.clear();
    for (Fish* f : _world.FindObjectsOfType<Fish>()) {
        if (f->IsDead() || !f->gameObject().activeInHierarchy()) continue;
        Seen s;
        s.fish = f;
        s.position = Xy(f->transform().position());
        s.size = f->SizeOfFish();
        s.poisonous = f->IsPoistion();
        s.puffedUp = f->IsOnDefenseState;
        // Each frame a wandering fish covers only a share of the step its velocity gives.
        glm::vec2 velocity = f->DirectionMove() * Fish::MoveSmoothing;
        if (auto it = _tracks.find(f); it != _tracks.end() && it->second.frame + 1 == frame) {
            const glm::vec2 observed = (s.position - it->second.position) / dt;
            // A jump means another fish now lives at this address: trust the model instead.
            if (glm::length(observed) < 40.f) velocity = glm::mix(it->second.velocity, observed, 0.3f);
        }
        s.velocity = velocity;
        tracks[f] = {s.position, velocity, frame};
        if (auto* r = f->gameObject().GetComponent<engine::SpriteRenderer>()) {
            const glm::vec3 e = r->bounds().extents();
            s.radius = std::max(0.25f, 0.8f * std::max(e.x, e.y));
        } else {
            s.radius = 0.5f + 0.4f * static_cast<float>(SizeIndex(s.size));
        }
        // The mouth bites, not the body: where the fish's eat area is, and how far it sits from the body.
        if (auto* eat = f->gameObject().GetComponentInChildren<FishEatArea>()) {
            s.mouth = Xy(eat->transform().position());
            if (auto* c = eat->gameObject().GetComponent<engine::CircleCollider2D>())
                s.mouthRadius = c->radius * MaxScale(eat->transform());
        } else {
            s.mouth = s.position + glm::vec2(f->transform().localScale().x > 0.f ? s.radius : -s.radius, 0.f);
        }
        _seen.push_back(s);
    }
    // Puffers are known by their safe area; look once per fish.
    for (Seen& s : _seen) {
        auto it = _puffers.find(s.fish);
        if (it == _puffers.end()) it = _puffers.emplace(s.fish, PufferReach(*s.fish)).first;
        s.pufferReach = it->second;
        s.puffer = s.pufferReach > 0.f;
    }
    std::erase_if(_puffers, [&](const auto& kv) { return !tracks.contains(kv.first); });
    _tracks = std::move(tracks);

    // Poison inverts the controls: the fish then swims away from its target, and dashes backwards. The
    // poison bar over the fish says so (read as the driver reads the fish's speed factor); without it,
    // watch which way the fish goes.
    const glm::vec2 p = Xy(player.transform().position());
    static const engine::ClassInfo* playerInfo = [] {
        auto info = engine::TypeRegistry::Find("PlayerController");
        return info ? *info : nullptr;
    }();
    engine::Result<nlohmann::json> factor = engine::Fail("no player type");
    if (playerInfo) factor = playerInfo->GetMember(player, "_factorSpeed");
    if (factor && factor->is_number()) {
        _speedFactor = factor->get<float>();
        _steerSign = _speedFactor < 0.f ? -1.f : 1.f;
        _steerVotes = 0;
    } else if (_havePlayerPos && !player.IsDashing && glm::length(_lastTargetDir) > 0.5f) {
        const glm::vec2 moved = p - _lastPlayerPos;
        if (glm::length(moved) > 0.01f) {
            const float vote = glm::dot(moved, _lastTargetDir) >= 0.f ? 1.f : -1.f;
            _steerVotes = vote == _steerSign ? 0 : _steerVotes + 1;
            if (_steerVotes >= 3) {
                _steerSign = vote;
                _steerVotes = 0;
            }
        }
    }
    _lastPlayerPos = p;
    _lastTargetDir = Xy(player.DesiredPlayerPosition) - p;
    _havePlayerPos = true;
    _experienceFactor = player.GetFactorExperienceByStage();
    _shielded = player.PlayerLive >= 2;
}

AutoPilot::Plan AutoPilot::Decide(const PlayerController& player, const GameManager& gm) const {
    Plan plan;
    const glm::vec2 p = Xy(player.transform().position());
    const FishSize mySize = player.SizeOfFish();
    const glm::vec2 half = Xy(player.SizeOffset) * 0.5f;
    const float speed = std::max(1.f, 3.f * player.MoveSpeed * 0.339f);
    const glm::vec2 margin = half * player.SizeOffsetFactor;
    // What a mouth has to touch to bite: the body's collider.
    float bodyRadius = std::max(0.2f, 0.4f * std::min(half.x, half.y));
    if (auto* c = player.gameObject().GetComponent<engine::CircleCollider2D>())
        bodyRadius = c->radius * MaxScale(player.transform());
    glm::vec2 lo{gm.LimitHorizontal.x + margin.x, gm.LimitVertical.x + margin.y};
    glm::vec2 hi{gm.LimitHorizontal.y - margin.x, gm.LimitVertical.y - margin.y};
    lo = glm::min(lo, hi);

    // ---- dangers: the mouths of bigger fish and monsters, puffers ----
    std::vector<Danger> dangers;
    for (const Seen& s : _seen) {
        const int diff = SizeIndex(s.size) - SizeIndex(mySize);
        if (diff > 0) {
            const float reach = bodyRadius + s.mouthRadius;
            dangers.push_back(
                {s.mouth, s.velocity, reach + 0.35f, 0.7f + 0.3f * static_cast<float>(diff), true, s.size, 0.35f});
            // A course change turns the fish round and puts its mouth on the other side of its body.
            const glm::vec2 back = 2.f * s.position - s.mouth;
            dangers.push_back({back, s.velocity, reach + 0.15f, 0.3f, false, s.size, 0.15f});
        } else if (s.puffer) {
            // An equal or bigger player near a puffer makes it puff; then its spines push the fish away.
            const float r = s.puffedUp ? 0.6f * s.pufferReach + 0.3f : s.pufferReach;
            dangers.push_back({s.position, s.velocity, r + bodyRadius, 0.4f, false, s.size});
        }
    }
    AddOysterDangers(dangers, bodyRadius);
    AddItemDangers(dangers, bodyRadius);
    // Room left to the nearest of `list` at `pos`, `t` seconds from now (negative: inside its core).
    const auto clearanceAmong = [](const std::vector<Danger>& list, glm::vec2 pos, float t) {
        float best = std::numeric_limits<float>::max();
        for (const Danger& d : list) {
            const float gap = glm::length(pos - (d.position + d.velocity * t)) - d.core;
            best = std::min(best, gap / d.soft);
        }
        return best;
    };
    const auto clearance = [&](glm::vec2 pos, float t) { return clearanceAmong(dangers, pos, t); };

    // ---- prey ----
    const glm::vec2 facing{player.transform().localScale().x > 0.f ? -1.f : 1.f, 0.f};
    const float mouth = std::max(0.2f, half.x * 0.7f);
    float best = std::numeric_limits<float>::max();
    bool anyClean = false;
    for (const Seen& s : _seen)
        if (SizeIndex(s.size) <= SizeIndex(mySize) && !s.puffedUp && !s.poisonous && !s.puffer) anyClean = true;
    for (const Seen& s : _seen) {
        if (SizeIndex(s.size) > SizeIndex(mySize) || s.puffedUp) continue;
        if (anyClean && (s.poisonous || s.puffer)) continue;
        // Put the mouth on the prey: the body goes a little past it on the side the fish comes from.
        const float side = s.position.x >= p.x ? -1.f : 1.f;
        const float tReach = glm::length(s.position - p) / speed;
        glm::vec2 aim = s.position + s.velocity * std::min(tReach, 1.5f) + glm::vec2(side * mouth, 0.f);
        const glm::vec2 clamped = glm::clamp(aim, lo, hi);
        const float outside = glm::length(aim - clamped);
        aim = clamped;
        float cost = (glm::length(aim - p) / speed) / std::sqrt(FishWeight(s.size, mySize));
        if (outside > mouth + s.radius) cost += 1.f + outside;  // the mouth cannot get there yet
        const float room = clearance(aim, tReach);
        if (room < 0.5f) cost += 6.f + (0.5f - room) * 4.f;  // predators about it: not worth the risk
        if (s.fish == _prey) cost *= 0.8f;  // keep to the chosen prey unless another is clearly better
        if (cost < best) {
            best = cost;
            plan.prey = s.fish;
            plan.aim = aim;
        }
    }
    // What the goal counts: starfish and pearls, weighed against the best meal.
    for (const Pickup& k : _pickups) {
        const float side = k.position.x >= p.x ? -1.f : 1.f;
        const float tReach = glm::length(k.position - p) / speed;
        // Too late to take before it is gone (with a moment to get out of the oyster's mouth).
        if (tReach + 0.3f > k.takeableFor) continue;
        glm::vec2 aim = k.position + k.velocity * std::min(tReach, 1.5f) + glm::vec2(side * mouth * 0.6f, 0.f);
        const glm::vec2 clamped = glm::clamp(aim, lo, hi);
        const float outside = glm::length(aim - clamped);
        aim = clamped;
        float cost = tReach / std::sqrt(k.weight);
        if (outside > mouth + 0.4f) cost += 1.f + outside;
        const float room = clearance(aim, tReach);
        if (room < 0.5f) cost += 6.f + (0.5f - room) * 4.f;
        if (k.item == _pickup) cost *= 0.8f;
        if (cost < best) {
            best = cost;
            plan.prey = nullptr;
            plan.pickup = k.item;
            plan.aim = aim;
        }
    }
    // Nothing to eat in reach: wait in the middle of the play area, where fish come back to.
    const bool chasing = plan.prey || plan.pickup;
    const std::optional<glm::vec2> wait = chasing ? std::nullopt : GoalWaitPoint();
    const glm::vec2 goal = chasing ? plan.aim : wait ? glm::clamp(*wait, lo, hi) : (lo + hi) * 0.5f;
    const glm::vec2 toGoal = goal - p;
    const float goalDist = glm::length(toGoal);

    // ---- the heading: the best of a fan of directions, each swum for a moment against the dangers ----
    constexpr int kDirections = 32;
    constexpr std::array<float, 5> kTimes{0.1f, 0.25f, 0.4f, 0.6f, 0.8f};
    const float reach = DashReach(mySize) * std::max(1.f, std::abs(_speedFactor));
    // The fan and the dash only look at what lies within a second of swimming and at most a dash and a
    // third, and a room of 10 or more counts as 10: dangers that stay that far from every point they try
    // cannot change a choice, so they are left out of those (many) looks.
    constexpr float kRoomCap = 10.f, kLookAhead = 0.8f;
    const float offside = glm::length(glm::clamp(p, lo, hi) - p);  // clamped points may lie that much farther
    const float tried = std::max(speed * kTimes.back(), reach * 1.3f) + offside;
    std::vector<Danger> near;
    for (const Danger& d : dangers) {
        const float closest = glm::length(d.position - p) - glm::length(d.velocity) * kLookAhead - tried - d.core;
        if (closest / d.soft < kRoomCap) near.push_back(d);
    }
    const auto nearClearance = [&](glm::vec2 pos, float t) { return clearanceAmong(near, pos, t); };
    const glm::vec2 goalDir = Unit(toGoal);
    float bestScore = -std::numeric_limits<float>::max();
    glm::vec2 bestDir{0.f};
    float bestRoom = 0.f;
    const float nowRoom = dangers.empty() ? 10.f : clearance(p, 0.f);
    // Whether some heading swum at full speed keeps out of every bite, mine and shell for a moment.
    bool escapable = near.empty();
    float bestTouch = 10.f;
    for (int k = 0; k < kDirections; ++k) {
        const float a = 6.2831853f * static_cast<float>(k) / kDirections;
        const glm::vec2 dir{std::cos(a), std::sin(a)};
        float room = 10.f;
        float touch = 10.f;  // least gap to a lethal touch along the way (negative: it touches)
        glm::vec2 end = p;
        for (float t : kTimes) {
            end = glm::clamp(p + dir * speed * std::min(t, goalDist / speed + 0.05f), lo, hi);
            if (near.empty()) continue;
            room = std::min(room, nearClearance(end, t));
            if (t <= RescueHorizon) {
                touch = std::min(touch, LethalGap(near, end, t));
                escapable = escapable || LethalGap(near, glm::clamp(p + dir * speed * t, lo, hi), t) >= 0.f;
            }
        }
        float score = glm::dot(dir, goalDir) + 0.15f * glm::dot(dir, _lastHeading);
        // Progress that the walls allow.
        score += 0.3f * (glm::length(end - p) / (speed * kTimes.back()));
        if (room < 1.f) score -= (1.f - room) * 2.5f;
        // A heading that touches a mouth, a mine or a shell loses to any that does not.
        if (touch < 0.f) score -= 6.f - touch;
        if (score > bestScore) {
            bestScore = score;
            bestDir = dir;
            bestRoom = room;
            bestTouch = touch;
        }
    }
    // Nothing to eat and nothing near: rest in the middle.
    if (goalDist < 0.3f && !chasing && nowRoom > 2.f) bestDir = glm::vec2(0.f);
    plan.heading = bestDir;
    plan.threatCloseness = std::clamp(1.f - nowRoom, 0.f, 1.f);

    // ---- the item buttons: when no heading keeps out of a bite, a mine or a shell ----
    if (!escapable && bestTouch < 0.f) {
        float edibleInView = 0.f;
        for (const Seen& s : _seen)
            if (SizeIndex(s.size) <= SizeIndex(mySize) && s.fish->IsVisible())
                edibleInView += player.GetExperienceByFish(s.size);
        plan.use = RescueButton(player, near, bestDir, speed, edibleInView);
    }

    // ---- dash: to catch prey along a clear run, or to escape ----
    const glm::vec2 toTarget = Unit(Xy(player.DesiredPlayerPosition) - p) * _steerSign;
    const auto dashRoom = [&](glm::vec2 dir) {
        float room = 10.f;
        // The dash cannot be steered, and the fish swims on the same way after it. It goes where the swim
        // target is when the game reads the key, which this frame's finger move still turns a little: an
        // escape that may run through a mouth, a mine or a shell on the way is no escape.
        const glm::vec2 side{-dir.y, dir.x};
        for (float f : {0.25f, 0.5f, 0.75f, 1.f, 1.3f}) {
            const glm::vec2 at = glm::clamp(p + dir * reach * f, lo, hi);
            if (near.empty()) continue;
            const float t = 0.3f * std::min(f, 1.f) + 0.2f;
            room = std::min(room, nearClearance(at, t));
            const glm::vec2 spread = side * (reach * f * 0.27f);
            for (const glm::vec2 q : {at, glm::clamp(at + spread, lo, hi), glm::clamp(at - spread, lo, hi)})
                if (LethalGap(near, q, t) < 0.15f) return -10.f;
        }
        return room;
    };
    if (glm::dot(toTarget, bestDir) > 0.97f && glm::length(bestDir) > 0.5f) {
        if (chasing && goalDist > 1.f && glm::dot(bestDir, goalDir) > 0.9f && dashRoom(toTarget) > 1.2f)
            plan.dash = true;
        else if (nowRoom < 0.5f && bestRoom > nowRoom && dashRoom(toTarget) > nowRoom)
            plan.dash = true;  // a dash out of reach
    }

    // ---- inhale: several edible fish in front, nothing dangerous near ----
    if (player.PlayerIndex() != 1 && player.CountAbilityTime / PlayerController::AbilityTime >= InhaleCharge &&
        nowRoom > 1.5f) {
        int crowd = 0;
        bool unsafe = false;
        for (const Seen& s : _seen) {
            const glm::vec2 d = s.position - p;
            const float dist = glm::length(d);
            if (dist > 4.5f) continue;
            const bool edible = SizeIndex(s.size) <= SizeIndex(mySize) && !s.puffer && !s.puffedUp;
            if (!edible || s.poisonous) {
                unsafe = true;
                continue;
            }
            if (glm::dot(d, facing) > 0.f && std::abs(Cross(facing, d)) < 2.f) ++crowd;
        }
        plan.inhale = !unsafe && crowd >= InhaleCrowd;
    }
    return plan;
}

// ---- swipes ---------------------------------------------------------------------------------------

void AutoPilot::DriveSwipe(const PlayerController& player, const engine::Camera& camera, const Plan& plan) {
    const glm::vec2 p = Xy(player.transform().position());
    const glm::vec3 s0 = camera.WorldToScreenPoint(player.transform().position());
    const glm::vec3 s1 = camera.WorldToScreenPoint(player.transform().position() + glm::vec3(1.f, 1.f, 0.f));
    const glm::vec2 ppu{std::max(1.f, s1.x - s0.x), std::max(1.f, s1.y - s0.y)};
    const glm::vec2 screenDir = Unit(plan.heading * ppu);

    if (!_down) {
        if (CanPress(player)) Press(PressPoint(screenDir), player);
        return;
    }
    // Finger travel during a dash would reach the fish all at once when it ends: hold still.
    if (player.IsDashing) return;

    const glm::vec2 target = Xy(player.DesiredPlayerPosition);
    // With inverted controls the fish swims away from its target, so the target goes behind it.
    const glm::vec2 wanted = glm::length(plan.heading) > kTiny ? p + plan.heading * (Lead * _steerSign) : p;
    const glm::vec2 change = wanted - target;
    const float need = glm::length(change);

    // A finger held still with the fish not answering: the press was not taken as a swipe. Press again.
    if (glm::length(target - p) < 0.05f && glm::length(plan.heading) > kTiny) {
        if (++_idleFrames > 20) {
            _idleFrames = 0;
            Lift();
            return;
        }
    } else {
        _idleFrames = 0;
    }
    if (need < 0.02f) return;

    const glm::vec2 u = change / need;
    float travel = std::min(need, 3.f) / 6.f;
    // A move against the game's reference headings turns the fish and pulls its target in: worth it for a
    // real turn, not for a small correction.
    if (travel > QuietTravel) {
        const bool reversesX = _lastX * u.x < 0.f && std::abs(plan.heading.x) < 0.3f;
        const bool reversesY = _lastY * u.y < 0.f && std::abs(plan.heading.y) < 0.3f;
        if (reversesX || reversesY) travel = QuietTravel;
    }
    const glm::vec2 world = u * travel;
    if (travel > 0.039f) {
        if (_lastX * world.x < 0.f) _lastX = world.x;
        if (_lastY * world.y < 0.f) _lastY = world.y;
    }
    const glm::vec2 next = _pointer + world * ppu;
    if (!InsideScreen(next)) {
        // Out of room: lift; the next frames press again with room to drag.
        Lift();
        return;
    }
    _pointer = next;
    _input.PointerMove(next.x, next.y);
}

void AutoPilot::DriveJoystick(const PlayerController& player, const engine::Camera&, const Plan& plan) {
    const float radius = 0.12f * static_cast<float>(engine::Screen::height());
    if (!_down) {
        if (CanPress(player)) {
            Press(PressPoint({0.f, 0.f}), player);
            _pressPoint = _pointer;
        }
        return;
    }
    glm::vec2 next = _pressPoint + Unit(plan.heading) * radius;
    if (!InsideScreen(next)) next = glm::clamp(next, glm::vec2(EdgeMargin), glm::vec2(engine::Screen::width(), engine::Screen::height()) - EdgeMargin);
    if (glm::length(next - _pointer) > 0.5f) {
        _pointer = next;
        _input.PointerMove(next.x, next.y);
    }
}

bool AutoPilot::DriveDoubleTap(const PlayerController& player, const Plan& plan) {
    if (_tap == TapStep::None) {
        if (!plan.inhale || player.IsTapping || !CanPress(player)) return false;
        _tap = TapStep::Lift;
    }
    switch (_tap) {
        case TapStep::Lift:
            if (_down) {
                Lift();
                _tap = TapStep::FirstDown;
                return true;
            }
            [[fallthrough]];
        case TapStep::FirstDown:
            if (player.IsTapping) {
                _tap = TapStep::None;  // a press of ours is still in the window: try another time
                return false;
            }
            Press(PressPoint({0.f, 0.f}), player);
            _tap = TapStep::FirstUp;
            return true;
        case TapStep::FirstUp:
            Lift();
            _tap = TapStep::SecondDown;
            return true;
        case TapStep::SecondDown:
            // The second press inside the window asks for the ability, and stays down as a new swipe.
            _input.PointerDown(_pointer.x, _pointer.y);
            _down = true;
            _lastPressTime = engine::Time::time();
            _lastX = -player.transform().localScale().x;
            _lastY = 1.f;
            _pressPoint = _pointer;
            ++_stats.presses;
            ++_stats.inhales;
            _tap = TapStep::None;
            return true;
        case TapStep::None:
            break;
    }
    return false;
}

// ---- a frozen game: the tutorial ------------------------------------------------------------------

void AutoPilot::HandleFrozenGame() {
    Lift();
    _tap = TapStep::None;
    // A tap, then time for the button to answer before the next try.
    if (_frozenFrames++ % 30 != 0) return;
    engine::UICamera* ui = engine::UICamera::current();
    if (!ui) return;
    // The buttons that let a frozen game run again: the first start's question over everything (the
    // autopilot says no: it keeps no record of play on anyone's behalf), then the tutorial's close and
    // the pause panel's resume.
    const std::vector<engine::UIButton*> buttons = _world.FindObjectsOfType<engine::UIButton>();
    auto calls = [](const engine::UIButton& b, std::initializer_list<std::string_view> methods) {
        return std::any_of(b.onClick.begin(), b.onClick.end(), [&](const engine::EventDelegate& d) {
            return std::find(methods.begin(), methods.end(), d.method) != methods.end();
        });
    };
    const bool asked = std::any_of(buttons.begin(), buttons.end(), [&](const engine::UIButton* b) {
        return b->isActiveAndEnabled() && b->isEnabled() && calls(*b, {"DeclineTouched"});
    });
    for (engine::UIButton* b : buttons) {
        if (!b->isActiveAndEnabled() || !b->isEnabled()) continue;
        if (!(asked ? calls(*b, {"DeclineTouched"}) : calls(*b, {"CloseTutorial", "ResumeTouched"}))) continue;
        auto* w = b->gameObject().GetComponent<engine::UIWidget>();
        if (!w) continue;
        glm::vec3 centre{0.f};
        for (const glm::vec3& c : w->worldCorners()) centre += c * 0.25f;
        const glm::vec3 screen = ui->UIToScreen(ui->InterfaceWorldToUI(centre));
        _input.Click(screen.x, screen.y);
        _pointer = {screen.x, screen.y};
        ++_stats.taps;
        return;
    }
}

// ---- the pointer ----------------------------------------------------------------------------------

bool AutoPilot::CanPress(const PlayerController& player) const {
    return !player.IsTapping && engine::Time::time() - _lastPressTime >= PressGap;
}

void AutoPilot::Press(glm::vec2 at, const PlayerController& player) {
    _input.PointerDown(at.x, at.y);
    _pointer = at;
    _down = true;
    _lastPressTime = engine::Time::time();
    // The game's reference headings at the start of a swipe.
    _lastX = -player.transform().localScale().x;
    _lastY = 1.f;
    _idleFrames = 0;
    ++_stats.presses;
}

void AutoPilot::Lift() {
    if (!_down) return;
    _input.PointerUp(_pointer.x, _pointer.y);
    _down = false;
}

bool AutoPilot::InsideScreen(glm::vec2 s) const {
    const float w = static_cast<float>(engine::Screen::width());
    const float h = static_cast<float>(engine::Screen::height());
    return s.x >= EdgeMargin && s.x <= w - EdgeMargin && s.y >= EdgeMargin && s.y <= h - EdgeMargin;
}

bool AutoPilot::OnWidget(glm::vec2 screen) const {
    const engine::UICamera* ui = engine::UICamera::current();
    return ui && static_cast<bool>(ui->Raycast(screen));
}

glm::vec2 AutoPilot::PressPoint(glm::vec2 screenDir) const {
    const float w = static_cast<float>(engine::Screen::width());
    const float h = static_cast<float>(engine::Screen::height());
    const glm::vec2 lo{EdgeMargin * 2.f, EdgeMargin * 2.f};
    const glm::vec2 hi{w - EdgeMargin * 2.f, TouchableHeight * h - EdgeMargin * 2.f};
    const glm::vec2 centre = (lo + hi) * 0.5f;
    // Start on the far side of the touchable area so the drag has the whole screen ahead of it.
    const glm::vec2 first = glm::clamp(centre - screenDir * (0.4f * std::min(hi.x - lo.x, hi.y - lo.y)), lo, hi);
    if (!OnWidget(first)) return first;
    // Something of the interface is there: the nearest free point of a coarse grid.
    glm::vec2 bestPoint = first;
    float bestDist = std::numeric_limits<float>::max();
    for (int i = 0; i <= 8; ++i) {
        for (int j = 0; j <= 6; ++j) {
            const glm::vec2 q{lo.x + (hi.x - lo.x) * static_cast<float>(i) / 8.f,
                              lo.y + (hi.y - lo.y) * static_cast<float>(j) / 6.f};
            const float d = glm::length(q - first);
            if (d < bestDist && !OnWidget(q)) {
                bestDist = d;
                bestPoint = q;
            }
        }
    }
    return bestPoint;
}

}  // namespace game
