/*
 * Picks the folder for the saved data anew on each call: an override kept in memory comes first,
 * then two environment variables, then a path under the home folder. The override is one
 * process-wide optional behind one mutex; Path() copies it out under the lock, while Set() and
 * Reset() change it. Ensure() builds on Path() and is the call that creates the folder on disk.
 */
#include "engine/store/DataFolder.h"

#include <cstdlib>
#include <mutex>
#include <optional>
#include <system_error>

#if __has_include(<pwd.h>)
#include <pwd.h>
#include <unistd.h>
#define FINBITE_HAS_PWD 1
#endif

namespace engine {

namespace {

std::mutex& OverrideMutex() {
    static std::mutex m;
    return m;
}

std::optional<std::filesystem::path>& Override() {
    static std::optional<std::filesystem::path> p;
    return p;
}

// A variable that is set and not empty.
const char* NonEmptyEnv(const char* name) {
    const char* v = std::getenv(name);
    return (v && *v) ? v : nullptr;
}

std::filesystem::path HomeFolder() {
    if (const char* home = NonEmptyEnv("HOME")) return home;
#ifdef FINBITE_HAS_PWD
    // Services and some launchers start without HOME; the account database still knows it.
    passwd entry{};
    passwd* found = nullptr;
    char buffer[4096];
    // A zero return can also mean there is no such user, so found is tested too. pw_dir points
    // into buffer, and the returned path copies it before buffer goes away.
    if (getpwuid_r(getuid(), &entry, buffer, sizeof buffer, &found) == 0 && found && found->pw_dir &&
        *found->pw_dir)
        return found->pw_dir;
#endif
    // Nowhere better: keep the data next to where the game was started rather than lose it.
    std::error_code ec;
    std::filesystem::path cwd = std::filesystem::current_path(ec);
    return ec ? std::filesystem::path(".") : cwd;
}

}  // namespace

std::filesystem::path DataFolder::Path() {
    {
        std::lock_guard lock(OverrideMutex());
        if (Override()) return *Override();
    }
    if (const char* dir = NonEmptyEnv("FINBITE_DATA_DIR")) return dir;
    if (const char* xdg = NonEmptyEnv("XDG_DATA_HOME")) {
        std::filesystem::path p(xdg);
        if (p.is_absolute()) return p / "finbite";
    }
    return HomeFolder() / ".local" / "share" / "finbite";
}

void DataFolder::Set(const std::filesystem::path& path) {
    std::lock_guard lock(OverrideMutex());
    if (path.empty()) {
        Override().reset();
        return;
    }
    std::error_code ec;
    std::filesystem::path absolute = std::filesystem::absolute(path, ec);
    Override() = ec ? path : absolute;
}

bool DataFolder::Ensure() {
    const std::filesystem::path p = Path();
    std::error_code ec;
    std::filesystem::create_directories(p, ec);
    // The verdict is whether the folder stands there now; an error from the creation step does not
    // decide it alone.
    return std::filesystem::is_directory(p, ec);
}

void DataFolder::Reset() {
    std::lock_guard lock(OverrideMutex());
    Override().reset();
}

}  // namespace engine
