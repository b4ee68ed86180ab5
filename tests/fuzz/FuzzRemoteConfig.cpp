// The remote configuration file: any text fetched is read or refused; what is read is whole numbers.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/platform/FileRemoteConfig.h"
#include "tests/fuzz/FuzzSetup.h"

using namespace engine;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Quiet();
    // Made once per process and named after its id, so that fuzzers running side by side do not
    // overwrite each other's file.
    static const std::filesystem::path file = [] {
        const auto dir = std::filesystem::temp_directory_path() / ("finbite-fuzz-remote-" + std::to_string(getpid()));
        std::filesystem::create_directories(dir);
        return dir / "remote_config.json";
    }();
    {
        // The inner scope closes the stream, so the bytes are on file before the fetch reads them;
        // trunc drops what a longer earlier input left.
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    FileRemoteConfig::Options options;
    options.file = file;
    FileRemoteConfig config(options);
    FetchStatus status = FetchStatus::Pending;
    // The callback has to run before this call returns, since the status is checked straight after
    // it.
    config.FetchAsync(0, [&](FetchStatus s) { status = s; });
    if (status == FetchStatus::Pending) __builtin_trap();  // a fetch always answers
    config.ActivateAsync();
    (void)config.GetInt("time_appear_title");
    fuzz::Forget();
    return 0;
}
