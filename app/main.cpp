// finbite: the game's executable. Without --headless it opens the desktop window and runs the frame
// loop; --headless runs a scene for a number of frames and prints what it did; --drive runs a driver
// script (headless). --screenshot PATH --at-frame N writes a PNG of frame N and quits, in both modes.

#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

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
#include "engine/input/Input.h"
#include "engine/input/ScriptedInput.h"
#include "engine/render/Screen.h"
#include "engine/render/ScreenshotService.h"
#include "engine/scene/Resources.h"
#include "engine/store/DataFolder.h"
#include "engine/time/Runtime.h"
#include "engine/time/Time.h"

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

// --scene, else the first scene of the build list that has a file.
std::optional<std::string> FirstScene(const CommandLine& cl, const SceneManager& scenes) {
    if (cl.scene) return cl.scene;
    for (const std::string& name : scenes.buildList())
        if (Resources::FindAsset("Scenes/" + name + ".json")) return name;
    return std::nullopt;
}

int RunHeadless(Runtime& runtime, const CommandLine& cl, const DesktopOptions& desktop, const std::string& scene) {
    // With a screenshot to take the real fonts measure the labels, so the picture is what a player sees.
    HeadlessScreenshots shots(runtime, true);
    if (desktop.screenshot) {
        if (auto r = shots.Start(); !r) {
            std::cerr << "finbite: " << r.message() << "\n";
            return 1;
        }
    }
    auto loaded = runtime.scenes.TryLoadNow(scene, LoadSceneMode::Single);
    if (!loaded) {
        std::cerr << "finbite: " << loaded.message() << "\n";
        return 1;
    }
    const int frames = desktop.screenshot ? desktop.atFrame : cl.frames.value_or(600);
    runtime.StepFrames(frames);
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
    std::cout << out.dump() << "\n";
    return 0;
}

int RunWindow(Runtime& runtime, const DesktopOptions& desktop, const std::string& scene) {
    auto sdl = SdlSystem::Start(SdlSystem::Display::Real);
    if (!sdl) {
        std::cerr << "finbite: " << sdl.message() << "\n";
        return 1;
    }
    SdlWindow::Settings settings;
    settings.width = desktop.windowWidth;
    settings.height = desktop.windowHeight;
    settings.fullscreen = desktop.fullscreen;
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

    // The scene wakes with the window's screen size already set.
    auto loaded = runtime.scenes.TryLoadNow(scene, LoadSceneMode::Single);
    if (!loaded) {
        std::cerr << "finbite: " << loaded.message() << "\n";
        return 1;
    }
    SdlInput input(w.sdlWindow());
    SdlWindow::RunOptions run;
    run.screenshot = desktop.screenshot;
    run.atFrame = desktop.atFrame;
    // Every SDL event reaches the input backend before the frame that reads it.
    run.onEvent = [&input](const SDL_Event& e) { input.Handle(e); };
    if (auto r = w.Run(runtime, run); !r) {
        std::cerr << "finbite: " << r.message() << "\n";
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    auto parsed = CommandLine::Parse(std::vector<std::string>(argv + 1, argv + argc));
    if (!parsed) {
        std::cerr << "finbite: " << parsed.message() << "\n" << CommandLine::Usage() << DesktopOptions::Usage();
        return 2;
    }
    const CommandLine& cl = *parsed;
    if (cl.help) {
        std::cout << CommandLine::Usage() << DesktopOptions::Usage();
        return 0;
    }
    auto desktopParsed = DesktopOptions::Parse(cl.rest);
    if (!desktopParsed) {
        std::cerr << "finbite: " << desktopParsed.message() << "\n" << CommandLine::Usage() << DesktopOptions::Usage();
        return 2;
    }
    const DesktopOptions& desktop = *desktopParsed;
    if (cl.dataDir) DataFolder::Set(*cl.dataDir);
    Resources::UseDefaultRoots(argv[0]);
    if (cl.assetsDir) {
        std::vector<std::filesystem::path> roots{*cl.assetsDir};
        for (const auto& r : Resources::roots()) roots.push_back(r);
        Resources::SetRoots(roots);
    }
    const bool headless = cl.headless || cl.drive;
    if (headless) Screen::SetResolution(cl.screenWidth, cl.screenHeight);

    Runtime runtime;
    Random::InitState(cl.seed.value_or(1));
    ScriptedInput input;
    if (!runtime.scenes.LoadBuildList()) return 1;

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

    const auto scene = FirstScene(cl, runtime.scenes);
    if (!scene) {
        std::cerr << "finbite: no scene of the build list has a file under Scenes/\n";
        return 1;
    }
    return headless ? RunHeadless(runtime, cl, desktop, *scene) : RunWindow(runtime, desktop, *scene);
}
