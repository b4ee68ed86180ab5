// Saved-store speed: one get or set as game code does it, on a WAL-mode database on disk.
// Targets (Release): get under 20 us, set under 300 us.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <random>
#include <string>
#include <system_error>
#include <vector>

#include "engine/core/Debug.h"
#include "engine/store/KeyValueStore.h"
#include "engine/store/Prefs.h"

namespace fs = std::filesystem;
using engine::Debug;
using engine::KeyValueStore;
using engine::Prefs;

namespace {

// The get benchmarks store this many keys before timing and the set benchmarks cycle through them,
// so from iteration 1000 on a set overwrites a key that already exists.
constexpr int kKeys = 1000;

// Declare it before any store that lives in it: locals are destroyed in reverse order, so the
// store goes first and the folder is removed after it.
class BenchFolder {
public:
    // The process id keeps parallel runs apart, and the random number keeps apart the folders made
    // within one process.
    BenchFolder()
        : _path(fs::temp_directory_path() / ("finbite-bench-" + std::to_string(getpid()) + "-" +
                                             std::to_string(std::random_device{}()))) {
        fs::create_directories(_path);
        Debug::SetLogFile("");  // a failure shows on stderr; nothing goes to the player's data folder
    }
    ~BenchFolder() {
        // With an error code a failed removal is ignored; an exception leaving a destructor would
        // end the program.
        std::error_code ec;
        fs::remove_all(_path, ec);
    }
    // A copy's destructor would delete the folder while the original still uses it.
    BenchFolder(const BenchFolder&) = delete;
    BenchFolder& operator=(const BenchFolder&) = delete;
    fs::path operator/(const char* name) const { return _path / name; }

private:
    fs::path _path;
};

// Built before the timed loops, so that formatting the strings is not measured.
std::vector<std::string> Keys() {
    std::vector<std::string> keys;
    for (int i = 0; i < kKeys; ++i) keys.push_back("level." + std::to_string(i) + ".best");
    return keys;
}

void BM_KeyValueStore_GetInt(benchmark::State& state) {
    BenchFolder dir;
    KeyValueStore store;
    if (!store.Open(dir / "bench.db").ok) return state.SkipWithError("could not open the store");
    const auto keys = Keys();
    for (int i = 0; i < kKeys; ++i) store.SetInt(keys[i], i);
    std::size_t i = 0;
    // The stored values are 0 to 999, so -1 can only mean a missing key.
    for (auto _ : state) benchmark::DoNotOptimize(store.GetInt(keys[i++ % kKeys], -1));
    if (store.GetInt(keys[7], -1) != 7) state.SkipWithError("read back the wrong value");
}
BENCHMARK(BM_KeyValueStore_GetInt)->Unit(benchmark::kMicrosecond);

void BM_KeyValueStore_SetInt(benchmark::State& state) {
    BenchFolder dir;
    KeyValueStore store;
    if (!store.Open(dir / "bench.db").ok) return state.SkipWithError("could not open the store");
    const auto keys = Keys();
    int i = 0;
    for (auto _ : state) {
        // The value keeps rising while the keys repeat: key 0 gets 0, then 1000, then 2000, so a
        // revisit writes a changed value.
        if (!store.SetInt(keys[i % kKeys], i)) return state.SkipWithError("a set failed");
        ++i;
    }
}
BENCHMARK(BM_KeyValueStore_SetInt)->Unit(benchmark::kMicrosecond);

void BM_Prefs_GetInt(benchmark::State& state) {
    BenchFolder dir;
    if (!Prefs::Open(dir / "prefs.db").ok) return state.SkipWithError("could not open prefs");
    const auto keys = Keys();
    for (int i = 0; i < kKeys; ++i) Prefs::SetInt(keys[i], i);
    std::size_t i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(Prefs::GetInt(keys[i++ % kKeys], -1));
    // Prefs is static and outlives this function, so it is closed by hand before the folder's
    // destructor runs.
    Prefs::Close();
}
BENCHMARK(BM_Prefs_GetInt)->Unit(benchmark::kMicrosecond);

void BM_Prefs_SetInt(benchmark::State& state) {
    BenchFolder dir;
    if (!Prefs::Open(dir / "prefs.db").ok) return state.SkipWithError("could not open prefs");
    const auto keys = Keys();
    int i = 0;
    for (auto _ : state) {
        if (!Prefs::SetInt(keys[i % kKeys], i)) return state.SkipWithError("a set failed");
        ++i;
    }
    Prefs::Close();
}
BENCHMARK(BM_Prefs_SetInt)->Unit(benchmark::kMicrosecond);

// For reference, not a target: what a Save (full checkpoint with its syncs) costs after one set.
void BM_KeyValueStore_SetThenSave(benchmark::State& state) {
    BenchFolder dir;
    KeyValueStore store;
    if (!store.Open(dir / "bench.db").ok) return state.SkipWithError("could not open the store");
    int i = 0;
    for (auto _ : state) {
        // Both calls are timed, and the rising value gives each save a fresh change to write.
        store.SetInt("checkpoint", i++);
        if (!store.Save()) return state.SkipWithError("save failed");
    }
}
BENCHMARK(BM_KeyValueStore_SetThenSave)->Unit(benchmark::kMicrosecond);

}  // namespace
