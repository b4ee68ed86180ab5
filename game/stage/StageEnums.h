#pragma once
// The value types the stage shares with the sea creatures, the pickups and the services: a fish's size
// class, a pickup's kind and the game mode. Sizes compare by value: the player eats its own size class
// or smaller, a fish bites only when strictly bigger.
//
// The fish, the items and the ads facade take these over as their own (`Fish::FishSize`,
// `Item::ItemType`) with a type alias, so every part of the game speaks the same enumeration.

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

}  // namespace game
