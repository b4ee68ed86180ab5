/*
 * Registers the spawn-balance record with the engine's reflection, tying each of its four fields
 * to a string equal to the member name.
 */
#include "game/sea/BalanceInfo.h"

namespace game {

void BalanceInfo::Reflect(engine::RecordInfo<BalanceInfo>& r) {
    r.Field("TotalQuantity", &BalanceInfo::TotalQuantity)
        .Field("TimeSpawn", &BalanceInfo::TimeSpawn)
        .Field("RangeSpawn", &BalanceInfo::RangeSpawn)
        .Field("RateSpawn", &BalanceInfo::RateSpawn);
}

FINBITE_REGISTER(engine::RegisterRecord<BalanceInfo>("BalanceInfo", &BalanceInfo::Reflect))

}  // namespace game
