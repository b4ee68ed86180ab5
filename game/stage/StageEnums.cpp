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

}  // namespace game
