/*
 * Gives the stage's enumerations their text forms in two independent ways. The registrations hand
 * name and value pairs to the engine's reflection, while the NameOf overloads turn RewardType and
 * AdsType values into strings through switches of their own. The two share no table, so a renamed
 * or added enumerator has to be changed in the header, in its registration and, for those two
 * types, in its switch.
 */
#include "game/stage/StageEnums.h"

#include "engine/core/Reflection.h"

namespace game {

// Scene data and the driver name these values ("_fishSize": "Small", `call GameManager AddScore "Big"`).
FINBITE_REGISTER(engine::RegisterEnum<FishSize>("FishSize", {{"Small", FishSize::Small},
                                                             {"Normal", FishSize::Normal},
                                                             {"Big", FishSize::Big},
                                                             {"Monster", FishSize::Monster}}))
FINBITE_REGISTER(engine::RegisterEnum<ItemType>("ItemType", {{"None", ItemType::None},
                                                             {"StarFish", ItemType::StarFish},
                                                             {"Pearl", ItemType::Pearl},
                                                             {"JellyFish", ItemType::JellyFish},
                                                             {"StunItem", ItemType::StunItem},
                                                             {"SpeedUp", ItemType::SpeedUp},
                                                             {"Boom", ItemType::Boom},
                                                             {"Fury", ItemType::Fury},
                                                             {"Shield", ItemType::Shield}}))
FINBITE_REGISTER(engine::RegisterEnum<GameMode>("GameMode", {{"Normal", GameMode::Normal},
                                                             {"TimeAttack", GameMode::TimeAttack}}))
FINBITE_REGISTER(engine::RegisterEnum<RewardType>("RewardType", {{"Normal", RewardType::Normal},
                                                                 {"ItemStun", RewardType::ItemStun},
                                                                 {"ItemFurry", RewardType::ItemFurry},
                                                                 {"ItemShield", RewardType::ItemShield}}))
FINBITE_REGISTER(engine::RegisterEnum<AdsType>("AdsType", {{"Exchange", AdsType::Exchange},
                                                           {"House", AdsType::House},
                                                           {"Mediation", AdsType::Mediation},
                                                           {"CrossPromo", AdsType::CrossPromo}}))
FINBITE_REGISTER(engine::RegisterEnum<SceneLocation>("SceneLocation", {{"LevelSelect", SceneLocation::LevelSelect},
                                                                       {"GameScene", SceneLocation::GameScene},
                                                                       {"Continue", SceneLocation::Continue}}))

std::string NameOf(RewardType value) {
    // There is no default case, so a compiler that warns about unhandled enumerators can point
    // here when RewardType grows. Until a case is added, the new value comes out as its number.
    switch (value) {
        case RewardType::Normal: return "Normal";
        case RewardType::ItemStun: return "ItemStun";
        case RewardType::ItemFurry: return "ItemFurry";
        case RewardType::ItemShield: return "ItemShield";
    }
    // Reached by a value cast from an integer that matches no case: static_cast<RewardType>(7)
    // gives "7". The cast is required because a scoped enumeration does not convert to int by
    // itself.
    return std::to_string(static_cast<int>(value));
}

std::string NameOf(AdsType value) {
    // AdsType starts at 1, so a zero-initialised value matches no case here and comes out as "0",
    // not as the first network.
    switch (value) {
        case AdsType::Exchange: return "Exchange";
        case AdsType::House: return "House";
        case AdsType::Mediation: return "Mediation";
        case AdsType::CrossPromo: return "CrossPromo";
    }
    return std::to_string(static_cast<int>(value));
}

}  // namespace game
