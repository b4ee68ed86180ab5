// The autopilot's handicaps: a person's view of the sea (a reaction time late, the screen's part only,
// with a short memory of what swam off it) and a person's aim (a heading that wanders off the one meant).
#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/vec3.hpp>

#include "engine/render/Camera.h"
#include "engine/time/Time.h"
#include "game/autoplay/AutoPilot.h"

namespace game {

namespace {

// A sliver beyond the screen's edges still counts as seen: half a fish peeks in.
constexpr float kEdgeSlack = 0.02f;

bool OnScreen(const engine::Camera& camera, glm::vec2 at) {
    const glm::vec3 v = camera.WorldToViewportPoint({at.x, at.y, 0.f});
    return v.x >= -kEdgeSlack && v.x <= 1.f + kEdgeSlack && v.y >= -kEdgeSlack && v.y <= 1.f + kEdgeSlack;
}

}  // namespace

AutoPilot::Handicap AutoPilot::Handicap::Person(std::uint64_t seed) {
    Handicap h;
    h.reactionSeconds = 0.25f;
    h.aimErrorDegrees = 14.f;
    h.seesOffScreen = false;
    h.seed = seed;
    return h;
}

void AutoPilot::Perceive(const engine::Camera& camera) {
    const double now = engine::Time::time();
    const auto frame = static_cast<std::uint64_t>(engine::Time::frameCount());
    Snapshot snap;
    snap.time = now;
    if (_handicap.seesOffScreen) {
        snap.seen = _seen;
        snap.pickups = _pickups;
    } else {
        for (const Seen& s : _seen) {
            auto [it, added] = _sightings.try_emplace(s.fish);
            Sighting& w = it->second;
            if (added) w.firstSeen = now;
            w.frame = frame;
            if (OnScreen(camera, s.position)) {
                w.seen = s;
                w.lastOnScreen = now;
                snap.seen.push_back(s);
            } else if (s.size == FishSize::Monster && now - w.firstSeen < _handicap.monsterNoticeSeconds) {
                // It came in behind its warning mark and its sound: known for a moment, wherever it is.
                w.seen = s;
                snap.seen.push_back(s);
            } else if (now - w.lastOnScreen < _handicap.memorySeconds) {
                // Gone off screen: guessed where it was heading.
                Seen guess = w.seen;
                const glm::vec2 moved = guess.velocity * static_cast<float>(now - w.lastOnScreen);
                guess.position += moved;
                guess.mouth += moved;
                snap.seen.push_back(guess);
            }
        }
        std::erase_if(_sightings, [frame](const auto& kv) { return kv.second.frame != frame; });
        for (const Pickup& k : _pickups)
            if (OnScreen(camera, k.position)) snap.pickups.push_back(k);
    }
    _history.push_back(std::move(snap));
    // Decide on the newest sea at least a reaction time old (the oldest there is, at first).
    while (_history.size() > 1 && _history[1].time <= now - _handicap.reactionSeconds) _history.pop_front();
    _seen = _history.front().seen;
    _pickups = _history.front().pickups;
}

glm::vec2 AutoPilot::Misaim(glm::vec2 heading) {
    // The error drifts: it keeps most of itself from frame to frame and renews over aimDriftSeconds.
    const float dt = std::max(engine::Time::deltaTime(), 1e-4f);
    const float keep = std::exp(-dt / std::max(_handicap.aimDriftSeconds, 1e-3f));
    const float sigma = _handicap.aimErrorDegrees * 3.14159265f / 180.f;
    std::normal_distribution<float> draw(0.f, 1.f);
    _aimError = _aimError * keep + sigma * std::sqrt(1.f - keep * keep) * draw(_handicapRandom);
    if (glm::length(heading) < 0.5f) return heading;
    const float c = std::cos(_aimError), s = std::sin(_aimError);
    return {heading.x * c - heading.y * s, heading.x * s + heading.y * c};
}

}  // namespace game
