// finbite: the game's executable. Without --headless it opens the desktop window and runs the frame
// loop; --headless runs a scene for a number of frames and prints what it did; --drive runs a driver
// script (headless). --screenshot PATH --at-frame N writes a PNG of frame N and quits, in both modes.
// --stage N starts the game in "GameScene" with stage N saved as the current one; --autoplay lets the
// autopilot play (in a window it takes over the pointer and touches, the keyboard stays live);
// --headless --autoplay plays one stage to its end and prints one JSON line of how it went.

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/StageTools.h"
#include "engine/backend/sdl/DesktopOptions.h"
#include "engine/backend/sdl/SdlAudio.h"
#include "engine/backend/sdl/SdlInput.h"
#include "engine/backend/sdl/SdlServices.h"
#include "engine/backend/sdl/SdlOffscreen.h"
#include "engine/backend/sdl/SdlSystem.h"
#include "engine/backend/sdl/SdlWindow.h"
#include "engine/core/Debug.h"
#include "engine/core/Random.h"
#include "engine/driver/CommandLine.h"
#include "engine/driver/Driver.h"
#include "engine/driver/PlayRecord.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInput.h"
#include "engine/render/Screen.h"
#include "engine/render/ScreenshotService.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/Resources.h"
#include "engine/store/DataFolder.h"
#include "engine/store/Prefs.h"
#include "engine/time/Time.h"
#include "engine/ui/Localization.h"
#include "game/autoplay/AutoPilot.h"
#include "game/autoplay/StageRun.h"
#include "game/services/AdsvertMachine.h"
#include "game/services/LocalServices.h"
#include "game/state/CommonDefine.h"
#include "game/tools/StageWatch.h"

using namespace engine;

namespace {

// Headless pictures: SDL with its dummy video driver and an offscreen software renderer, made on first
// use so runs that take no screenshot never start SDL.
class HeadlessScreenshots {
public:
    HeadlessScreenshots(Runtime& runtime, bool realTextMeasure) : _runtime(runtime), _realTextMeasure(realTextMeasure) {}
    ~HeadlessScreenshots() {
        ScreenshotService::Uninstall();
        _offscreen.reset();
        _sdl.reset();
    }
    HeadlessScreenshots(const HeadlessScreenshots&) = delete;
    HeadlessScreenshots& operator=(const HeadlessScreenshots&) = delete;

    Result<void> Start() {
        if (_offscreen) return {};
        auto sdl = SdlSystem::Start(SdlSystem::Display::Dummy);
        if (!sdl) return std::move(sdl).error();
        _sdl = std::move(*sdl);
        SdlRenderer::Options options;
        options.installTextMeasure = _realTextMeasure;
        auto offscreen = SdlOffscreen::Create(options);
        if (!offscreen) return std::move(offscreen).error();
        _offscreen = std::move(*offscreen);
        return {};
    }
    // The world as it is now, drawn and written.
    Result<void> Take(const std::string& path) {
        if (auto r = Start(); !r) return r;
        _runtime.renderer.Build();
        return _offscreen->Capture(_runtime.renderer.list(), path);
    }
    void Install() {
        ScreenshotService::Install([this](const std::string& path) { return Take(path); });
    }

private:
    Runtime& _runtime;
    bool _realTextMeasure;
    std::unique_ptr<SdlSystem> _sdl;
    std::unique_ptr<SdlOffscreen> _offscreen;  // goes before SDL is shut down
};

// --record FILE: the play's start as it is now (before its scene loads) and, from here on, its input.
Result<std::unique_ptr<PlayRecorder>> StartRecording(const CommandLine& cl, Runtime& runtime, const std::string& scene,
                                                     std::optional<int> stage, bool window) {
    if (!cl.record) return std::unique_ptr<PlayRecorder>();
    PlayStart start;
    start.seed = cl.seed.value_or(1);
    start.scene = scene;
    start.stage = stage;
    start.screenWidth = Screen::width();
    start.screenHeight = Screen::height();
    start.window = window;
    start.language = Localization::language();
    start.saved = PlayStart::SnapshotSaved();
    return PlayRecorder::Open(*cl.record, start, runtime);
}

// The game's own options, read from what the engine's and the desktop's parsers left.
struct GameOptions {
    std::optional<int> stage;
    bool autoplay = false;
    bool humanBot = false;  // --bot human: the autopilot with a person's handicaps
    bool watch = false;     // --watch: the stage reloads when its files change

    static Result<GameOptions> Parse(const std::vector<std::string>& args) {
        GameOptions o;
        for (std::size_t i = 0; i < args.size(); ++i) {
            const std::string& a = args[i];
            if (a == "--autoplay") {
                o.autoplay = true;
            } else if (a == "--watch") {
                o.watch = true;
            } else if (a == "--bot") {
                if (i + 1 >= args.size()) return Fail("--bot needs perfect or human");
                const std::string& v = args[++i];
                if (v != "perfect" && v != "human") return Fail("--bot needs perfect or human, got " + v);
                o.humanBot = v == "human";
            } else if (a == "--stage") {
                const std::string range = "1 to " + std::to_string(game::CommonDefine::Max_Stage);
                if (i + 1 >= args.size()) return Fail("--stage needs a stage number from " + range);
                const std::string& v = args[++i];
                int n = 0;
                std::size_t used = 0;
                try {
                    n = std::stoi(v, &used);
                } catch (const std::exception&) {
                    used = 0;
                }
                if (used == 0 || used != v.size() || n < 1 || n > game::CommonDefine::Max_Stage)
                    return Fail("--stage needs a stage number from " + range + ", got " + v);
                o.stage = n;
            } else {
                return Fail("unknown option " + a);
            }
        }
        return o;
    }
    static std::string Usage() {
        return "  --stage N             start the game at stage N (1 to 40) in GameScene\n"
               "  --autoplay            the autopilot plays; with --headless, one stage to its end, then a JSON line\n"
               "  --bot perfect|human   which autopilot: the perfect one (default) or one with a person's handicaps\n"
               "  --watch               reload the stage in place when its scene file or a prefab it uses changes\n"
               "  --version             print the version and exit\n"
               "  -h, --help            print this help and exit\n";
    }
};

// The interface scene of a normal stage; until it exists, the stage's content scene alone.
std::string StageScene(int stage) {
    if (Resources::FindAsset("Scenes/GameScene.json")) return "GameScene";
    std::cerr << "finbite: no GameScene yet; loading Game_" << stage << " alone\n";
    return "Game_" + std::to_string(stage);
}

int RunAutoplayHeadless(Runtime& runtime, ScriptedInput& input, const CommandLine& cl, const DesktopOptions& desktop,
                        int stage, const std::string& scene, bool humanBot) {
    game::StageRunOptions options;
    options.stage = stage;
    options.seed = cl.seed.value_or(1);
    options.scene = scene;
    if (humanBot) options.handicap = game::AutoPilot::Handicap::Person(options.seed);
    // --screenshot PATH --at-frame N: a picture of frame N of the run (the run goes on to its end).
    HeadlessScreenshots shots(runtime, true);
    std::optional<std::string> shotError;
    if (desktop.screenshot) {
        if (auto r = shots.Start(); !r) {
            std::cerr << "finbite: " << r.message() << "\n";
            return 1;
        }
        options.afterFrame = [&](long long frame) {
            if (frame != desktop.atFrame) return;
            if (auto r = shots.Take(*desktop.screenshot); !r) shotError = r.message();
        };
    }
    auto recorder = StartRecording(cl, runtime, scene, stage, false);
    if (!recorder) {
        std::cerr << "finbite: " << recorder.message() << "\n";
        return 2;
    }
    auto run = game::StageRun::Play(runtime, input, options);
    if (*recorder) (*recorder)->Finish();
    if (!run) {
        std::cerr << "finbite: " << run.message() << "\n";
        return 1;
    }
    if (shotError) {
        std::cerr << "finbite: screenshot: " << *shotError << "\n";
        return 1;
    }
    std::cout << run->ToJson().dump() << "\n";
    return 0;
}

// --scene, else the first scene of the build list that has a file.
std::optional<std::string> FirstScene(const CommandLine& cl, const SceneManager& scenes) {
    if (cl.scene) return cl.scene;
    for (const std::string& name : scenes.buildList())
        if (Resources::FindAsset("Scenes/" + name + ".json")) return name;
    return std::nullopt;
}

int RunHeadless(Runtime& runtime, const CommandLine& cl, const DesktopOptions& desktop, const std::string& scene,
                bool watch) {
    // With a screenshot to take the real fonts measure the labels, so the picture is what a player sees.
    HeadlessScreenshots shots(runtime, true);
    if (desktop.screenshot) {
        if (auto r = shots.Start(); !r) {
            std::cerr << "finbite: " << r.message() << "\n";
            return 1;
        }
    }
    auto recorder = StartRecording(cl, runtime, scene, std::nullopt, false);
    if (!recorder) {
        std::cerr << "finbite: " << recorder.message() << "\n";
        return 2;
    }
    auto loaded = runtime.scenes.TryLoadNow(scene, LoadSceneMode::Single);
    if (!loaded) {
        std::cerr << "finbite: " << loaded.message() << "\n";
        return 1;
    }
    const int frames = desktop.screenshot ? desktop.atFrame : cl.frames.value_or(600);
    std::unique_ptr<game::StageWatch> watcher;
    if (watch) watcher = std::make_unique<game::StageWatch>(runtime);
    runtime.StepFrames(frames);
    if (*recorder) (*recorder)->Finish();
    if (desktop.screenshot) {
        if (auto r = shots.Take(*desktop.screenshot); !r) {
            std::cerr << "finbite: screenshot: " << r.message() << "\n";
            return 1;
        }
    }
    std::size_t objects = 0;
    runtime.world.ForEachObject([&](GameObject&) { ++objects; });
    nlohmann::json out{{"scene", scene},
                       {"frames", frames},
                       {"seconds", Time::time()},
                       {"objects", objects},
                       {"behaviours", runtime.world.behaviourCount()}};
    if (desktop.screenshot) out["screenshot"] = *desktop.screenshot;
    if (watcher) {
        out["reloads"] = watcher->reloads();
        if (!watcher->error().empty()) out["reloadError"] = watcher->error();
    }
    std::cout << out.dump() << "\n";
    return 0;
}

// With `autopilot` the bot plays: SDL's pointer and touch events are not passed on, so the bot's finger
// is the only one the game sees (two pointers would tear each other's swipes apart).
int RunWindow(Runtime& runtime, const CommandLine& cl, const DesktopOptions& desktop, const std::string& scene,
              std::optional<int> stage, ScriptedInput* autopilot, bool humanBot, bool watch) {
    auto sdl = SdlSystem::Start(SdlSystem::Display::Real);
    if (!sdl) {
        std::cerr << "finbite: " << sdl.message() << "\n";
        return 1;
    }
    SdlWindow::Settings settings;
    settings.width = desktop.windowWidth;
    settings.height = desktop.windowHeight;
    // A resize never makes the interface smaller than it is laid out for.
    settings.minimumWidth = engine::DesktopOptions::kMinimumWidth;
    settings.minimumHeight = engine::DesktopOptions::kMinimumHeight;
    settings.fullscreen = desktop.fullscreen;
    settings.raster = desktop.raster;
    auto window = SdlWindow::Open(settings);
    if (!window) {
        std::cerr << "finbite: " << window.message() << "\n";
        return 1;
    }
    SdlWindow& w = **window;
    ScreenshotService::Install([&](const std::string& path) {
        if (runtime.renderer.builtFrame() != Time::frameCount()) runtime.renderer.Build();
        return w.Screenshot(path, runtime.renderer.list());
    });
    struct Uninstall {
        ~Uninstall() { ScreenshotService::Uninstall(); }
    } uninstall;

    // The desktop's mixer, message boxes, URL opener, rumble, network and language, for this window's life.
    runtime.audio.SetBackend(std::make_unique<SdlAudio>());
    SdlServices services(w.sdlWindow());
    const int servicesHook = runtime.world.AddHook(FramePhase::Late, [&services] { services.Update(); });
    struct Unhook {
        Runtime& rt;
        int id;
        ~Unhook() {
            rt.world.RemoveHook(id);
            rt.audio.SetBackend(nullptr);
        }
    } unhook{runtime, servicesHook};

    auto recorder = StartRecording(cl, runtime, scene, stage, true);
    if (!recorder) {
        std::cerr << "finbite: " << recorder.message() << "\n";
        return 2;
    }
    // The scene wakes with the window's screen size already set.
    auto loaded = runtime.scenes.TryLoadNow(scene, LoadSceneMode::Single);
    if (!loaded) {
        std::cerr << "finbite: " << loaded.message() << "\n";
        return 1;
    }
    SdlInput input(w.sdlWindow());
    std::unique_ptr<game::StageWatch> watcher;
    if (watch) watcher = std::make_unique<game::StageWatch>(runtime);
    std::unique_ptr<game::AutoPilot> pilot;
    if (autopilot)
        pilot = std::make_unique<game::AutoPilot>(
            runtime.world, *autopilot,
            humanBot ? game::AutoPilot::Handicap::Person(cl.seed.value_or(1)) : game::AutoPilot::Handicap{});
    SdlWindow::RunOptions run;
    run.screenshot = desktop.screenshot;
    run.atFrame = desktop.atFrame;
    run.frames = cl.frames;
    // Every SDL event reaches the input backend before the frame that reads it.
    const bool botPointer = autopilot != nullptr;
    run.onEvent = [&input, botPointer](const SDL_Event& e) {
        if (botPointer) {
            switch (e.type) {
                case SDL_MOUSEMOTION:
                case SDL_MOUSEBUTTONDOWN:
                case SDL_MOUSEBUTTONUP:
                case SDL_MOUSEWHEEL:
                case SDL_FINGERDOWN:
                case SDL_FINGERUP:
                case SDL_FINGERMOTION:
                    return;
                default:
                    break;
            }
        }
        input.Handle(e);
    };
    auto ran = w.Run(runtime, run);
    if (*recorder) (*recorder)->Finish();
    if (!ran) {
        std::cerr << "finbite: " << ran.message() << "\n";
        return 1;
    }
    return 0;
}

// The program's own file: a program started through PATH has only its name in argv[0].
std::filesystem::path ExecutablePath(const char* argv0) {
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec && !self.empty()) return self;
    return argv0 ? std::filesystem::path(argv0) : std::filesystem::path();
}

// Where the assets are: beside a build's program, or, installed, in the data folder next to its bin/
// folder (<prefix>/share/finbite/assets for <prefix>/bin/finbite).
void UseAssetRoots(const std::filesystem::path& executable) {
    Resources::UseDefaultRoots(executable);
    std::error_code ec;
    const std::filesystem::path installed =
        executable.parent_path().parent_path() / FINBITE_INSTALL_DATADIR / "finbite" / "assets";
    if (!std::filesystem::is_directory(installed, ec)) return;
    std::vector<std::filesystem::path> roots = Resources::roots();
    // Before the source tree a build knows of: an installed game uses what was installed with it.
    const auto source = std::find_if(roots.begin(), roots.end(), [](const std::filesystem::path& r) {
        std::error_code e;
        return std::filesystem::equivalent(r, FINBITE_SOURCE_TREE_ASSETS, e);
    });
    roots.insert(source, installed);
    Resources::SetRoots(roots);
}

// --replay FILE: the recorded start rebuilt (in a data folder of its own unless one is given, so a
// player's progress is neither used nor touched), then every recorded frame, checked as it goes.
int RunReplay(const CommandLine& cl, const char* argv0) {
    auto replay = PlayReplay::Load(*cl.replay);
    if (!replay) {
        std::cerr << "finbite: " << replay.message() << "\n";
        return 2;
    }
    const PlayStart& start = replay->start();
    std::filesystem::path folder;
    if (cl.dataDir) {
        DataFolder::Set(*cl.dataDir);
    } else {
        folder = std::filesystem::temp_directory_path() / ("finbite-replay-" + std::to_string(::getpid()));
        std::filesystem::remove_all(folder);
        DataFolder::Set(folder);
    }
    struct Cleanup {
        std::filesystem::path folder;
        ~Cleanup() {
            Prefs::Close();
            std::error_code ec;
            if (!folder.empty()) std::filesystem::remove_all(folder, ec);
        }
    } cleanup{folder};
    UseAssetRoots(ExecutablePath(argv0));
    if (cl.assetsDir) {
        std::vector<std::filesystem::path> roots{*cl.assetsDir};
        for (const auto& r : Resources::roots()) roots.push_back(r);
        Resources::SetRoots(roots);
    }
    Prefs::DeleteAll();
    if (auto r = PlayStart::RestoreSaved(start.saved); !r) {
        std::cerr << "finbite: " << *cl.replay << ": " << r.message() << "\n";
        return 2;
    }
    Screen::SetResolution(start.screenWidth, start.screenHeight);
    Runtime runtime;
    if (!runtime.scenes.LoadBuildList()) return 1;
    Random::InitState(start.seed);
    if (start.stage) game::CommonDefine::SetCurrentStage(*start.stage);
    // As a run of the game starts: the platform services of the kind the play had, then the app-wide
    // services, in the language the play had.
    game::LocalServices services(runtime.world,
                                 start.window ? game::LocalServices::Kind::Desktop : game::LocalServices::Kind::Headless);
    game::AdsvertMachine::CreateSelf();
    if (!start.language.empty()) Localization::SetLanguage(start.language);
    // A play recorded in a window measured its labels with the real fonts and drew every frame.
    HeadlessScreenshots shots(runtime, true);
    if (start.window) {
        if (auto r = shots.Start(); !r) {
            std::cerr << "finbite: " << r.message() << "\n";
            return 1;
        }
        runtime.renderer.SetBuildEveryFrame(true);
    }
    auto loaded = runtime.scenes.TryLoadNow(start.scene, LoadSceneMode::Single);
    if (!loaded) {
        std::cerr << "finbite: " << loaded.message() << "\n";
        return 1;
    }
    auto outcome = replay->Run(runtime);
    if (!outcome) {
        std::cerr << "finbite: " << *cl.replay << ": " << outcome.message() << "\n";
        return 1;
    }
    nlohmann::json out{{"replay", *cl.replay},
                       {"frames", outcome->frames},
                       {"state", outcome->state},
                       {"checked", outcome->ended ? "the recorded end state" : "no end state (the recorded run did not end)"}};
    std::cout << out.dump() << "\n";
    return 0;
}

int RunGame(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (std::find(args.begin(), args.end(), "--version") != args.end()) {
        std::cout << "finbite " << FINBITE_VERSION << "\n";
        return 0;
    }
    auto parsed = CommandLine::Parse(args);
    if (!parsed) {
        std::cerr << "finbite: " << parsed.message() << "\n"
                  << CommandLine::Usage() << DesktopOptions::Usage() << GameOptions::Usage()
                  << finbite_app::ToolOptions::Usage();
        return 2;
    }
    const CommandLine& cl = *parsed;
    if (cl.help) {
        std::cout << CommandLine::Usage() << DesktopOptions::Usage() << GameOptions::Usage()
                  << finbite_app::ToolOptions::Usage();
        return 0;
    }
    auto desktopParsed = DesktopOptions::Parse(cl.rest);
    if (!desktopParsed) {
        std::cerr << "finbite: " << desktopParsed.message() << "\n"
                  << CommandLine::Usage() << DesktopOptions::Usage() << GameOptions::Usage()
                  << finbite_app::ToolOptions::Usage();
        return 2;
    }
    DesktopOptions& desktop = *desktopParsed;
    auto toolsParsed = finbite_app::ToolOptions::Take(desktop.rest);
    if (!toolsParsed) {
        std::cerr << "finbite: " << toolsParsed.message() << "\n"
                  << CommandLine::Usage() << DesktopOptions::Usage() << GameOptions::Usage()
                  << finbite_app::ToolOptions::Usage();
        return 2;
    }
    const finbite_app::ToolOptions& tools = *toolsParsed;
    auto gameParsed = GameOptions::Parse(desktop.rest);
    if (!gameParsed) {
        std::cerr << "finbite: " << gameParsed.message() << "\n"
                  << CommandLine::Usage() << DesktopOptions::Usage() << GameOptions::Usage()
                  << finbite_app::ToolOptions::Usage();
        return 2;
    }
    const GameOptions& gameOptions = *gameParsed;

    if (tools.any() && (cl.drive || cl.replay || cl.record || gameOptions.autoplay || gameOptions.stage || cl.scene)) {
        std::cerr << "finbite: the stage tools choose their own stages, scenes and input\n";
        return 2;
    }
    if (gameOptions.watch && (cl.drive || cl.replay || cl.record || (cl.headless && gameOptions.autoplay))) {
        std::cerr << "finbite: --watch is for a stage played live (a window, or --headless for some frames)\n";
        return 2;
    }
    if (gameOptions.autoplay && cl.drive) {
        std::cerr << "finbite: --autoplay does not go with --drive (a driver script gives its own input)\n";
        return 2;
    }
    if (cl.assetsDir) {
        std::error_code ec;
        if (!std::filesystem::is_directory(*cl.assetsDir, ec)) {
            std::cerr << "finbite: --assets " << *cl.assetsDir << ": no such folder\n";
            return 2;
        }
    }
    if (cl.replay) {
        if (gameOptions.autoplay || gameOptions.stage || cl.scene) {
            std::cerr << "finbite: --replay takes its scene, stage and input from the record\n";
            return 2;
        }
        return RunReplay(cl, argv[0]);
    }
    if (cl.dataDir) DataFolder::Set(*cl.dataDir);
    UseAssetRoots(ExecutablePath(argc > 0 ? argv[0] : nullptr));
    if (cl.assetsDir) {
        std::vector<std::filesystem::path> roots{*cl.assetsDir};
        for (const auto& r : Resources::roots()) roots.push_back(r);
        Resources::SetRoots(roots);
    }
    if (tools.any()) {
        Screen::SetResolution(cl.screenWidth, cl.screenHeight);
        return finbite_app::RunTool(tools, cl.dataDir, cl.seed);
    }
    const bool headless = cl.headless || cl.drive;
    if (headless) Screen::SetResolution(cl.screenWidth, cl.screenHeight);

    Runtime runtime;
    Random::InitState(cl.seed.value_or(1));
    ScriptedInput input;
    if (!runtime.scenes.LoadBuildList()) return 1;
    // The platform services, then the app-wide ads and analytics service before the first scene, and
    // with it the interface language; its start-up chain runs in the first frame.
    game::LocalServices services(runtime.world,
                                 headless ? game::LocalServices::Kind::Headless : game::LocalServices::Kind::Desktop);
    game::AdsvertMachine::CreateSelf();

    if (cl.drive) {
        // Driver runs keep the estimated text measure whether or not they take a screenshot, so a
        // script's results never depend on one.
        HeadlessScreenshots shots(runtime, false);
        shots.Install();
        Driver driver(runtime, input);
        if (*cl.drive == "-") return driver.Run(std::cin, std::cout);
        std::ifstream script(*cl.drive);
        if (!script) {
            std::cerr << "finbite: cannot read the driver script " << *cl.drive << "\n";
            return 2;
        }
        return driver.Run(script, std::cout);
    }

    std::optional<std::string> scene;
    if (gameOptions.stage) {
        game::CommonDefine::SetCurrentStage(*gameOptions.stage);
        scene = cl.scene ? *cl.scene : StageScene(*gameOptions.stage);
    } else if (gameOptions.autoplay && headless) {
        // A stage run without --stage plays the saved current stage.
        scene = cl.scene ? *cl.scene : StageScene(game::CommonDefine::GetCurrentStage());
    } else {
        scene = FirstScene(cl, runtime.scenes);
    }
    if (!scene) {
        std::cerr << "finbite: no scene of the build list has a file under Scenes/\n";
        return 1;
    }
    if (headless && gameOptions.autoplay)
        return RunAutoplayHeadless(runtime, input, cl, desktop, gameOptions.stage.value_or(game::CommonDefine::GetCurrentStage()),
                                   *scene, gameOptions.humanBot);
    return headless ? RunHeadless(runtime, cl, desktop, *scene, gameOptions.watch)
                    : RunWindow(runtime, cl, desktop, *scene, gameOptions.stage, gameOptions.autoplay ? &input : nullptr,
                                gameOptions.humanBot, gameOptions.watch);
}

}  // namespace

int main(int argc, char** argv) {
    const int status = RunGame(argc, argv);
    // A clean exit is a checkpoint: closing the store folds its write-ahead log into the database file,
    // so the file alone holds the latest progress.
    if (Prefs::IsOpen()) {
        Prefs::Save();
        Prefs::Close();
    }
    return status;
}
