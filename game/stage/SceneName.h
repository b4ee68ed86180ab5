/*
 * Holds the scene names as compile-time views over string literals, which need no allocation and
 * stay valid for the whole run, and builds a stage's name from its number at run time. Both routes
 * have to agree on the spelling: GAME_12 and Game(12) both give "Game_12". Nothing here checks
 * that a name belongs to a scene that can be loaded.
 */
#pragma once
// SceneName: the names of the game's scenes, as scene changes ask for them. A stage's content scene is
// "Game_N"; the interface scene of a stage loads it on top of itself.

#include <string>
#include <string_view>

namespace game {

// Has only static members, so no object of it is needed. The constants can be kept as views, but
// Game() returns a new string: store that string before taking a view of it that must outlive the
// statement.
struct SceneName {
    // The number is written without leading zeros, as std::to_string writes it in Game();
    // "Game_01" would be a different name.
    static constexpr std::string_view GAME_1 = "Game_1";
    static constexpr std::string_view GAME_2 = "Game_2";
    static constexpr std::string_view GAME_3 = "Game_3";
    static constexpr std::string_view GAME_4 = "Game_4";
    static constexpr std::string_view GAME_5 = "Game_5";
    static constexpr std::string_view GAME_6 = "Game_6";
    static constexpr std::string_view GAME_7 = "Game_7";
    static constexpr std::string_view GAME_8 = "Game_8";
    static constexpr std::string_view GAME_9 = "Game_9";
    static constexpr std::string_view GAME_10 = "Game_10";
    static constexpr std::string_view GAME_11 = "Game_11";
    static constexpr std::string_view GAME_12 = "Game_12";
    static constexpr std::string_view GAME_13 = "Game_13";
    static constexpr std::string_view GAME_14 = "Game_14";
    static constexpr std::string_view GAME_15 = "Game_15";
    static constexpr std::string_view GAME_16 = "Game_16";
    static constexpr std::string_view GAME_17 = "Game_17";
    static constexpr std::string_view GAME_18 = "Game_18";
    static constexpr std::string_view GAME_19 = "Game_19";
    static constexpr std::string_view GAME_20 = "Game_20";
    static constexpr std::string_view GAME_21 = "Game_21";
    static constexpr std::string_view GAME_22 = "Game_22";
    static constexpr std::string_view GAME_23 = "Game_23";
    static constexpr std::string_view GAME_24 = "Game_24";
    static constexpr std::string_view GAME_25 = "Game_25";
    static constexpr std::string_view GAME_26 = "Game_26";
    static constexpr std::string_view GAME_27 = "Game_27";
    static constexpr std::string_view GAME_28 = "Game_28";
    static constexpr std::string_view GAME_29 = "Game_29";
    static constexpr std::string_view GAME_30 = "Game_30";
    static constexpr std::string_view GAME_31 = "Game_31";
    static constexpr std::string_view GAME_32 = "Game_32";
    static constexpr std::string_view GAME_33 = "Game_33";
    static constexpr std::string_view GAME_34 = "Game_34";
    static constexpr std::string_view GAME_35 = "Game_35";
    static constexpr std::string_view GAME_36 = "Game_36";
    static constexpr std::string_view GAME_37 = "Game_37";
    static constexpr std::string_view GAME_38 = "Game_38";
    static constexpr std::string_view GAME_39 = "Game_39";
    static constexpr std::string_view GAME_40 = "Game_40";
    // Game() cannot produce the names from here on, because they have no "Game_" followed by a
    // number, so they are reachable only through these constants.
    static constexpr std::string_view GAMESCENE = "GameScene";
    static constexpr std::string_view GAMESCENE_ATTACK = "GameScene_Attack";
    static constexpr std::string_view SELECTSCENE = "SelectScene";
    static constexpr std::string_view TITLE = "Title";

    // The content scene of stage `stage` ("Game_7"); any number is spelled, whether or not it exists.
    static std::string Game(int stage) { return "Game_" + std::to_string(stage); }
};

}  // namespace game
