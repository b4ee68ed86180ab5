#pragma once
// The game driver: automation of the whole game through a line-based command language
// (docs/driver.md). Each command answers one JSON line, {"line": N, "ok": true, "value": ...} or
// {"line": N, "ok": false, "error": "..."}; the first failed command ends the run with status 1.

#include <functional>
#include <iosfwd>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Result.h"

namespace engine {

class Runtime;
class ScriptedInput;

class Driver {
public:
    Driver(Runtime& runtime, ScriptedInput& input);

    // Runs every line of `in`, answering on `out`; returns the exit status (0, or 1 after a failure).
    int Run(std::istream& in, std::ostream& out);
    // Runs one line; blank lines and lines starting with '#' answer nothing (an empty optional json).
    // `quit` sets finished().
    nlohmann::json Execute(const std::string& line, int lineNumber);
    bool finished() const { return _quit; }

    // Extra commands (the game adds its own, e.g. the autopilot).
    using Command = std::function<Result<nlohmann::json>(const std::vector<std::string>& args, const std::string& rest)>;
    void AddCommand(std::string name, Command command);

private:
    Result<nlohmann::json> Dispatch(const std::string& name, const std::vector<std::string>& args, const std::string& rest);

    Runtime& _runtime;
    ScriptedInput& _input;
    std::map<std::string, Command, std::less<>> _commands;
    bool _quit = false;
};

// Splits a command's arguments: words and whole JSON values ("[1, 2]", "{\"a\": 1}", "\"two words\"").
std::vector<std::string> SplitArguments(const std::string& text);

}  // namespace engine
