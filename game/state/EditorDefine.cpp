/*
 * Builds the data file's path from the first assets root and the store key of each stage from a
 * template, and exposes both with the constants to reflection.
 */
#include "game/state/EditorDefine.h"

#include "engine/core/Reflection.h"
#include "engine/scene/Resources.h"

namespace game {

std::filesystem::path EditorDefine::DATA_PATH() {
    const auto& roots = engine::Resources::roots();
    // The empty path is the signal saveData tests for; without this check front() would be called
    // on an empty list.
    if (roots.empty()) return {};
    return roots.front() / std::filesystem::path(std::string(DATA_FILE));
}

std::string EditorDefine::StageTextKey(int stage) {
    std::string key(KEY_SAVE_TEXT_ALL_STAGE);
    const std::string_view slot = "{0}";
    // Only the first "{0}" is replaced. A template without it would come back unchanged and give
    // every stage the same key.
    if (const auto at = key.find(slot); at != std::string::npos) key.replace(at, slot.size(), std::to_string(stage));
    return key;
}

namespace {
void ReflectEditorDefine(engine::StaticInfo& s) {
    using D = EditorDefine;
    s.Property("totalStage", [] { return D::totalStage; })
        .Property("KEY_SAVE_TEXT_ALL_STAGE", [] { return std::string(D::KEY_SAVE_TEXT_ALL_STAGE); })
        .Property("DATA_PATH", [] { return D::DATA_PATH().string(); })
        .Property("KEY_TOTAL_STAGE", [] { return std::string(D::KEY_TOTAL_STAGE); })
        .Method("StageTextKey", &D::StageTextKey);
}
}  // namespace

FINBITE_REGISTER(engine::RegisterStatic("EditorDefine", &ReflectEditorDefine))

}  // namespace game
