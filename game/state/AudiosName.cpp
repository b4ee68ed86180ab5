/*
 * Publishes the clip names to the engine's reflection as string properties of a static type called
 * "AudiosName". The registration at the end passes ReflectAudiosName, which adds one property per
 * constant through a small local helper. The list is written by hand, so a constant added to the
 * header stays invisible by name until it gets a line here as well.
 */
#include "game/state/AudiosName.h"

#include <string>

#include "engine/core/Reflection.h"

namespace game {

namespace {

// Read-only to the driver and scene bindings: `get AudiosName SE_BUTTON`.
void ReflectAudiosName(engine::StaticInfo& s) {
    // The clip view is captured by value and points at a string literal, so the stored getter
    // stays valid after this function returns. The reference to s is used only while the function
    // runs.
    const auto constant = [&s](const char* name, std::string_view clip) {
        s.Property(name, [clip] { return std::string(clip); });
    };
    // The property name is the C++ identifier and the result is the clip's own spelling, so
    // "BGM_BONUSSTAGE" reads as "BGM_BonusStage". Nothing checks that the two halves of a line
    // belong together.
    constant("BGM_BONUSSTAGE", AudiosName::BGM_BONUSSTAGE);
    constant("BGM_GAME_1", AudiosName::BGM_GAME_1);
    constant("BGM_GAME_2", AudiosName::BGM_GAME_2);
    constant("BGM_GAME_3", AudiosName::BGM_GAME_3);
    constant("BGM_TITLE", AudiosName::BGM_TITLE);
    constant("SE_BURSTSPEED", AudiosName::SE_BURSTSPEED);
    constant("SE_BUTTON", AudiosName::SE_BUTTON);
    constant("SE_CLEAR", AudiosName::SE_CLEAR);
    constant("SE_EAT_5", AudiosName::SE_EAT_5);
    constant("SE_EAT_BEFORE", AudiosName::SE_EAT_BEFORE);
    constant("SE_EAT_BIG", AudiosName::SE_EAT_BIG);
    constant("SE_EAT_NORMAL", AudiosName::SE_EAT_NORMAL);
    constant("SE_EAT_PEARL", AudiosName::SE_EAT_PEARL);
    constant("SE_EAT_SMALL", AudiosName::SE_EAT_SMALL);
    constant("SE_FURYEND", AudiosName::SE_FURYEND);
    constant("SE_FURYSTART", AudiosName::SE_FURYSTART);
    constant("SE_GAMEOVER", AudiosName::SE_GAMEOVER);
    constant("SE_GAMEOVER_1", AudiosName::SE_GAMEOVER_1);
    constant("SE_GET_ITEM", AudiosName::SE_GET_ITEM);
    constant("SE_GETJELLYFISH", AudiosName::SE_GETJELLYFISH);
    constant("SE_JUMPTOWATER", AudiosName::SE_JUMPTOWATER);
    constant("SE_MADNESSDOUBLE", AudiosName::SE_MADNESSDOUBLE);
    constant("SE_MADNESSEATING", AudiosName::SE_MADNESSEATING);
    constant("SE_MERMAID", AudiosName::SE_MERMAID);
    constant("SE_MINE_EXPLODE", AudiosName::SE_MINE_EXPLODE);
    constant("SE_MONSTERFISH", AudiosName::SE_MONSTERFISH);
    constant("SE_OYSTERBITE", AudiosName::SE_OYSTERBITE);
    constant("SE_PLAYER_POISON", AudiosName::SE_PLAYER_POISON);
    constant("SE_PLAYERDASH", AudiosName::SE_PLAYERDASH);
    constant("SE_PLAYPOPUP", AudiosName::SE_PLAYPOPUP);
    constant("SE_PUFFER_BOUNCE", AudiosName::SE_PUFFER_BOUNCE);
    constant("SE_SCHOOLEAT", AudiosName::SE_SCHOOLEAT);
    constant("SE_SPEEDEND", AudiosName::SE_SPEEDEND);
    constant("SE_SPEEDSTART", AudiosName::SE_SPEEDSTART);
    constant("SE_STUNBUBBLE", AudiosName::SE_STUNBUBBLE);
    constant("SE_SUCKSOUND", AudiosName::SE_SUCKSOUND);
    constant("SE_UPLEVEL", AudiosName::SE_UPLEVEL);
    constant("SE_WATERFLOW", AudiosName::SE_WATERFLOW);
    constant("SE_WAVE_1", AudiosName::SE_WAVE_1);
    constant("SE_WAVE_2", AudiosName::SE_WAVE_2);
    constant("SFX_A5_COIN_PICKUP", AudiosName::SFX_A5_COIN_PICKUP);
    constant("SFX_B1_COIN_EXPLOSION", AudiosName::SFX_B1_COIN_EXPLOSION);
}

}  // namespace

// ReflectAudiosName has internal linkage, so this registration is its only way out of the file.
FINBITE_REGISTER(engine::RegisterStatic("AudiosName", &ReflectAudiosName))

}  // namespace game
