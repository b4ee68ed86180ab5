// The soak: hours of simulated play across every scene of the build list, by the autopilot (on every
// stage scene) and by a monkey (taps, swipes, drags, keys and the back key, at random, on every scene),
// checking as it goes that no routine or tween outlives its object, that each segment leaves nothing
// behind, and that memory stays flat. Run it under the sanitizer build (docs/reliability.md).
//
// Each segment starts a fresh runtime on the saved progress the previous ones left, and records its play
// (a PlayRecorder file) before its first frame: when a check fails, or a sanitizer stops the process,
// the last segment printed names the record that `finbite --replay` plays back to the same point.

#include <unistd.h>

// Live heap bytes: from the sanitizer's allocator when it is there (freed memory it holds in quarantine
// would make the resident size climb), else from the C library's.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define FINBITE_SOAK_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define FINBITE_SOAK_ASAN 1
#endif
#ifdef FINBITE_SOAK_ASAN
#include <sanitizer/allocator_interface.h>
#else
#include <malloc.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Debug.h"
#include "engine/core/Random.h"
#include "engine/core/Trace.h"
#include "engine/core/World.h"
#include "engine/driver/PlayRecord.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInput.h"
#include "engine/render/Screen.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/Resources.h"
#include "engine/store/DataFolder.h"
#include "engine/store/Prefs.h"
#include "engine/time/Time.h"
#include "game/autoplay/AutoPilot.h"
#include "engine/ui/Localization.h"
#include "game/autoplay/StageRun.h"
#include "game/services/AdsvertMachine.h"
#include "game/services/LocalServices.h"
#include "game/stage/SingletonRegistry.h"
#include "game/state/CommonDefine.h"

using namespace engine;
using json = nlohmann::json;

namespace {

struct Options {
    double hours = 100.0;
    double segmentMinutes = 10.0;
    std::uint64_t seed = 1;
    std::filesystem::path records = "soak-records";
    bool keepRecords = false;
    std::optional<std::string> only;  // one scene alone
};

double HeapMegabytes() {
#ifdef FINBITE_SOAK_ASAN
    const double bytes = static_cast<double>(__sanitizer_get_current_allocated_bytes());
#else
    const double bytes = static_cast<double>(mallinfo2().uordblks);
#endif
    return bytes / (1024.0 * 1024.0);
}

double ResidentMegabytes() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

std::optional<Options> Parse(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto next = [&]() -> std::optional<std::string> {
            if (i + 1 >= argc) return std::nullopt;
            return std::string(argv[++i]);
        };
        std::optional<std::string> v;
        try {
            if (a == "--hours" && (v = next())) o.hours = std::stod(*v);
            else if (a == "--segment-minutes" && (v = next())) o.segmentMinutes = std::stod(*v);
            else if (a == "--seed" && (v = next())) o.seed = std::stoull(*v);
            else if (a == "--records" && (v = next())) o.records = *v;
            else if (a == "--scene" && (v = next())) o.only = *v;
            else if (a == "--keep-records") o.keepRecords = true;
            else return std::nullopt;
        } catch (const std::exception&) {
            return std::nullopt;
        }
    }
    if (!(o.hours > 0) || !(o.segmentMinutes > 0)) return std::nullopt;
    return o;
}

// Random input a person might give any screen: mostly taps and swipes, some keys, now and then the back key.
class Monkey {
public:
    Monkey(ScriptedInput& input, std::uint64_t seed) : _input(input), _rng(seed) {}

    void Frame() {
        const float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
        if (_held > 0) {
            if (_swipe) {
                _at += _step;
                _input.PointerMove(std::clamp(_at.x, 0.f, w - 1), std::clamp(_at.y, 0.f, h - 1));
            }
            if (--_held == 0) _input.PointerUp(std::clamp(_at.x, 0.f, w - 1), std::clamp(_at.y, 0.f, h - 1));
            return;
        }
        if (_key) {
            _input.KeyUp(*_key);
            _key.reset();
        }
        const int roll = Draw(0, 1000);
        if (roll < 40) {  // a tap
            _at = {Uniform(0, w - 1), Uniform(0, h - 1)};
            _swipe = false;
            _held = Draw(1, 6);
            _input.PointerDown(_at.x, _at.y);
        } else if (roll < 60) {  // a swipe or a drag
            _at = {Uniform(0, w - 1), Uniform(0, h - 1)};
            _swipe = true;
            _held = Draw(5, 60);
            _step = {Uniform(-30, 30), Uniform(-30, 30)};
            _input.PointerDown(_at.x, _at.y);
        } else if (roll < 66) {  // a key
            static constexpr Key kKeys[] = {Key::Space, Key::Return, Key::Escape, Key::Left, Key::Right,
                                            Key::Up,    Key::Down,   Key::A,      Key::D,    Key::W};
            _key = kKeys[Draw(0, static_cast<int>(std::size(kKeys)))];
            _input.KeyDown(*_key);
        } else if (roll < 68) {  // the back key
            _key = Key::Back;
            _input.KeyDown(Key::Back);
        }
    }

private:
    int Draw(int a, int b) { return std::uniform_int_distribution<int>(a, b - 1)(_rng); }
    float Uniform(float a, float b) { return std::uniform_real_distribution<float>(a, b)(_rng); }

    ScriptedInput& _input;
    std::mt19937_64 _rng;
    int _held = 0;
    bool _swipe = false;
    glm::vec2 _at{0.f}, _step{0.f};
    std::optional<Key> _key;
};

struct Segment {
    int number = 0;
    std::string scene;
    std::optional<int> stage;  // autopilot segments play this stage
    std::uint64_t seed = 1;
    long long frames = 0;
};

// Between frames: every routine and tween still running belongs to a live object.
std::optional<std::string> Orphans(Runtime& rt) {
    const std::size_t routines = rt.world.routines().OrphanCount();
    const int tweens = rt.tweens.OrphanCount();
    if (routines == 0 && tweens == 0) return std::nullopt;
    return std::to_string(routines) + " routines and " + std::to_string(tweens) +
           " tweens still running for destroyed objects at frame " + std::to_string(Time::frameCount());
}

std::optional<std::string> RunSegment(Segment& seg, const Options& o, const std::filesystem::path& record) {
    Screen::SetResolution(Screen::kDefaultWidth, Screen::kDefaultHeight);
    auto rt = std::make_unique<Runtime>();
    if (!rt->scenes.LoadBuildList()) return "no build list";
    ScriptedInput input;
    const long long frames = static_cast<long long>(o.segmentMinutes * 60.0 * 60.0);
    // As a run of the game starts: seeded, then the app-wide services, before the first scene.
    Random::InitState(seg.seed);
    // Gone before the runtime whose world it hooks into.
    std::optional<game::LocalServices> services(std::in_place, rt->world, game::LocalServices::Kind::Headless);
    game::AdsvertMachine::CreateSelf();
    std::optional<std::string> fault;

    PlayStart start;
    start.seed = seg.seed;
    start.scene = seg.stage ? "GameScene" : seg.scene;
    start.stage = seg.stage;
    start.screenWidth = Screen::width();
    start.screenHeight = Screen::height();
    start.language = Localization::language();
    start.saved = PlayStart::SnapshotSaved();
    auto recorder = PlayRecorder::Open(record, start, *rt);
    if (!recorder) return recorder.message();

    const auto check = [&] {
        if (!fault && Time::frameCount() % 600 == 0) fault = Orphans(*rt);
    };
    if (seg.stage) {
        // The autopilot plays the stage to its end; the monkey then has the screens that follow.
        game::StageRunOptions options;
        options.stage = *seg.stage;
        options.seed = seg.seed;
        options.scene = start.scene;
        options.timeLimit = static_cast<float>(static_cast<double>(frames) / 60.0);
        options.afterFrame = [&](long long) {
            ++seg.frames;
            check();
        };
        auto played = game::StageRun::Play(*rt, input, options);
        if (!played) fault = played.message();
    } else {
        if (auto loaded = rt->scenes.TryLoadNow(seg.scene, LoadSceneMode::Single); !loaded) return loaded.message();
    }
    Monkey monkey(input, seg.seed);
    for (; seg.frames < frames && !fault; ++seg.frames) {
        monkey.Frame();
        rt->StepFrames(1);
        check();
    }
    (*recorder)->Finish();
    recorder->reset();
    if (fault) return fault;

    // Everything goes, kept objects too: nothing may be left running, and no object left over.
    input.ReleaseAll();
    rt->world.Clear();
    rt->StepFrames(2);
    if (auto orphans = Orphans(*rt)) return "after the segment: " + *orphans;
    if (rt->world.routines().RunningCount() != 0 || rt->tweens.Count() != 0 || rt->world.behaviourCount() != 0)
        return "after the segment: " + std::to_string(rt->world.routines().RunningCount()) + " routines, " +
               std::to_string(rt->tweens.Count()) + " tweens and " + std::to_string(rt->world.behaviourCount()) +
               " behaviours left with every object gone";
    services.reset();
    rt.reset();
    game::SingletonRegistry::ResetAll();
    // The log's and the traces' in-memory copies are bounded but fill over hours; empty them so the
    // heap measured after a segment is what the game itself still holds.
    Debug::TakeLines();
    Trace::Clear();
    return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
    const auto options = Parse(argc, argv);
    if (!options) {
        std::cerr << "usage: finbite_soak [--hours H] [--segment-minutes M] [--seed N] [--scene NAME]\n"
                     "                    [--records DIR] [--keep-records]\n";
        return 2;
    }
    const Options& o = *options;
    Debug::SetEcho(false);
    const auto data = std::filesystem::temp_directory_path() / ("finbite-soak-" + std::to_string(getpid()));
    std::filesystem::remove_all(data);
    DataFolder::Set(data);
    Debug::SetLogFile({});
    Resources::UseDefaultRoots(argv[0]);
    std::filesystem::create_directories(o.records);

    // Every scene of the build list that has a file; the stage scenes also get the autopilot.
    std::vector<Segment> kinds;
    {
        Runtime rt;
        if (!rt.scenes.LoadBuildList()) return 1;
        for (const std::string& name : rt.scenes.buildList()) {
            if (o.only && name != *o.only) continue;
            if (!Resources::FindAsset("Scenes/" + name + ".json")) continue;
            kinds.push_back({0, name, std::nullopt, 0, 0});
            if (name.rfind("Game_", 0) == 0 && Resources::FindAsset("Scenes/GameScene.json")) {
                try {
                    const int stage = std::stoi(name.substr(5));
                    if (stage >= 1 && stage <= game::CommonDefine::Max_Stage) kinds.push_back({0, name, stage, 0, 0});
                } catch (const std::exception&) {
                }
            }
        }
    }
    if (kinds.empty()) {
        std::cerr << "finbite_soak: no scene of the build list has a file\n";
        return 1;
    }

    const long long segments = std::max<long long>(1, static_cast<long long>(o.hours * 60.0 / o.segmentMinutes + 0.5));
    std::vector<double> rss, heapAtRoundEnd;
    double simulated = 0.0;
    for (long long n = 0; n < segments; ++n) {
        Segment seg = kinds[static_cast<std::size_t>(n) % kinds.size()];
        seg.number = static_cast<int>(n + 1);
        seg.seed = o.seed * 1000003ull + static_cast<std::uint64_t>(n);
        const auto record = o.records / ("segment-" + std::to_string(seg.number) + ".rec");
        // Printed before the segment runs: if the process dies, this line names the record to replay.
        std::cout << json{{"segment", seg.number}, {"scene", seg.scene},
                          {"mode", seg.stage ? "autopilot" : "monkey"}, {"seed", seg.seed},
                          {"record", record.string()}}.dump()
                  << std::endl;
        const auto fault = RunSegment(seg, o, record);
        simulated += static_cast<double>(seg.frames) / 60.0;
        if (fault) {
            std::cout << json{{"segment", seg.number}, {"fault", *fault}, {"record", record.string()}}.dump() << std::endl;
            std::cerr << "finbite_soak: segment " << seg.number << " (" << seg.scene << "): " << *fault
                      << "\n  replay: finbite --replay " << record.string() << "\n";
            return 1;
        }
        if (!o.keepRecords) std::filesystem::remove(record);
        rss.push_back(ResidentMegabytes());
        const double heap = HeapMegabytes();
        if ((n + 1) % static_cast<long long>(kinds.size()) == 0) heapAtRoundEnd.push_back(heap);
        std::cout << json{{"segment", seg.number}, {"frames", seg.frames}, {"heap_mb", heap}, {"rss_mb", rss.back()}}.dump()
                  << std::endl;
    }
    // Flat memory: the live heap after the last round of every scene is no more than after the first
    // (when each scene's art, sounds and templates are in the caches), give or take 4 MB or 5 %.
    // One round alone is not judged.
    std::string memory = "one round: not judged";
    bool flat = true;
    if (heapAtRoundEnd.size() >= 2) {
        const double first = heapAtRoundEnd.front(), last = heapAtRoundEnd.back();
        flat = last <= first + std::max(4.0, first * 0.05);
        memory = flat ? "flat" : "growing";
    }
    std::cout << json{{"segments", segments},
                      {"rounds", heapAtRoundEnd.size()},
                      {"simulated_hours", simulated / 3600.0},
                      {"heap_mb_by_round", heapAtRoundEnd},
                      {"rss_mb_peak", *std::max_element(rss.begin(), rss.end())},
                      {"memory", memory}}
                     .dump()
              << std::endl;
    Prefs::Close();
    std::error_code ec;
    std::filesystem::remove_all(data, ec);
    return flat ? 0 : 1;
}
