// The autopilot's view of the sea's dangers and prizes that are not fish: mines and jellyfish to keep
// clear of, pearls, bubbles and starfish to take, and the HUD's shield and fury buttons for the moment
// nothing else saves the fish.
#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/input/ScriptedInput.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/render/Camera.h"
#include "engine/time/Time.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UICamera.h"
#include "engine/ui/UIWidget.h"
#include "game/autoplay/AutoPilot.h"
#include "game/player/PlayerController.h"
#include "game/sea/Fish.h"
#include "game/sea/Item.h"

namespace game {

namespace {

glm::vec2 Xy(glm::vec3 v) { return {v.x, v.y}; }

float ColliderRadius(const engine::GameObject& g, float fallback) {
    if (const auto* c = g.GetComponent<engine::CircleCollider2D>()) {
        const glm::vec3 s = g.transform().lossyScale();
        return c->radius * std::max(std::abs(s.x), std::abs(s.y));
    }
    return fallback;
}

// What the prizes are worth against a small meal of the fish's own size.
constexpr float kShieldWeight = 5.f;
constexpr float kFuryWeight = 4.f;
constexpr float kStunWeight = 2.5f;
constexpr float kSpeedWeight = 1.2f;
constexpr float kStarfishWeight = 0.5f;

// Seconds between two taps of an item button: one tap does the job, the next danger gets its own.
constexpr float kButtonGap = 1.0f;

}  // namespace

void AutoPilot::ObserveSea() {
    const std::uint64_t frame = static_cast<std::uint64_t>(engine::Time::frameCount());
    const float dt = std::max(engine::Time::deltaTime(), 1e-5f);
    std::map<const Item*, Track> tracks;
    _hazards.clear();
    for (Item* item : _world.FindObjectsOfType<Item>()) {
        const ItemType type = item->TypeOfItem();
        if (type != ItemType::Boom && type != ItemType::JellyFish) continue;
        // A mine swallowed by the mouth is harmless from then on; a jellyfish stings on every touch.
        if (item->IsGet || !item->gameObject().activeInHierarchy()) continue;
        Hazard h;
        h.position = Xy(item->transform().position());
        h.mine = type == ItemType::Boom;
        h.radius = ColliderRadius(item->gameObject(), 0.4f);
        if (auto it = _hazardTracks.find(item); it != _hazardTracks.end() && it->second.frame + 1 == frame) {
            const glm::vec2 observed = (h.position - it->second.position) / dt;
            if (glm::length(observed) < 20.f) h.velocity = glm::mix(it->second.velocity, observed, 0.3f);
        }
        tracks[item] = {h.position, h.velocity, frame};
        _hazards.push_back(h);
    }
    _hazardTracks = std::move(tracks);
}

void AutoPilot::AddItemDangers(std::vector<Danger>& dangers, float bodyRadius) const {
    for (const Hazard& h : _hazards) {
        if (h.mine) {
            // The body sets a mine off: keep the whole fish clear of it, with room for a swerve.
            dangers.push_back({h.position, h.velocity, h.radius + bodyRadius + 0.3f, 0.7f, true, FishSize::Monster, 0.3f});
        } else {
            // A sting only carries the fish off for a moment and a half, but it takes control away.
            dangers.push_back({h.position, h.velocity, h.radius + bodyRadius + 0.2f, 0.45f, false, FishSize::Small, 0.2f});
        }
    }
}

float AutoPilot::PrizeWeight(const Item& item) const {
    switch (item.TypeOfItem()) {
        case ItemType::Pearl: {
            // Worth its experience; meals are weighed by theirs too (a small meal of the fish's own size is 1).
            return (item.IsBlackPearl ? 9.f : 5.f) * _experienceFactor;
        }
        case ItemType::Shield:
            return _shielded ? 0.f : kShieldWeight;
        case ItemType::Fury:
            return kFuryWeight;
        case ItemType::StunItem:
            return kStunWeight;
        case ItemType::SpeedUp:
            return kSpeedWeight;
        case ItemType::StarFish:
            return kStarfishWeight;
        case ItemType::None:
        case ItemType::JellyFish:
        case ItemType::Boom:
            break;
    }
    return 0.f;
}

float AutoPilot::LethalGap(const std::vector<Danger>& list, glm::vec2 pos, float t) {
    float best = 10.f;
    for (const Danger& d : list) {
        if (!d.lethal) continue;
        best = std::min(best, glm::length(pos - (d.position + d.velocity * t)) - (d.core - d.margin));
    }
    return best;
}

AutoPilot::ItemButton AutoPilot::RescueButton(const PlayerController& player, const std::vector<Danger>& dangers,
                                              glm::vec2 heading, float speed, float edibleInView) const {
    if (engine::Time::time() - _lastButtonTime < kButtonGap) return ItemButton::None;
    const glm::vec2 p = Xy(player.transform().position());
    // What the heading runs into first: the size of the biter decides whether a fury's growth helps.
    FishSize biter = FishSize::Small;
    for (const Danger& d : dangers) {
        if (!d.lethal) continue;
        for (float t : {0.f, RescueHorizon * 0.5f, RescueHorizon})
            if (LethalGap({d}, p + heading * speed * t, t) < 0.f && static_cast<int>(d.size) > static_cast<int>(biter))
                biter = d.size;
    }

    // A fury whose meals grow the fish past the biter, or finish the stage, saves it outright.
    const float after = player.GetCurrentExperience() + edibleInView;
    FishSize grown = player.SizeOfFish();
    if (grown == FishSize::Small && after >= PlayerController::NormalThreshold) grown = FishSize::Normal;
    else if (grown == FishSize::Normal && after >= PlayerController::BigThreshold) grown = FishSize::Big;
    const bool outgrows = static_cast<int>(grown) >= static_cast<int>(biter);
    const bool clears = after >= player.GetMaximumExperience();
    if (edibleInView > 0.f && (outgrows || clears) && FindItemButton(ItemButton::Fury)) return ItemButton::Fury;
    if (player.PlayerLive < 2 && FindItemButton(ItemButton::Shield)) return ItemButton::Shield;
    return ItemButton::None;
}

const engine::UIButton* AutoPilot::FindItemButton(ItemButton which) const {
    if (which == ItemButton::None) return nullptr;
    const std::string_view method = which == ItemButton::Shield ? "ItemShieldTouched" : "ItemFurryTouched";
    for (engine::UIButton* b : _world.FindObjectsOfType<engine::UIButton>()) {
        if (!b->isActiveAndEnabled() || !b->isEnabled()) continue;
        const bool bound = std::any_of(b->onClick.begin(), b->onClick.end(),
                                       [&](const engine::EventDelegate& d) { return d.method == method; });
        if (bound) return b;
    }
    return nullptr;
}

bool AutoPilot::DriveItemButton(ItemButton wanted) {
    if (_pendingButton == ItemButton::None) {
        if (wanted == ItemButton::None) return false;
        _pendingButton = wanted;
        // One finger: the steering one lets go first, so the tap is a tap of its own.
        if (_down) {
            Lift();
            return true;
        }
    }
    const ItemButton which = _pendingButton;
    _pendingButton = ItemButton::None;
    const engine::UIButton* button = FindItemButton(which);
    const engine::UICamera* ui = engine::UICamera::current();
    const auto* widget = button ? button->gameObject().GetComponent<engine::UIWidget>() : nullptr;
    if (!ui || !widget) return false;
    glm::vec3 centre{0.f};
    for (const glm::vec3& c : widget->worldCorners()) centre += c * 0.25f;
    const glm::vec3 screen = ui->UIToScreen(ui->InterfaceWorldToUI(centre));
    _input.Click(screen.x, screen.y);
    _pointer = {screen.x, screen.y};
    _lastButtonTime = engine::Time::time();
    ++(which == ItemButton::Shield ? _stats.shields : _stats.furies);
    return true;
}

}  // namespace game
