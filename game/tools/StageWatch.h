#pragma once
// StageWatch: live reload for the stage author (`./play --stage N --watch`). While a stage plays, the files
// it is made of — the stage's content scene "Game_N", the interface scene it plays in, and every prefab
// either of them instances or names as a template, followed through the prefabs themselves — are looked
// at twice a second (real time, so a paused game reloads too). When one of them changes:
//
//   - both scenes are built as a load would build them, asleep, and taken away again; a file that fails
//     keeps the running stage as it is and puts the loader's error (file, JSON path, reason) on screen and
//     in the log, until the next edit loads;
//   - otherwise the interface scene is loaded again, which brings the stage's content back with it, and
//     once the new player fish has started it is given back the experience it had, so it grows to the
//     size it was (never to the stage's end: a stage whose maximum is now lower keeps it just short).
//
// Only the one stage's files are read; nothing is written. Owned by the app (or a test) for the run's
// life; it hooks into the runtime's frame and interface drawing and unhooks when it goes.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "game/stage/StageEnums.h"

namespace engine {
class RenderList;
class Runtime;
}  // namespace engine

namespace game {

class PlayerController;

class StageWatch {
public:
    static constexpr double kPollSeconds = 0.5;

    explicit StageWatch(engine::Runtime& runtime);
    ~StageWatch();
    StageWatch(const StageWatch&) = delete;
    StageWatch& operator=(const StageWatch&) = delete;

    // Looks at the files now (the frame hook calls it every kPollSeconds of real time): the first look
    // at a stage notes its files; a change afterwards reloads it, or keeps it and shows why not.
    void Poll();

    // The last failed reload's error; empty when the stage on screen is the files as they are.
    const std::string& error() const { return _error; }
    int reloads() const { return _reloads; }
    // The content scene being watched ("Game_7"), empty while no stage is loaded.
    const std::string& stageScene() const { return _content; }
    const std::vector<std::filesystem::path>& files() const { return _files; }

    // The files a scene is made of: its own and every prefab reached from it, each once.
    static std::vector<std::filesystem::path> FilesOfScene(const std::string& sceneName);

private:
    struct Stamp {
        std::filesystem::file_time_type time{};
        std::uintmax_t size = 0;
        bool exists = false;
        bool operator==(const Stamp&) const = default;
    };
    struct KeptPlayer {
        engine::Ref<PlayerController> old;
        FishSize size = FishSize::Small;
        float experience = 0.f;
    };

    void Watch(const std::string& interfaceScene, const std::string& content);
    void Reload();
    void RestorePlayer();
    void Draw(engine::RenderList& list) const;
    static Stamp StampOf(const std::filesystem::path& file);

    engine::Runtime& _runtime;
    int _hook = -1;
    int _layer = -1;
    double _sinceLook = 0.0;
    std::string _interface;
    std::string _content;
    std::vector<std::filesystem::path> _files;
    std::vector<Stamp> _stamps;
    std::string _error;
    int _reloads = 0;
    std::optional<KeptPlayer> _kept;
};

}  // namespace game
