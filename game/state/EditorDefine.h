#pragma once
// EditorDefine: the constants of the stage text data that stage authors keep beside the game.

#include <filesystem>
#include <string>
#include <string_view>

namespace game {

class EditorDefine {
public:
    EditorDefine() = delete;

    static constexpr int totalStage = 10;
    // "{0}" stands for the stage index, counted from 0.
    static constexpr std::string_view KEY_SAVE_TEXT_ALL_STAGE = "stage_text_{0}";
    static constexpr std::string_view KEY_TOTAL_STAGE = "total_stage";
    // Where the data file sits inside an assets folder; the resource "data" reads the same file.
    static constexpr std::string_view DATA_FILE = "Resources/data.txt";

    // The data file inside the first assets folder, which is also the first place the resource "data"
    // is looked for, so what is written here is what the next load reads. Empty when there is no
    // assets folder. Built from the assets roots and a fixed name only: no outside input reaches it.
    static std::filesystem::path DATA_PATH();

    // KEY_SAVE_TEXT_ALL_STAGE for one stage index ("stage_text_3").
    static std::string StageTextKey(int stage);
};

}  // namespace game
