#pragma once
// The value types the stage shares with the sea creatures, the pickups, the interface and the services:
// a fish's size class, a pickup's kind, the game mode, what a rewarded video grants, the advertising
// network of a placement and where the shop was opened from. Sizes compare by value: the player eats its own size class
// or smaller, a fish bites only when strictly bigger.
//
// The fish, the items and the ads facade take these over as their own (`Fish::FishSize`,
// `Item::ItemType`) with a type alias, so every part of the game speaks the same enumeration.

#include <string>

namespace game {

enum class FishSize { Small = 0, Normal = 1, Big = 2, Monster = 3 };

enum class ItemType {
    None = 0,
    StarFish = 1,
    Pearl = 2,
    JellyFish = 3,
    StunItem = 4,
    SpeedUp = 5,
    Boom = 6,
    Fury = 7,
    Shield = 8,
};

enum class GameMode { Normal = 0, TimeAttack = 1 };

// What a rewarded video asked for by an item button grants; Normal is the shop's coin offer.
enum class RewardType { Normal = 0, ItemStun = 1, ItemFurry = 2, ItemShield = 3 };

// The advertising network of a placement, as remote configuration names it. House is the network the
// game's own ad adapter drives; the others are kept so a configuration naming them still reads.
enum class AdsType { Exchange = 1, House = 2, Mediation = 3, CrossPromo = 4 };

// Where the shop was opened from (recorded only).
enum class SceneLocation { LevelSelect = 0, GameScene = 1, Continue = 2 };

// The value's name as event names carry it ("ItemStun", "House"); a value outside the enumeration
// gives its number.
std::string NameOf(RewardType value);
std::string NameOf(AdsType value);

}  // namespace game
