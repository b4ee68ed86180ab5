// Every hand-drawn sprite the game asks for by name is in the source assets, is an SVG the game can
// size, and lines up with the sprites it is swapped or stacked with.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "SvgCheck.h"
#include "engine/render/Sprite.h"

namespace {

namespace fs = std::filesystem;
const fs::path kSprites = fs::path(FINBITE_SOURCE_ASSETS_DIR) / "Resources" / "Sprites";

// Resource names under Sprites/, without the extension, as scenes and code load them.
const char* const kHandArt[] = {
    // Pickups and hazards.
    "Items/JellyFish", "Items/StarFish", "Items/PearlWhite", "Items/PearlBlack", "Items/Oyster_Closed",
    "Items/Oyster_Half", "Items/Oyster_Open", "Items/Mine", "Items/StunBubble", "Items/SpeedUp", "Items/FuryBubble",
    "Items/ShieldBubble", "Items/TimerSprite",
    // Effects and particles.
    "Effects/Explosion_0", "Effects/Explosion_1", "Effects/Explosion_2", "Effects/Explosion_3", "Effects/StunStars",
    "Particles/Bubble", "Particles/Sparkle",
    // The HUD.
    "UI/BarFrame", "UI/GrowthFill", "UI/AbilityFill", "UI/PoisonBarFrame", "UI/PoisonBarFill", "UI/WarningMark",
    "UI/WarningArrow", "UI/EdibleBadge", "UI/ButtonStun", "UI/ButtonFury", "UI/ButtonShield", "UI/ButtonPause",
    "UI/ButtonDash", "UI/JoystickBase", "UI/JoystickKnob", "UI/Coin",
    // Parallax sea.
    "Backgrounds/Far", "Backgrounds/Mid", "Backgrounds/Near", "Backgrounds/Surface",
    // The mermaid's swim cycle.
    "Mermaid/Swim_0", "Mermaid/Swim_1", "Mermaid/Swim_2", "Mermaid/Swim_3",
    // Panels, buttons and switches.
    "UI/PanelFrame", "UI/Button", "UI/ButtonPressed", "UI/ButtonOrange", "UI/ButtonPlay", "UI/ButtonTimeAttack",
    "UI/ButtonRetry", "UI/ButtonNext", "UI/ButtonPrev", "UI/ButtonHome", "UI/ButtonSelect", "UI/ButtonClose",
    "UI/ButtonOptions",
    "UI/ToggleOn", "UI/ToggleOff", "UI/CheckMark", "UI/IconMusic", "UI/IconSound", "UI/IconVibrate",
    "UI/IconLeaderboard", "UI/IconVideo", "UI/TimerIcon",
    // Title, tutorial, end-of-stage panels and the rate prompt.
    "UI/TitleLogo", "UI/TutorialSwipe", "UI/TutorialJoystick", "UI/GameOverTitle", "UI/Letter_C", "UI/Letter_L",
    "UI/Letter_E", "UI/Letter_A", "UI/Letter_R", "UI/Letter_Exclaim", "UI/Star", "UI/StarEmpty", "UI/RatePrompt",
    "UI/OverLetter_G", "UI/OverLetter_A", "UI/OverLetter_M", "UI/OverLetter_E", "UI/OverLetter_O", "UI/OverLetter_V",
    "UI/OverLetter_R", "UI/Chomp", "UI/FoodBowl", "UI/AllClearTrophy", "Particles/Pearl",
    // The bonus goal's panel and the hub's fish slots.
    "UI/GoalPanel", "UI/HubBubble",
    // Shop.
    "UI/ShopRibbon", "UI/CoinPackSmall", "UI/CoinPackMedium", "UI/CoinPackLarge",
    // Stage select.
    "UI/StageButtonLocked", "UI/StageButtonUnlocked", "UI/StageButtonCleared", "UI/StageActiveMark",
    "UI/StagePreview_Normal", "UI/StagePreview_Bonus", "UI/StagePreview_Attack",
};

fs::path FileOf(const std::string& name) { return kSprites / (name + ".svg"); }

TEST(HandArt, EveryListedSpriteIsAWellFormedSvg) {
    for (const std::string name : kHandArt) {
        const fs::path file = FileOf(name);
        if (!fs::is_regular_file(file)) {
            ADD_FAILURE() << name << ": no file " << file;
            continue;
        }
        std::ifstream in(file, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        EXPECT_EQ(finbite_test::CheckSvg(text.str()), "") << name;
        const auto size = engine::Sprite::ReadImageSize(file);
        ASSERT_TRUE(size) << name << ": " << size.message();
        EXPECT_GT(size->x, 0) << name;
        EXPECT_GT(size->y, 0) << name;
    }
}

// Sprites that replace one another in place (animation frames, a switch's two states, a button and
// its pressed look) or that are laid side by side on one line must agree in size, or they jump.
TEST(HandArt, SwappedAndStackedSpritesAgreeInSize) {
    struct Group {
        const char* what;
        std::vector<std::string> names;
        bool heightOnly;  // laid out on one line: only the heights must match
    };
    const Group groups[] = {
        {"swim cycle", {"Mermaid/Swim_0", "Mermaid/Swim_1", "Mermaid/Swim_2", "Mermaid/Swim_3"}, false},
        {"explosion", {"Effects/Explosion_0", "Effects/Explosion_1", "Effects/Explosion_2", "Effects/Explosion_3"}, false},
        {"oyster", {"Items/Oyster_Closed", "Items/Oyster_Half", "Items/Oyster_Open"}, false},
        {"parallax layers", {"Backgrounds/Far", "Backgrounds/Mid", "Backgrounds/Near"}, false},
        {"switch", {"UI/ToggleOn", "UI/ToggleOff"}, false},
        {"button states", {"UI/Button", "UI/ButtonPressed"}, false},
        {"stage buttons", {"UI/StageButtonLocked", "UI/StageButtonUnlocked", "UI/StageButtonCleared"}, false},
        {"stage previews", {"UI/StagePreview_Normal", "UI/StagePreview_Bonus", "UI/StagePreview_Attack"}, false},
        {"tally stars", {"UI/Star", "UI/StarEmpty"}, false},
        {"title letters",
         {"UI/Letter_C", "UI/Letter_L", "UI/Letter_E", "UI/Letter_A", "UI/Letter_R", "UI/Letter_Exclaim"},
         true},
        {"game-over letters",
         {"UI/OverLetter_G", "UI/OverLetter_A", "UI/OverLetter_M", "UI/OverLetter_E", "UI/OverLetter_O",
          "UI/OverLetter_V", "UI/OverLetter_R"},
         true},
    };
    for (const Group& g : groups) {
        const auto first = engine::Sprite::ReadImageSize(FileOf(g.names.front()));
        ASSERT_TRUE(first) << g.names.front() << ": " << first.message();
        for (const std::string& name : g.names) {
            const auto size = engine::Sprite::ReadImageSize(FileOf(name));
            ASSERT_TRUE(size) << name << ": " << size.message();
            if (!g.heightOnly) {
                EXPECT_EQ(size->x, first->x) << g.what << ": " << name << " vs " << g.names.front();
            }
            EXPECT_EQ(size->y, first->y) << g.what << ": " << name << " vs " << g.names.front();
        }
    }
}

}  // namespace
