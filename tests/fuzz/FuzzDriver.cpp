// The driver's command language: every line answers one JSON value, ok or an error, and never more than
// a bounded line. Commands that only run frames (step, wait, until, tap, key) take their counts from the
// input and would only measure how long frames take, and screenshot writes files: those lines are
// parsed (split into arguments) but not run.
#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "engine/driver/Driver.h"
#include "engine/input/ScriptedInput.h"
#include "engine/runtime/Runtime.h"
#include "engine/store/Prefs.h"
#include "tests/fuzz/FuzzSetup.h"

using namespace engine;

namespace {

bool RunsFrames(const std::string& line) {
    std::istringstream in(line);
    std::string name;
    in >> name;
    for (const char* frames : {"step", "wait", "until", "tap", "key", "screenshot", "load", "load-additive"})
        if (name == frames) return true;
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Quiet();
    static Runtime* runtime = [] {
        // A saved store of the run's own: a fuzzed prefs-set must not reach a player's file.
        const auto folder = std::filesystem::temp_directory_path() / ("finbite-fuzz-driver-" + std::to_string(getpid()));
        std::filesystem::remove_all(folder);
        Prefs::Open(folder / "prefs.db");
        return new Runtime;
    }();
    static ScriptedInput* input = new ScriptedInput;
    Driver driver(*runtime, *input);
    std::istringstream lines(std::string(fuzz::Text(data, size)));
    int number = 0;
    for (std::string line; std::getline(lines, line) && !driver.finished();) {
        ++number;
        if (RunsFrames(line)) {
            (void)SplitArguments(line);
            continue;
        }
        const nlohmann::json answer = driver.Execute(line, number);
        if (answer.is_null()) continue;
        if (!answer.contains("ok")) __builtin_trap();
        if (!answer["ok"].get<bool>() && answer["error"].get<std::string>().size() > 4096) __builtin_trap();
    }
    input->ReleaseAll();
    fuzz::Forget();
    return 0;
}
