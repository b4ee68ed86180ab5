/*
 * Provides compile-time clip names and nothing else: no state, no loading and no check that a clip
 * exists. Callers take a constant as a string_view and hand it on, and the reflection table in the
 * matching source file repeats the list for access by name. Adding a sound therefore means a
 * constant here and a line there.
 */
#pragma once
// AudiosName: the names of every sound and music clip the game asks for, relative to "Audios/".
// Callers pass these to SoundManager; a name missing from this table loads the same way.

#include <string_view>

namespace game {

class AudiosName {
public:
    // The class serves only as a scope for the names, so creating an object of it is a compile
    // error.
    AudiosName() = delete;

    // Each identifier is the clip name in upper case with its underscores kept. The capitals
    // inside a word cannot be worked out from it, so the literal is the one place that records the
    // exact spelling. As static constexpr members these are implicitly inline, and many source
    // files can include them without a separate definition.
    static constexpr std::string_view BGM_BONUSSTAGE = "BGM_BonusStage";
    // The numbered tracks are unrelated constants; code that picks one by number has to do its own
    // mapping.
    static constexpr std::string_view BGM_GAME_1 = "BGM_Game_1";
    static constexpr std::string_view BGM_GAME_2 = "BGM_Game_2";
    static constexpr std::string_view BGM_GAME_3 = "BGM_Game_3";
    static constexpr std::string_view BGM_TITLE = "BGM_Title";
    static constexpr std::string_view SE_BURSTSPEED = "SE_BurstSpeed";
    static constexpr std::string_view SE_BUTTON = "SE_Button";
    static constexpr std::string_view SE_CLEAR = "SE_Clear";
    static constexpr std::string_view SE_EAT_5 = "SE_Eat_5";
    static constexpr std::string_view SE_EAT_BEFORE = "SE_Eat_Before";
    static constexpr std::string_view SE_EAT_BIG = "SE_Eat_Big";
    static constexpr std::string_view SE_EAT_NORMAL = "SE_Eat_Normal";
    static constexpr std::string_view SE_EAT_PEARL = "SE_Eat_Pearl";
    static constexpr std::string_view SE_EAT_SMALL = "SE_Eat_Small";
    static constexpr std::string_view SE_FURYEND = "SE_FuryEnd";
    static constexpr std::string_view SE_FURYSTART = "SE_FuryStart";
    // This name is also the beginning of SE_GAMEOVER_1, so clips must be compared by their whole
    // name, not by prefix.
    static constexpr std::string_view SE_GAMEOVER = "SE_GameOver";
    static constexpr std::string_view SE_GAMEOVER_1 = "SE_GameOver_1";
    static constexpr std::string_view SE_GET_ITEM = "SE_Get_Item";
    static constexpr std::string_view SE_GETJELLYFISH = "SE_GetJellyFish";
    static constexpr std::string_view SE_JUMPTOWATER = "SE_JumpToWater";
    static constexpr std::string_view SE_MADNESSDOUBLE = "SE_MadnessDouble";
    static constexpr std::string_view SE_MADNESSEATING = "SE_MadnessEating";
    static constexpr std::string_view SE_MERMAID = "SE_Mermaid";
    static constexpr std::string_view SE_MINE_EXPLODE = "SE_Mine_Explode";
    static constexpr std::string_view SE_MONSTERFISH = "SE_MonsterFish";
    static constexpr std::string_view SE_OYSTERBITE = "SE_OysterBite";
    static constexpr std::string_view SE_PLAYER_POISON = "SE_Player_Poison";
    static constexpr std::string_view SE_PLAYERDASH = "SE_PlayerDash";
    static constexpr std::string_view SE_PLAYPOPUP = "SE_PlayPopup";
    static constexpr std::string_view SE_PUFFER_BOUNCE = "SE_Puffer_Bounce";
    static constexpr std::string_view SE_SCHOOLEAT = "SE_SchoolEat";
    static constexpr std::string_view SE_SPEEDEND = "SE_SpeedEnd";
    static constexpr std::string_view SE_SPEEDSTART = "SE_SpeedStart";
    static constexpr std::string_view SE_STUNBUBBLE = "SE_StunBubble";
    static constexpr std::string_view SE_SUCKSOUND = "SE_SuckSound";
    static constexpr std::string_view SE_UPLEVEL = "SE_UpLevel";
    static constexpr std::string_view SE_WATERFLOW = "SE_WaterFlow";
    static constexpr std::string_view SE_WAVE_1 = "SE_Wave_1";
    static constexpr std::string_view SE_WAVE_2 = "SE_Wave_2";
    static constexpr std::string_view SFX_A5_COIN_PICKUP = "SFX_A5_Coin_Pickup";
    static constexpr std::string_view SFX_B1_COIN_EXPLOSION = "SFX_B1_Coin_Explosion";
};

}  // namespace game
