#pragma once
// BalanceInfo: how a spawner fills the sea at one player size — how many fish it may have produced in
// all, how long it waits between batches, how high the band above it is in which new fish appear, and
// how many fish (or schools) one batch brings at most. A spawner holds one record per player size:
// entry 0 while the player is Small, entry 1 once it is Normal, entry 2 once it is Big.
//
// A plain value, copied by value; all zero means "nothing, and try again next frame".

#include "engine/core/Reflection.h"

namespace game {

struct BalanceInfo {
    int TotalQuantity = 0;
    float TimeSpawn = 0.f;
    float RangeSpawn = 0.f;
    int RateSpawn = 0;

    friend bool operator==(const BalanceInfo&, const BalanceInfo&) = default;

    static void Reflect(engine::RecordInfo<BalanceInfo>& r);
};

}  // namespace game
