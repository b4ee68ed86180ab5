#include "game/tools/StageWatch.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <system_error>

#include <nlohmann/json.hpp>

#include "engine/core/Debug.h"
#include "engine/core/JsonText.h"
#include "engine/core/Scene.h"
#include "engine/render/RenderList.h"
#include "engine/render/Screen.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/Resources.h"
#include "engine/scene/SceneLoader.h"
#include "engine/time/Time.h"
#include "game/player/PlayerController.h"
#include "game/tools/StageCheck.h"

namespace game {

namespace fs = std::filesystem;

namespace {

// Every prefab path a scene or prefab file names: a node's instance ({"prefab": ...} on the node) and a
// template in a component's members (the same form), wherever they sit in the file.
void CollectPrefabPaths(const nlohmann::json& j, std::vector<std::string>& out) {
    if (j.is_object()) {
        if (auto p = j.find("prefab"); p != j.end() && p->is_string()) out.push_back(p->get<std::string>());
        for (const auto& [key, value] : j.items()) CollectPrefabPaths(value, out);
    } else if (j.is_array()) {
        for (const auto& value : j) CollectPrefabPaths(value, out);
    }
}

// The content scene of a stage ("Game_7") among the loaded scenes, and the scene it plays in.
struct LoadedStage {
    std::string interfaceScene;
    std::string content;
};

LoadedStage FindLoadedStage(engine::World& world) {
    LoadedStage found;
    for (const auto& s : world.scenes()) {
        if (!s->isLoaded()) continue;
        if (StageCheck::StageNumberOf(s->name)) {
            if (found.content.empty()) found.content = s->name;
        } else if (found.interfaceScene.empty() && s.get() != &world.keptScene()) {
            found.interfaceScene = s->name;
        }
    }
    if (found.content.empty()) return {};
    return found;
}

float ExperienceOfSize(FishSize size) {
    switch (size) {
        case FishSize::Normal:
            return PlayerController::NormalThreshold;
        case FishSize::Big:
        case FishSize::Monster:
            return PlayerController::BigThreshold;
        default:
            return 0.f;
    }
}

}  // namespace

StageWatch::StageWatch(engine::Runtime& runtime) : _runtime(runtime) {
    _hook = _runtime.world.AddHook(engine::FramePhase::Late, [this] {
        RestorePlayer();
        _sinceLook += engine::Time::unscaledDeltaTime();
        if (_sinceLook < kPollSeconds) return;
        _sinceLook = 0.0;
        Poll();
    });
    _layer = _runtime.renderer.AddLayer([this](engine::RenderList& list) { Draw(list); });
}

StageWatch::~StageWatch() {
    _runtime.renderer.RemoveLayer(_layer);
    _runtime.world.RemoveHook(_hook);
}

std::vector<fs::path> StageWatch::FilesOfScene(const std::string& sceneName) {
    std::vector<fs::path> files;
    std::set<std::string> seenPrefabs;
    std::vector<std::string> toRead;
    auto readFile = [&](const fs::path& file) {
        files.push_back(file);
        auto text = engine::Resources::ReadFile(file);
        if (!text) return;
        // A file that does not parse is still watched: its next edit may mend it.
        auto j = engine::ParseJsonText(*text, true);
        if (j) CollectPrefabPaths(*j, toRead);
    };
    if (auto scene = engine::Resources::FindAsset("Scenes/" + sceneName + ".json")) readFile(*scene);
    while (!toRead.empty()) {
        const std::string path = toRead.back();
        toRead.pop_back();
        if (!seenPrefabs.insert(path).second || !engine::Resources::IsSafeRelative(path)) continue;
        if (auto file = engine::Resources::Find(path, {".json"})) readFile(*file);
    }
    return files;
}

StageWatch::Stamp StageWatch::StampOf(const fs::path& file) {
    std::error_code ec;
    Stamp s;
    s.time = fs::last_write_time(file, ec);
    if (ec) return {};
    s.size = fs::file_size(file, ec);
    if (ec) return {};
    s.exists = true;
    return s;
}

void StageWatch::Watch(const std::string& interfaceScene, const std::string& content) {
    _interface = interfaceScene;
    _content = content;
    _files.clear();
    if (!content.empty()) {
        std::set<fs::path> seen;
        for (const std::string& scene : {interfaceScene, content}) {
            if (scene.empty()) continue;
            for (auto& f : FilesOfScene(scene))
                if (seen.insert(f).second) _files.push_back(std::move(f));
        }
    }
    _stamps.clear();
    for (const auto& f : _files) _stamps.push_back(StampOf(f));
}

void StageWatch::Poll() {
    const LoadedStage loaded = FindLoadedStage(_runtime.world);
    if (loaded.content != _content || loaded.interfaceScene != _interface) {
        // Another stage (or none) is on: its files are the ones to watch now. A reload under way has
        // the same names, so it never lands here.
        if (!_kept) {
            Watch(loaded.interfaceScene, loaded.content);
            _error.clear();
        }
        return;
    }
    if (_content.empty()) return;
    bool changed = false;
    for (std::size_t i = 0; i < _files.size(); ++i) {
        const Stamp now = StampOf(_files[i]);
        if (now != _stamps[i]) changed = true;
    }
    if (changed) Reload();
}

void StageWatch::Reload() {
    // From here on the files as they are now: what the loader and the templates remember goes.
    engine::SceneLoader::ForgetCachedFiles();
    engine::Resources::ForgetPrefabs();
    const std::string interfaceScene = _interface;
    const std::string content = _content;
    // The files to watch from now on, with whatever the edit added or took away; a failing load keeps
    // these stamps too, so the same broken file is not tried again until it changes.
    Watch(interfaceScene, content);

    for (const std::string& scene : {content, interfaceScene}) {
        auto check = _runtime.scenes.CheckLoad(scene);
        if (!check) {
            _error = check.message();
            engine::Debug::LogError("stage watch: kept the running stage: " + _error);
            return;
        }
    }
    _error.clear();
    ++_reloads;
    KeptPlayer kept;
    if (PlayerController* player = _runtime.world.FindObjectOfType<PlayerController>(true)) {
        kept.old = player;
        kept.size = player->SizeOfFish();
        kept.experience = player->GetCurrentExperience();
    }
    _kept = kept;
    engine::Debug::Log("stage watch: reloading " + content + " in " + interfaceScene);
    // Inside a frame the load waits for the frame's scene-load point; between frames it happens now.
    engine::SceneManager::LoadScene(interfaceScene, engine::LoadSceneMode::Single);
}

void StageWatch::RestorePlayer() {
    if (!_kept) return;
    PlayerController* player = _runtime.world.FindObjectOfType<PlayerController>(true);
    if (!player || player == _kept->old.get() || !player->HasStarted()) return;
    const KeptPlayer kept = *_kept;
    _kept.reset();
    // The experience it had, and at least what its size takes; short of the stage's end either way.
    float target = std::max(kept.experience, ExperienceOfSize(kept.size));
    const float ceiling = std::nextafter(player->GetMaximumExperience(), 0.f);
    target = std::min(target, ceiling);
    const float now = player->GetCurrentExperience();
    if (target > now) player->AddExperience(target - now);
}

void StageWatch::Draw(engine::RenderList& list) const {
    if (_error.empty()) return;
    const auto w = static_cast<float>(engine::Screen::width());
    const auto h = static_cast<float>(engine::Screen::height());
    const float margin = std::max(8.f, h * 0.02f);
    const float size = std::clamp(h * 0.028f, 14.f, 28.f);
    const float width = w - 4.f * margin;
    engine::DrawText text;
    text.text = "The stage was not reloaded:\n" + _error;
    text.size = size;
    text.align = engine::TextAlign::Left;
    text.middle = false;
    text.maxWidth = width;
    text.position = {2.f * margin, h - 2.f * margin};
    text.color = engine::Color{1.f, 0.86f, 0.35f, 1.f};
    text.outline = engine::Color{0.f, 0.f, 0.f, 1.f};
    // As many lines as the wrapped message takes, by the measure the backend draws with.
    const glm::vec2 one = engine::TextMeasure::Current().Measure(_error, "", size);
    const float lines = 1.f + std::max(1.f, std::ceil(one.x / std::max(1.f, width))) +
                        static_cast<float>(std::count(_error.begin(), _error.end(), '\n'));
    const float boxHeight = lines * size * 1.25f + 2.f * margin;
    const glm::vec2 corners[4] = {{margin, h - margin - boxHeight},
                                  {w - margin, h - margin - boxHeight},
                                  {w - margin, h - margin},
                                  {margin, h - margin}};
    list.Quad(nullptr, corners, engine::Color{0.25f, 0.02f, 0.04f, 0.88f});
    list.Text(std::move(text));
}

}  // namespace game
