#pragma once
// Play records: a play's start (seed, scene, stage, screen, the saved progress it began from) and its
// input frame by frame, written as the play goes, so a run that crashes still leaves every frame before
// the crash; then its end state. `finbite --record FILE` writes one; `finbite --replay FILE` plays it
// back headless, frame for frame, and checks that it passes through the same states and ends in the same
// one. A failure found by the soak or by a person is then a file anyone can replay.
//
// The file is JSON lines (docs/reliability.md):
//   {"finbite-play": 1, "seed": 3, "scene": "GameScene", "stage": 1, "screen": [1334, 750], "window": false,
//    "language": "Eng", "saved": [["Key_Total_Coin", "int", 120], ...]}
//   {"f": 12, "e": [[type, id, x, y, key], ...]}         a frame with input (frames without are left out)
//   {"f": 13, "dt": 0.0167, "rt": 0.21, "screen": [w, h]} a frame whose step, clock or screen changed
//   {"f": 40, "bg": 1}                                    a frame that ran work other threads posted
//   {"check": 600, "state": "9f2c..."}                    the state's digest every 600 frames
//   {"end": 1800, "state": "41aa..."}                     the last frame and the state it ended in

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Result.h"
#include "engine/input/InputSource.h"

namespace engine {

class Runtime;
class World;

// A digest of everything a replay must reproduce: every object's name, activity, layer and transform,
// the frame count and both clocks. Equal digests: the same play, as far as anyone can see.
std::string StateDigest(World& world);

struct PlayStart {
    std::uint64_t seed = 1;
    std::string scene;
    std::optional<int> stage;
    int screenWidth = 0;
    int screenHeight = 0;
    bool window = false;
    std::string language;  // the interface language the play began in (it follows the system's)
    nlohmann::json saved = nlohmann::json::array();  // [key, "int"|"float"|"string", value]

    nlohmann::json ToJson() const;
    static Result<PlayStart> FromJson(const nlohmann::json& j);
    // The saved progress as it is now (Prefs), and writing it back into an empty store.
    static nlohmann::json SnapshotSaved();
    static Result<void> RestoreSaved(const nlohmann::json& saved);
};

class PlayRecorder {
public:
    // Opens FILE and writes the start; from then on every frame the runtime steps is recorded.
    static Result<std::unique_ptr<PlayRecorder>> Open(const std::filesystem::path& file, const PlayStart& start,
                                                      Runtime& runtime);
    // Writes the end line, if Finish did not.
    ~PlayRecorder();
    PlayRecorder(const PlayRecorder&) = delete;
    PlayRecorder& operator=(const PlayRecorder&) = delete;

    // The play is over: writes the last frame and the state it ended in.
    void Finish();
    static constexpr long long kCheckEvery = 600;

private:
    PlayRecorder(Runtime& runtime, std::ofstream out);
    void OnFrameStart();

    Runtime& _runtime;
    std::ofstream _out;
    std::vector<nlohmann::json> _events;
    int _startHook = -1;
    float _lastDelta = -1.f;
    int _lastWidth = 0, _lastHeight = 0;
    long long _frames = 0;
    bool _finished = false;
};

// What a replay found.
struct ReplayOutcome {
    long long frames = 0;       // frames replayed
    bool ended = false;         // the record has its end line (the recorded run ended cleanly)
    std::string state;          // the digest after the last frame
};

class PlayReplay {
public:
    // Reads a record whole; the error names the line at fault.
    static Result<PlayReplay> Load(const std::filesystem::path& file);
    const PlayStart& start() const { return _start; }

    // Steps the runtime through every recorded frame with the recorded input, steps and clocks (the
    // scene must be loaded as the start says). Fails at the first digest that differs.
    Result<ReplayOutcome> Run(Runtime& runtime) const;

private:
    struct Frame {
        long long number = 0;
        std::vector<InputEvent> events;
        std::optional<float> delta;
        std::optional<double> realtime;
        std::optional<std::pair<int, int>> screen;
        int background = 0;  // tasks from other threads the frame ran
    };
    PlayStart _start;
    std::vector<Frame> _frames;  // only frames with something to say, in order
    std::vector<std::pair<long long, std::string>> _checks;
    std::optional<std::pair<long long, std::string>> _end;
    long long _lastFrame = 0;
};

}  // namespace engine
