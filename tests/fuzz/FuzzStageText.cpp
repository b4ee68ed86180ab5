// The stage text data file: every text either read into the stage texts or skipped with a warning.
#include "game/state/EditorData.h"
#include "tests/fuzz/FuzzSetup.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Quiet();
    game::EditorData editor;
    editor.loadText(fuzz::Text(data, size));
    if (editor.TotalStage() < 0 || editor.TotalStage() > game::EditorData::kMaxStages) __builtin_trap();
    if (editor.StagesText.size() < static_cast<std::size_t>(editor.TotalStage())) __builtin_trap();
    // What is saved reads back as the same count.
    const std::string saved = editor.BuildDataText();
    game::EditorData again;
    again.loadText(saved);
    if (again.TotalStage() != editor.TotalStage()) __builtin_trap();
    fuzz::Forget();
    return 0;
}
