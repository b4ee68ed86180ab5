/*
 * Holds the AudiosName constants against a hand-written table of clip names in three ways:
 * directly, by constant name through reflection, and against the wav files in the build's assets.
 * All three tests walk kNames, so a constant without a row there is not covered by any of them.
 */
#include "game/state/AudiosName.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Reflection.h"

using game::AudiosName;

namespace {

// One row of the table. The clip spelling is written out because it can't be derived from the
// constant: SE_GETJELLYFISH stands for "SE_GetJellyFish", but SE_GET_ITEM for "SE_Get_Item".
struct NameCase {
    // The identifier as text, used for the lookup by name and as the label of a failure.
    const char* constant;
    // Being a string_view, it makes the comparison with the clip go by characters, upper and lower
    // case included, and not by address.
    std::string_view value;
    const char* clip;
};

// Every clip name the game asks for, spelled as the asset files are named.
const NameCase kNames[] = {
    {"BGM_BONUSSTAGE", AudiosName::BGM_BONUSSTAGE, "BGM_BonusStage"},
    {"BGM_GAME_1", AudiosName::BGM_GAME_1, "BGM_Game_1"},
    {"BGM_GAME_2", AudiosName::BGM_GAME_2, "BGM_Game_2"},
    {"BGM_GAME_3", AudiosName::BGM_GAME_3, "BGM_Game_3"},
    {"BGM_TITLE", AudiosName::BGM_TITLE, "BGM_Title"},
    {"SE_BURSTSPEED", AudiosName::SE_BURSTSPEED, "SE_BurstSpeed"},
    {"SE_BUTTON", AudiosName::SE_BUTTON, "SE_Button"},
    {"SE_CLEAR", AudiosName::SE_CLEAR, "SE_Clear"},
    {"SE_EAT_5", AudiosName::SE_EAT_5, "SE_Eat_5"},
    {"SE_EAT_BEFORE", AudiosName::SE_EAT_BEFORE, "SE_Eat_Before"},
    {"SE_EAT_BIG", AudiosName::SE_EAT_BIG, "SE_Eat_Big"},
    {"SE_EAT_NORMAL", AudiosName::SE_EAT_NORMAL, "SE_Eat_Normal"},
    {"SE_EAT_PEARL", AudiosName::SE_EAT_PEARL, "SE_Eat_Pearl"},
    {"SE_EAT_SMALL", AudiosName::SE_EAT_SMALL, "SE_Eat_Small"},
    {"SE_FURYEND", AudiosName::SE_FURYEND, "SE_FuryEnd"},
    {"SE_FURYSTART", AudiosName::SE_FURYSTART, "SE_FuryStart"},
    {"SE_GAMEOVER", AudiosName::SE_GAMEOVER, "SE_GameOver"},
    {"SE_GAMEOVER_1", AudiosName::SE_GAMEOVER_1, "SE_GameOver_1"},
    {"SE_GET_ITEM", AudiosName::SE_GET_ITEM, "SE_Get_Item"},
    {"SE_GETJELLYFISH", AudiosName::SE_GETJELLYFISH, "SE_GetJellyFish"},
    {"SE_JUMPTOWATER", AudiosName::SE_JUMPTOWATER, "SE_JumpToWater"},
    {"SE_MADNESSDOUBLE", AudiosName::SE_MADNESSDOUBLE, "SE_MadnessDouble"},
    {"SE_MADNESSEATING", AudiosName::SE_MADNESSEATING, "SE_MadnessEating"},
    {"SE_MERMAID", AudiosName::SE_MERMAID, "SE_Mermaid"},
    {"SE_MINE_EXPLODE", AudiosName::SE_MINE_EXPLODE, "SE_Mine_Explode"},
    {"SE_MONSTERFISH", AudiosName::SE_MONSTERFISH, "SE_MonsterFish"},
    {"SE_OYSTERBITE", AudiosName::SE_OYSTERBITE, "SE_OysterBite"},
    {"SE_PLAYER_POISON", AudiosName::SE_PLAYER_POISON, "SE_Player_Poison"},
    {"SE_PLAYERDASH", AudiosName::SE_PLAYERDASH, "SE_PlayerDash"},
    {"SE_PLAYPOPUP", AudiosName::SE_PLAYPOPUP, "SE_PlayPopup"},
    {"SE_PUFFER_BOUNCE", AudiosName::SE_PUFFER_BOUNCE, "SE_Puffer_Bounce"},
    {"SE_SCHOOLEAT", AudiosName::SE_SCHOOLEAT, "SE_SchoolEat"},
    {"SE_SPEEDEND", AudiosName::SE_SPEEDEND, "SE_SpeedEnd"},
    {"SE_SPEEDSTART", AudiosName::SE_SPEEDSTART, "SE_SpeedStart"},
    {"SE_STUNBUBBLE", AudiosName::SE_STUNBUBBLE, "SE_StunBubble"},
    {"SE_SUCKSOUND", AudiosName::SE_SUCKSOUND, "SE_SuckSound"},
    {"SE_UPLEVEL", AudiosName::SE_UPLEVEL, "SE_UpLevel"},
    {"SE_WATERFLOW", AudiosName::SE_WATERFLOW, "SE_WaterFlow"},
    {"SE_WAVE_1", AudiosName::SE_WAVE_1, "SE_Wave_1"},
    {"SE_WAVE_2", AudiosName::SE_WAVE_2, "SE_Wave_2"},
    {"SFX_A5_COIN_PICKUP", AudiosName::SFX_A5_COIN_PICKUP, "SFX_A5_Coin_Pickup"},
    {"SFX_B1_COIN_EXPLOSION", AudiosName::SFX_B1_COIN_EXPLOSION, "SFX_B1_Coin_Explosion"},
};

TEST(AudiosNameTest, EveryConstantNamesItsClipExactly) {
    for (const NameCase& c : kNames) EXPECT_EQ(c.value, c.clip) << c.constant;
}

TEST(AudiosNameTest, TheDriverReadsEveryConstantByItsOwnName) {
    // The result is checked before use, since the loop dereferences it for each row.
    auto statics = engine::TypeRegistry::FindStatic("AudiosName");
    ASSERT_TRUE(statics) << statics.error().message();
    for (const NameCase& c : kNames) {
        auto got = (*statics)->GetMember(c.constant);
        // An assertion, because the value is dereferenced next; the first name that can't be read
        // ends the test.
        ASSERT_TRUE(got) << c.constant << ": " << got.error().message();
        EXPECT_EQ(*got, c.clip) << c.constant;
    }
    // The table is read-only from outside.
    EXPECT_FALSE((*statics)->SetMember("SE_BUTTON", "SE_Other"));
    // The refused write must also leave the constant as it was.
    EXPECT_EQ(AudiosName::SE_BUTTON, "SE_Button");
}

}  // namespace

namespace {

// The build renders every clip of the table (plus the extra names the game asks for) into its assets;
// a name without its file would be a silent hole in the game.
TEST(AudiosNameTest, EveryClipOfTheTableIsRenderedIntoTheBuildsAssets) {
    // The asset root comes from a macro set by the build, so the test looks at the files of the
    // build it was compiled for.
    const std::filesystem::path audios = std::filesystem::path(FINBITE_BUILD_ASSETS) / "Resources" / "Audios";
    std::vector<std::string> names;
    for (const NameCase& c : kNames) names.emplace_back(c.clip);
    names.emplace_back("SE_Fail");  // asked for by name beside the table
    for (const std::string& n : names) {
        const auto wav = audios / (n + ".wav");
        // Only an expectation, so a missing file is reported by its path before the format check
        // below ends the test. Names later in the list are then not looked at.
        EXPECT_TRUE(std::filesystem::is_regular_file(wav)) << wav;
        auto format = engine::AudioClip::ReadFormat(wav);
        ASSERT_TRUE(format.ok()) << n << ": " << format.message();
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test. "BGM_Title" matches at 0 and needs a length of at least 30; "SE_Button" gives npos
        // and needs only 0.01, enough to rule out an empty clip.
        EXPECT_GE(format->length, n.rfind("BGM_", 0) == 0 ? 30.0 : 0.01) << n;
    }
}

}  // namespace
