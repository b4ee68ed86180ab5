#pragma once
// The command-line options every way of running the game shares.

#include <optional>
#include <string>
#include <vector>

#include "engine/core/Result.h"

namespace engine {

struct CommandLine {
    bool headless = false;
    std::optional<std::string> drive;  // a script path, or "-" for standard input
    std::optional<std::uint64_t> seed;
    int screenWidth = 1334;
    int screenHeight = 750;
    std::optional<std::string> dataDir;
    std::optional<std::string> assetsDir;
    std::optional<std::string> scene;
    std::optional<int> frames;
    std::optional<std::string> record;  // write the play's start and input to this file
    std::optional<std::string> replay;  // play this record back headless and check where it ends
    bool help = false;
    // Options this parser does not know, in order, for the game to read (e.g. --stage 3, --autoplay).
    std::vector<std::string> rest;

    static Result<CommandLine> Parse(const std::vector<std::string>& args);
    static std::string Usage();
};

}  // namespace engine
