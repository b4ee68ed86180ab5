// finbite in a browser page: the same game as the desktop's, on the browser backend. The page's address
// takes the desktop's main options as query parameters:
//   ?stage=N      start in GameScene with stage N saved as the current one
//   ?scene=NAME   start in that scene (else the first scene of the build list that has a file)
//   ?autoplay     the autopilot plays (the keyboard stays live)
//   ?seed=N       the random generator's seed
//   ?measure      instead of playing, times frames of the stage (?stage, 1 by default) played by the
//                 autopilot at a fixed 1/60 s (?frames=600 after ?warmup=120), as the desktop's
//                 bench_frame_cost does, and leaves the figures in Module.finbiteMeasure
//   ?driver       the page answers game driver commands (docs/driver.md) through Module.finbiteDrive
//                 (used by the browser tests to read the game's state)
// The saved progress lives in the browser's persistent storage, read before the first scene loads.

#include <emscripten.h>

#include <charconv>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/backend/web/WebApp.h"
#include "engine/backend/web/WebAudio.h"
#include "engine/backend/web/WebInput.h"
#include "engine/backend/web/WebJs.h"
#include "engine/backend/web/WebServices.h"
#include "engine/backend/web/WebStore.h"
#include "engine/core/Debug.h"
#include "engine/core/Random.h"
#include "engine/driver/Driver.h"
#include "engine/input/ScriptedInput.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/Resources.h"
#include "engine/store/DataFolder.h"
#include "engine/store/Prefs.h"
#include "game/autoplay/AutoPilot.h"
#include "game/autoplay/FrameCost.h"
#include "game/services/AdsvertMachine.h"
#include "game/services/LocalServices.h"
#include "game/state/CommonDefine.h"

using namespace engine;

namespace {

constexpr const char* kCanvas = "#canvas";
constexpr const char* kDataFolder = "/finbite";

// The page address's query parameters (a flag without a value reads as "1").
std::map<std::string, std::string> QueryParameters() {
    char buffer[2048] = {};
    finbite_query(buffer, static_cast<int>(sizeof buffer));
    std::map<std::string, std::string> out;
    std::istringstream in(buffer);
    std::string pair;
    const auto decode = [](const std::string& s) {
        std::string o;
        for (std::size_t i = 0; i < s.size(); ++i) {
            if (s[i] == '%' && i + 2 < s.size()) {
                int v = 0;
                if (std::from_chars(s.data() + i + 1, s.data() + i + 3, v, 16).ec == std::errc()) {
                    o += static_cast<char>(v);
                    i += 2;
                    continue;
                }
            }
            o += s[i] == '+' ? ' ' : s[i];
        }
        return o;
    };
    while (std::getline(in, pair, '&')) {
        const auto eq = pair.find('=');
        if (eq == std::string::npos) continue;
        out[decode(pair.substr(0, eq))] = decode(pair.substr(eq + 1));
    }
    return out;
}

std::optional<int> Number(const std::map<std::string, std::string>& q, const std::string& key) {
    const auto it = q.find(key);
    if (it == q.end()) return std::nullopt;
    int v = 0;
    const auto [end, ec] = std::from_chars(it->second.data(), it->second.data() + it->second.size(), v);
    if (ec != std::errc() || end != it->second.data() + it->second.size()) return std::nullopt;
    return v;
}

// Everything the page runs, for as long as the page lives.
struct Page {
    std::map<std::string, std::string> query;
    WebStore store{kDataFolder};
    std::unique_ptr<Runtime> runtime;
    std::unique_ptr<ScriptedInput> scripted;
    std::unique_ptr<game::LocalServices> local;
    std::unique_ptr<WebServices> services;
    std::unique_ptr<WebInput> input;
    std::unique_ptr<game::AutoPilot> pilot;
    std::unique_ptr<Driver> driver;
    std::unique_ptr<WebApp> app;
};
Page* g_page = nullptr;

void ShowError(const std::string& text) {
    Debug::LogError("finbite: " + text);
    finbite_page_error(text.c_str());
}

std::optional<std::string> FirstScene(Page& p) {
    if (const auto it = p.query.find("scene"); it != p.query.end()) return it->second;
    for (const std::string& name : p.runtime->scenes.buildList())
        if (Resources::FindAsset("Scenes/" + name + ".json")) return name;
    return std::nullopt;
}

// Frames of a stage timed in the page: the step and our raster's drawing as on the desktop, and the
// showing on the canvas besides.
void Measure(Page& p) {
    game::FrameCostOptions options;
    options.stage = Number(p.query, "stage").value_or(1);
    options.seed = static_cast<std::uint64_t>(Number(p.query, "seed").value_or(1));
    options.frames = Number(p.query, "frames").value_or(options.frames);
    options.warmup = Number(p.query, "warmup").value_or(options.warmup);
    std::vector<double> presentMs;
    WebApp& app = *p.app;
    auto result = game::MeasureFrameCost(
        *p.runtime, *p.scripted, options, [&] { app.renderer().Draw(p.runtime->renderer.list()); },
        [] { return emscripten_get_now(); });
    if (!result) {
        ShowError(result.message());
        return;
    }
    // What showing a frame costs the page, apart (the desktop's software path has no such step).
    for (int i = 0; i < 60; ++i) {
        const double t0 = emscripten_get_now();
        app.Present();
        presentMs.push_back(emscripten_get_now() - t0);
    }
    nlohmann::ordered_json out = result->ToJson();
    out["present"] = {{"median", game::FrameCostResult::Median(presentMs)}};
    out["width"] = app.renderer().width();
    out["height"] = app.renderer().height();
    const std::string text = out.dump();
    finbite_measure_done(text.c_str());
}

void StartGame(Page& p) {
    p.runtime = std::make_unique<Runtime>();
    Random::InitState(static_cast<std::uint64_t>(Number(p.query, "seed").value_or(1)));
    p.scripted = std::make_unique<ScriptedInput>();
    if (!p.runtime->scenes.LoadBuildList()) {
        ShowError("the scene list cannot be read");
        return;
    }
    // The local services as on the desktop (house videos, analytics and remote configuration files in
    // the saved folder, consent asked once), the page's own over them, then the app-wide ads and
    // analytics service before the first scene. Measured frames keep the headless services, as the
    // desktop's benchmark does, so both time the same frames (no consent panel over the first stage).
    const bool measuring = p.query.count("measure") != 0;
    p.local = std::make_unique<game::LocalServices>(
        p.runtime->world, measuring ? game::LocalServices::Kind::Headless : game::LocalServices::Kind::Desktop);
    p.services = std::make_unique<WebServices>();
    game::AdsvertMachine::CreateSelf();
    p.runtime->audio.SetBackend(std::make_unique<WebAudio>());
    p.app = std::make_unique<WebApp>(*p.runtime, p.store, WebApp::Options{kCanvas, {}});
    p.app->SyncScreen();  // the scene wakes with the page's screen size already set

    if (p.query.count("measure")) {
        Measure(p);
        return;
    }
    std::optional<std::string> scene;
    if (const auto stage = Number(p.query, "stage")) {
        if (*stage < 1 || *stage > game::CommonDefine::Max_Stage) {
            ShowError("stage must be from 1 to " + std::to_string(game::CommonDefine::Max_Stage));
            return;
        }
        game::CommonDefine::SetCurrentStage(*stage);
        scene = p.query.count("scene") ? p.query["scene"] : std::string("GameScene");
    } else {
        scene = FirstScene(p);
    }
    if (!scene) {
        ShowError("no scene of the build list has a file under Scenes/");
        return;
    }
    if (auto loaded = p.runtime->scenes.TryLoadNow(*scene, LoadSceneMode::Single); !loaded) {
        ShowError(loaded.message());
        return;
    }
    p.input = std::make_unique<WebInput>(kCanvas);
    if (p.query.count("autoplay")) p.pilot = std::make_unique<game::AutoPilot>(p.runtime->world, *p.scripted);
    if (p.query.count("driver")) p.driver = std::make_unique<Driver>(*p.runtime, *p.scripted);
    finbite_page_started(scene->c_str());
    p.app->Start();
}

// Waits for the saved progress, then starts the game.
void Boot(void*) {
    Page& p = *g_page;
    if (!p.store.Ready()) return;
    emscripten_cancel_main_loop();
    StartGame(p);
}

}  // namespace

// A driver command, answered as one JSON line (the page's ?driver only). The returned text lives until
// the next call.
extern "C" EMSCRIPTEN_KEEPALIVE const char* finbite_web_drive(const char* line) {
    static std::string answer;
    if (!g_page || !g_page->driver) {
        answer = R"({"ok":false,"error":"the page was not opened with ?driver"})";
        return answer.c_str();
    }
    static int lineNumber = 0;
    answer = g_page->driver->Execute(line ? line : "", ++lineNumber).dump();
    return answer.c_str();
}

int main() {
    g_page = new Page;  // lives with the page
    g_page->query = QueryParameters();
    Resources::SetRoots({"/assets"});
    DataFolder::Set(kDataFolder);
    g_page->store.Mount();
    finbite_page_hooks();
    emscripten_set_main_loop_arg(Boot, nullptr, 0, 0);
    return 0;
}
