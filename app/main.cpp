// finbite: the game's executable. Until the desktop window exists every run is headless: a driver
// script (--drive) or a short run of a scene that prints what it did.

#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Debug.h"
#include "engine/core/Random.h"
#include "engine/driver/CommandLine.h"
#include "engine/driver/Driver.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInput.h"
#include "engine/render/Screen.h"
#include "engine/scene/Resources.h"
#include "engine/store/DataFolder.h"
#include "engine/time/Runtime.h"
#include "engine/time/Time.h"

using namespace engine;

int main(int argc, char** argv) {
    auto parsed = CommandLine::Parse(std::vector<std::string>(argv + 1, argv + argc));
    if (!parsed) {
        std::cerr << "finbite: " << parsed.message() << "\n" << CommandLine::Usage();
        return 2;
    }
    const CommandLine& cl = *parsed;
    if (cl.help) {
        std::cout << CommandLine::Usage();
        return 0;
    }
    if (cl.dataDir) DataFolder::Set(*cl.dataDir);
    Resources::UseDefaultRoots(argv[0]);
    if (cl.assetsDir) {
        std::vector<std::filesystem::path> roots{*cl.assetsDir};
        for (const auto& r : Resources::roots()) roots.push_back(r);
        Resources::SetRoots(roots);
    }
    Screen::SetResolution(cl.screenWidth, cl.screenHeight);

    Runtime runtime;
    Random::InitState(cl.seed.value_or(1));
    ScriptedInput input;
    if (!runtime.scenes.LoadBuildList()) return 1;

    if (cl.drive) {
        Driver driver(runtime, input);
        if (*cl.drive == "-") return driver.Run(std::cin, std::cout);
        std::ifstream script(*cl.drive);
        if (!script) {
            std::cerr << "finbite: cannot read the driver script " << *cl.drive << "\n";
            return 2;
        }
        return driver.Run(script, std::cout);
    }

    if (!cl.headless) std::cerr << "finbite: the desktop window is not built yet; running headless\n";
    const std::string scene = cl.scene.value_or(runtime.scenes.buildList().empty() ? "" : runtime.scenes.buildList().front());
    auto loaded = runtime.scenes.TryLoadNow(scene, LoadSceneMode::Single);
    if (!loaded) {
        std::cerr << "finbite: " << loaded.message() << "\n";
        return 1;
    }
    const int frames = cl.frames.value_or(600);
    runtime.StepFrames(frames);
    std::size_t objects = 0;
    runtime.world.ForEachObject([&](GameObject&) { ++objects; });
    std::cout << nlohmann::json{{"scene", scene},
                                {"frames", frames},
                                {"seconds", Time::time()},
                                {"objects", objects},
                                {"behaviours", runtime.world.behaviourCount()}}
                     .dump()
              << "\n";
    return 0;
}
